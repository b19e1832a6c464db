// The wave screen of a 24-bit, 32-bit or float file is the screen of the
// same sound in 16 bits: the same calls and pixels, call for call, but for
// the two full-scale labels, which are in the file's own units. The files
// go through the read command and the filter, as the user's do.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "fw/scripted/RecordingSurface.h"
#include "fw/scripted/ScriptedHost.h"
#include "io/ByteSink.h"
#include "io/WavBuilder.h"
#include "io/WavWriter.h"
#include "res/resource.h"
#include "view/TapwrightView.h"

namespace {

using wavtest::Bytes;

// 1000 frames of a 16-bit sound through both signs, its extremes and the
// small values whose rows truncate toward zero.
std::vector<double> Sound16() {
  std::vector<double> v(1000);
  for (std::size_t i = 0; i < v.size(); ++i) {
    v[i] = std::round(14000.0 * std::sin(0.05 * static_cast<double>(i)));
  }
  v[3] = 32767;
  v[4] = -32768;
  v[5] = 150;
  v[6] = -150;
  v[7] = 99;
  v[8] = -101;
  return v;
}

struct PaintCase {
  const char* name;
  std::uint16_t tag;
  std::uint16_t bits;
  double scale;  // of a 16-bit sample into the file's units
  const char* top;
  const char* bottom;
};

std::ostream& operator<<(std::ostream& out, const PaintCase& c) { return out << c.name; }

// The drawing calls of the wave screen after reading `signal` (stereo, the
// right channel the negated left) and filtering it with the coefficient 1.
std::vector<std::string> PaintWaves(std::uint16_t tag, std::uint16_t bits, double scale,
                                    bool fileScale = false, bool channel2 = false,
                                    std::vector<double> left = Sound16()) {
  for (double& v : left) v *= scale;
  std::vector<double> right(left.size());
  for (std::size_t i = 0; i < left.size(); ++i) right[i] = -left[i];
  io::WavSignal s;
  s.format.formatTag = tag;
  s.format.subFormat = tag == io::kWaveFormatExtensible ? io::kWaveFormatPcm : tag;
  s.format.channels = 2;
  s.format.sampleRate = 48000;
  s.format.bitsPerSample = bits;
  s.format.blockAlign = static_cast<std::uint16_t>(2 * bits / 8);
  s.format.byteRate = 48000u * s.format.blockAlign;
  s.frameCount = left.size();
  s.left = left.data();
  s.right = right.data();
  io::MemorySink sink;
  EXPECT_TRUE(io::WriteWav(sink, s).Ok());

  wavtest::TempDir dir;
  wavtest::WriteBytes(dir / "in.wav", sink.Bytes());
  fw::scripted::ScriptedHost host;
  CTapwrightView view(host);
  host.AnswerFile(dir / "in.wav");
  view.OnWaveRead();
  EXPECT_TRUE(host.messages.empty());
  view.m_coeff.fill(0.0);
  view.m_coeff[0] = 1.0;
  view.m_tapCount = 1;
  view.m_coeffLoaded = 1;
  view.m_filtered = 0;
  view.m_displayMode = 2;
  if (fileScale) {
    EXPECT_TRUE(view.OnCmdMsg(ID_DRAW_WAVE_SCALE_FILE));
  }
  if (channel2) {
    EXPECT_TRUE(view.OnCmdMsg(ID_DRAW_CHANNEL));
  }
  fw::scripted::RecordingSurface surface;
  view.OnDraw(surface);
  EXPECT_EQ(view.m_filtered, 1);
  return surface.Log();
}

class WaveFormatsPaint : public ::testing::TestWithParam<PaintCase> {};

TEST_P(WaveFormatsPaint, DrawsTheSoundAsIn16BitsWithLabelsInItsOwnUnits) {
  const PaintCase& c = GetParam();
  const std::vector<std::string> sixteen = PaintWaves(1, 16, 1.0);
  std::vector<std::string> expected;
  for (const std::string& call : sixteen) {
    // Both plots, input and output, carry the two labels.
    if (call == "text 25 12   10000" || call == "text 25 262   10000") {
      expected.push_back(call.substr(0, call.size() - 7) + c.top);
    } else if (call == "text 25 212 -10000" || call == "text 25 462 -10000") {
      expected.push_back(call.substr(0, call.size() - 6) + c.bottom);
    } else {
      expected.push_back(call);
    }
  }
  ASSERT_NE(expected, sixteen) << "the 16-bit screen carries its labels";
  EXPECT_EQ(PaintWaves(c.tag, c.bits, c.scale), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Codings, WaveFormatsPaint,
    ::testing::Values(PaintCase{"Pcm24", 1, 24, 256.0, "2560000", "-2560000"},
                      PaintCase{"Pcm32", 1, 32, 65536.0, "655360000", "-655360000"},
                      PaintCase{"Extensible24", 0xFFFE, 24, 256.0, "2560000", "-2560000"},
                      PaintCase{"Float32", 3, 32, 1.0 / 32768.0, "0.30518", "-0.30518"},
                      PaintCase{"Float64", 3, 64, 1.0 / 32768.0, "0.30518", "-0.30518"}),
    [](const auto& info) { return std::string(info.param.name); });

// The file's own full scale: every coding draws the same sound as a 16-bit
// file does at 32768, and labels it in its own units.
struct FileScaleCase {
  const char* name;
  std::uint16_t tag;
  std::uint16_t bits;
  double scale;  // of a 16-bit sample into the file's units
  const char* top;
  const char* bottom;
};

std::ostream& operator<<(std::ostream& out, const FileScaleCase& c) { return out << c.name; }

class WaveFileScalePaint : public ::testing::TestWithParam<FileScaleCase> {};

// The sound without -32768, which the pass of a 16-bit file clips to -32767
// and that of a float file leaves as it is.
std::vector<double> SoundWithinBothLimits() {
  std::vector<double> v = Sound16();
  v[4] = -32767;
  return v;
}

// The calls of a paint with its full-scale labels taken out.
std::vector<std::string> WithoutScaleLabels(std::vector<std::string> calls,
                                            std::vector<std::string>& labels) {
  std::vector<std::string> rest;
  for (std::string& call : calls) {
    const bool label =
        call.rfind("text ", 0) == 0 &&
        (call.find(" 12 ") != std::string::npos || call.find(" 212 ") != std::string::npos ||
         call.find(" 262 ") != std::string::npos || call.find(" 462 ") != std::string::npos);
    (label ? labels : rest).push_back(std::move(call));
  }
  return rest;
}

TEST_P(WaveFileScalePaint, DrawsTheSoundAsA16BitFileAtItsFullScaleWithLabelsInItsUnits) {
  const FileScaleCase& c = GetParam();
  std::vector<std::string> labels16, labels;
  const std::vector<std::string> sixteen =
      WithoutScaleLabels(PaintWaves(1, 16, 1.0, true, false, SoundWithinBothLimits()), labels16);
  EXPECT_EQ(labels16, (std::vector<std::string>{"text 25 12   32768", "text 25 212 -32768",
                                                "text 25 262   32768", "text 25 462 -32768"}));
  // 16384 of 32768 is half the height: the samples of the 16-bit screen
  // at today's scale and at the file's differ.
  std::vector<std::string> todayLabels;
  ASSERT_NE(WithoutScaleLabels(PaintWaves(1, 16, 1.0, false, false, SoundWithinBothLimits()),
                               todayLabels),
            sixteen);
  const std::vector<std::string> calls = WithoutScaleLabels(
      PaintWaves(c.tag, c.bits, c.scale, true, false, SoundWithinBothLimits()), labels);
  ASSERT_EQ(calls.size(), sixteen.size());
  for (std::size_t i = 0; i < calls.size(); ++i) {
    ASSERT_EQ(calls[i], sixteen[i]) << "call " << i;
  }
  // The output plot's labels stand 250 lower.
  const auto lower = [](std::string call, const char* from, const char* to) {
    return call.replace(call.find(from), std::string(from).size(), to);
  };
  EXPECT_EQ(labels, (std::vector<std::string>{c.top, c.bottom, lower(c.top, " 12 ", " 262 "),
                                              lower(c.bottom, " 212 ", " 462 ")}));
}

INSTANTIATE_TEST_SUITE_P(
    Codings, WaveFileScalePaint,
    ::testing::Values(
        FileScaleCase{"Pcm24", 1, 24, 256.0, "text 25 12 8388608", "text 9 212 -8388608"},
        FileScaleCase{"Pcm32", 1, 32, 65536.0, "text 25 12    2^31", "text 25 212  -2^31"},
        FileScaleCase{"Extensible24", 0xFFFE, 24, 256.0, "text 25 12 8388608",
                      "text 9 212 -8388608"},
        FileScaleCase{"Float32", 3, 32, 1.0 / 32768.0, "text 25 12 1.00000",
                      "text 25 212 -1.00000"},
        FileScaleCase{"Float64", 3, 64, 1.0 / 32768.0, "text 25 12 1.00000",
                      "text 25 212 -1.00000"}),
    [](const auto& info) { return std::string(info.param.name); });

// The second channel is named above both plots; the first keeps its titles.
TEST(WaveTitles, NameTheSecondChannel) {
  const std::vector<std::string> first = PaintWaves(1, 16, 1.0);
  const std::vector<std::string> second = PaintWaves(1, 16, 1.0, false, true);
  EXPECT_NE(std::find(first.begin(), first.end(), "text 280 30 Input Wave"), first.end());
  EXPECT_NE(std::find(first.begin(), first.end(), "text 280 280 Output Wave"), first.end());
  EXPECT_NE(std::find(second.begin(), second.end(), "text 280 30 Input Wave (ch 2)"), second.end());
  EXPECT_NE(std::find(second.begin(), second.end(), "text 280 280 Output Wave (ch 2)"),
            second.end());
}

}  // namespace
