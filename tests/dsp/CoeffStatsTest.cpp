/*
 * Checks the DC gain, the worst-case gain and the linear-phase type of short tap lists against
 * values worked out by hand. A table of cases feeds one parameterised test that runs all three
 * functions on the same taps. Separate tests cover NaN, the order of summation and the type names.
 * Results are compared exactly, without a tolerance, so a change in rounding or summation order
 * can fail them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "dsp/CoeffStats.h"

namespace {

// The value dc is the signed sum of the taps and worst the sum of their magnitudes: 0.5, 2, -2,
// -0.5 gives 0 and 5.
struct StatsCase {
  const char* name;
  std::vector<double> h;
  double dc;
  double worst;
  dsp::LinearPhase type;
};

class CoeffStatsTest : public ::testing::TestWithParam<StatsCase> {};

TEST_P(CoeffStatsTest, GivesGainsAndSymmetry) {
  const StatsCase& c = GetParam();
  EXPECT_EQ(dsp::DcGain(c.h), c.dc);
  EXPECT_EQ(dsp::WorstCaseGain(c.h), c.worst);
  EXPECT_EQ(dsp::ClassifyLinearPhase(c.h), c.type)
      << dsp::LinearPhaseName(dsp::ClassifyLinearPhase(c.h));
}

INSTANTIATE_TEST_SUITE_P(
    Sets, CoeffStatsTest,
    ::testing::Values(
        StatsCase{"NoTaps", {}, 0.0, 0.0, dsp::LinearPhase::None},
        StatsCase{"OneTap", {-0.5}, -0.5, 0.5, dsp::LinearPhase::TypeI},
        StatsCase{"OneZeroTapIsSymmetric", {0.0}, 0.0, 0.0, dsp::LinearPhase::TypeI},
        StatsCase{"AverageIsTypeII", {0.5, 0.5}, 1.0, 1.0, dsp::LinearPhase::TypeII},
        StatsCase{"OddSymmetricIsTypeI", {0.25, 0.5, 0.25}, 1.0, 1.0, dsp::LinearPhase::TypeI},
        StatsCase{"BandPassIsTypeIII", {1.0, 0.0, -1.0}, 0.0, 2.0, dsp::LinearPhase::TypeIII},
        StatsCase{
            "OddAntisymmetricNeedsAZeroMiddle", {1.0, 0.5, -1.0}, 0.5, 2.5, dsp::LinearPhase::None},
        StatsCase{"DifferenceIsTypeIV", {1.0, -1.0}, 0.0, 2.0, dsp::LinearPhase::TypeIV},
        StatsCase{
            "FourTapAntisymmetric", {0.5, 2.0, -2.0, -0.5}, 0.0, 5.0, dsp::LinearPhase::TypeIV},
        StatsCase{"SignedZerosAreEqual", {-0.0, 1.0, 0.0}, 1.0, 1.0, dsp::LinearPhase::TypeI},
        StatsCase{
            "AllZerosCountAsSymmetric", {0.0, 0.0, 0.0, 0.0}, 0.0, 0.0, dsp::LinearPhase::TypeII},
        StatsCase{"Unsymmetric", {1.0, 2.0, 3.0}, 6.0, 6.0, dsp::LinearPhase::None},
        StatsCase{"NearlySymmetricIsNot",
                  {1.0, 2.0, 1.0000000000000002},
                  4.0,
                  4.0,
                  dsp::LinearPhase::None}),
    [](const ::testing::TestParamInfo<StatsCase>& info) { return info.param.name; });

TEST(CoeffStatsTest, NaNEqualsNothing) {
  const std::vector<double> h{std::nan(""), 1.0, std::nan("")};
  // The outer taps look like a mirrored pair, but NaN compares unequal to itself, so neither
  // symmetry holds.
  EXPECT_EQ(dsp::ClassifyLinearPhase(h), dsp::LinearPhase::None);
  EXPECT_TRUE(std::isnan(dsp::DcGain(h)));
}

TEST(CoeffStatsTest, SumsRunInIndexOrder) {
  // 1e16 + 1 + 1 rounds each time in index order; another order would give
  // 1e16 + 2.
  const std::vector<double> h{1e16, 1.0, 1.0};
  // Doubles near 1e16 are 2 apart, so each added 1 is a tie that rounds back to 1e16.
  EXPECT_EQ(dsp::DcGain(h), 1e16);
  EXPECT_EQ(dsp::WorstCaseGain(std::vector<double>{-1e16, -1.0, 1.0}), 1e16);
}

TEST(CoeffStatsTest, NamesTheTypes) {
  EXPECT_EQ(dsp::LinearPhaseName(dsp::LinearPhase::TypeI), "I");
  EXPECT_EQ(dsp::LinearPhaseName(dsp::LinearPhase::TypeIV), "IV");
  EXPECT_EQ(dsp::LinearPhaseName(dsp::LinearPhase::None), "none");
}

}  // namespace
