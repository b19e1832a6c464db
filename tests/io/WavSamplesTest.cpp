// The sample codings on their own: the bytes of single samples both ways,
// the order of the channels, and the count of values beyond full scale.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "io/WavBuilder.h"
#include "io/WavSamples.h"

namespace {

using io::SampleCoding;
using wavtest::Bytes;

// Checks the sample encoder and decoder directly on small byte arrays, with no WAV header around
// them. Tables pair a coding and its bytes with a double: one table holds in both directions, the
// other only for encoding, because truncation, clipping and rounding cannot be undone. Further
// tests cover the channel order and the count of values beyond full scale. Integer codings keep
// their integer units, so 16-bit full scale is 32767.0, while float codings have theirs at 1.0.
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The names also become test names in the Channels suite, so they must stay distinct and made of
// letters and digits.
std::string Name(SampleCoding c) {
  switch (c) {
    case SampleCoding::U8:
      return "U8";
    case SampleCoding::S16:
      return "S16";
    case SampleCoding::S24:
      return "S24";
    case SampleCoding::S32:
      return "S32";
    case SampleCoding::F32:
      return "F32";
    case SampleCoding::F64:
      return "F64";
    case SampleCoding::None:
      break;
  }
  return "None";
}

// Comparing with == would accept 0.0 for -0.0, so a lost sign would go unnoticed.
bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

struct SampleCase {
  SampleCoding coding;
  Bytes bytes;
  double value;
};

// GoogleTest prints a failing parameter through this operator instead of dumping its raw bytes.
std::ostream& operator<<(std::ostream& out, const SampleCase& c) {
  return out << Name(c.coding) << " " << c.value;
}

// Bytes and the value they stand for, exactly, in both directions.
std::vector<SampleCase> ExactCases() {
  using C = SampleCoding;
  // Integer bytes are little-endian two's complement, except U8, which is offset by 128: 0xFF is
  // 255 - 128 = 127. The S24 bytes 00 01 FF form 0xFF0100 = 16711936, and less 2^24 that is
  // -65280, so the sign must be extended from bit 23. 0x1p-149 and 0x1p-1074 are the smallest
  // subnormals and would be lost if such values were flushed to zero.
  return {
      {C::U8, {0x80}, 0.0},
      {C::U8, {0x00}, -128.0},
      {C::U8, {0xFF}, 127.0},
      {C::S16, {0x00, 0x80}, -32768.0},
      {C::S16, {0xFF, 0x7F}, 32767.0},
      {C::S24, {0xFF, 0xFF, 0x7F}, 8388607.0},
      {C::S24, {0x00, 0x00, 0x80}, -8388608.0},
      {C::S24, {0x01, 0x00, 0x00}, 1.0},
      {C::S24, {0xFF, 0xFF, 0xFF}, -1.0},
      {C::S24, {0x56, 0x34, 0x12}, 1193046.0},
      {C::S24, {0x00, 0x01, 0xFF}, -65280.0},
      {C::S32, {0xFF, 0xFF, 0xFF, 0x7F}, 2147483647.0},
      {C::S32, {0x00, 0x00, 0x00, 0x80}, -2147483648.0},
      {C::S32, {0xFE, 0xFF, 0xFF, 0xFF}, -2.0},
      {C::S32, {0x78, 0x56, 0x34, 0x12}, 305419896.0},
      {C::F32, {0x00, 0x00, 0x80, 0x3F}, 1.0},
      {C::F32, {0x00, 0x00, 0xC0, 0xBF}, -1.5},
      {C::F32, {0xCD, 0xCC, 0xCC, 0x3D}, 0.100000001490116119384765625},
      {C::F32, {0x01, 0x00, 0x00, 0x00}, 0x1p-149},
      {C::F32, {0x00, 0x00, 0x80, 0xFF}, -kInf},
      {C::F32, {0x00, 0x00, 0x00, 0x80}, -0.0},
      {C::F64, {0x9A, 0x99, 0x99, 0x99, 0x99, 0x99, 0xB9, 0x3F}, 0.1},
      {C::F64, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0xC0}, -3.5},
      {C::F64, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF0, 0x7F}, kInf},
      {C::F64, {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, 0x1p-1074},
  };
}

class ExactSample : public ::testing::TestWithParam<SampleCase> {};

TEST_P(ExactSample, DecodesAndEncodesBothWays) {
  const SampleCase& c = GetParam();
  // Has to hold before the calls below, which read and write as many bytes as the coding says, not
  // as many as the case holds.
  ASSERT_EQ(static_cast<std::size_t>(io::SampleBytes(c.coding)), c.bytes.size());
  // A start value that none of the cases expects, so a decode that writes nothing fails, even for
  // the cases of 0.0.
  double value = 12345.0;
  io::DecodeFrames(c.coding, 1, c.bytes.data(), 1, &value, nullptr);
  EXPECT_TRUE(SameBits(value, c.value)) << value;
  // Filled with a byte that differs from the expected ones, so that a byte left unwritten shows
  // up.
  Bytes out(c.bytes.size(), 0xAA);
  io::EncodeFrames(c.coding, 1, &c.value, nullptr, 1, out.data());
  EXPECT_EQ(out, c.bytes);
}

INSTANTIATE_TEST_SUITE_P(Codings, ExactSample, ::testing::ValuesIn(ExactCases()));

// Values that are not samples of the coding: what the writer makes of them.
std::vector<SampleCase> EncodeCases() {
  using C = SampleCoding;
  // Held as a double, so the product in the table below is formed in double and lands just above
  // the largest float instead of being rounded early.
  constexpr double kFloatMax = std::numeric_limits<float>::max();
  // U8 is truncated before the offset is added: -0.5 becomes 0 and then 0x80, where adding 128
  // first would give 127.5 and 0x7F. Floats next to 1.0 are 2^-23 apart, so 1.0 + 0x1.8p-24 lies
  // three quarters of a step up and rounds to 0x3F800001, while 1.0 + 0x1p-24 is the tie.
  // 0x1.ffffffp127 is the midpoint between the largest float and 2^128.
  return {
      // Toward zero, held at the ends of the range, NaN as 0.
      {C::S24, {0x01, 0x00, 0x00}, 1.9},
      {C::S24, {0xFF, 0xFF, 0xFF}, -1.9},
      {C::S24, {0x00, 0x00, 0x00}, -0.5},
      {C::S24, {0xFF, 0xFF, 0x7F}, 1e10},
      {C::S24, {0x00, 0x00, 0x80}, -8388609.0},
      {C::S24, {0x00, 0x00, 0x00}, kNaN},
      {C::S32, {0xFF, 0xFF, 0xFF, 0xFF}, -1.9},
      {C::S32, {0xFF, 0xFF, 0xFF, 0x7F}, 2147483647.9},
      {C::S32, {0xFF, 0xFF, 0xFF, 0x7F}, 3e9},
      {C::S32, {0x00, 0x00, 0x00, 0x80}, -kInf},
      {C::S32, {0x00, 0x00, 0x00, 0x00}, kNaN},
      {C::S16, {0xFF, 0xFF}, -1.9},
      {C::S16, {0xFF, 0x7F}, 40000.0},
      {C::U8, {0x80}, -0.5},
      {C::U8, {0x00}, -300.0},
      // The nearest float, never clipped; beyond the largest float the
      // rounding still holds: the largest float, then infinity from the
      // midpoint on.
      {C::F32, {0xCD, 0xCC, 0xCC, 0x3D}, 0.1},
      {C::F32, {0x00, 0x00, 0x20, 0x41}, 10.0},
      {C::F32, {0x00, 0x00, 0x00, 0xC0}, -2.0},
      {C::F32, {0x01, 0x00, 0x80, 0x3F}, 1.0 + 0x1.8p-24},
      {C::F32, {0x00, 0x00, 0x80, 0x3F}, 1.0 + 0x1p-24},  // a tie goes to even
      {C::F32, {0xFF, 0xFF, 0x7F, 0x7F}, kFloatMax * (1.0 + 0x1p-30)},
      {C::F32, {0x00, 0x00, 0x80, 0x7F}, 0x1.ffffffp127},
      {C::F32, {0x00, 0x00, 0x80, 0xFF}, -1e300},
      {C::F32, {0x00, 0x00, 0x00, 0x00}, 0x1p-200},
      {C::F64, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x24, 0x40}, 10.0},
      {C::F64, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80}, -0.0},
  };
}

class EncodeValue : public ::testing::TestWithParam<SampleCase> {};

TEST_P(EncodeValue, WritesTheBytesOfTheRule) {
  const SampleCase& c = GetParam();
  Bytes out(c.bytes.size(), 0xAA);
  io::EncodeFrames(c.coding, 1, &c.value, nullptr, 1, out.data());
  EXPECT_EQ(out, c.bytes);
}

INSTANTIATE_TEST_SUITE_P(Codings, EncodeValue, ::testing::ValuesIn(EncodeCases()));

// Only the NaN property is checked, since its sign and payload bits are not part of the rule. This
// is also why NaN is missing from the F32 rows of the table.
TEST(SampleCoding, FloatNaNStaysANaN) {
  Bytes out(4, 0);
  io::EncodeFrames(SampleCoding::F32, 1, &kNaN, nullptr, 1, out.data());
  double back = 0.0;
  io::DecodeFrames(SampleCoding::F32, 1, out.data(), 1, &back, nullptr);
  EXPECT_TRUE(std::isnan(back));
}

class Channels : public ::testing::TestWithParam<SampleCoding> {};

// Left before right in every frame; a mono decode leaves `right` alone.
TEST_P(Channels, StereoInterleavesLeftFirstAndMonoLeavesTheRightAlone) {
  const SampleCoding c = GetParam();
  const std::size_t w = static_cast<std::size_t>(io::SampleBytes(c));
  // Small whole numbers fit all six codings exactly, U8 included, and no two are equal, so a
  // swapped channel or frame cannot pass.
  const std::vector<double> left = {1, -2, 3}, right = {-4, 5, -6};
  Bytes stereo(3 * 2 * w);
  io::EncodeFrames(c, 2, left.data(), right.data(), 3, stereo.data());
  // The second sample of the file is the first right one.
  double second = 0.0;
  // Reads the stereo bytes as mono from one sample in. The round trip below cannot replace this:
  // if encoder and decoder both put right first, the two mistakes would cancel out.
  io::DecodeFrames(c, 1, stereo.data() + w, 1, &second, nullptr);
  EXPECT_EQ(second, -4.0);
  std::vector<double> l(3), r(3);
  io::DecodeFrames(c, 2, stereo.data(), 3, l.data(), r.data());
  EXPECT_EQ(l, left);
  EXPECT_EQ(r, right);

  Bytes mono(3 * w);
  io::EncodeFrames(c, 1, left.data(), nullptr, 3, mono.data());
  std::vector<double> m(3), untouched(3, 7.0);
  // The pointer is valid here, not null, so a decoder that wrote a second channel would change the
  // 7.0 values.
  io::DecodeFrames(c, 1, mono.data(), 3, m.data(), untouched.data());
  EXPECT_EQ(m, left);
  EXPECT_EQ(untouched, std::vector<double>(3, 7.0));
}

INSTANTIATE_TEST_SUITE_P(Codings, Channels,
                         ::testing::Values(SampleCoding::U8, SampleCoding::S16, SampleCoding::S24,
                                           SampleCoding::S32, SampleCoding::F32, SampleCoding::F64),
                         [](const auto& info) { return Name(info.param); });

struct BeyondCase {
  SampleCoding coding;
  std::vector<double> left;
  std::vector<double> right;
  long long beyond;
};

std::ostream& operator<<(std::ostream& out, const BeyondCase& c) { return out << Name(c.coding); }

class Beyond : public ::testing::TestWithParam<BeyondCase> {};

TEST_P(Beyond, CountsValuesStrictlyBeyondFullScaleInBothChannels) {
  const BeyondCase& c = GetParam();
  // An empty right side marks a mono case, which passes a null pointer for that channel.
  const int channels = c.right.empty() ? 1 : 2;
  Bytes out(c.left.size() * static_cast<std::size_t>(channels * io::SampleBytes(c.coding)));
  long long beyond = 100;  // added to, not set
  io::EncodeFrames(c.coding, channels, c.left.data(), channels == 2 ? c.right.data() : nullptr,
                   c.left.size(), out.data(), &beyond);
  EXPECT_EQ(beyond, 100 + c.beyond);
}

// Full scale is symmetric, so -32768 is counted although S16 can store it. In the S16 row 32767.5,
// -32768 and infinity make 3; NaN is not counted. The F32 row shows that the double is judged
// before rounding: 1.0 + 0x1p-40 would be stored as 1.0 but still counts, and with -1.5 and
// -infinity that makes 3.
INSTANTIATE_TEST_SUITE_P(
    Codings, Beyond,
    ::testing::Values(
        BeyondCase{SampleCoding::S16, {32767, 32767.5, -32767, -32768, kNaN, kInf}, {}, 3},
        BeyondCase{SampleCoding::S24, {8388607, 8388607.5}, {-8388607, -8388608}, 2},
        BeyondCase{SampleCoding::S32, {2147483647.0, -2147483648.0}, {}, 1},
        BeyondCase{SampleCoding::U8, {127, -127}, {128, -128}, 2},
        BeyondCase{SampleCoding::F32, {1.0, 1.0 + 0x1p-40, -1.0}, {-1.5, kNaN, -kInf}, 3},
        BeyondCase{SampleCoding::F64, {0.5, -0.5, 2.0}, {}, 1}));

TEST(SampleCoding, OnlyTheWidthsOfThisProgramHaveACoding) {
  EXPECT_EQ(io::CodingOf(false, 24), SampleCoding::S24);
  EXPECT_EQ(io::CodingOf(true, 32), SampleCoding::F32);
  EXPECT_EQ(io::CodingOf(true, 64), SampleCoding::F64);
  // 64 bits exist only as float; the same width as an integer has no coding.
  for (int bits : {0, 4, 12, 20, 64}) EXPECT_EQ(io::CodingOf(false, bits), SampleCoding::None);
  for (int bits : {8, 16, 24}) EXPECT_EQ(io::CodingOf(true, bits), SampleCoding::None);
  EXPECT_EQ(io::FullScale(SampleCoding::S24), 8388607.0);
  EXPECT_EQ(io::FullScale(SampleCoding::F64), 1.0);
}

}  // namespace
