// The analysis screens without a surface: their axes, mappings, picks and
// read-outs; and, on a recording surface, that the curves stay in the box,
// leave out what has no value, and give back every pen.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "fw/scripted/RecordingSurface.h"
#include "plot/AnalysisPlots.h"
#include "plot/Axis.h"

namespace {

using fw::scripted::RecordingSurface;
const double kNaN = std::numeric_limits<double>::quiet_NaN();
// The plot box's top left corner in these tests. It is off zero and its two parts differ, so a
// mapping that forgets the origin or swaps x and y gives other numbers.
constexpr int kX0 = 100, kY0 = 60;

// --- Axes ---------------------------------------------------------------------------

struct AxisCase {
  const char* name;
  double lo, hi;
  // An upper bound on the steps, not a target: 0 to 11025 with 6 gets steps of 2000, since steps
  // of 1000 would need more than 11.
  int intervals;
  // True moves both ends outward to multiples of the step (-3.3 to 7.9 becomes -4 to 8); false
  // keeps the ends as given, so the last tick may stand short of hi.
  bool extend;
  double axisLo, axisHi, step;
  std::vector<double> ticks;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// AxisCase; a failure then shows the case's name instead of its raw bytes.
void PrintTo(const AxisCase& c, std::ostream* os) { *os << c.name; }
class RoundAxisTest : public ::testing::TestWithParam<AxisCase> {};

TEST_P(RoundAxisTest, TicksAtRoundNumbers) {
  const AxisCase& c = GetParam();
  const plot::Axis a = plot::RoundAxis(c.lo, c.hi, c.intervals, c.extend);
  EXPECT_DOUBLE_EQ(a.lo, c.axisLo);
  EXPECT_DOUBLE_EQ(a.hi, c.axisHi);
  EXPECT_DOUBLE_EQ(a.step, c.step);
  // The loop below indexes both lists by the same i, so a difference in length has to end the test
  // here. The ticks are compared with an absolute tolerance because a relative one leaves no room
  // for rounding at a tick of 0.
  ASSERT_EQ(a.ticks.size(), c.ticks.size());
  for (std::size_t i = 0; i < a.ticks.size(); ++i) EXPECT_NEAR(a.ticks[i], c.ticks[i], 1e-9);
}

// Each expected step is the smallest of 1, 2 or 5 times a power of ten that is not below span /
// intervals: 11025 / 6 = 1837.5 gives 2000, 11.2 / 6 = 1.87 gives 2, and 0.035 / 4 = 0.00875 gives
// 0.01. A range without a usable span is replaced first, and the step follows from the
// replacement: -1 to 1 in 4 intervals gives 0.5.
INSTANTIATE_TEST_SUITE_P(
    Cases, RoundAxisTest,
    ::testing::Values(
        // 0 .. 11025 Hz into at most 6: steps of 2000, the axis itself kept.
        AxisCase{"nyquist_of_22050",
                 0,
                 11025,
                 6,
                 false,
                 0,
                 11025,
                 2000,
                 {0, 2000, 4000, 6000, 8000, 10000}},
        // Exactly 5 steps of 2000: the end is a tick.
        AxisCase{
            "exact_end", 0, 10000, 5, false, 0, 10000, 2000, {0, 2000, 4000, 6000, 8000, 10000}},
        AxisCase{
            "value_axis_grows_to_ticks", -3.3, 7.9, 6, true, -4, 8, 2, {-4, -2, 0, 2, 4, 6, 8}},
        AxisCase{"small_values",
                 0.012,
                 0.047,
                 4,
                 true,
                 0.01,
                 0.05,
                 0.01,
                 {0.01, 0.02, 0.03, 0.04, 0.05}},
        // A linear phase filter's delay is flat: a range of +-1 around it.
        AxisCase{"flat", 199.5, 199.5, 6, true, 198.5, 200.5, 0.5, {198.5, 199, 199.5, 200, 200.5}},
        AxisCase{"not_finite", -INFINITY, kNaN, 4, true, -1, 1, 0.5, {-1, -0.5, 0, 0.5, 1}},
        // Each end finite, the span beyond double: no step to count in.
        AxisCase{"span_overflows", -1.5e308, 1.5e308, 4, true, -1, 1, 0.5, {-1, -0.5, 0, 0.5, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

// Only 3 and 5 count, and the 0 asked for widens the range to 0..5. 5 / 4 = 1.25 rounds up to a
// step of 2, so the upper end grows to 6.
TEST(ValueAxis, SkipsWhatIsNotFiniteAndHoldsZeroWhenAsked) {
  const plot::Axis a = plot::ValueAxis({3.0, kNaN, INFINITY, 5.0}, 4, 0.0);
  EXPECT_DOUBLE_EQ(a.lo, 0.0);
  EXPECT_DOUBLE_EQ(a.hi, 6.0);
}

// Rows run downward, so the axis's hi is at the box's top. The two mappings treat outside values
// differently: a row is held at the nearer edge, even for an infinity, while a column outside the
// axis is empty.
TEST(AxisRow, ClampsIntoTheBoxAndHasNoRowForNaN) {
  const plot::Axis a = plot::RoundAxis(0, 10, 5, true);  // 0..10
  EXPECT_EQ(plot::AxisRow(a, 10, kY0, 240), kY0);
  EXPECT_EQ(plot::AxisRow(a, 0, kY0, 240), kY0 + 240);
  EXPECT_EQ(plot::AxisRow(a, 5, kY0, 240), kY0 + 120);
  EXPECT_EQ(plot::AxisRow(a, 1e300, kY0, 240), kY0);
  EXPECT_EQ(plot::AxisRow(a, -INFINITY, kY0, 240), kY0 + 240);
  EXPECT_FALSE(plot::AxisRow(a, kNaN, kY0, 240));
  EXPECT_EQ(plot::AxisColumn(a, 2.5, kX0, 360), kX0 + 90);
  EXPECT_FALSE(plot::AxisColumn(a, 10.5, kX0, 360));
}

// The step alone sets the decimals: 0.5 gives one, 0.01 gives two. The last case is a zero tick
// missed by a rounding error; it must not come out as \"-0.0\".
TEST(TickLabel, HasTheDecimalsOfItsStep) {
  EXPECT_EQ(plot::TickLabel(2000, 2000), "2000");
  EXPECT_EQ(plot::TickLabel(199.5, 0.5), "199.5");
  EXPECT_EQ(plot::TickLabel(0.05, 0.01), "0.05");
  EXPECT_EQ(plot::TickLabel(-1e-17, 0.2), "0.0");
}

// --- Frequency screens ------------------------------------------------------------------

TEST(FreqScreenPoints, AreMPointsFromLoUpToJustBelowHi) {
  // The count does not grow in proportion to the scale: 1.5 already gives 360 points, not 270.
  EXPECT_EQ(plot::FreqScreenPointCount(1.0), 180);
  EXPECT_EQ(plot::FreqScreenPointCount(1.5), 360);
  EXPECT_EQ(plot::FreqScreenPointCount(2.0), 360);
  // Point i is lo + (hi - lo) * i / count, so the last one stands a step below hi: 11025 * 179 /
  // 180 = 10963.75.
  const auto f = plot::FreqScreenPoints(0.0, 11025.0, 1.0);
  ASSERT_EQ(f.size(), 180u);
  EXPECT_EQ(f[0], 0.0);
  EXPECT_DOUBLE_EQ(f[1], 11025.0 / 180);
  EXPECT_DOUBLE_EQ(f[179], 11025.0 * 179 / 180);
  const auto z = plot::FreqScreenPoints(1000.0, 2000.0, 2.0);
  ASSERT_EQ(z.size(), 360u);
  EXPECT_DOUBLE_EQ(z[180], 1500.0);
  // At scale 1 the points stand 2 units apart, as the response's do.
  EXPECT_EQ(plot::FreqScreenX(kX0, 0, 180), kX0);
  // The points share a width of 360 units, so their spacing is 360 / count: point 179 is at 358
  // with 180 points and at 179 with 360.
  EXPECT_EQ(plot::FreqScreenX(kX0, 179, 180), kX0 + 358);
  EXPECT_EQ(plot::FreqScreenX(kX0, 179, 360), kX0 + 179);
}

struct PickCase {
  const char* name;
  int x, y;
  // Empty where the mouse is outside the box and nothing may be picked.
  std::optional<int> point;
};
void PrintTo(const PickCase& c, std::ostream* os) { *os << c.name; }
class PickFreqScreen : public ::testing::TestWithParam<PickCase> {};
TEST_P(PickFreqScreen, NearestPointInTheBox) {
  EXPECT_EQ(plot::PickFreqScreenPoint(kX0, kY0, 180, GetParam().x, GetParam().y), GetParam().point);
}
// With 180 points the spacing is 2 units, so x = 101 lies halfway between points 0 and 1. The
// box's edges belong to it: x = 460 would round to point 180, which does not exist, and is held at
// 179; y = 300 still picks while 301 does not.
INSTANTIATE_TEST_SUITE_P(Cases, PickFreqScreen,
                         ::testing::Values(PickCase{"left_edge", 100, 60, 0},
                                           PickCase{"tie_takes_the_lower", 101, 100, 0},
                                           PickCase{"on_point_1", 102, 300, 1},
                                           PickCase{"right_edge_is_the_last", 460, 100, 179},
                                           PickCase{"left_of_box", 99, 100, std::nullopt},
                                           PickCase{"below_box", 200, 301, std::nullopt}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DelayAxis, LeavesTheDeepStopbandOut) {
  // The delay runs off to 1e6 where the gain is 80 dB down: the axis
  // follows the passband's 10..12 only.
  const std::vector<double> f{0, 1, 2, 3}, gd{10, 11, 1e6, 12}, pd{kNaN, 10.5, -1e6, 11.5},
      gain{0, -1, -80, -2};
  const plot::DelayPlotInput in{f, gd, pd, gain, 8000, 0, 4};
  const plot::Axis a = plot::DelayAxis(in);
  // The passband values of both delays lie between 10 and 12. The bounds leave room for ends
  // rounded outward to ticks, but either of the runaway values, 1e6 or -1e6, would break them.
  EXPECT_GE(a.lo, 9.0);
  EXPECT_LE(a.hi, 13.0);
}

// --- Sequences -------------------------------------------------------------------------------

TEST(Sequence, EveryOneOf400TapsHasAColumnOfItsOwn) {
  // The sequence box is 400 units wide, so 400 taps stand exactly one unit apart. A rounding slip
  // in the mapping would put two taps in one column or leave a gap.
  for (int n = 1; n < 400; ++n) {
    EXPECT_EQ(plot::SequenceX(kX0, n, 400), plot::SequenceX(kX0, n - 1, 400) + 1);
  }
  EXPECT_EQ(plot::SequenceX(kX0, 5, 10), kX0 + 200);
  // Ten taps stand 40 units apart, at 200 for tap 5 and 240 for tap 6, so the pick changes over at
  // 220. At the right edge, 400, the nearest index would be 10 and is held at 9; an empty sequence
  // has no tap to hold to.
  EXPECT_EQ(plot::PickSequence(kX0, kY0, 10, kX0 + 219, kY0 + 5), 5);
  EXPECT_EQ(plot::PickSequence(kX0, kY0, 10, kX0 + 221, kY0 + 5), 6);
  EXPECT_EQ(plot::PickSequence(kX0, kY0, 10, kX0 + 400, kY0), 9);
  EXPECT_FALSE(plot::PickSequence(kX0, kY0, 10, kX0 + 401, kY0));
  EXPECT_FALSE(plot::PickSequence(kX0, kY0, 0, kX0 + 10, kY0));
}

// --- Zeros ---------------------------------------------------------------------------------------

TEST(ZeroPlane, EqualScalesAndEveryZeroInsideTheBox) {
  const std::vector<std::complex<double>> none;
  EXPECT_DOUBLE_EQ(plot::ZeroPlaneFor(none).scale, 110.0);  // the unit circle fills the height
  const std::vector<std::complex<double>> far{{-7.5, 0.3}, {0.2, 2.9}, {0.2, -2.9}};
  const plot::ZeroPlane plane = plot::ZeroPlaneFor(far);
  // Half the 360 by 240 box less a margin of 10 is 170 by 110. The real part limits here: 170 /
  // 7.5 = 22.7 against 110 / 2.9 = 37.9. One scale serves both directions, or the unit circle
  // would be drawn as an ellipse.
  EXPECT_DOUBLE_EQ(plane.scale, std::min(170 / 7.5, 110 / 2.9));
  EXPECT_DOUBLE_EQ(plane.re.step, plane.im.step);
  for (const auto& z : far) {
    const auto p = plot::ZeroPixel(kX0, kY0, plane, z);
    ASSERT_TRUE(p);
    // The bounds are the box less its margin of 10. The zero at -7.5 lands right on the first one:
    // 180 - 7.5 * 22.67 = 10.
    EXPECT_GE(p->first, kX0 + 10);
    EXPECT_LE(p->first, kX0 + 350);
    EXPECT_GE(p->second, kY0 + 10);
    EXPECT_LE(p->second, kY0 + 230);
  }
  // Up is the positive imaginary axis.
  EXPECT_LT(plot::ZeroPixel(kX0, kY0, plane, far[1])->second, kY0 + 120);
  // The conjugate pair shares a column near 185 and has its rows near 54 and 186, so only the
  // mouse's y decides between the two. The last pick is one unit right of the box.
  EXPECT_EQ(plot::PickZero(kX0, kY0, plane, far, kX0 + 185, kY0 + 60), 1u);
  EXPECT_EQ(plot::PickZero(kX0, kY0, plane, far, kX0 + 185, kY0 + 200), 2u);
  EXPECT_FALSE(plot::PickZero(kX0, kY0, plane, far, kX0 + 361, kY0 + 60));
}

// --- Read-outs -------------------------------------------------------------------------------

TEST(AnalysisReadouts, InTheirFormats) {
  EXPECT_EQ(plot::PhaseReadout(61.25, -3.14159265), "f=61.250 Hz  phase=-3.1416 rad");
  EXPECT_EQ(plot::DelayReadout(100, 15, 22050, 14.5),
            "f=100.000 Hz  group delay=15.0000 samples (0.680272 ms)  phase delay=14.5000 samples");
  // Nine significant digits with trailing zeros dropped, which is why 1.0 reads as 1 in the next
  // check.
  EXPECT_EQ(plot::SequenceReadout(3, 0.1234567891, false), "n=3  h=0.123456789");
  EXPECT_EQ(plot::SequenceReadout(399, 1.0, true), "n=399  s=1");
  // The frequency is the zero's angle as a share of the full circle, times the rate: -90 degrees
  // at 8000 Hz is -2000 Hz. On the negative real axis the angle is 180 degrees and gives 4000 Hz,
  // half the rate.
  EXPECT_EQ(plot::ZeroReadout({0.0, -1.0}, 8000),
            "z=0.000000-1.000000j  |z|=1.000000  f=-2000.000 Hz");
  EXPECT_EQ(plot::ZeroReadout({-0.5, 0.0}, 8000),
            "z=-0.500000+0.000000j  |z|=0.500000  f=4000.000 Hz");
}

// --- Drawn on a recording surface ----------------------------------------------------------------

std::vector<fw::scripted::Segment> Drawn(const RecordingSurface& s, fw::Color color) {
  // The segments keep the order in which they were drawn. The tests rely on it when they take the
  // first as the curve's start and the last as the legend's mark.
  std::vector<fw::scripted::Segment> out;
  for (const auto& seg : s.Segments()) {
    if (seg.pen.color == color && seg.pen.style == fw::PS_SOLID) out.push_back(seg);
  }
  return out;
}

// To be called once the drawing has returned: by then each pen it made must be deleted, not just
// deselected.
void ExpectClean(const RecordingSurface& s) {
  EXPECT_EQ(s.LivePens(), 0);
  EXPECT_EQ(s.SelectedPen(), 0);
  EXPECT_TRUE(s.Faults().empty());
}

// A segment may run either way, so the smaller and larger of its ends are compared. An empty list
// passes, which is why the callers check the count as well.
void ExpectInBox(const std::vector<fw::scripted::Segment>& segs, int width) {
  for (const auto& s : segs) {
    EXPECT_GE(std::min(s.x1, s.x2), kX0);
    EXPECT_LE(std::max(s.x1, s.x2), kX0 + width);
    EXPECT_GE(std::min(s.y1, s.y2), kY0);
    EXPECT_LE(std::max(s.y1, s.y2), kY0 + 240);
  }
}

TEST(DrawContinuousPhase, LeavesOutTheSegmentsOfAPointWithoutPhase) {
  const auto f = plot::FreqScreenPoints(0, 11025, 1);
  std::vector<double> phase(180);
  for (int i = 0; i < 180; ++i) phase[i] = -0.05 * i;
  phase[90] = kNaN;
  RecordingSurface s;
  plot::DrawContinuousPhase(s, kX0, kY0, {f, phase, 0, 11025});
  const auto curve = Drawn(s, 65280);
  // 179 segments, less the two that touch point 90, and the legend's mark.
  EXPECT_EQ(curve.size(), 179u - 2 + 1);
  // The last segment is the legend's mark, which is not part of the curve and is left out of the
  // check.
  ExpectInBox(std::vector<fw::scripted::Segment>(curve.begin(), curve.end() - 1), 360);
  EXPECT_EQ(curve.front().x1, kX0);
  EXPECT_EQ(curve.front().y1, kY0);  // phase 0 is the top of an axis that ends at 0
  ExpectClean(s);
}

TEST(DrawDelays, ClampsTheRunawayIntoTheBox) {
  const auto f = plot::FreqScreenPoints(0, 4000, 1);
  std::vector<double> gd(180, 10.0), pd(180, 10.0), gain(180, 0.0);
  // At -200 dB this point has no say in the axis, which stays around the flat 10. The point is
  // still drawn, held at the box's edge, so the count below remains the full 179.
  gd[50] = 1e9;
  gain[50] = -200;
  pd[0] = kNaN;
  RecordingSurface s;
  plot::DrawDelays(s, kX0, kY0, {f, gd, pd, gain, 8000, 0, 4000});
  // The group delay's segments, less its legend mark (drawn last).
  const auto curve = Drawn(s, 255);
  // An assertion that stops the test, because the next line steps back from the end of the list.
  ASSERT_EQ(curve.size(), 179u + 1);
  ExpectInBox(std::vector<fw::scripted::Segment>(curve.begin(), curve.end() - 1), 360);
  // The phase delay has no value at 0 Hz: its first segment is left out.
  EXPECT_EQ(Drawn(s, 65280).size(), 178u + 1);
  ExpectClean(s);
}

TEST(DrawSequence, OneStemPerTapFromTheZeroLine) {
  const std::vector<double> h{0.5, -0.25, 1.0, 0.0};
  RecordingSurface s;
  plot::DrawSequence(s, kX0, kY0, {h, false});
  const auto segs = Drawn(s, 16711880);
  // Four stems with their heads, and the legend's mark.
  ASSERT_EQ(segs.size(), 4u * 2 + 1);
  // The zero line's row depends on the axis chosen for the taps, so it is read from the first stem
  // instead of being worked out here.
  const int zero = segs[0].y1;
  for (int n = 0; n < 4; ++n) {
    // Stem and head alternate, so tap n's stem is segment 2n. Four taps share 400 units and stand
    // 100 apart; the tap of value 0 keeps its stem and head too.
    EXPECT_EQ(segs[2 * n].x1, kX0 + 100 * n);
    EXPECT_EQ(segs[2 * n].y1, zero);
  }
  EXPECT_LT(segs[0].y2, zero);  // up for a positive tap
  EXPECT_GT(segs[2].y2, zero);  // down for a negative one
  EXPECT_EQ(segs[4].y2, kY0);   // the largest reaches the top of its axis
  ExpectClean(s);
}

TEST(DrawZeros, OneRingPerZeroAndTheCountOfThePoles) {
  const std::vector<std::complex<double>> z{{0, 1}, {0, -1}, {-1, 0}};
  RecordingSurface s;
  plot::DrawZeros(s, kX0, kY0, {z, 3});
  // Each ring is 8 chords; the legend adds one line.
  EXPECT_EQ(Drawn(s, 16711680).size(), 3u * 8 + 1);
  bool count = false;
  // The whole text has to match, so a longer label with a 3 in it does not count.
  for (const auto& t : s.Texts()) count = count || t.text == "3";
  EXPECT_TRUE(count);
  ExpectClean(s);
}

}  // namespace
