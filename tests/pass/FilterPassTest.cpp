// The pass over whole buffers against its definition, for every sample
// coding: the bits of the literal direct-form loop, the clip of integer
// codings at the limit of their bits, float codings unclipped with the
// values beyond full scale counted, the tap count held to the table, and
// the margin behind the signal left alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "pass/FilterPass.h"

namespace {

// y[j] = sum over ascending k of x[j - k] * h[k], one rounding at a time;
// clipped to +-limit unless `isFloat`. Returns the outputs clipped, or for
// a float coding the outputs beyond +-1.0.
long long Literal(const std::vector<double>& x, std::vector<double>& y, const double* h, int taps,
                  bool isFloat, int bits) {
  double limit = 1.0;
  for (int i = 0; i < bits - 1; i++) limit = limit * 2.0;
  limit = limit - 1.0;
  long long counted = 0;
  for (std::size_t j = 0; j < x.size(); j++) {
    double acc = 0.0;
    for (int k = 0; k < taps; k++) {
      const double xk = j >= static_cast<std::size_t>(k) ? x[j - static_cast<std::size_t>(k)] : 0.0;
      acc = xk * h[k] + acc;
    }
    if (isFloat) {
      if (acc > 1.0 || acc < -1.0) counted++;
    } else {
      if (acc > limit || acc < -limit) counted++;
      if (acc > limit) acc = limit;
      if (acc < -limit) acc = -limit;
    }
    y[j] = acc;
  }
  return counted;
}

struct CodingCase {
  const char* name;
  io::SampleCoding coding;
  int bits;
};

const CodingCase kCodings[] = {
    {"U8", io::SampleCoding::U8, 8},    {"S16", io::SampleCoding::S16, 16},
    {"S24", io::SampleCoding::S24, 24}, {"S32", io::SampleCoding::S32, 32},
    {"F32", io::SampleCoding::F32, 32}, {"F64", io::SampleCoding::F64, 64},
};

class FilterBuffersTest : public ::testing::TestWithParam<CodingCase> {};

TEST_P(FilterBuffersTest, GivesTheLiteralLoopsBitsAndCount) {
  const CodingCase& c = GetParam();
  const bool isFloat = io::IsFloatCoding(c.coding);
  const double fullScale = io::FullScale(c.coding);
  constexpr std::size_t kFrames = 3000;
  std::mt19937_64 rng(static_cast<unsigned>(c.bits) * 31 + (isFloat ? 7 : 0));
  std::uniform_real_distribution<double> value(-fullScale, fullScale);
  std::vector<double> h(fw::kMaxTaps + 1);
  std::uniform_real_distribution<double> tap(-0.3, 0.3);
  for (double& v : h) v = static_cast<float>(tap(rng));

  // -3 and 0 sum no tap; 401 is held to the table's 400.
  for (const int taps : {-3, 0, 1, 31, 400, 401}) {
    const int summed = std::clamp(taps, 0, fw::kMaxTaps);
    std::vector<double> inL(kFrames), inR(kFrames);
    for (std::size_t j = 0; j < kFrames; ++j) {
      inL[j] = isFloat ? value(rng) : std::trunc(value(rng));
      inR[j] = isFloat ? value(rng) : std::trunc(value(rng));
    }
    std::vector<double> wantL(kFrames), wantR(kFrames);
    const long long want = Literal(inL, wantL, h.data(), summed, isFloat, c.bits) +
                           Literal(inR, wantR, h.data(), summed, isFloat, c.bits);
    if (summed >= 31) {
      ASSERT_GT(want, 0) << "the case must reach beyond full scale";
    }

    for (const unsigned threads : {1u, 3u}) {
      SCOPED_TRACE(testing::Message()
                   << c.name << ", " << taps << " taps, " << threads << " threads");
      // The buffers are a margin longer, marked where the pass must not write.
      const double mark = -12345.5;
      std::vector<double> outL(kFrames + pass::kOutputMargin, mark);
      std::vector<double> outR(kFrames + pass::kOutputMargin, mark);
      const dsp::FirChannel channels[] = {{inL.data(), outL.data()}, {inR.data(), outR.data()}};
      dsp::FirOptions options;
      options.threads = threads;
      options.minWorkPerThread = 1;
      const long long got =
          pass::FilterBuffers(h.data(), taps, c.coding, c.bits, channels, kFrames, options);
      EXPECT_EQ(got, want);
      EXPECT_EQ(std::memcmp(outL.data(), wantL.data(), kFrames * sizeof(double)), 0);
      EXPECT_EQ(std::memcmp(outR.data(), wantR.data(), kFrames * sizeof(double)), 0);
      for (std::size_t j = kFrames; j < outL.size(); ++j) {
        ASSERT_EQ(outL[j], mark) << j;
        ASSERT_EQ(outR[j], mark) << j;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Codings, FilterBuffersTest, ::testing::ValuesIn(kCodings),
                         [](const auto& info) { return std::string(info.param.name); });

// Integer codings clip at the largest value of their bits, float codings
// nowhere.
TEST(ClipLimit, ComesFromTheBitsUnlessTheCodingIsFloat) {
  EXPECT_EQ(pass::ClipLimit(io::SampleCoding::U8, 8), 127.0);
  EXPECT_EQ(pass::ClipLimit(io::SampleCoding::S16, 16), 32767.0);
  EXPECT_EQ(pass::ClipLimit(io::SampleCoding::S24, 24), 8388607.0);
  EXPECT_EQ(pass::ClipLimit(io::SampleCoding::S32, 32), 2147483647.0);
  EXPECT_EQ(pass::ClipLimit(io::SampleCoding::F32, 32), std::numeric_limits<double>::infinity());
  EXPECT_EQ(pass::ClipLimit(io::SampleCoding::F64, 64), std::numeric_limits<double>::infinity());
}

// A float output beyond full scale keeps its value and is counted; a NaN
// is neither clipped nor counted.
TEST(FilterBuffers, KeepsFloatOutputsBeyondFullScaleAndCountsThem) {
  const std::vector<double> in = {0.5, 2.0, -3.0, std::nan(""), 1.0, -1.0};
  std::vector<double> out(in.size());
  const double h[] = {1.0};
  const dsp::FirChannel channel[] = {{in.data(), out.data()}};
  EXPECT_EQ(pass::FilterBuffers(h, 1, io::SampleCoding::F32, 32, channel, in.size()), 2);
  EXPECT_EQ(out[1], 2.0);
  EXPECT_EQ(out[2], -3.0);
  EXPECT_TRUE(std::isnan(out[3]));
  EXPECT_EQ(out[4], 1.0);
}

}  // namespace
