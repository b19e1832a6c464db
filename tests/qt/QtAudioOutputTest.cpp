// The Qt sound output refuses, before it asks the sound server for a
// device, the sample rates that Qt Multimedia's PulseAudio sink cannot
// play: below 50 Hz it died of a division by zero on its own thread.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "fw/AudioOutput.h"
#include "qt/QtAudioOutput.h"

namespace {

class CountingSource : public fw::AudioSource {
 public:
  int reads = 0;
  std::size_t ReadAudio(std::span<std::uint8_t> out) override {
    ++reads;
    return out.size();
  }
};

class SilentListener : public fw::AudioListener {
 public:
  int calls = 0;
  void OnAudioFinished() override { ++calls; }
  void OnAudioFailed(const std::string&) override { ++calls; }
};

struct RateCase {
  int sampleRate;
  int channels;
  int bitsPerSample;
  bool isFloat;
};

void PrintTo(const RateCase& c, std::ostream* os) {
  *os << c.sampleRate << " Hz, " << c.channels << " x " << c.bitsPerSample
      << (c.isFloat ? " float" : " PCM");
}

class RefusedRate : public ::testing::TestWithParam<RateCase> {};

TEST_P(RefusedRate, IsRefusedWithTheRangeThatPlaysAndNothingStarts) {
  const RateCase c = GetParam();
  fwqt::QtAudioOutput output;
  CountingSource source;
  SilentListener listener;
  const fw::AudioFormat format{c.sampleRate, c.channels, c.bitsPerSample, c.isFloat};
  const std::optional<std::string> refused = output.Start(format, source, listener);
  ASSERT_TRUE(refused.has_value());
  EXPECT_EQ(*refused, "音声出力装置はサンプリング周波数 " + std::to_string(c.sampleRate) +
                          " Hz の信号を再生できません。\n"
                          "再生できるのは 50 Hz から 384000 Hz までの信号です。");
  EXPECT_FALSE(output.Active());
  EXPECT_EQ(output.PlayedFrames(), 0);
  EXPECT_EQ(source.reads, 0);
  EXPECT_EQ(listener.calls, 0);
}

// 1 to 49 Hz crashed Qt's sink; above 384000 Hz Qt's device refuses (the
// server itself takes up to 387840 Hz).
INSTANTIATE_TEST_SUITE_P(Rates, RefusedRate,
                         ::testing::Values(RateCase{1, 1, 16, false}, RateCase{49, 2, 16, false},
                                           RateCase{49, 1, 8, false}, RateCase{25, 2, 32, true},
                                           RateCase{384001, 2, 16, false},
                                           RateCase{387840, 1, 32, false}));

}  // namespace
