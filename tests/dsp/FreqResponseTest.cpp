/*
 * Checks the gain and phase curves of a set of filter coefficients in two ways. Random and special
 * coefficients go through both the fast computation and the literal loop, and the results must
 * agree bit for bit. Known filters, a single coefficient and an empty set are held against values
 * worked out by hand, which would also catch an error that both computations share. Both get the
 * same kPi, since the grid of frequencies is built from it.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "dsp/FreqResponse.h"
#include "dsp/LiteralLoops.h"

namespace {

// The short value matters to the expected numbers. The band-pass has phase 1.5697990 at point 180
// and 1.5697963 at point 0; with a full-precision pi the two would agree, and the tolerance of
// 5e-7 would reject the first.
constexpr double kPi = 3.14159;

// The arrays are longer than the 360 points the literal loop writes. They must hold at least
// dsp::kResponsePoints entries, as the tests read that many.
struct Response {
  std::array<double, 400> gainDb;
  std::array<double, 400> phase;
};

Response Compute(const std::vector<double>& h) {
  Response r{};
  dsp::FrequencyResponse(h.data(), static_cast<int>(h.size()), kPi, r.gainDb.data(),
                         r.phase.data());
  return r;
}

// Bit patterns, so that -0.0, NaN payloads and infinities compare exactly.
bool SameBits(const double* a, const double* b, std::size_t n) {
  return std::memcmp(a, b, n * sizeof(double)) == 0;
}

// The coefficients are drawn between -scale and scale; the seed is fixed so that a failure
// repeats.
struct RandomSet {
  int taps;
  double scale;
  unsigned seed;
};

class FreqResponseMatchesLiteralTest : public ::testing::TestWithParam<RandomSet> {};

TEST_P(FreqResponseMatchesLiteralTest, EveryPointHasTheBitsOfTheLiteralLoop) {
  const RandomSet c = GetParam();
  std::mt19937_64 rng(c.seed);
  std::uniform_real_distribution<double> dist(-c.scale, c.scale);
  std::vector<double> h(static_cast<std::size_t>(c.taps));
  // The detour through float leaves coefficients that a float holds exactly.
  for (double& v : h) v = static_cast<double>(static_cast<float>(dist(rng)));

  const Response fast = Compute(h);
  Response slow{};
  literal::FrequencyResponse(h.data(), c.taps, kPi, slow.gainDb.data(), slow.phase.data());
  EXPECT_TRUE(SameBits(fast.gainDb.data(), slow.gainDb.data(), dsp::kResponsePoints));
  EXPECT_TRUE(SameBits(fast.phase.data(), slow.phase.data(), dsp::kResponsePoints));
}

INSTANTIATE_TEST_SUITE_P(CoefficientSets, FreqResponseMatchesLiteralTest,
                         ::testing::Values(RandomSet{0, 1.0, 1}, RandomSet{1, 1.0, 2},
                                           RandomSet{2, 1.0, 3}, RandomSet{3, 1e-3, 4},
                                           RandomSet{31, 1.0, 5}, RandomSet{400, 0.05, 6},
                                           RandomSet{400, 1e30, 7}, RandomSet{400, 1.0, 8}));

TEST(FreqResponseTest, SpecialCoefficientsPassThroughAsTheLiteralLoopGives) {
  const double inf = std::numeric_limits<double>::infinity();
  // The NaN spreads into both sums at every point, so this compares the bits of NaN results, sign
  // and payload included.
  const std::vector<double> h{0.5, -0.0, inf, std::nan(""), -inf, 1e308, 1e308};
  const Response fast = Compute(h);
  Response slow{};
  literal::FrequencyResponse(h.data(), static_cast<int>(h.size()), kPi, slow.gainDb.data(),
                             slow.phase.data());
  EXPECT_TRUE(SameBits(fast.gainDb.data(), slow.gainDb.data(), dsp::kResponsePoints));
  EXPECT_TRUE(SameBits(fast.phase.data(), slow.phase.data(), dsp::kResponsePoints));
}

TEST(FreqResponseTest, GridPointsAreBuiltInTheStatedOrder) {
  EXPECT_EQ(dsp::ResponsePointOmega(0, kPi), 0.001);
  // Multiply, divide, then add: pi / 180 taken first could round differently in the last bit, and
  // the comparison is exact.
  EXPECT_EQ(dsp::ResponsePointOmega(180, kPi), ((180 * kPi) / 180) + 0.001);
  EXPECT_EQ(dsp::ResponsePointOmega(359, kPi), ((359 * kPi) / 180) + 0.001);
  EXPECT_NEAR(dsp::ResponsePointOmega(359, kPi), 6.266726722, 1e-9);
}

// An expected gain and phase at one grid point, each with a tolerance that fits the digits given.
struct KnownPoint {
  std::vector<double> h;
  int point;
  double gainDb;
  double gainTolerance;
  double phase;
  double phaseTolerance;
};

class FreqResponseKnownValuesTest : public ::testing::TestWithParam<KnownPoint> {};

TEST_P(FreqResponseKnownValuesTest, GivesTheDocumentedGainAndPhase) {
  const KnownPoint& c = GetParam();
  const Response r = Compute(c.h);
  const auto i = static_cast<std::size_t>(c.point);
  EXPECT_NEAR(r.gainDb[i], c.gainDb, c.gainTolerance);
  EXPECT_NEAR(r.phase[i], c.phase, c.phaseTolerance);
}

INSTANTIATE_TEST_SUITE_P(
    Filters, FreqResponseKnownValuesTest,
    ::testing::Values(
        // Two-tap average: just below 0 dB at point 0, -3 dB at a quarter of
        // the sampling rate, a deep notch at Nyquist with the phase folded by pi.
        KnownPoint{{0.5, 0.5}, 0, -1.0857e-6, 0.00005e-6, -0.0005, 1e-9},
        KnownPoint{{0.5, 0.5}, 90, -3.0146, 0.00005, -0.78590, 0.000005},
        KnownPoint{{0.5, 0.5}, 180, -66.044, 0.0005, 1.57030, 0.000005},
        // A band-pass, 2j sin(w) e^(-jw): +6 dB at a quarter of the rate, about
        // -54 dB at both ends; the phase pi/2 - w, folded into -pi/2..pi/2.
        KnownPoint{{1.0, 0.0, -1.0}, 90, 6.0206, 0.00005, -0.0009987, 0.0000005},
        KnownPoint{{1.0, 0.0, -1.0}, 0, -54.0, 0.05, 1.5697963, 0.0000005},
        KnownPoint{{1.0, 0.0, -1.0}, 180, -54.0, 0.05, 1.5697990, 0.0000005}));

TEST(FreqResponseTest, SingleCoefficientIsAFlatGainWithZeroPhase) {
  for (const double h0 : {0.25, -2.0, 1.0}) {
    const Response r = Compute({h0});
    for (int i = 0; i < dsp::kResponsePoints; ++i) {
      const auto k = static_cast<std::size_t>(i);
      ASSERT_EQ(r.gainDb[k], 10 * std::log10(h0 * h0)) << "h0 " << h0 << " point " << i;
      ASSERT_EQ(r.phase[k], 0.0) << "h0 " << h0 << " point " << i;
    }
  }
}

// Both sums stay 0, so the gain is the logarithm of 0 and the phase comes from 0 / 0.
TEST(FreqResponseTest, ZeroTapsGiveMinusInfinityAndNaN) {
  const Response r = Compute({});
  for (int i = 0; i < dsp::kResponsePoints; ++i) {
    const auto k = static_cast<std::size_t>(i);
    ASSERT_EQ(r.gainDb[k], -std::numeric_limits<double>::infinity()) << i;
    ASSERT_TRUE(std::isnan(r.phase[k])) << i;
  }
}

}  // namespace
