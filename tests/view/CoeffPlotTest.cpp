/*
 * Checks the coefficient plot by recording what DrawCoeff sends to a surface and comparing rows,
 * columns and labels with numbers worked out by hand. The first fixture draws with the left edge
 * at x = 100 and the zero line at y = 160, and reads a coefficient's row back from the ends of the
 * trace segments. The second one fills the view as if a filter had been loaded, turns the wheel
 * and draws again to see how many taps are shown. The last test calls the arithmetic behind the
 * wheel directly, without a view.
 */
#include <cmath>

#include "PlotTestSupport.h"

namespace {

using namespace plottest;

// The trace is found by this colour alone, so it has to equal the colour of the curve's pen;
// otherwise the segment list is empty and at() throws.
constexpr fw::Color kTrace = 16711880;

class CoeffPlot : public ViewTest {
 protected:
  void Draw() { view.DrawCoeff(surface, 100, 160); }
  // The row of window entry k (k < 99: the start of segment k).
  int RowOf(int k) const {
    const std::vector<Segment> trace = SegmentsIn(surface, kTrace);
    // A hundred entries are joined by 99 segments, so the last entry starts none and its row is
    // the end of segment 98.
    if (k == 99) return trace.at(98).y2;
    return trace.at(static_cast<std::size_t>(k)).y1;
  }
};

// A 10-tap filter at the defaults, call by call. The coefficients are exact
// in binary, so every row is known without rounding.
TEST_F(CoeffPlot, TenTapsAtTheDefaultsDrawTheDescribedSequence) {
  const double taps[10] = {0.5, 1.0, -0.25, 0.75, -1.0, 2.0, -3.0, 0.125, 0.0, 0.5};
  // A row is 160 minus 100 times the tap, cut to a whole number and held within 60 to 260: 0.125
  // gives 12.5, cut to 12, so row 148, while 2.0 and -3.0 end on the edges 60 and 260.
  const int rows[10] = {110, 60, 185, 85, 260, 60, 260, 148, 160, 110};
  for (int k = 0; k < 10; ++k) view.m_coeff[k] = taps[k];
  view.m_tapCount = 10;
  Draw();

  std::vector<std::string> e;
  AddLine(e, 100, 60, 500, 60);
  AddLine(e, 100, 260, 500, 260);
  AddLine(e, 100, 60, 100, 260);
  AddLine(e, 500, 60, 500, 260);
  // The number after the equals sign is what the call gave back: the new pen's handle for create,
  // the pen just replaced for select. The old pen has to be selected again before the new one is
  // deleted.
  e.push_back("pen.create 2 1 6579300 =1");
  e.push_back("pen.select 1 =0");
  AddLine(e, 100, 110, 500, 110);
  AddLine(e, 100, 210, 500, 210);
  AddLine(e, 100, 160, 500, 160);
  AddLine(e, 200, 60, 200, 260);
  AddLine(e, 300, 60, 300, 260);
  AddLine(e, 400, 60, 400, 260);
  e.push_back("pen.select 0 =1");
  e.push_back("pen.delete 1");
  e.push_back("pen.create 0 1 16711880 =2");
  e.push_back("pen.select 2 =0");
  auto row = [&](int k) { return k < 10 ? rows[k] : 160; };
  // Entries lie 4 units apart, so the last segment ends at 104 + 4 * 98 = 496, short of the frame
  // at 500. Entries from 10 on are zero and lie on row 160.
  for (int k = 0; k < 99; ++k) AddLine(e, 100 + 4 * k, row(k), 104 + 4 * k, row(k + 1));
  e.push_back("pen.select 0 =2");
  e.push_back("pen.delete 2");
  AddText(e, 90, 270, "h[0]");
  AddText(e, 290, 270, "h[50]");
  AddText(e, 490, 270, "h[99]");
  AddText(e, 50, 50, " 1.000");
  AddText(e, 50, 100, " 0.500");
  AddText(e, 40, 250, "- 1.000");
  AddText(e, 40, 200, "- 0.500");
  AddText(e, 55, 150, "0.00");

  ExpectSameLog(surface.Log(), e);
  ExpectCleanPens();
}

TEST_F(CoeffPlot, TruncatesTowardZeroAfterTheSignChange) {
  view.m_coeffYMax = 4.0;
  view.m_coeff[0] = 0.5;
  view.m_coeff[1] = -0.5;
  Draw();
  // 0.5 of a full scale of 4.0 is 12.5 rows, cut to 12 on either side of the zero line: 148 and
  // 172. Cutting only after adding the 160 would turn 147.5 into 147.
  EXPECT_EQ(RowOf(0), 148);
  EXPECT_EQ(RowOf(1), 172);
}

TEST_F(CoeffPlot, OffsetThreeHundredShowsTheLastHundred) {
  view.m_coeffXOffset = 300;
  view.m_coeff[300] = 1.0;
  view.m_coeff[399] = -0.5;
  view.m_coeff[299] = 1.0;  // just before the window: not shown
  Draw();
  EXPECT_EQ(RowOf(0), 60);
  // Were the window to start one tap early, tap 300 would land here and give row 60.
  EXPECT_EQ(RowOf(1), 160);
  EXPECT_EQ(RowOf(99), 210);
  EXPECT_EQ(TextAt(surface, 90, 270), "h[300]");
  EXPECT_EQ(TextAt(surface, 290, 270), "h[350]");
  EXPECT_EQ(TextAt(surface, 490, 270), "h[399]");
}

// The range command never lets the offset past 300; should it get there all
// the same, the window reads nothing outside the table.
TEST_F(CoeffPlot, OffsetPastTheTableReadsZerosInstead) {
  view.m_coeff[399] = 1.0;
  view.m_coeffXOffset = 350;
  Draw();
  // Tap 399 is entry 399 - 350 = 49. The entries after it stand for taps 400 to 449, which do not
  // exist, yet the label still counts up to 449.
  EXPECT_EQ(RowOf(49), 60);
  for (int k = 50; k < 100; ++k) EXPECT_EQ(RowOf(k), 160) << k;
  EXPECT_EQ(TextAt(surface, 490, 270), "h[449]");
  // The surface keeps adding to its record, so without this RowOf would read the first drawing
  // again.
  surface.Clear();
  view.m_coeffXOffset = -5;
  view.m_coeff[0] = 1.0;
  Draw();
  EXPECT_EQ(RowOf(4), 160);
  // With the offset at -5, tap 0 is entry 5 and the entries before it read as zero.
  EXPECT_EQ(RowOf(5), 60);
}

TEST_F(CoeffPlot, ZeroFullScaleDrawsOnTheEdgesAndZerosOnTop) {
  view.m_coeffYMax = 0.0;
  view.m_coeff[0] = 0.01;
  view.m_coeff[1] = -0.01;
  Draw();
  // In floating point 0.01 / 0 is plus infinity and -0.01 / 0 minus infinity, which belong on the
  // two edges; 0 / 0 is not a number and is expected on the top edge.
  EXPECT_EQ(RowOf(0), 60);
  EXPECT_EQ(RowOf(1), 260);
  EXPECT_EQ(RowOf(2), 60);
  EXPECT_EQ(TextAt(surface, 50, 50), " 0.000");
  EXPECT_EQ(TextAt(surface, 40, 250), "- 0.000");
  ExpectCleanPens();
}

TEST_F(CoeffPlot, NegativeFullScaleMirrors) {
  view.m_coeffYMax = -1.0;
  view.m_coeff[0] = 0.5;
  view.m_coeff[1] = -2.0;
  Draw();
  // 0.5 / -1 lies 50 rows below the zero line, at 210; -2.0 / -1 is twice the full scale upward
  // and is held at 60.
  EXPECT_EQ(RowOf(0), 210);
  EXPECT_EQ(RowOf(1), 60);
  EXPECT_EQ(TextAt(surface, 50, 50), "-1.000");
  EXPECT_EQ(TextAt(surface, 50, 100), "-0.500");
  // The lower labels are a minus sign followed by the number padded to six characters: "- 1.000"
  // for 1, "--1.000" for -1.
  EXPECT_EQ(TextAt(surface, 40, 250), "--1.000");
  EXPECT_EQ(TextAt(surface, 40, 200), "--0.500");
}

TEST_F(CoeffPlot, NotANumberIsDrawnOnTheTopEdge) {
  view.m_coeff[3] = std::nan("");
  Draw();
  EXPECT_EQ(RowOf(3), 60);
  // The segments on both sides of the entry are still drawn, so the curve has no gap.
  EXPECT_EQ(SegmentsIn(surface, kTrace).size(), 99u);
}

TEST_F(CoeffPlot, LargeFullScaleLabelIsDrawnInFull) {
  view.m_coeffYMax = 123456.0;
  Draw();
  EXPECT_EQ(TextAt(surface, 50, 50), "123456.000");
  EXPECT_EQ(TextAt(surface, 40, 200), "-61728.000");
}

}  // namespace

namespace {

using namespace plottest;

// Ctrl+wheel toward the user widens the screen from 100 slots to every tap:
// 200 slots 2 units apart, then 400 one unit apart, and back.
class CoeffWidening : public ViewTest {
 protected:
  void Load(int taps) {
    // Even taps are -0.5 and odd ones 0.5, so a read-out that is off by one tap shows the wrong
    // sign.
    for (int k = 0; k < taps; ++k) view.m_coeff[static_cast<std::size_t>(k)] = (k % 2) ? 0.5 : -0.5;
    view.m_tapCount = taps;
    view.m_coeffLoaded = 1;
    view.m_displayMode = 1;
  }
  std::vector<Segment> Trace() {
    // Cleared so that the list returned holds this drawing's segments only.
    surface.Clear();
    view.DrawCoeff(surface, 100, 160);
    return SegmentsIn(surface, kTrace);
  }
};

TEST_F(CoeffWidening, WidensToEveryTapAndNoFurther) {
  Load(301);
  EXPECT_EQ(Trace().size(), 99u);
  EXPECT_TRUE(view.OnMouseWheelAt(-1, 300, 160, fw::kControl));
  std::vector<Segment> trace = Trace();
  ASSERT_EQ(trace.size(), 199u);
  EXPECT_EQ(trace[1].x1, 102);
  // 200 entries 2 units apart start at 100 and end at 100 + 2 * 199 = 498.
  EXPECT_EQ(trace.back().x2, 498);
  EXPECT_EQ(TextAt(surface, 290, 270), "h[100]");
  EXPECT_EQ(TextAt(surface, 490, 270), "h[199]");
  EXPECT_EQ(view.ReadoutAt(102, 160), "h[1]=0.5");

  // One doubling to 400 already covers the 301 taps, so the other two notches add nothing.
  EXPECT_TRUE(view.OnMouseWheelAt(-3, 300, 160, fw::kControl));
  trace = Trace();
  ASSERT_EQ(trace.size(), 399u);
  EXPECT_EQ(trace.back().x2, 499);
  EXPECT_EQ(TextAt(surface, 490, 270), "h[399]");
  EXPECT_EQ(view.ReadoutAt(400, 160), "h[300]=-0.5");
  // The offset of the ranges dialog is held within the table.
  view.m_coeffXOffset = 300;
  Trace();
  EXPECT_EQ(TextAt(surface, 90, 270), "h[0]");

  EXPECT_TRUE(view.OnMouseWheelAt(5, 300, 160, fw::kControl));
  EXPECT_EQ(Trace().size(), 99u);
  // The offset of 300 was only overridden while all the taps were shown; back at 100 entries it
  // applies again.
  EXPECT_EQ(TextAt(surface, 90, 270), "h[300]");
}

TEST_F(CoeffWidening, AHundredTapsOrFewerStayAtTheDescribedWindow) {
  Load(100);
  // The wheel turn still counts as handled, although there is nothing to widen.
  EXPECT_TRUE(view.OnMouseWheelAt(-2, 300, 160, fw::kControl));
  EXPECT_EQ(Trace().size(), 99u);
  EXPECT_EQ(view.m_study.coeffShown, 100);
  // On another screen the turn is that screen's.
  Load(400);
  view.m_displayMode = 5;
  view.OnMouseWheelAt(-1, 300, 160, fw::kControl);
  EXPECT_EQ(view.m_study.coeffShown, 100);
}

}  // namespace

TEST(CoeffShownAfterWheel, DoublesAndHalvesWithinOneHundredAndTheTaps) {
  EXPECT_EQ(plot::CoeffShownAfterWheel(100, -1, 400), 200);
  EXPECT_EQ(plot::CoeffShownAfterWheel(100, -5, 400), 400);
  // Doubling stops at the first width that covers the taps: 200 is enough for 150, so it does not
  // go on to 400.
  EXPECT_EQ(plot::CoeffShownAfterWheel(100, -5, 150), 200);
  EXPECT_EQ(plot::CoeffShownAfterWheel(100, -5, 100), 100);
  EXPECT_EQ(plot::CoeffShownAfterWheel(400, 1, 400), 200);
  EXPECT_EQ(plot::CoeffShownAfterWheel(400, 9, 400), 100);
  EXPECT_EQ(plot::CoeffFirstShown(300, 100), 300);
  EXPECT_EQ(plot::CoeffFirstShown(350, 100), 350);  // as the described window reads it
  // 200 entries of a table of 400 can start at 200 at the latest, so an offset of 300 is pulled
  // back.
  EXPECT_EQ(plot::CoeffFirstShown(300, 200), 200);
  EXPECT_EQ(plot::CoeffFirstShown(-5, 400), 0);
}
