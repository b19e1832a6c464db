// Quantised taps and the bit-true filter against hand-worked values and a
// literal loop of the rules in 128-bit integers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <utility>
#include <vector>

#include "dsp/FixedPoint.h"

namespace {

using dsp::Overflow;
using dsp::Rounding;

// One worked quantisation: the tap h becomes the integer q in a signed word of the given bits,
// frac of them fraction bits, so q stands for q / 2^frac. The overflowed field tells whether the
// rounded value lay outside -2^(bits-1)..2^(bits-1)-1, or h was not a number.
struct TapCase {
  double h;
  int bits, frac;
  Rounding rounding;
  Overflow overflow;
  std::int64_t q;
  bool overflowed;
};

// An infinite tap goes to the end of the range on its own side, even in the row that asks for
// wrapping.
constexpr double kInf = std::numeric_limits<double>::infinity();

// A finite tap is scaled by 2^frac, rounded, and only then held against the range, so the rounding
// alone can decide whether it overflows. 1e300 wraps to 0 because a double that large is a
// multiple of 2^32, which leaves the low 32 bits clear. 3.0e9 + 0.5 first rounds to 3000000001 and
// then loses 2^32.
const TapCase kTapCases[] = {
    // ties at F = 2: 0.625 * 4 = 2.5, -0.625 * 4 = -2.5
    {0.625, 8, 2, Rounding::NearestAway, Overflow::Saturate, 3, false},
    {-0.625, 8, 2, Rounding::NearestAway, Overflow::Saturate, -3, false},
    {0.625, 8, 2, Rounding::NearestEven, Overflow::Saturate, 2, false},
    {-0.625, 8, 2, Rounding::NearestEven, Overflow::Saturate, -2, false},
    {0.875, 8, 2, Rounding::NearestEven, Overflow::Saturate, 4, false},  // 3.5 -> 4
    {-0.625, 8, 2, Rounding::Floor, Overflow::Saturate, -3, false},
    {-0.625, 8, 2, Rounding::Zero, Overflow::Saturate, -2, false},
    {0.7, 8, 2, Rounding::Zero, Overflow::Saturate, 2, false},
    // the range of a Q0.7 word: 1.0 is one beyond 127
    {1.0, 8, 7, Rounding::NearestAway, Overflow::Saturate, 127, true},
    {1.0, 8, 7, Rounding::NearestAway, Overflow::Wrap, -128, true},
    {-1.0, 8, 7, Rounding::NearestAway, Overflow::Saturate, -128, false},
    // rounding carries over the end: 0.999 * 128 = 127.87 -> 128
    {0.999, 8, 7, Rounding::NearestAway, Overflow::Saturate, 127, true},
    {0.999, 8, 7, Rounding::Floor, Overflow::Saturate, 127, false},
    // wrap keeps the low bits: 300 = 256 + 44, -300 = -256 - 44
    {300.0, 8, 0, Rounding::NearestAway, Overflow::Wrap, 44, true},
    {-300.0, 8, 0, Rounding::NearestAway, Overflow::Wrap, -44, true},
    {-129.5, 8, 0, Rounding::NearestAway, Overflow::Wrap, 126, true},  // -130 mod 256
    // far beyond the word: a double's whole range, wrapped and saturated
    {1e300, 32, 31, Rounding::NearestAway, Overflow::Wrap, 0, true},
    {1e300, 32, 31, Rounding::NearestAway, Overflow::Saturate, 2147483647, true},
    {-1e300, 32, 31, Rounding::NearestAway, Overflow::Saturate, -2147483648LL, true},
    {3.0e9 + 0.5, 32, 0, Rounding::NearestAway, Overflow::Wrap, 3000000001LL - 4294967296LL, true},
    // the narrowest word
    {0.5, 2, 1, Rounding::NearestAway, Overflow::Saturate, 1, false},
    {-0.75, 2, 1, Rounding::NearestAway, Overflow::Saturate, -2, false},
    {-0.75, 2, 1, Rounding::NearestEven, Overflow::Saturate, -2, false},  // -1.5 -> -2
    // not numbers
    {std::nan(""), 16, 15, Rounding::NearestAway, Overflow::Saturate, 0, true},
    {kInf, 16, 15, Rounding::NearestAway, Overflow::Wrap, 32767, true},
    {-kInf, 16, 15, Rounding::Zero, Overflow::Saturate, -32768, true},
    {5e-324, 16, 15, Rounding::NearestAway, Overflow::Saturate, 0, false},
};

class QuantizeTapTest : public ::testing::TestWithParam<TapCase> {};

TEST_P(QuantizeTapTest, GivesTheWorkedInteger) {
  const TapCase& c = GetParam();
  dsp::FixedFormat format{c.bits, c.frac, c.rounding, c.overflow};
  // Starts as the opposite of the expected flag, so a call that leaves it unwritten fails in
  // either kind of row.
  bool overflowed = !c.overflowed;
  EXPECT_EQ(dsp::QuantizeTap(c.h, format, &overflowed), c.q);
  EXPECT_EQ(overflowed, c.overflowed);
}

INSTANTIATE_TEST_SUITE_P(Table, QuantizeTapTest, ::testing::ValuesIn(kTapCases));

TEST(QuantizeTaps, ValuesAreTheIntegersOverTwoToTheFExactly) {
  // With 12 bits and 10 fraction bits the word holds -2048..2047 in steps of 1/1024. The tap 2.0
  // scales to 2048, one step too far.
  const std::vector<double> h = {0.1, -0.3333, 2.0, std::nan("")};
  const dsp::QuantizedTaps taps = dsp::QuantizeTaps(h, {12, 10});
  ASSERT_EQ(taps.q.size(), 4u);
  EXPECT_EQ(taps.q[0], 102);  // 102.4
  // No tolerance is needed: a small integer over a power of two is exact in a double.
  EXPECT_EQ(taps.values[0], 102.0 / 1024.0);
  EXPECT_EQ(taps.q[2], 2047);  // 2048 is beyond the word
  // The saturated 2.0 and the NaN count one each.
  EXPECT_EQ(taps.overflowed, 2);
  // The overflowed 2.0 sets the error; the NaN does not.
  EXPECT_EQ(taps.largestError, 2.0 - 2047.0 / 1024.0);
}

// A shift by 2 divides by 4. The negative rows tell Floor from Zero: -9 / 4 = -2.25 goes down to
// -3 under Floor and towards zero to -2 under Zero.
TEST(RoundShift, EveryRoundingOnBothSidesOfZero) {
  struct Row {
    __int128 n;
    Rounding rounding;
    __int128 want;
  };
  // n / 4 for 10 (2.5), -10 (-2.5), 11 (2.75), -9 (-2.25), 6 (1.5)
  const Row rows[] = {
      {10, Rounding::NearestAway, 3},  {-10, Rounding::NearestAway, -3},
      {10, Rounding::NearestEven, 2},  {-10, Rounding::NearestEven, -2},
      {6, Rounding::NearestEven, 2},   {-6, Rounding::NearestEven, -2},
      {11, Rounding::Floor, 2},        {-9, Rounding::Floor, -3},
      {11, Rounding::Zero, 2},         {-9, Rounding::Zero, -2},
      {-9, Rounding::NearestAway, -2}, {11, Rounding::NearestEven, 3},
  };
  for (const Row& row : rows) {
    // The comparison happens outside the macro and the message narrows n, because standard streams
    // do not print __int128.
    EXPECT_TRUE(dsp::RoundShift(row.n, 2, row.rounding) == row.want)
        << static_cast<long long>(row.n) << " rounding " << static_cast<int>(row.rounding);
  }
}

// The rules as written, in 128-bit integers.
std::vector<double> Literal(const std::vector<std::int64_t>& q, const std::vector<double>& x,
                            const dsp::FixedFir& fir) {
  std::vector<double> y(x.size());
  const int acc = fir.accBits;
  // Clamps to the signed range of the word: for 8 bits hi is 127 and the lower end -hi - 1 is
  // -128.
  auto hold = [](__int128 n, int bits) {
    const __int128 hi = (static_cast<__int128>(1) << (bits - 1)) - 1;
    return n > hi ? hi : n < -hi - 1 ? -hi - 1 : n;
  };
  // Keeps the low bits and reads them as a signed word. In C++ the remainder takes the sign of n,
  // so a negative one is lifted by m first: for 8 bits -130 becomes 126, and 200 becomes 200 - 256
  // = -56.
  auto wrap = [](__int128 n, int bits) {
    const __int128 m = static_cast<__int128>(1) << bits;
    __int128 r = n % m;
    if (r < 0) r += m;
    return r >= m / 2 ? r - m : r;
  };
  for (std::size_t j = 0; j < x.size(); ++j) {
    __int128 sum = 0;
    for (std::size_t k = 0; k < q.size(); ++k) {
      // Samples before the start of the signal count as 0. The test on j comes first because j - k
      // is unsigned and would wrap round to a huge index.
      const __int128 xk = j >= k ? static_cast<std::int64_t>(x[j - k]) : 0;
      sum += q[k] * xk;
      // The limit applies after each product, not once at the end, and with saturation that
      // changes the result: in 8 bits 100 + 100 - 100 gives 127 - 100 = 27, not 100. With accBits
      // 0 the sum has no limit.
      if (acc) sum = fir.accOverflow == Overflow::Saturate ? hold(sum, acc) : wrap(sum, acc);
    }
    // The sum keeps its full precision until here, so there is one rounding per output. The output
    // word then saturates whatever accOverflow says.
    const __int128 r = dsp::RoundShift(sum, fir.frac, fir.rounding);
    y[j] = static_cast<double>(static_cast<std::int64_t>(hold(r, fir.outputBits)));
  }
  return y;
}

// One filter set-up. An accBits of 0 means an unlimited sum; the two defaulted fields let the
// plain rows stop after overflow.
struct FirCase {
  int tapBits, outputBits, accBits;
  Overflow overflow;
  int frac = -1;      // -1: tapBits - 1
  int sampleMax = 0;  // 0: samples of the output's full scale
};

class FilterFixedTest : public ::testing::TestWithParam<FirCase> {};

// The fast path (the float kernels on exact integers, each one the
// processor has) and the slow one (128-bit sums) both give the literal
// loop's outputs, at every rounding.
TEST_P(FilterFixedTest, MatchesTheLiteralLoop) {
  const FirCase& c = GetParam();
  // A fixed seed repeats the same data on each run. Rows that differ only in the overflow rule
  // share it, and so filter the same taps and samples.
  std::mt19937_64 rng(static_cast<unsigned>(c.tapBits * 131 + c.accBits));
  const std::int64_t tapMax = (std::int64_t{1} << (c.tapBits - 1)) - 1;
  const std::int64_t xMax =
      c.sampleMax > 0 ? c.sampleMax : (std::int64_t{1} << (c.outputBits - 1)) - 1;
  std::uniform_int_distribution<std::int64_t> tap(-tapMax - 1, tapMax), sample(-xMax - 1, xMax);
  std::vector<std::int64_t> q(37);
  for (auto& v : q) v = tap(rng);
  std::vector<double> x(3000);
  for (std::size_t i = 0; i < x.size(); ++i) {
    // The first 20 of every 97 samples alternate between the two ends of the range, which drives
    // the sums towards their limits; the rest are random.
    x[i] = static_cast<double>(i % 97 < 20 ? (i % 2 ? xMax : -xMax - 1) : sample(rng));
  }
  // The taps and samples stay the same for all kernels and roundings, so a mismatch points at the
  // combination named in the message.
  for (const auto kernel : {dsp::FirKernel::Baseline, dsp::FirKernel::Avx2, dsp::FirKernel::Avx512})
    for (const Rounding rounding :
         {Rounding::NearestAway, Rounding::NearestEven, Rounding::Floor, Rounding::Zero}) {
      if (!dsp::HasKernel(kernel)) continue;
      dsp::FixedFir fir;
      fir.q = q;
      fir.frac = c.frac >= 0 ? c.frac : c.tapBits - 1;
      fir.rounding = rounding;
      fir.accBits = c.accBits;
      fir.accOverflow = c.overflow;
      fir.outputBits = c.outputBits;
      std::vector<double> y(x.size());
      const dsp::FirChannel channel{x.data(), y.data()};
      dsp::FirOptions options;
      options.minWorkPerThread = 1;  // threads split even this short signal
      options.kernel = kernel;
      dsp::FilterFixed(fir, std::span(&channel, 1), x.size(), options);
      const std::vector<double> want = Literal(q, x, fir);
      for (std::size_t j = 0; j < x.size(); ++j) {
        ASSERT_EQ(y[j], want[j]) << "output " << j << " rounding " << static_cast<int>(rounding)
                                 << " kernel " << static_cast<int>(kernel);
      }
    }
}

// The widths decide how large a sum can grow over the 37 taps. For 24 by 24 bits it stays within
// 37 * 2^46, below the 2^53 up to which doubles hold every integer. For 32 by 32 bits it can reach
// 37 * 2^62, beyond 64 bits.
const FirCase kFirCases[] = {
    {16, 16, 0, Overflow::Saturate},
    {16, 16, 24, Overflow::Saturate},
    {16, 16, 24, Overflow::Wrap},
    {16, 16, 64, Overflow::Saturate},
    {8, 8, 16, Overflow::Saturate},
    {12, 24, 40, Overflow::Wrap},
    {24, 24, 0, Overflow::Wrap},
    {32, 32, 0, Overflow::Saturate},
    {32, 32, 64, Overflow::Saturate},
    {32, 32, 64, Overflow::Wrap},
    {32, 16, 32, Overflow::Wrap},
    {2, 8, 2, Overflow::Saturate},
    // Few fraction bits on quiet samples: halves and ties are common and
    // most quotients lie inside the output's range.
    {4, 16, 0, Overflow::Saturate, 0, 1000},
    {4, 16, 0, Overflow::Saturate, 1, 1000},
    {4, 16, 0, Overflow::Saturate, 2, 1000},
    {8, 24, 0, Overflow::Saturate, 3, 20000},
    // Large quotients meet the output's range.
    {16, 16, 0, Overflow::Saturate, 1},
    {24, 24, 0, Overflow::Saturate, 1},
};

INSTANTIATE_TEST_SUITE_P(Table, FilterFixedTest, ::testing::ValuesIn(kFirCases));

}  // namespace
