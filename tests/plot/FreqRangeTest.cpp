// The window's scale and the frequency axis of the frequency screens:
// points, offsets, the logarithmic grid, the steps of a zoom, and the gain
// range set from the plot.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "plot/FreqRange.h"
#include "plot/Mapping.h"

namespace {

struct ScaleCase {
  int width, height;
  int numerator, denominator;
};

class ClientScaleTable : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(ClientScaleTable, IsTheLimitingSideOverItsLayoutSize) {
  const ScaleCase c = GetParam();
  const plot::ClientScale s = plot::ScaleOfClient(c.width, c.height);
  EXPECT_EQ(s.numerator, c.numerator);
  EXPECT_EQ(s.denominator, c.denominator);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ClientScaleTable,
                         ::testing::Values(ScaleCase{640, 520, 1, 1},         // the default size
                                           ScaleCase{900, 520, 1, 1},         // wider only: still 1
                                           ScaleCase{640, 700, 1, 1},         // taller only
                                           ScaleCase{1280, 1040, 1280, 640},  // twice
                                           ScaleCase{1920, 1040, 1040, 520},  // height limits
                                           ScaleCase{800, 600, 600, 520},     // 1.1538
                                           ScaleCase{320, 520, 320, 640},     // half width: smaller
                                           ScaleCase{0, 0, 0, 640}));

TEST(LogicalOfDevice, FloorsTheDeviceOverTheScale) {
  const plot::ClientScale twice{1280, 640};
  EXPECT_EQ(plot::LogicalOfDevice(0, twice), 0);
  EXPECT_EQ(plot::LogicalOfDevice(201, twice), 100);
  EXPECT_EQ(plot::LogicalOfDevice(-1, twice), -1);
  const plot::ClientScale third{600, 520};
  EXPECT_EQ(plot::LogicalOfDevice(600, third), 520);
  EXPECT_EQ(plot::LogicalOfDevice(599, third), 519);
  EXPECT_EQ(plot::LogicalOfDevice(37, {0, 640}), 37);
}

TEST(FreqRangePoints, LinearPointsStepTheRangeByItsCount) {
  const std::vector<double> f = plot::FreqRangePoints({1000.0, 2800.0, false}, 180);
  ASSERT_EQ(f.size(), 180u);
  EXPECT_EQ(f[0], 1000.0);
  EXPECT_DOUBLE_EQ(f[1], 1010.0);
  EXPECT_DOUBLE_EQ(f[179], 1000.0 + 1800.0 * 179 / 180);
}

TEST(FreqRangePoints, LogarithmicPointsStartThreeDecadesBelowTheTopFromZero) {
  const std::vector<double> f = plot::FreqRangePoints({0.0, 11025.0, true}, 180);
  ASSERT_EQ(f.size(), 180u);
  EXPECT_DOUBLE_EQ(f[0], 11.025);
  EXPECT_NEAR(f[60], 110.25, 1e-9);  // one decade per 60 points
  EXPECT_NEAR(f[120], 1102.5, 1e-9);
  // A zoom above hi / 1000 keeps its own edge.
  EXPECT_DOUBLE_EQ(plot::FreqRangePoints({100.0, 10000.0, true}, 360)[180], 1000.0);
}

TEST(FreqOffset, MapsTheEdgesToTheBoxAndBack) {
  for (bool log : {false, true}) {
    const plot::FreqRange r{50.0, 8000.0, log};
    EXPECT_NEAR(plot::FreqOffset(r, 50.0, 360), 0.0, 1e-9);
    EXPECT_NEAR(plot::FreqOffset(r, 8000.0, 360), 360.0, 1e-9);
    for (double t : {0.0, 37.5, 180.0, 359.0}) {
      EXPECT_NEAR(plot::FreqOffset(r, plot::FreqAtOffset(r, t, 360), 360), t, 1e-9);
    }
  }
  // The logarithmic mapping of the issue: x0 + 360 log10(f / lo) / log10(hi / lo).
  EXPECT_NEAR(plot::FreqOffset({0.0, 11025.0, true}, 110.25, 360), 120.0, 1e-9);
  EXPECT_TRUE(std::isnan(plot::FreqOffset({0.0, 11025.0, true}, 0.0, 360)));
}

TEST(LogFreqTicks, AreOneTwoAndFiveTimesEachPowerOfTen) {
  const std::vector<double> t = plot::LogFreqTicks({0.0, 11025.0, true});
  const std::vector<double> want = {20, 50, 100, 200, 500, 1000, 2000, 5000, 10000};
  EXPECT_EQ(t, want);
  EXPECT_EQ(plot::LogFreqTicks({100.0, 1000.0, true}), (std::vector<double>{100, 200, 500, 1000}));
}

TEST(LogFreqLabel, ShortensKilohertz) {
  EXPECT_EQ(plot::LogFreqLabel(20), "20");
  EXPECT_EQ(plot::LogFreqLabel(500), "500");
  EXPECT_EQ(plot::LogFreqLabel(0.5), "0.5");
  EXPECT_EQ(plot::LogFreqLabel(1000), "1k");
  EXPECT_EQ(plot::LogFreqLabel(20000), "20k");
}

TEST(DraggedRange, TakesTheFrequenciesUnderBothEndsInEitherOrder) {
  const plot::FreqRange whole{0.0, 11025.0, false};
  const auto r = plot::DraggedRange(whole, 180.0, 36.0, 360, 11025.0);
  ASSERT_TRUE(r);
  EXPECT_DOUBLE_EQ(r->lo, 1102.5);
  EXPECT_DOUBLE_EQ(r->hi, 5512.5);
  // Beyond the box the drag stops at its edges.
  const auto wide = plot::DraggedRange(whole, -40.0, 400.0, 360, 11025.0);
  ASSERT_TRUE(wide);
  EXPECT_EQ(wide->lo, 0.0);
  EXPECT_EQ(wide->hi, 11025.0);
  // A click is no drag.
  EXPECT_FALSE(plot::DraggedRange(whole, 100.0, 101.0, 360, 11025.0));
  // Nor is one narrower than a millionth of the Nyquist frequency.
  EXPECT_FALSE(plot::DraggedRange({1000.0, 1000.001, false}, 0.0, 360.0, 360, 11025.0));
}

TEST(WheelZoom, KeepsTheFrequencyUnderTheMouse) {
  const plot::FreqRange whole{0.0, 11025.0, false};
  const plot::FreqRange in = plot::WheelZoom(whole, 90.0, 360, 1, 11025.0);
  EXPECT_NEAR(in.hi - in.lo, 11025.0 / 2, 1e-9);
  EXPECT_NEAR(plot::FreqAtOffset(in, 90.0, 360), plot::FreqAtOffset(whole, 90.0, 360), 1e-9);
  // Zooming out again from there comes back to the whole range, not beyond.
  const plot::FreqRange out = plot::WheelZoom(in, 90.0, 360, -3, 11025.0);
  EXPECT_EQ(out.lo, 0.0);
  EXPECT_EQ(out.hi, 11025.0);
  // Near an edge the range is shifted into 0..nyquist.
  const plot::FreqRange edge = plot::WheelZoom({0.0, 1000.0, false}, 0.0, 360, -2, 11025.0);
  EXPECT_EQ(edge.lo, 0.0);
  EXPECT_NEAR(edge.hi, 4000.0, 1e-9);
}

TEST(WheelZoom, OnALogarithmicAxisShrinksTheDecades) {
  const plot::FreqRange whole{0.0, 11025.0, true};
  const plot::FreqRange in = plot::WheelZoom(whole, 180.0, 360, 1, 11025.0);
  EXPECT_NEAR(std::log10(in.hi / in.lo), 1.5, 1e-9);
  EXPECT_NEAR(plot::FreqAtOffset(in, 180.0, 360), plot::FreqAtOffset(whole, 180.0, 360), 1e-6);
}

TEST(GainRows, TheRangeShownIsWhatTheDialogValuesGive) {
  // Defaults: 20 dB at the top edge, -100 dB at the bottom.
  EXPECT_DOUBLE_EQ(plot::GainAtRow(60, 60, 100.0, 0.0), 20.0);
  EXPECT_DOUBLE_EQ(plot::GainAtRow(60, 100, 100.0, 0.0), 0.0);
  EXPECT_DOUBLE_EQ(plot::GainAtRow(60, 300, 100.0, 0.0), -100.0);
  const auto [span, offset] = plot::GainRangeShowing(0.5, -0.7);
  EXPECT_DOUBLE_EQ(span, 1.0);
  EXPECT_DOUBLE_EQ(offset, 0.3);
  EXPECT_DOUBLE_EQ(plot::GainAtRow(60, 60, span, offset), 0.5);
  EXPECT_DOUBLE_EQ(plot::GainAtRow(60, 300, span, offset), -0.7);
}

}  // namespace
