/*
 * Draws the frequency response into a recording surface and checks the calls it made: their whole
 * sequence, the rows of single points, the labels and the number of segments. The fixture sets
 * both curves flat at zero; a test then changes points, scale or frequencies, calls Draw once and
 * picks segments by pen colour or texts by position. The plot lies at (100, 60), 360 wide and 240
 * high. At the defaults its curves have 180 points two pixels apart, with 0 dB on row 100 and
 * phase 0 on row 200.
 */
#include <cmath>
#include <limits>

#include "PlotTestSupport.h"

namespace {

using namespace plottest;

// The curves are told apart by pen colour alone, so these must be the colours the plot draws them
// in.
constexpr fw::Color kPhase = 65280;
constexpr fw::Color kGain = 255;
constexpr double kInf = std::numeric_limits<double>::infinity();

class FreqPlot : public ViewTest {
 protected:
  // Flat curves make each point a test sets the only one off its base line.
  void SetUp() override {
    view.m_gainDb.fill(0.0);
    view.m_phase.fill(0.0);
  }
  void Draw() {
    // Every coordinate expected below counts from this corner. The view's scale and frequency
    // members are read here, so a test has to set them first.
    view.DrawFreqResponse(surface, 100, 60, view.m_gainDb.data(), view.m_phase.data());
  }
  // The segments of a curve without its legend mark (at y = 30).
  std::vector<Segment> Curve(fw::Color color) const {
    std::vector<Segment> out;
    for (const Segment& s : SegmentsIn(surface, color)) {
      // The legend mark has its curve's colour but lies above the plot, whose top is row 60, so no
      // curve segment of these tests is lost.
      if (!(s.y1 == 30 && s.y2 == 30)) out.push_back(s);
    }
    return out;
  }
  // The row of the gain curve's point i (i < 179: the start of segment i).
  int GainRowAt(int i) const { return Curve(kGain).at(static_cast<std::size_t>(i)).y1; }
};

// The whole picture at the defaults, call by call, for a flat 0 dB, 0 rad
// response: both curves are then straight lines on their base lines.
TEST_F(FreqPlot, DefaultsDrawTheDescribedSequence) {
  Draw();

  std::vector<std::string> e;
  AddText(e, 450, 32, "Phase [rad]");
  AddText(e, 470, 112, "  pi ");
  AddText(e, 470, 152, " pi/2");
  AddText(e, 470, 192, "   0 ");
  AddText(e, 470, 232, "-pi/2");
  AddText(e, 470, 272, " -pi ");
  // The frequencies at the left edge, the middle and the right edge: 0, half the Nyquist frequency
  // and 11025 itself.
  AddText(e, 50, 310, "     0.000");
  AddText(e, 240, 310, "  5512.500");
  AddText(e, 420, 310, " 11025.000");
  AddText(e, 500, 310, "[Hz]");
  e.push_back("pen.create 2 1 6579300 =1");
  e.push_back("pen.select 1 =0");
  // The dotted grid: 13 rows 20 apart and 11 columns 36 apart, which span the 240 by 360 plot
  // exactly.
  for (int k = 0; k <= 12; ++k) AddLine(e, 100, 60 + 20 * k, 460, 60 + 20 * k);
  for (int k = 0; k <= 10; ++k) AddLine(e, 100 + 36 * k, 60, 100 + 36 * k, 300);
  // The former pen is selected again before the grid pen is deleted, and each later pen follows
  // the same order; =1 is the handle the call returned.
  e.push_back("pen.select 0 =1");
  e.push_back("pen.delete 1");
  e.push_back("pen.create 2 1 3289650 =2");
  e.push_back("pen.select 2 =0");
  AddLine(e, 100, 100, 460, 100);
  AddLine(e, 280, 60, 280, 300);
  e.push_back("pen.select 0 =2");
  e.push_back("pen.delete 2");
  // The frame comes between two pens of the plot's own, with the surface's first pen, 0, selected.
  AddLine(e, 100, 60, 460, 60);
  AddLine(e, 100, 300, 460, 300);
  AddLine(e, 100, 60, 100, 300);
  AddLine(e, 460, 60, 460, 300);
  e.push_back("pen.create 0 1 65280 =3");
  e.push_back("pen.select 3 =0");
  // 180 points make 179 segments; the last ends at 102 + 2 * 178 = 458, short of the right edge at
  // 460.
  for (int i = 0; i < 179; ++i) AddLine(e, 100 + 2 * i, 200, 102 + 2 * i, 200);
  AddText(e, 300, 20, "Phase");
  AddLine(e, 350, 30, 370, 30);
  e.push_back("pen.select 0 =3");
  e.push_back("pen.delete 3");
  e.push_back("pen.create 0 1 255 =4");
  e.push_back("pen.select 4 =0");
  for (int i = 0; i < 179; ++i) AddLine(e, 100 + 2 * i, 100, 102 + 2 * i, 100);
  AddText(e, 50, 32, "Gain [dB]");
  AddText(e, 50, 52, " 20.0");
  AddText(e, 70, 92, " 0");
  AddText(e, 40, 192, "-50.0");
  AddText(e, 40, 285, "-100.0");
  AddText(e, 200, 20, "Gain");
  AddLine(e, 240, 30, 260, 30);
  e.push_back("pen.select 0 =4");
  e.push_back("pen.delete 4");

  ExpectSameLog(surface.Log(), e);
  ExpectCleanPens();
}

TEST_F(FreqPlot, FrameUsesThePenCurrentOnEntry) {
  fw::Pen entry(surface);
  entry.CreatePen(fw::PS_SOLID, 1, fw::Rgb(1, 2, 3));
  const fw::PenHandle before = surface.SelectPen(entry.Handle());
  Draw();
  // Four segments are the four sides of the frame. A colour used nowhere else in the plot keeps
  // other lines out of the count.
  EXPECT_EQ(SegmentsIn(surface, fw::Rgb(1, 2, 3)).size(), 4u);
  EXPECT_EQ(surface.SelectedPen(), entry.Handle());
  // Puts the former pen back before `entry` goes out of scope, so that the pen is not still
  // selected then.
  surface.SelectPen(before);
}

struct GainRowCase {
  const char* name;
  double gainDb;
  double yMax;
  double offset;
  int row;
};

class FreqPlotGainRow : public FreqPlot, public ::testing::WithParamInterface<GainRowCase> {};

TEST_P(FreqPlotGainRow, PointLandsOnItsRow) {
  const GainRowCase c = GetParam();
  view.m_freqYMax = c.yMax;
  view.m_freqYOffset = c.offset;
  // An inner point, so that it both ends one segment and starts the next; its neighbours stay at 0
  // dB.
  view.m_gainDb[7] = c.gainDb;
  Draw();
  EXPECT_EQ(GainRowAt(7), c.row);
  // A gain without a finite value still gets a row, so no segment is missing, unlike in the phase
  // curve.
  EXPECT_EQ(Curve(kGain).size(), 179u);
}

// The rows follow 100 - (gain - offset) * 200 / yMax, held to 60..300: -6 dB gives 112, and 60 dB
// gives -20 and so 60. A zero span divides by zero: above the offset that is the top, below it the
// bottom, and 0 / 0 counts as the bottom like any NaN.
INSTANTIATE_TEST_SUITE_P(
    Cases, FreqPlotGainRow,
    ::testing::Values(GainRowCase{"ZeroOnReference", 0.0, 100.0, 0.0, 100},
                      GainRowCase{"Minus100OnBottom", -100.0, 100.0, 0.0, 300},
                      GainRowCase{"Plus20OnTop", 20.0, 100.0, 0.0, 60},
                      GainRowCase{"Plus60ClampedToTop", 60.0, 100.0, 0.0, 60},
                      GainRowCase{"Minus6", -6.0, 100.0, 0.0, 112},
                      GainRowCase{"MinusInfOnBottom", -kInf, 100.0, 0.0, 300},
                      GainRowCase{"NaNOnBottom", std::nan(""), 100.0, 0.0, 300},
                      GainRowCase{"SpanZeroAboveOnTop", 0.5, 0.0, 0.0, 60},
                      GainRowCase{"SpanZeroBelowOnBottom", -0.5, 0.0, 0.0, 300},
                      GainRowCase{"SpanZeroEqualOnBottom", 0.0, 0.0, 0.0, 300},
                      GainRowCase{"NegativeSpanFlips", 10.0, -100.0, 0.0, 120},
                      GainRowCase{"NegativeSpanClamps", -50.0, -100.0, 0.0, 60},
                      GainRowCase{"OffsetLevelOnReference", -20.0, 100.0, -20.0, 100}),
    [](const auto& info) { return std::string(info.param.name); });

struct GainLabelCase {
  const char* name;
  double yMax;
  double offset;
  std::vector<std::string> labels;  // top, " 0" when shown, middle, bottom
};

class FreqPlotGainLabels : public FreqPlot, public ::testing::WithParamInterface<GainLabelCase> {};

TEST_P(FreqPlotGainLabels, FollowTheSpanAndOffset) {
  const GainLabelCase c = GetParam();
  view.m_freqYMax = c.yMax;
  view.m_freqYOffset = c.offset;
  Draw();
  std::vector<std::string> labels = {TextAt(surface, 50, 52)};
  // The zero label is optional, so a case without it expects three texts; the list then shows
  // whether it was drawn.
  if (FindText(surface, 70, 92)) labels.push_back(TextAt(surface, 70, 92));
  labels.push_back(TextAt(surface, 40, 192));
  labels.push_back(TextAt(surface, 40, 285));
  EXPECT_EQ(labels, c.labels);
}

// The top is offset + yMax / 5, the middle offset - yMax / 2 and the bottom offset - yMax: with
// -20 and 100 these are 0, -70 and -120. In that case the " 0" on the reference row is left out,
// as the row no longer stands for 0 dB.
INSTANTIATE_TEST_SUITE_P(
    Cases, FreqPlotGainLabels,
    ::testing::Values(GainLabelCase{"Defaults", 100.0, 0.0, {" 20.0", " 0", "-50.0", "-100.0"}},
                      GainLabelCase{"OffsetMinus20", 100.0, -20.0, {"  0.0", "-70.0", "-120.0"}},
                      GainLabelCase{"SpanZero", 0.0, 0.0, {"  0.0", " 0", "  0.0", "  0.0"}},
                      GainLabelCase{"NegativeSpan", -100.0, 0.0, {"-20.0", " 0", " 50.0", "100.0"}},
                      GainLabelCase{
                          "HugeSpanInFull",
                          1e12,
                          0.0,
                          {"200000000000.0", " 0", "-500000000000.0", "-1000000000000.0"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FreqPlot, PhaseLevels) {
  // Pi spans 80 rows, so pi / 2 lies 40 above row 200 and -pi / 2 as far below it; 1.0 rad gives
  // row 200 - 25 = 175.
  view.m_phase[0] = M_PI / 2;
  view.m_phase[1] = -M_PI / 2;
  view.m_phase[2] = 1.0;  // 25.5 truncates to 25
  Draw();
  const std::vector<Segment> phase = Curve(kPhase);
  ASSERT_EQ(phase.size(), 179u);
  EXPECT_EQ(phase[0].y1, 160);
  EXPECT_EQ(phase[0].y2, 240);
  EXPECT_EQ(phase[1].y2, 175);
  EXPECT_EQ(phase[2].y2, 200);
}

TEST_F(FreqPlot, PhasePointWithoutARowLeavesOutItsTwoSegments) {
  view.m_phase[5] = std::nan("");
  view.m_phase[100] = kInf;
  view.m_phase[178] = -kInf;
  Draw();
  const std::vector<Segment> phase = Curve(kPhase);
  // Segments 4, 5, 99, 100, 177 and 178 touch those points.
  ASSERT_EQ(phase.size(), 173u);
  // Segment i starts at x = 100 + 2i, so point 5 is at 110 and point 100 at 300. Segment 177 would
  // end at 456, hence the bound for the last two. The count above covers segment 100, which is not
  // looked for by position.
  for (const Segment& s : phase) {
    EXPECT_NE(s.x1, 108) << "segment 4";
    EXPECT_NE(s.x1, 110) << "segment 5";
    EXPECT_NE(s.x2, 300) << "segment 99";
    EXPECT_LT(s.x2, 456) << "segments 177 and 178";
  }
  EXPECT_EQ(Curve(kGain).size(), 179u);
}

TEST_F(FreqPlot, ZeroSamplingFrequencyDrawsNoCurveButEverythingElse) {
  view.m_fs = 0.0;
  view.m_nyquist = 0.0;
  Draw();
  EXPECT_TRUE(Curve(kPhase).empty());
  EXPECT_TRUE(Curve(kGain).empty());
  EXPECT_EQ(SegmentsIn(surface, kPhase).size(), 1u);  // the legend marks
  EXPECT_EQ(SegmentsIn(surface, kGain).size(), 1u);
  EXPECT_EQ(TextAt(surface, 50, 310), "     0.000");
  EXPECT_EQ(TextAt(surface, 240, 310), "     0.000");
  EXPECT_EQ(TextAt(surface, 420, 310), "     0.000");
  // The 13 rows and 11 columns of the grid; the two base lines are dotted as well but have another
  // colour.
  EXPECT_EQ(SegmentsIn(surface, 6579300, fw::PS_DOT).size(), 24u);
  ExpectCleanPens();
}

struct StepCase {
  const char* name;
  double fs, nyquist;
  std::size_t segments;
};

class FreqPlotStep : public FreqPlot, public ::testing::WithParamInterface<StepCase> {};

// Steps that put points outside int leave their segments out instead of
// converting them.
TEST_P(FreqPlotStep, SegmentsDrawnFollowTheStep) {
  // The step in pixels comes out as fs / nyquist in these cases: 22050 / 5512.5 = 4. Then only
  // segments ending before x = 460 are drawn, which leaves 89. At -1e12 even the first segment
  // ends outside int, so none remains.
  const StepCase c = GetParam();
  view.m_fs = c.fs;
  view.m_nyquist = c.nyquist;
  Draw();
  EXPECT_EQ(Curve(kGain).size(), c.segments);
  EXPECT_EQ(Curve(kPhase).size(), c.segments);
  for (const Segment& s : Curve(kGain)) {
    // A step of -2 runs to the left of the plot and is not cut there: the last point lies at 100 -
    // 358 = -258.
    EXPECT_GE(std::min(s.x1, s.x2), 100 - 2 * 179);
    EXPECT_LT(std::max(s.x1, s.x2), 460);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, FreqPlotStep,
                         ::testing::Values(StepCase{"Two", 22050.0, 11025.0, 179},
                                           StepCase{"Four", 22050.0, 5512.5,
                                                    89},  // (i + 1) * 4 < 360
                                           StepCase{"Infinite", 1e300, 1e-300, 0},
                                           StepCase{"MinusInfinite", -1e300, 1e-300, 0},
                                           StepCase{"HugeNegative", -1e12, 1.0, 0},
                                           StepCase{"NegativeTwo", -22050.0, 11025.0, 179}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
