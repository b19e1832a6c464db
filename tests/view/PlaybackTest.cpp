// One playback on the scripted sound output: what it asks of the device,
// what it tells its owner, and the position and status text it shows.
#include <gtest/gtest.h>

#include <vector>

#include "fw/scripted/ScriptedHost.h"
#include "io/ByteSink.h"
#include "io/WavWriter.h"
#include "view/Playback.h"

namespace {

using io::PlaybackSide;

// One expected text for a frame number at a sample rate; the text has the form
// minutes:seconds.milliseconds.
struct TimeCase {
  std::int64_t frame;
  std::int64_t rate;
  const char* text;
};

class TimeText : public testing::TestWithParam<TimeCase> {};

TEST_P(TimeText, IsMinutesSecondsAndMillisecondsTruncated) {
  // Frame times 1000 over rate gives the milliseconds, with the fraction dropped: frame 44 at
  // 44100 is 0.997 ms and reads .000, while frame 45 is 1.02 ms and reads .001.
  EXPECT_EQ(PlaybackTimeText(GetParam().frame, GetParam().rate), GetParam().text);
}

// 15100 frames past 12 s are 342.4 ms, hence .342. One frame short of three minutes must stay at
// 2:59.999 and not round up. Minutes run on past 59 with no hours field, so 3725 s is 62:05, and a
// rate of 0 gives the zero text instead of a division by zero.
INSTANTIATE_TEST_SUITE_P(Cases, TimeText,
                         testing::Values(TimeCase{0, 44100, "0:00.000"},
                                         TimeCase{44, 44100, "0:00.000"},
                                         TimeCase{45, 44100, "0:00.001"},
                                         TimeCase{44100 * 12 + 15100, 44100, "0:12.342"},
                                         TimeCase{44100 * 180, 44100, "3:00.000"},
                                         TimeCase{44100 * 180 - 1, 44100, "2:59.999"},
                                         TimeCase{8000LL * 3725, 8000, "62:05.000"},
                                         TimeCase{1000, 0, "0:00.000"}));

// A 16-bit stereo signal of 0.5 s at 22050 Hz with distinct sides.
struct Signal {
  std::vector<double> inL = std::vector<double>(11025, 100.0);
  std::vector<double> inR = std::vector<double>(11025, -100.0);
  // 7.9 and -7.9 tell truncation toward zero from rounding: a writer that rounded would give 8 and
  // -8.
  std::vector<double> outL = std::vector<double>(11025, 7.9);
  std::vector<double> outR = std::vector<double>(11025, -7.9);
  io::PlaybackSignal signal;

  // The signal refers to the samples in the vectors of this object, so they must not be resized
  // once it is built. The derived format fields have to agree: 2 channels of 2 bytes make a block
  // of 4, and 22050 blocks a second make 88200 bytes.
  Signal() {
    signal.format.channels = 2;
    signal.format.bitsPerSample = 16;
    signal.format.sampleRate = 22050;
    signal.format.blockAlign = 4;
    signal.format.byteRate = 88200;
    signal.frameCount = inL.size();
    signal.inputLeft = inL.data();
    signal.inputRight = inR.data();
    signal.outputLeft = outL.data();
    signal.outputRight = outR.data();
  }
};

class PlaybackTest : public testing::Test {
 protected:
  // Records each report to the owner in order, so that the tests can also check that nothing was
  // reported.
  PlaybackTest() {
    playback.onChange = [this](Playback::Change change) { changes.push_back(change); };
  }
  // Declared before the playback, which is constructed from it.
  fw::scripted::ScriptedHost host;
  Playback playback{host};
  Signal s;
  std::vector<Playback::Change> changes;
};

TEST_F(PlaybackTest, StartsTheDeviceInTheFilesFormatAndFeedsItTheWritersBytes) {
  // Starting at frame 11000 of 11025 leaves a short tail that one pull can drain.
  ASSERT_EQ(playback.Start(s.signal, PlaybackSide::Output, 11000), std::nullopt);
  EXPECT_TRUE(playback.Playing());
  ASSERT_EQ(host.audio.starts.size(), 1u);
  EXPECT_EQ(host.audio.starts[0], (fw::AudioFormat{22050, 2, 16}));
  // 25 frames remain: 7.9 -> 7, -7.9 -> -7.
  const std::vector<std::uint8_t> bytes = host.audio.Pull(1000);
  // 25 frames of 4 bytes; the pull asks for more than is left and gets just the rest, with no
  // padding.
  ASSERT_EQ(bytes.size(), 100u);
  // Left sample first, low byte first: 7 is 07 00 and -7 is F9 FF.
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 4),
            (std::vector<std::uint8_t>{0x07, 0x00, 0xF9, 0xFF}));
  EXPECT_TRUE(host.audio.Pull(1000).empty());
}

TEST_F(PlaybackTest, ShowsTheSideAndTheTimeHeard) {
  // Frame 2205 at 22050 Hz is 0.1 s, and the whole signal is 0.5 s.
  ASSERT_EQ(playback.Start(s.signal, PlaybackSide::Input, 2205), std::nullopt);
  EXPECT_EQ(playback.StatusText(), "再生中 入力 0:00.100 / 0:00.500");
  host.audio.Play(2205);
  // The position is the start frame plus what the device has played: 2205 + 2205 = 4410.
  EXPECT_EQ(playback.PositionFrame(), 4410);
  EXPECT_EQ(playback.StatusText(), "再生中 入力 0:00.200 / 0:00.500");
  // Switching sides changes the side shown but keeps the time, so a listener can compare input and
  // output at the same place.
  ASSERT_TRUE(playback.SwitchSide(PlaybackSide::Output));
  EXPECT_EQ(playback.StatusText(), "再生中 出力 0:00.200 / 0:00.500");
  // The device's count may run past the signal by what it pads; the
  // position stays on the last frame.
  host.audio.Play(100000);
  EXPECT_EQ(playback.PositionFrame(), 11024);
  // One Progress for each of the two Play calls; neither the start nor the switch of sides reports
  // a change.
  EXPECT_EQ(changes, (std::vector<Playback::Change>{Playback::Change::Progress,
                                                    Playback::Change::Progress}));
}

TEST_F(PlaybackTest, TheEndAndAFailureStopAndTellTheOwner) {
  ASSERT_EQ(playback.Start(s.signal, PlaybackSide::Input, 0), std::nullopt);
  // Reaching the end stops the playback as a failure does, but leaves the reason empty, which is
  // how the owner tells the two apart together with the change reported.
  host.audio.Finish();
  EXPECT_FALSE(playback.Playing());
  EXPECT_TRUE(playback.FailureReason().empty());
  EXPECT_EQ(changes, std::vector<Playback::Change>{Playback::Change::Finished});

  ASSERT_EQ(playback.Start(s.signal, PlaybackSide::Input, 0), std::nullopt);
  host.audio.Fail("装置が外れました。");
  EXPECT_FALSE(playback.Playing());
  // The device's own text is passed on unaltered.
  EXPECT_EQ(playback.FailureReason(), "装置が外れました。");
  EXPECT_EQ(changes.back(), Playback::Change::Failed);
  // A new start forgets the failure.
  ASSERT_EQ(playback.Start(s.signal, PlaybackSide::Input, 0), std::nullopt);
  EXPECT_TRUE(playback.FailureReason().empty());
}

TEST_F(PlaybackTest, StopStopsTheDeviceAndTheStream) {
  ASSERT_EQ(playback.Start(s.signal, PlaybackSide::Input, 0), std::nullopt);
  // A stop asked for by the owner is not reported back to it, so the list of changes stays empty
  // at the end of this test.
  playback.Stop();
  EXPECT_FALSE(playback.Playing());
  EXPECT_EQ(host.audio.stops, 1);
  EXPECT_FALSE(host.audio.Active());
  // With nothing playing there is no side to switch, and the call says so by returning false.
  EXPECT_FALSE(playback.SwitchSide(PlaybackSide::Output));
  playback.Stop();  // nothing plays: nothing to stop
  EXPECT_EQ(host.audio.stops, 1);
  EXPECT_TRUE(changes.empty());
}

TEST_F(PlaybackTest, RefusalsLeaveNothingPlaying) {
  host.audio.refusal = "この形式は再生できません。";
  // Start returns no value on success and the reason as text on failure; here it is the device's
  // refusal word for word.
  EXPECT_EQ(playback.Start(s.signal, PlaybackSide::Input, 0), "この形式は再生できません。");
  EXPECT_FALSE(playback.Playing());

  host.audio.refusal.reset();
  host.hasAudio = false;
  // With no device the text need not be the bare message, so the test looks for it inside the
  // result.
  const auto none = playback.Start(s.signal, PlaybackSide::Input, 0);
  ASSERT_TRUE(none.has_value());
  EXPECT_NE(none->find("音声出力装置が見つかりません。"), std::string::npos);

  host.hasAudio = true;
  // 12 bits is turned down before the device is asked, which the count of starts at the end
  // confirms.
  s.signal.format.bitsPerSample = 12;
  const auto unsupported = playback.Start(s.signal, PlaybackSide::Input, 0);
  ASSERT_TRUE(unsupported.has_value());
  EXPECT_NE(unsupported->find("8、16、24、32 ビットの PCM か 32、64 ビットの浮動小数点"),
            std::string::npos);
  EXPECT_FALSE(playback.Playing());
  // The device was asked only once, for the format it refused.
  EXPECT_EQ(host.audio.starts.size(), 1u);
}

// The codings that sound servers take no samples of play as 32-bit ones.
struct DeviceCase {
  const char* name;
  std::uint16_t tag;
  std::uint16_t bits;
  fw::AudioFormat device;
  // Left then right, four bytes each, low byte first. 24-bit samples move up one byte, so 7
  // becomes 0x00000700 and -7 becomes 0xFFFFF900; the 64-bit floats are narrowed to 32-bit ones
  // and keep their fraction.
  std::vector<std::uint8_t> firstFrame;  // of the output: 7.9 and -7.9
};

class PlaybackDevice : public testing::TestWithParam<DeviceCase> {};

TEST_P(PlaybackDevice, GetsTheWidenedOrNarrowedSamples) {
  const DeviceCase& c = GetParam();
  fw::scripted::ScriptedHost host;
  Playback playback{host};
  Signal s;
  s.signal.format.formatTag = c.tag;
  s.signal.format.bitsPerSample = c.bits;
  // Block and byte rate follow the sample width: 24 bits give 2 * 24 / 8 = 6 bytes a frame and
  // 132300 bytes a second, 64 bits give 16 bytes a frame.
  s.signal.format.blockAlign = static_cast<std::uint16_t>(2 * c.bits / 8);
  s.signal.format.byteRate = 22050u * s.signal.format.blockAlign;
  ASSERT_EQ(playback.Start(s.signal, PlaybackSide::Output, 11000), std::nullopt);
  ASSERT_EQ(host.audio.starts.size(), 1u);
  EXPECT_EQ(host.audio.starts[0], c.device);
  const std::vector<std::uint8_t> bytes = host.audio.Pull(1000);
  // 25 frames of two 4-byte samples, whatever the width in the file: a 24-bit file holds 6 bytes a
  // frame and a 64-bit one 16.
  ASSERT_EQ(bytes.size(), 25u * 8u);
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 8), c.firstFrame);
  // The position counts device frames.
  host.audio.Play(5);
  EXPECT_EQ(playback.PositionFrame(), 11005);
}

// The name of each case becomes the suffix of its test, so it must be unique and made of
// characters that gtest allows.
INSTANTIATE_TEST_SUITE_P(
    Codings, PlaybackDevice,
    testing::Values(
        DeviceCase{
            "Pcm24", 1, 24, {22050, 2, 32}, {0x00, 0x07, 0x00, 0x00, 0x00, 0xF9, 0xFF, 0xFF}},
        DeviceCase{"Float64",
                   3,
                   64,
                   {22050, 2, 32, true},
                   {0xCD, 0xCC, 0xFC, 0x40, 0xCD, 0xCC, 0xFC, 0xC0}}),
    [](const testing::TestParamInfo<DeviceCase>& info) { return std::string(info.param.name); });

}  // namespace
