/*
 * Pins the exact text of the read-outs for a frequency point, a coefficient and a wave sample, and
 * the frequency that belongs to a point's index. Plain values go straight into the plot functions,
 * with no surface or window involved. The frequency texts come from a table run through one
 * parameterised test, the others are compared one by one. Infinite and NaN values are part of what
 * is pinned: they print as inf, -inf or nan.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "plot/Readout.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::nan("");

TEST(FreqOfPoint, IsTheGridFrequencyInHertz) {
  // Point 0 lies 0.001 rad above 0 Hz; with fs 22050 that is 3.509 Hz.
  EXPECT_DOUBLE_EQ(plot::FreqOfPoint(0, 3.14159, 22050.0), 0.001 * 22050.0 / (2 * M_PI));
  // The same operations in the same order: bit for bit.
  const double w = ((90 * 3.14159) / 180) + 0.001;
  // Two values of pi take part: the caller's 3.14159 turns degrees into radians, M_PI turns
  // radians into hertz. Using one for both would break the exact comparison.
  EXPECT_EQ(plot::FreqOfPoint(90, 3.14159, 22050.0), w * 22050.0 / (2 * M_PI));
  // Point 179: 179 degrees plus 0.001 rad, with the grid's pi, of 22050 Hz.
  EXPECT_EQ(plot::FreqReadout(plot::FreqOfPoint(179, 3.14159, 22050.0), 0, 0),
            "f=10967.250 Hz  gain=0.000 dB  phase=0.0000 rad");
}

struct FreqText {
  const char* name;
  double f, gain, phase;
  const char* text;
};

const FreqText kFreqTexts[] = {
    {"Plain", 3.509, -1.0857e-6, -0.0005, "f=3.509 Hz  gain=-0.000 dB  phase=-0.0005 rad"},
    {"MinusInfGain", 100.0, -kInf, 0.25, "f=100.000 Hz  gain=-inf dB  phase=0.2500 rad"},
    {"NaNPhase", 100.0, -kInf, kNaN, "f=100.000 Hz  gain=-inf dB  phase=nan rad"},
    {"Rounding", 5512.4996, 6.02059991, 1.57079633,
     "f=5512.500 Hz  gain=6.021 dB  phase=1.5708 rad"},
};

class FreqReadoutTest : public ::testing::TestWithParam<FreqText> {};

TEST_P(FreqReadoutTest, Formats) {
  const FreqText& c = GetParam();
  EXPECT_EQ(plot::FreqReadout(c.f, c.gain, c.phase), c.text);
}

INSTANTIATE_TEST_SUITE_P(Texts, FreqReadoutTest, ::testing::ValuesIn(kFreqTexts),
                         [](const auto& info) { return std::string(info.param.name); });

// Trailing zeros are dropped, so -1.5e-3 prints as -0.0015 and 0.0 as 0.
TEST(CoeffReadout, NineSignificantDigits) {
  EXPECT_EQ(plot::CoeffReadout(0, 0.100000001490116119384765625), "h[0]=0.100000001");
  EXPECT_EQ(plot::CoeffReadout(399, -1.5e-3), "h[399]=-0.0015");
  EXPECT_EQ(plot::CoeffReadout(42, 0.0), "h[42]=0");
  EXPECT_EQ(plot::CoeffReadout(7, -kInf), "h[7]=-inf");
}

// Channel and output are optional, and their parts of the text go when they are missing. The time
// is n / fs: 11025 / 22050 = 0.5 and 3 / 8000 = 0.000375.
TEST(WaveReadout, MonoStereoAndWithoutOutput) {
  EXPECT_EQ(plot::WaveReadout(std::nullopt, 11025, 22050.0, -32768.0, 12.5),
            "n=11025  t=0.500000 s  in=-32768  out=12.5");
  EXPECT_EQ(plot::WaveReadout(2, 1, 22050.0, 100.0, -0.123456789012),
            "ch=2  n=1  t=0.000045 s  in=100  out=-0.123456789");
  EXPECT_EQ(plot::WaveReadout(1, 3, 8000.0, 7.0, std::nullopt), "ch=1  n=3  t=0.000375 s  in=7");
  // fs 0: the time is what printf makes of the quotient.
  EXPECT_EQ(plot::WaveReadout(std::nullopt, 5, 0.0, 1.0, std::nullopt), "n=5  t=inf s  in=1");
}

}  // namespace
