/*
 * Checks the arithmetic that takes gains, phases, coefficients and samples to places in the plot.
 * A scaling function first turns a value into an offset in plot units and, for gains and
 * coefficients, clamps it; PixelAt then cuts the offset to an integer and adds the origin, or
 * gives nothing where no int can hold the result. WaveHeight does its own cutting and clamping in
 * one call. Much of the tables is about NaN, infinities and zero spans, whose outcome differs from
 * one function to the next. The tests share constants only and can run in any order.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include "plot/Mapping.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::nan("");

// The offset is cut before the origin is added: 200 - 40.9 cut as a sum would give 159, not 160.
// An offset of -0.5 therefore stays on the origin, where rounding down would give 199.
TEST(PixelAt, TruncatesTowardZero) {
  EXPECT_EQ(plot::PixelAt(200, 40.9), 240);
  EXPECT_EQ(plot::PixelAt(200, -40.9), 160);
  EXPECT_EQ(plot::PixelAt(200, -0.5), 200);
}

TEST(PixelAt, ValuesWithoutAPixelAreEmpty) {
  EXPECT_FALSE(plot::PixelAt(0, kNaN));
  EXPECT_FALSE(plot::PixelAt(0, kInf));
  EXPECT_FALSE(plot::PixelAt(0, -kInf));
  EXPECT_FALSE(plot::PixelAt(0, 1e300));
  // The limit applies to the sum, not to the offset alone: INT_MAX is refused from an origin of
  // 100 but accepted from -100.
  EXPECT_FALSE(plot::PixelAt(100, static_cast<double>(INT_MAX)));
  EXPECT_EQ(plot::PixelAt(-100, static_cast<double>(INT_MAX)), INT_MAX - 100);
  EXPECT_FALSE(plot::PixelAt(-1, static_cast<double>(INT_MIN)));
}

// The offsets here are whole units held in a long long, so the sum can be formed and checked
// before it is narrowed to int.
TEST(PixelAtUnits, RefusesSumsOutsideInt) {
  EXPECT_EQ(plot::PixelAtUnits(80, 499), 579);
  EXPECT_FALSE(plot::PixelAtUnits(80, static_cast<long long>(INT_MAX)));
  EXPECT_FALSE(plot::PixelAtUnits(-80, static_cast<long long>(INT_MIN)));
}

TEST(FreqStep, IsTwoForAConsistentNyquistAndNaNForZero) {
  EXPECT_EQ(plot::FreqStep(22050.0, 11025.0), 2.0);
  EXPECT_EQ(plot::FreqStep(8000.0, 4000.0), 2.0);
  // 0 / 0 is NaN, which FreqSegmentFits refuses below, so such a step yields no segment.
  EXPECT_TRUE(std::isnan(plot::FreqStep(0.0, 0.0)));
}

// Segment i ends at (i + 1) * step, which must be strictly below 360: 90 * 4 = 360 is already
// refused. NaN and infinity fail the same condition.
TEST(FreqSegmentFits, RightEndMustStayLeftOf360) {
  EXPECT_TRUE(plot::FreqSegmentFits(178, 2.0));   // 179 * 2 = 358
  EXPECT_FALSE(plot::FreqSegmentFits(179, 2.0));  // 360
  EXPECT_TRUE(plot::FreqSegmentFits(88, 4.0));    // 356
  EXPECT_FALSE(plot::FreqSegmentFits(89, 4.0));
  EXPECT_FALSE(plot::FreqSegmentFits(0, kNaN));
  EXPECT_FALSE(plot::FreqSegmentFits(0, kInf));
}

TEST(ScalePhase, MapsHalfPiToForty) {
  EXPECT_EQ(plot::PixelAt(0, plot::ScalePhase(M_PI / 2)), 40);
  EXPECT_EQ(plot::PixelAt(0, plot::ScalePhase(-M_PI / 2)), -40);
  EXPECT_TRUE(std::isnan(plot::ScalePhase(kNaN)));
}

struct GainCase {
  // The scaled value is measured from the reference line, with positive values above it.
  double gainDb, offsetDb, yMax, scaled;
};

class ScaleGainTest : public ::testing::TestWithParam<GainCase> {};

TEST_P(ScaleGainTest, ScalesAndClamps) {
  const GainCase c = GetParam();
  EXPECT_EQ(plot::ScaleGain(c.gainDb, c.offsetDb, plot::GainScale(c.yMax)), c.scaled);
}

// The result is (gain - offset) * 200 / yMax, held between -200 and 40: with yMax 100, -3 dB gives
// -6 and 35 dB gives 70, cut to 40. A yMax of 0 makes the factor infinite, so only the sign of the
// difference counts, and a NaN goes to the bottom edge. A negative yMax turns the plot over: -50 *
// -2 = 100, cut to 40.
INSTANTIATE_TEST_SUITE_P(Cases, ScaleGainTest,
                         ::testing::Values(GainCase{0.0, 0.0, 100.0, 0.0},  // on the reference line
                                           GainCase{-100.0, 0.0, 100.0, -200.0},  // bottom edge
                                           GainCase{-150.0, 0.0, 100.0, -200.0},  // below: clamped
                                           GainCase{20.0, 0.0, 100.0, 40.0},      // top edge
                                           GainCase{35.0, 0.0, 100.0, 40.0},      // above: clamped
                                           GainCase{-3.0, 0.0, 100.0, -6.0},
                                           GainCase{-kInf, 0.0, 100.0, -200.0},  // zero response
                                           GainCase{kNaN, 0.0, 100.0, -200.0},
                                           GainCase{-20.0, -20.0, 100.0, 0.0},  // offset level
                                           GainCase{1.0, 0.0, 0.0,
                                                    40.0},  // span 0: above the offset
                                           GainCase{-1.0, 0.0, 0.0, -200.0},    // below it
                                           GainCase{0.0, 0.0, 0.0, -200.0},     // inf * 0 is NaN
                                           GainCase{-50.0, 0.0, -100.0, 40.0},  // upside down
                                           GainCase{10.0, 0.0, -100.0, -20.0}));

struct CoeffCase {
  double h, yMax, scaled;
};

class ScaleCoeffTest : public ::testing::TestWithParam<CoeffCase> {};

TEST_P(ScaleCoeffTest, ScalesAndClamps) {
  const CoeffCase c = GetParam();
  EXPECT_EQ(plot::ScaleCoeff(c.h, c.yMax), c.scaled);
}

// The result is h * 100 / yMax, held within 100 either way: 0.5 / 4 gives 12.5. NaN ends at the
// top edge here, the opposite of ScaleGain, so the two clamps cannot be swapped for one another.
INSTANTIATE_TEST_SUITE_P(Cases, ScaleCoeffTest,
                         ::testing::Values(CoeffCase{1.0, 1.0, 100.0}, CoeffCase{0.5, 1.0, 50.0},
                                           CoeffCase{-1.0, 1.0, -100.0}, CoeffCase{3.0, 1.0, 100.0},
                                           CoeffCase{-3.0, 1.0, -100.0}, CoeffCase{0.5, 4.0, 12.5},
                                           CoeffCase{0.2, 0.0, 100.0}, CoeffCase{-0.2, 0.0, -100.0},
                                           CoeffCase{0.0, 0.0, 100.0},  // NaN: top edge
                                           CoeffCase{kNaN, 1.0, 100.0},
                                           CoeffCase{0.5, -1.0, -50.0}));

// Both signs lose their half unit toward the axis: -12.5 becomes -12 and 12.5 becomes 12, so equal
// taps of opposite sign are drawn equally long. Rounding down would give 147 for the first.
TEST(CoeffRow, TruncatesTowardZeroAfterTheSignChange) {
  EXPECT_EQ(plot::PixelAt(160, -plot::ScaleCoeff(0.5, 4.0)), 148);
  EXPECT_EQ(plot::PixelAt(160, -plot::ScaleCoeff(-0.5, 4.0)), 172);
}

struct WaveCase {
  double sample;
  int fullScale;
  // Counted downward as rows are, so a positive sample has a negative height.
  int height;
};

class WaveHeightTest : public ::testing::TestWithParam<WaveCase> {};

TEST_P(WaveHeightTest, TruncatesThenClamps) {
  const WaveCase c = GetParam();
  EXPECT_EQ(plot::WaveHeight(c.sample, c.fullScale), c.height);
}

// The height is -100 * sample / fullScale, cut toward zero and held within 100: 150 of 10000 is
// -1.5 and gives -1, 99 gives 0, and 32767 gives -327, held at -100. A full scale of 0 makes the
// quotient infinite, and its sign picks the edge.
INSTANTIATE_TEST_SUITE_P(Cases, WaveHeightTest,
                         ::testing::Values(WaveCase{10000.0, 10000, -100},
                                           WaveCase{5000.0, 10000, -50}, WaveCase{150.0, 10000, -1},
                                           WaveCase{-150.0, 10000, 1}, WaveCase{99.0, 10000, 0},
                                           WaveCase{32767.0, 10000, -100},
                                           WaveCase{-32768.0, 10000, 100}, WaveCase{50.0, 100, -50},
                                           WaveCase{127.0, 100, -100}, WaveCase{-128.0, 100, 100},
                                           WaveCase{1.0, 0, -100},    // -inf: the top edge
                                           WaveCase{-1.0, 0, 100}));  // +inf: the bottom edge

// Unlike ScaleGain and ScaleCoeff, which send NaN to an edge, WaveHeight returns nothing, and a
// caller has to check for that before using the row.
TEST(WaveHeight, NaNQuotientsHaveNoRow) {
  EXPECT_FALSE(plot::WaveHeight(0.0, 0));
  EXPECT_FALSE(plot::WaveHeight(kNaN, 10000));
}

TEST(WaveStart, IsThePercentOfTheLengthTruncated) {
  EXPECT_EQ(plot::WaveStart(0, 1000), 0);
  EXPECT_EQ(plot::WaveStart(50, 1001), 500);
  // A negative percent is passed on and not held at 0, so the start can lie before the first
  // sample.
  EXPECT_EQ(plot::WaveStart(-10, 1000), -100);
  // The result needs more than an int. The exact quotient is 46116860141324206; the expected value
  // is one that a double can hold at this size, where neighbours are 8 apart, so a change to
  // integer arithmetic would fail this check.
  EXPECT_EQ(plot::WaveStart(INT_MAX, INT_MAX), 46116860141324200LL);
}

}  // namespace
