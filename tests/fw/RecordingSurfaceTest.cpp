/*
 * Drives the recording surface and the pen wrapper together. Each test starts from a fresh
 * surface, acts through the pen, and reads back what the surface kept: its call log, drawn
 * segments, live-pen count or faults.
 */
#include "fw/scripted/RecordingSurface.h"

#include <gtest/gtest.h>

namespace {

TEST(RecordingSurface, RecordsCallsAndSegmentsWithTheirPen) {
  fw::scripted::RecordingSurface s;
  fw::Pen pen(s);
  ASSERT_TRUE(pen.CreatePen(fw::PS_DOT, 1, fw::Rgb(100, 100, 100)));
  const fw::PenHandle old = s.SelectPen(pen.Handle());
  s.MoveTo(1, 2);
  s.LineTo(3, 4);
  // The old pen goes back before the delete, since deleting a selected pen is recorded as a fault.
  s.SelectPen(old);
  pen.DeleteObject();
  s.LineTo(5, 6);
  s.TextOut(7, 8, "Gain");

  // Rgb(100, 100, 100) is logged as 100 * (1 + 256 + 65536) = 6579300; handle 0 is the pen
  // selected at the start.
  const std::vector<std::string> expected = {
      "pen.create 2 1 6579300 =1", "pen.select 1 =0", "moveto 1 2", "lineto 3 4",
      "pen.select 0 =1",           "pen.delete 1",    "lineto 5 6", "text 7 8 Gain"};
  EXPECT_EQ(s.Log(), expected);
  ASSERT_EQ(s.Segments().size(), 2u);
  EXPECT_EQ(s.Segments()[0].pen, (fw::scripted::PenInfo{fw::PS_DOT, 1, 6579300}));
  EXPECT_EQ(s.Segments()[1].pen, (fw::scripted::PenInfo{fw::PS_SOLID, 1, 0}));
  EXPECT_EQ(s.LivePens(), 0);
  EXPECT_TRUE(s.Faults().empty());
}

TEST(RecordingSurface, DeletingTheSelectedPenIsAFault) {
  fw::scripted::RecordingSurface s;
  fw::Pen pen(s);
  pen.CreatePen(fw::PS_SOLID, 1, 255);
  s.SelectPen(pen.Handle());
  pen.DeleteObject();
  EXPECT_EQ(s.Faults().size(), 1u);
}

TEST(Pen, ReleasesItsObjectWhenItGoesOutOfScope) {
  fw::scripted::RecordingSurface s;
  {
    fw::Pen pen(s);
    pen.CreatePen(fw::PS_SOLID, 1, 255);
    EXPECT_FALSE(pen.CreatePen(fw::PS_SOLID, 1, 255));  // already holds one
    EXPECT_EQ(s.LivePens(), 1);
  }
  EXPECT_EQ(s.LivePens(), 0);
}

}  // namespace
