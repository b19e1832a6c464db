// Where the play line stands: the offset of the sample heard inside the
// drawn window, and the line itself with its own pen.
#include <gtest/gtest.h>

#include <optional>

#include "fw/scripted/RecordingSurface.h"
#include "plot/PlayLine.h"

namespace {

// A window of span samples from start, drawn xStep units apart, and the sample heard. The offset
// is in units from the left edge, or nullopt outside the window.
struct OffsetCase {
  long long start;
  int span;
  int xStep;
  long long frame;
  std::optional<int> offset;
};

class PlayLineOffset : public testing::TestWithParam<OffsetCase> {};

TEST_P(PlayLineOffset, IsThatOfTheSamplesPointWhileInsideTheWindow) {
  const OffsetCase& c = GetParam();
  EXPECT_EQ(plot::PlayLineOffset(c.start, c.span, c.xStep, c.frame), c.offset);
}

// The window is half open: 499 is in, 500 is out. At two units a sample, frame 1250 in a window
// from 1000 gives (1250 - 1000) * 2 = 500. The last frame does not fit in 32 bits and must still
// count as outside.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlayLineOffset,
    testing::Values(OffsetCase{0, 500, 1, 0, 0}, OffsetCase{0, 500, 1, 499, 499},
                    OffsetCase{0, 500, 1, 500, std::nullopt},
                    OffsetCase{1000, 500, 1, 999, std::nullopt},
                    OffsetCase{1000, 500, 1, 1250, 250}, OffsetCase{1000, 500, 2, 1250, 500},
                    OffsetCase{0, 0, 1, 0, std::nullopt}, OffsetCase{-20, 500, 1, 0, 20},
                    OffsetCase{0, 500, 1, 5000000000LL, std::nullopt}));

TEST(PlayLine, IsARedVerticalAcrossTheBoxWithItsPenReleased) {
  fw::scripted::RecordingSurface surface;
  const fw::PenHandle before = surface.SelectedPen();
  // 80 is the left edge and 370 the middle height: x = 80 + 42 = 122, y from 370 - 100 to 370 +
  // 100.
  plot::DrawPlayLine(surface, 80, 370, 42);
  ASSERT_EQ(surface.Segments().size(), 1u);
  const fw::scripted::Segment& line = surface.Segments()[0];
  EXPECT_EQ(line.x1, 122);
  EXPECT_EQ(line.x2, 122);
  EXPECT_EQ(line.y1, 270);
  EXPECT_EQ(line.y2, 470);
  EXPECT_EQ(line.pen, (fw::scripted::PenInfo{fw::PS_SOLID, 1, plot::kPlayLineColor}));
  EXPECT_EQ(surface.SelectedPen(), before);
  EXPECT_EQ(surface.LivePens(), 0);
  EXPECT_TRUE(surface.Faults().empty());
}

}  // namespace
