#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <ostream>
#include <random>
#include <thread>
#include <tuple>
#include <vector>

#include "dsp/FirFilter.h"
#include "dsp/LiteralLoops.h"

namespace dsp {

void PrintTo(FirKernel kernel, std::ostream* os) {
  switch (kernel) {
    case FirKernel::Best:
      *os << "best";
      return;
    case FirKernel::Baseline:
      *os << "baseline";
      return;
    case FirKernel::Avx2:
      *os << "avx2";
      return;
    case FirKernel::Avx512:
      *os << "avx512";
      return;
  }
}

}  // namespace dsp

namespace {

// Every kernel is run by name; the ones this processor lacks are skipped.
const dsp::FirKernel kKernels[] = {dsp::FirKernel::Baseline, dsp::FirKernel::Avx2,
                                   dsp::FirKernel::Avx512};

#define SKIP_UNLESS_THE_PROCESSOR_HAS(kernel)                                                  \
  if (!dsp::HasKernel(kernel)) {                                                               \
    GTEST_SKIP() << "this processor has no " << ::testing::PrintToString(kernel) << " kernel"; \
  }

// Output elements behind the filtered samples carry this value; the filter
// must not touch them.
constexpr double kUntouched = 777.25;

struct Signal {
  std::vector<double> left;
  std::vector<double> right;
};

// Whole samples of a bit depth, with the two extremes placed early and late
// so that the clip is met at both ends.
Signal MakeSignal(std::size_t frames, int bits, bool stereo, unsigned seed) {
  std::mt19937_64 rng(seed);
  const double low = -std::ldexp(1.0, bits - 1);
  const double high = std::ldexp(1.0, bits - 1) - 1.0;
  std::uniform_int_distribution<long long> dist(static_cast<long long>(low),
                                                static_cast<long long>(high));
  Signal s{std::vector<double>(frames), std::vector<double>(frames, 0.0)};
  for (std::size_t j = 0; j < frames; ++j) {
    s.left[j] = static_cast<double>(dist(rng));
    if (stereo) s.right[j] = static_cast<double>(dist(rng));
  }
  if (frames > 0) {
    s.left[0] = low;
    s.left[frames - 1] = high;
  }
  if (frames > 3 && stereo) {
    s.right[1] = high;
    s.right[frames - 2] = low;
  }
  return s;
}

// Float-valued coefficients, as a coefficient file gives them, scaled so
// that the outputs of every tap count reach beyond the limit now and then.
std::vector<double> MakeTaps(int taps, unsigned seed) {
  std::mt19937_64 rng(seed);
  const double scale = 3.0 / std::sqrt(static_cast<double>(std::max(taps, 1)));
  std::uniform_real_distribution<double> dist(-scale, scale);
  std::vector<double> h(static_cast<std::size_t>(taps));
  for (double& v : h) v = static_cast<double>(static_cast<float>(dist(rng)));
  return h;
}

struct Pass {
  std::vector<double> left;
  std::vector<double> right;
  long long clipped = 0;
};

Pass RunFast(const Signal& s, const std::vector<double>& h, int bits, const dsp::FirOptions& o) {
  const std::size_t frames = s.left.size();
  Pass p{std::vector<double>(frames + 1000, kUntouched),
         std::vector<double>(frames + 1000, kUntouched), 0};
  const std::array<dsp::FirChannel, 2> channels{
      {{s.left.data(), p.left.data()}, {s.right.data(), p.right.data()}}};
  p.clipped = dsp::FilterAndClip(h.data(), static_cast<int>(h.size()), dsp::OutputLimit(bits),
                                 channels, frames, o);
  return p;
}

Pass RunLiteral(const Signal& s, const std::vector<double>& h, int bits) {
  const std::size_t frames = s.left.size();
  Pass p{std::vector<double>(frames + 1000, kUntouched),
         std::vector<double>(frames + 1000, kUntouched), 0};
  p.clipped = literal::FilterStereo(s.left.data(), s.right.data(), p.left.data(), p.right.data(),
                                    static_cast<long long>(frames), h.data(),
                                    static_cast<int>(h.size()), bits);
  return p;
}

// The index of the first output whose bits differ, or -1. A NaN matches any
// NaN: when both operands of an add are NaN, the processor passes on the one
// in the first operand, and which one that is in a commutative x * h + y is
// the compiler's choice (builds under ThreadSanitizer choose otherwise), so
// no C++ loop fixes the sign or payload of such a NaN.
long long FirstDifference(const std::vector<double>& a, const std::vector<double>& b) {
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::isnan(a[i]) && std::isnan(b[i])) continue;
    if (std::memcmp(&a[i], &b[i], sizeof(double)) != 0) return static_cast<long long>(i);
  }
  return -1;
}

void ExpectSameBits(const Pass& fast, const Pass& slow) {
  ASSERT_EQ(fast.left.size(), slow.left.size());
  ASSERT_EQ(fast.right.size(), slow.right.size());
  EXPECT_EQ(FirstDifference(fast.left, slow.left), -1);
  EXPECT_EQ(FirstDifference(fast.right, slow.right), -1);
  EXPECT_EQ(fast.clipped, slow.clipped);
}

using MatchCase = std::tuple<int /*taps*/, std::size_t /*frames*/, bool /*stereo*/, int /*bits*/,
                             unsigned /*threads*/, dsp::FirKernel>;

class FirMatchesLiteralTest : public ::testing::TestWithParam<MatchCase> {};

TEST_P(FirMatchesLiteralTest, EveryOutputAndTheClipCountHaveTheBitsOfTheLiteralLoop) {
  const auto [taps, frames, stereo, bits, threads, kernel] = GetParam();
  SKIP_UNLESS_THE_PROCESSOR_HAS(kernel);
  const unsigned seed = static_cast<unsigned>(taps * 7919 + static_cast<int>(frames) * 31 + bits);
  const Signal s = MakeSignal(frames, bits, stereo, seed);
  const std::vector<double> h = MakeTaps(taps, seed + 1);
  // minWorkPerThread 1: even the shortest signal is split, so that stretch
  // borders fall inside the first taps and inside blocks.
  const Pass fast = RunFast(s, h, bits, dsp::FirOptions{threads, kernel, 1});
  const Pass slow = RunLiteral(s, h, bits);
  ExpectSameBits(fast, slow);
}

INSTANTIATE_TEST_SUITE_P(
    Grid, FirMatchesLiteralTest,
    ::testing::Combine(::testing::Values(0, 1, 2, 3, 17, 400),
                       ::testing::Values<std::size_t>(0, 1, 2, 7, 399, 400, 401, 1037, 4099),
                       ::testing::Bool(), ::testing::Values(8, 16), ::testing::Values(1u, 3u, 15u),
                       ::testing::ValuesIn(kKernels)));

TEST(FirFilterTest, RandomSignalsHitTheLimitOnBothSides) {
  // The grid above is only a strong check if its outputs are clipped: make
  // sure the signal and coefficient makers produce clipping on both sides.
  const Signal s = MakeSignal(4099, 16, true, 99);
  const std::vector<double> h = MakeTaps(400, 100);
  const Pass slow = RunLiteral(s, h, 16);
  int atTop = 0;
  int atBottom = 0;
  for (std::size_t j = 0; j < 4099; ++j) {
    atTop += slow.left[j] == 32767.0;
    atBottom += slow.left[j] == -32767.0;
  }
  EXPECT_GT(atTop, 0);
  EXPECT_GT(atBottom, 0);
  EXPECT_GT(slow.clipped, 0);
}

TEST(FirFilterTest, SpecialCoefficientsGiveTheBitsOfTheLiteralLoop) {
  // Taps that reach before sample 0 still multiply 0.0 by their coefficient:
  // with an infinite one that is NaN, and the output must show it.
  const double inf = std::numeric_limits<double>::infinity();
  std::vector<double> h(400, 0.0);
  h[0] = 1.0;
  h[3] = -0.0;
  h[5] = inf;
  h[150] = std::nan("");
  h[399] = -inf;
  for (const std::size_t frames : {std::size_t{3}, std::size_t{600}, std::size_t{5000}}) {
    Signal s = MakeSignal(frames, 16, true, 5);
    for (std::size_t j = 0; j < frames; j += 7) s.left[j] = 0.0;
    for (const dsp::FirKernel kernel : kKernels) {
      if (!dsp::HasKernel(kernel)) continue;
      for (const unsigned threads : {1u, 4u}) {
        SCOPED_TRACE(testing::Message() << frames << " frames, " << threads << " threads, "
                                        << testing::PrintToString(kernel));
        ExpectSameBits(RunFast(s, h, 16, dsp::FirOptions{threads, kernel, 1}),
                       RunLiteral(s, h, 16));
      }
    }
  }
}

// A signal filtered block by block, each block given the samples before it
// as history, has the bits of the whole signal filtered at once: the
// carried samples stand in for the ones the taps reach back to.
using BlockCase =
    std::tuple<int /*taps*/, std::size_t /*block*/, bool /*all history*/, dsp::FirKernel>;

class FirBlocksTest : public ::testing::TestWithParam<BlockCase> {};

TEST_P(FirBlocksTest, BlocksWithHistoryHaveTheBitsOfTheLiteralLoop) {
  const auto [taps, block, allHistory, kernel] = GetParam();
  SKIP_UNLESS_THE_PROCESSOR_HAS(kernel);
  constexpr std::size_t kFrames = 3500;
  const Signal s = MakeSignal(kFrames, 16, true, static_cast<unsigned>(taps) + 3);
  const std::vector<double> h = MakeTaps(taps, static_cast<unsigned>(taps) + 4);
  Pass blocks{std::vector<double>(kFrames + 1000, kUntouched),
              std::vector<double>(kFrames + 1000, kUntouched), 0};
  for (std::size_t start = 0; start < kFrames; start += block) {
    const std::size_t n = std::min(block, kFrames - start);
    const std::array<dsp::FirChannel, 2> channels{
        {{s.left.data() + start, blocks.left.data() + start},
         {s.right.data() + start, blocks.right.data() + start}}};
    // Two threads split the larger blocks; a thread per block of a few
    // frames would only slow the test.
    dsp::FirOptions o{n >= 48 ? 2u : 1u, kernel, 1};
    // Exactly what the taps reach, or everything before the block.
    o.history = allHistory ? start : std::min(start, static_cast<std::size_t>(taps - 1));
    blocks.clipped += dsp::FilterAndClip(h.data(), taps, 32767.0, channels, n, o);
  }
  ExpectSameBits(blocks, RunLiteral(s, h, 16));
}

INSTANTIATE_TEST_SUITE_P(Grid, FirBlocksTest,
                         ::testing::Combine(::testing::Values(1, 31, 399, 400, 600),
                                            ::testing::Values<std::size_t>(1, 2, 5, 48, 1000, 3500),
                                            ::testing::Bool(), ::testing::ValuesIn(kKernels)));

TEST(FirFilterTest, LongSignalOnEveryCoreMatchesOneThread) {
  // Long enough that the default split uses several threads.
  const Signal s = MakeSignal(200'000, 16, true, 11);
  const std::vector<double> h = MakeTaps(400, 12);
  ASSERT_GT(dsp::FilterThreadCount(200'000, 400, 2, 4), 1u);
  const Pass one = RunFast(s, h, 16, dsp::FirOptions{1});
  const Pass many = RunFast(s, h, 16, dsp::FirOptions{0});
  const Pass four = RunFast(s, h, 16, dsp::FirOptions{4});
  ExpectSameBits(many, one);
  ExpectSameBits(four, one);
}

struct LimitCase {
  int bits;
  double limit;
};

class OutputLimitTest : public ::testing::TestWithParam<LimitCase> {};

TEST_P(OutputLimitTest, IsOneDoubledBitsMinusOneTimesLessOne) {
  EXPECT_EQ(dsp::OutputLimit(GetParam().bits), GetParam().limit);
}

INSTANTIATE_TEST_SUITE_P(
    BitDepths, OutputLimitTest,
    ::testing::Values(LimitCase{8, 127.0}, LimitCase{16, 32767.0}, LimitCase{24, 8388607.0},
                      LimitCase{32, 2147483647.0}, LimitCase{2, 1.0}, LimitCase{1, 0.0},
                      LimitCase{0, 0.0}, LimitCase{-5, 0.0},
                      LimitCase{2000, std::numeric_limits<double>::infinity()}));

TEST(FirFilterTest, LimitZeroClipsEverythingToZeroAndCountsWhatChanged) {
  const std::vector<double> in{3.0, -2.0, 0.0, 5.0};
  const std::vector<double> zeros(4, 0.0);
  std::vector<double> outL(4, kUntouched);
  std::vector<double> outR(4, kUntouched);
  const std::array<dsp::FirChannel, 2> channels{
      {{in.data(), outL.data()}, {zeros.data(), outR.data()}}};
  const double h = 1.0;
  EXPECT_EQ(dsp::FilterAndClip(&h, 1, dsp::OutputLimit(1), channels, 4), 3);
  for (double v : outL) EXPECT_EQ(v, 0.0);
  for (double v : outR) EXPECT_EQ(v, 0.0);
}

TEST(FirFilterTest, ShortSignalsStayOnOneThread) {
  EXPECT_EQ(dsp::FilterThreadCount(1000, 400, 2, 15), 1u);
  EXPECT_EQ(dsp::FilterThreadCount(0, 400, 2, 15), 1u);
  EXPECT_EQ(dsp::FilterThreadCount(1000, 0, 2, 15), 1u);
  EXPECT_EQ(dsp::FilterThreadCount(7'938'000, 400, 2, 15), 15u);
  EXPECT_EQ(dsp::FilterThreadCount(7'938'000, 400, 2, 1), 1u);
  EXPECT_EQ(dsp::FilterThreadCount(7, 1, 1, 3, 1), 3u);
  EXPECT_EQ(dsp::FilterThreadCount(7'938'000, 400, 2, 0),
            std::max(1u, std::thread::hardware_concurrency()));
  EXPECT_EQ(dsp::FilterThreadCount(7'938'000, 400, 2, 100000), 256u);
}

TEST(FirFilterTest, OnlyPassesOfMillionsOfMultiplyAddsAreLong) {
  EXPECT_FALSE(dsp::IsLongFilterPass(22050, 10, 2));
  EXPECT_FALSE(dsp::IsLongFilterPass(0, 400, 2));
  EXPECT_TRUE(dsp::IsLongFilterPass(441000, 400, 2));
}

}  // namespace
