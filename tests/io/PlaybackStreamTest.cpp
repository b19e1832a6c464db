// The playback stream: the bytes it hands out are the WAV writer's bytes of
// the side that plays, from the frame it started at (24-bit PCM widened to
// 32 bits, 64-bit float narrowed to the nearest 32-bit float); a side
// switch, a new filter output and a stop take effect at the next frame
// read.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <thread>
#include <vector>

#include "io/ByteSink.h"
#include "io/PlaybackStream.h"
#include "io/WavSamples.h"
#include "io/WavWriter.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using io::PlaybackSide;
using io::PlaybackStart;

struct Format {
  std::uint16_t channels;
  std::uint16_t bits;
  std::uint16_t tag = 1;  // 1 PCM, 3 IEEE float
};

// Two sides of `frames` frames whose values differ everywhere, with the
// values the conversion treats specially: fractions of both signs, the ends
// of the 16-bit and 8-bit ranges, values past them, a NaN.
struct TwoSides {
  std::vector<double> inL, inR, outL, outR;
  io::PlaybackSignal signal;

  TwoSides(Format f, std::size_t frames) : inL(frames), inR(frames), outL(frames), outR(frames) {
    static const double kSpecial[] = {1.9, -1.9, -0.5, 32767.0, -32768.0, 40000.0, -4e4, 127.0,
                                      -128.0, 200.0, -0.0, std::numeric_limits<double>::quiet_NaN(),
                                      // The ends of the 24-bit range and past them.
                                      8388607.9, -8388608.0, 9e6, -9e6,
                                      // Past the floats, their ties and their bottom.
                                      1e300, -0x1.ffffffp127, 0x1.fffffefp127, 1e-46, 0.1,
                                      -std::numeric_limits<double>::infinity()};
    for (std::size_t i = 0; i < frames; ++i) {
      const double base = static_cast<double>((i * 37) % 200) - 100.25;
      inL[i] = i < std::size(kSpecial) ? kSpecial[i] : base;
      inR[i] = -base * 3.5;
      outL[i] = base + 0.75 + 1000.0;
      outR[i] = base * 7.0 - 1000.0;
    }
    signal.format.formatTag = f.tag;
    signal.format.channels = f.channels;
    signal.format.bitsPerSample = f.bits;
    signal.format.sampleRate = 44100;
    signal.format.blockAlign = static_cast<std::uint16_t>(f.channels * f.bits / 8);
    signal.format.byteRate = 44100u * signal.format.blockAlign;
    signal.frameCount = frames;
    signal.inputLeft = inL.data();
    signal.inputRight = inR.data();
    signal.outputLeft = outL.data();
    signal.outputRight = outR.data();
  }
};

// What "Wave書き込み" writes after the header for one side.
Bytes WrittenSamples(const io::PlaybackSignal& s, PlaybackSide side) {
  io::WavSignal w;
  w.format = s.format;
  w.frameCount = s.frameCount;
  w.left = side == PlaybackSide::Input ? s.inputLeft : s.outputLeft;
  w.right = side == PlaybackSide::Input ? s.inputRight : s.outputRight;
  io::MemorySink sink;
  EXPECT_TRUE(io::WriteWav(sink, w).Ok());
  const auto header = static_cast<std::ptrdiff_t>(io::WavHeaderBytes(s.format));
  return Bytes(sink.Bytes().begin() + header, sink.Bytes().end());
}

// What the device gets for one side: the writer's bytes, but 24-bit
// samples widened to 32 bits (a zero byte below the three written) and
// 64-bit floats narrowed as the 32-bit float writer writes the values.
Bytes DeviceSamples(const io::PlaybackSignal& s, PlaybackSide side) {
  const Bytes written = WrittenSamples(s, side);
  const io::SampleCoding coding = io::CodingOf(s.format);
  Bytes device;
  if (coding == io::SampleCoding::S24) {
    for (std::size_t i = 0; i < written.size(); i += 3) {
      device.insert(device.end(), {0, written[i], written[i + 1], written[i + 2]});
    }
  } else if (coding == io::SampleCoding::F64) {
    // The samples of both channels, one after the other, as one channel.
    std::vector<double> values(written.size() / 8);
    io::DecodeFrames(coding, 1, written.data(), values.size(), values.data(), nullptr);
    device.resize(values.size() * 4);
    io::EncodeFrames(io::SampleCoding::F32, 1, values.data(), nullptr, values.size(),
                     device.data());
  } else {
    device = written;
  }
  return device;
}

// Bytes of one frame as the device gets it.
std::size_t DeviceFrameBytes(const io::PlaybackSignal& s) {
  const io::SampleCoding coding = io::CodingOf(s.format);
  return s.format.channels * (coding == io::SampleCoding::S24 || coding == io::SampleCoding::F64
                                  ? 4u
                                  : io::WavFrameBytes(s.format) / s.format.channels);
}

Bytes ReadBytes(io::PlaybackStream& stream, std::size_t count) {
  Bytes out(count);
  out.resize(stream.Read(out));
  return out;
}

// Reads in pieces of `piece` bytes until the stream gives nothing more.
Bytes ReadAll(io::PlaybackStream& stream, std::size_t piece) {
  Bytes all;
  for (;;) {
    const Bytes got = ReadBytes(stream, piece);
    if (got.empty()) return all;
    all.insert(all.end(), got.begin(), got.end());
  }
}

Bytes Slice(const Bytes& b, std::size_t from, std::size_t to) {
  return Bytes(b.begin() + static_cast<std::ptrdiff_t>(from),
               b.begin() + static_cast<std::ptrdiff_t>(to));
}

struct ReadCase {
  Format format;
  std::size_t first;  // frame the playback starts at
  std::size_t piece;  // bytes asked for by each read
};

class StreamBytes : public testing::TestWithParam<ReadCase> {};

TEST_P(StreamBytes, AreTheWritersBytesFromTheFirstFrameInAnyPieces) {
  const ReadCase& c = GetParam();
  TwoSides sides(c.format, 1000);
  for (PlaybackSide side : {PlaybackSide::Input, PlaybackSide::Output}) {
    io::PlaybackStream stream;
    ASSERT_EQ(stream.Start(sides.signal, side, c.first), PlaybackStart::Ok);
    const Bytes device = DeviceSamples(sides.signal, side);
    const std::size_t frameBytes = DeviceFrameBytes(sides.signal);
    EXPECT_EQ(stream.FrameBytes(), frameBytes);
    EXPECT_EQ(ReadAll(stream, c.piece), Slice(device, c.first * frameBytes, device.size()));
    EXPECT_TRUE(stream.AtEnd());
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, StreamBytes,
                         testing::Values(ReadCase{{1, 8}, 0, 4096}, ReadCase{{2, 8}, 0, 3},
                                         ReadCase{{1, 16}, 0, 1}, ReadCase{{2, 16}, 0, 4096},
                                         ReadCase{{2, 16}, 0, 7}, ReadCase{{2, 16}, 999, 4096},
                                         ReadCase{{1, 16}, 321, 5}, ReadCase{{2, 8}, 500, 64},
                                         ReadCase{{1, 32}, 0, 4096}, ReadCase{{2, 32, 3}, 10, 13}));

// The codings the device takes no samples of. Pieces of 5603 bytes take
// 700 frames and cut the next, over more than one block of conversion.
INSTANTIATE_TEST_SUITE_P(
    WidenedOrNarrowed, StreamBytes,
    testing::Values(ReadCase{{2, 24}, 3, 5}, ReadCase{{1, 24}, 0, 4096}, ReadCase{{1, 24}, 999, 3},
                    ReadCase{{2, 24}, 1, 5603}, ReadCase{{2, 24}, 0, 1}, ReadCase{{2, 64, 3}, 0, 7},
                    ReadCase{{1, 64, 3}, 999, 3}, ReadCase{{2, 64, 3}, 17, 5603},
                    ReadCase{{1, 64, 3}, 250, 4096}, ReadCase{{2, 64, 3}, 0, 8 * 1000}));

struct SwitchCase {
  Format format;
  std::size_t bytesBefore;  // read before the switch; may end inside a frame
};

class SideSwitch : public testing::TestWithParam<SwitchCase> {};

TEST_P(SideSwitch, GoesOnAtTheSameSampleFromTheOtherSide) {
  const SwitchCase& c = GetParam();
  TwoSides sides(c.format, 600);
  const std::size_t frameBytes = DeviceFrameBytes(sides.signal);
  io::PlaybackStream stream;
  ASSERT_EQ(stream.Start(sides.signal, PlaybackSide::Input, 100), PlaybackStart::Ok);

  const Bytes before = ReadBytes(stream, c.bytesBefore);
  ASSERT_EQ(before.size(), c.bytesBefore);
  // A frame begun is finished from its own side.
  const std::size_t switchFrame = 100 + (c.bytesBefore + frameBytes - 1) / frameBytes;
  ASSERT_TRUE(stream.SwitchSide(PlaybackSide::Output));
  EXPECT_EQ(stream.Side(), PlaybackSide::Output);
  const Bytes after = ReadAll(stream, 256);

  const Bytes input = DeviceSamples(sides.signal, PlaybackSide::Input);
  const Bytes output = DeviceSamples(sides.signal, PlaybackSide::Output);
  Bytes expected = Slice(input, 100 * frameBytes, switchFrame * frameBytes);
  const Bytes rest = Slice(output, switchFrame * frameBytes, output.size());
  expected.insert(expected.end(), rest.begin(), rest.end());
  Bytes heard = before;
  heard.insert(heard.end(), after.begin(), after.end());
  EXPECT_EQ(heard, expected);
}

INSTANTIATE_TEST_SUITE_P(Points, SideSwitch,
                         testing::Values(SwitchCase{{2, 16}, 4 * 50},
                                         SwitchCase{{2, 16}, 4 * 50 + 3}, SwitchCase{{1, 8}, 77},
                                         SwitchCase{{2, 8}, 1}, SwitchCase{{1, 16}, 0}));

INSTANTIATE_TEST_SUITE_P(WidenedOrNarrowed, SideSwitch,
                         testing::Values(SwitchCase{{2, 64, 3}, 8 * 3 + 5},
                                         SwitchCase{{2, 24}, 8 * 7 + 5}, SwitchCase{{1, 24}, 4 * 9},
                                         SwitchCase{{1, 64, 3}, 2},
                                         SwitchCase{{2, 24}, 8 * 450 + 7}));

// The device's samples of a few values, spelled out: a 24-bit sample in
// the top three bytes of four, a 64-bit float as its nearest float.
struct DeviceValueCase {
  const char* name;
  Format format;
  double value;
  std::uint32_t device;  // the 32-bit sample
};

class DeviceValue : public testing::TestWithParam<DeviceValueCase> {};

TEST_P(DeviceValue, IsTheWrittenSampleWidenedOrNarrowed) {
  const DeviceValueCase& c = GetParam();
  TwoSides sides(c.format, 3);
  sides.inL[1] = c.value;
  io::PlaybackStream stream;
  ASSERT_EQ(stream.Start(sides.signal, PlaybackSide::Input, 1), PlaybackStart::Ok);
  const Bytes got = ReadBytes(stream, 4);
  EXPECT_EQ(got,
            (Bytes{static_cast<std::uint8_t>(c.device), static_cast<std::uint8_t>(c.device >> 8),
                   static_cast<std::uint8_t>(c.device >> 16),
                   static_cast<std::uint8_t>(c.device >> 24)}));
}

INSTANTIATE_TEST_SUITE_P(
    Values, DeviceValue,
    testing::Values(
        DeviceValueCase{"Pcm24One", {1, 24}, 1.9, 0x00000100u},
        DeviceValueCase{"Pcm24MinusOne", {1, 24}, -1.9, 0xFFFFFF00u},
        DeviceValueCase{"Pcm24Top", {1, 24}, 8388607.0, 0x7FFFFF00u},
        DeviceValueCase{"Pcm24Bottom", {1, 24}, -8388608.0, 0x80000000u},
        DeviceValueCase{"Pcm24Held", {1, 24}, 9e6, 0x7FFFFF00u},
        DeviceValueCase{"Pcm24NaN", {1, 24}, std::numeric_limits<double>::quiet_NaN(), 0u},
        DeviceValueCase{"Float64Tenth", {1, 64, 3}, 0.1, 0x3DCCCCCDu},
        DeviceValueCase{"Float64MinusZero", {1, 64, 3}, -0.0, 0x80000000u},
        DeviceValueCase{"Float64LargestFloat", {1, 64, 3}, 0x1.fffffefp127, 0x7F7FFFFFu},
        DeviceValueCase{"Float64TieToInfinity", {1, 64, 3}, -0x1.ffffffp127, 0xFF800000u},
        DeviceValueCase{"Float64Huge", {1, 64, 3}, 1e300, 0x7F800000u},
        DeviceValueCase{"Float64Tiny", {1, 64, 3}, 1e-46, 0x00000000u}),
    [](const testing::TestParamInfo<DeviceValueCase>& info) {
      return std::string(info.param.name);
    });

TEST(PlaybackStream, SwitchesBackAndForthWithoutLosingOrRepeatingAFrame) {
  TwoSides sides({1, 16}, 300);
  io::PlaybackStream stream;
  ASSERT_EQ(stream.Start(sides.signal, PlaybackSide::Output, 0), PlaybackStart::Ok);
  const Bytes input = WrittenSamples(sides.signal, PlaybackSide::Input);
  const Bytes output = WrittenSamples(sides.signal, PlaybackSide::Output);
  Bytes expected;
  Bytes heard;
  for (std::size_t block = 0; block < 3; ++block) {
    const PlaybackSide side = block % 2 == 0 ? PlaybackSide::Output : PlaybackSide::Input;
    ASSERT_TRUE(stream.SwitchSide(side));
    const Bytes got = ReadBytes(stream, 200);
    heard.insert(heard.end(), got.begin(), got.end());
    const Bytes& from = side == PlaybackSide::Input ? input : output;
    const Bytes part = Slice(from, block * 200, block * 200 + 200);
    expected.insert(expected.end(), part.begin(), part.end());
  }
  EXPECT_EQ(heard, expected);
  EXPECT_TRUE(stream.AtEnd());
}

TEST(PlaybackStream, EndsAtTheLastFrame) {
  TwoSides sides({2, 16}, 10);
  io::PlaybackStream stream;
  ASSERT_EQ(stream.Start(sides.signal, PlaybackSide::Input, 7), PlaybackStart::Ok);
  Bytes none;
  EXPECT_EQ(stream.Read(none), 0u);
  EXPECT_FALSE(stream.AtEnd());
  Bytes buffer(100);
  EXPECT_EQ(stream.Read(buffer), 3u * 4u);  // frames 7, 8 and 9
  EXPECT_TRUE(stream.AtEnd());
  EXPECT_EQ(stream.Read(buffer), 0u);
  EXPECT_EQ(stream.NextFrame(), 10u);
  // At the end it still counts as playing: the device has yet to play the
  // last bytes it was given.
  EXPECT_TRUE(stream.Playing());
}

TEST(PlaybackStream, AStopEndsTheReadsAtOnce) {
  TwoSides sides({2, 16}, 100);
  io::PlaybackStream stream;
  ASSERT_EQ(stream.Start(sides.signal, PlaybackSide::Input, 0), PlaybackStart::Ok);
  ASSERT_EQ(ReadBytes(stream, 6).size(), 6u);  // a frame and a half
  stream.Stop();
  EXPECT_FALSE(stream.Playing());
  EXPECT_TRUE(ReadBytes(stream, 100).empty());
  EXPECT_FALSE(stream.SwitchSide(PlaybackSide::Output));
  // A new start begins clean, without the half frame left over.
  ASSERT_EQ(stream.Start(sides.signal, PlaybackSide::Input, 0), PlaybackStart::Ok);
  EXPECT_EQ(ReadBytes(stream, 8), Slice(WrittenSamples(sides.signal, PlaybackSide::Input), 0, 8));
}

TEST(PlaybackStream, NewFilterOutputIsHeardFromTheNextRead) {
  TwoSides sides({2, 16}, 200);
  TwoSides newer({2, 16}, 200);
  for (double& v : newer.outL) v = -v / 2.0;
  for (double& v : newer.outR) v = v / 3.0;
  io::PlaybackStream stream;
  ASSERT_EQ(stream.Start(sides.signal, PlaybackSide::Output, 0), PlaybackStart::Ok);
  const Bytes first = ReadBytes(stream, 400);
  stream.SetOutput(newer.outL.data(), newer.outR.data());
  const Bytes rest = ReadAll(stream, 400);

  EXPECT_EQ(first, Slice(WrittenSamples(sides.signal, PlaybackSide::Output), 0, 400));
  const Bytes written = WrittenSamples(newer.signal, PlaybackSide::Output);
  EXPECT_EQ(rest, Slice(written, 400, written.size()));
}

TEST(PlaybackStream, TakingTheOutputAwayStopsItsPlaybackButNotTheInputs) {
  TwoSides sides({1, 16}, 50);
  io::PlaybackStream stream;
  ASSERT_EQ(stream.Start(sides.signal, PlaybackSide::Input, 0), PlaybackStart::Ok);
  stream.SetOutput(nullptr, nullptr);
  EXPECT_TRUE(stream.Playing());
  EXPECT_FALSE(stream.SwitchSide(PlaybackSide::Output));
  EXPECT_EQ(stream.Side(), PlaybackSide::Input);

  ASSERT_EQ(stream.Start(sides.signal, PlaybackSide::Output, 0), PlaybackStart::Ok);
  stream.SetOutput(nullptr, nullptr);
  EXPECT_FALSE(stream.Playing());
  EXPECT_TRUE(ReadBytes(stream, 10).empty());
}

struct RefusalCase {
  const char* name;
  Format format;
  bool withOutput;
  PlaybackSide side;
  std::size_t first;
  PlaybackStart expected;
};

class Refusal : public testing::TestWithParam<RefusalCase> {};

TEST_P(Refusal, LeavesTheStreamStopped) {
  const RefusalCase& c = GetParam();
  TwoSides sides(c.format, 20);
  if (!c.withOutput) sides.signal.outputLeft = sides.signal.outputRight = nullptr;
  io::PlaybackStream stream;
  EXPECT_EQ(stream.Start(sides.signal, c.side, c.first), c.expected);
  EXPECT_FALSE(stream.Playing());
  EXPECT_TRUE(ReadBytes(stream, 64).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Refusal,
    testing::Values(
        RefusalCase{"Bits12", {2, 12}, true, PlaybackSide::Input, 0, PlaybackStart::Unsupported},
        RefusalCase{
            "Float16", {1, 16, 3}, true, PlaybackSide::Input, 0, PlaybackStart::Unsupported},
        RefusalCase{
            "ThreeChannels", {3, 16}, true, PlaybackSide::Input, 0, PlaybackStart::Unsupported},
        RefusalCase{"NoOutput", {2, 16}, false, PlaybackSide::Output, 0, PlaybackStart::NoSignal},
        RefusalCase{"AtTheEnd", {2, 16}, true, PlaybackSide::Input, 20, PlaybackStart::PastEnd},
        RefusalCase{"PastTheEnd", {1, 8}, true, PlaybackSide::Output, 99, PlaybackStart::PastEnd}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

// The device reads on its own thread while the window switches sides: every
// frame handed out is the frame of its position, from one side or the
// other, none lost and none twice.
TEST(PlaybackStream, ReadsOnAnotherThreadSeeEverySwitchAtAFrameBoundary) {
  constexpr std::size_t kFrames = 200000;
  TwoSides sides({1, 16}, kFrames);
  // Distinct values per side and position, all inside the 16-bit range.
  for (std::size_t i = 0; i < kFrames; ++i) {
    sides.inL[i] = static_cast<double>(i % 16000);
    sides.outL[i] = -1.0 - static_cast<double>(i % 16000);
  }
  io::PlaybackStream stream;
  ASSERT_EQ(stream.Start(sides.signal, PlaybackSide::Input, 0), PlaybackStart::Ok);

  Bytes heard;
  std::thread device([&] { heard = ReadAll(stream, 1001); });
  std::size_t switches = 0;
  while (!stream.AtEnd()) {
    stream.SwitchSide(switches % 2 == 0 ? PlaybackSide::Output : PlaybackSide::Input);
    ++switches;
  }
  device.join();

  ASSERT_EQ(heard.size(), 2 * kFrames);
  for (std::size_t i = 0; i < kFrames; ++i) {
    const auto value = static_cast<std::int16_t>(heard[2 * i] | (heard[2 * i + 1] << 8));
    const auto in = static_cast<std::int16_t>(i % 16000);
    const auto out = static_cast<std::int16_t>(-1 - static_cast<int>(i % 16000));
    ASSERT_TRUE(value == in || value == out) << "frame " << i << " holds " << value;
  }
}

}  // namespace
