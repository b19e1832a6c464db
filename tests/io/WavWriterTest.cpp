// The WAV writer over memory: the canonical header, the sample encodings,
// and a sink that fails half-way.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "io/ByteSink.h"
#include "io/LittleEndian.h"
#include "io/SignalBuilder.h"
#include "io/WavBuilder.h"
#include "io/WavReader.h"
#include "io/WavWriter.h"

namespace {

using wavtest::Bytes;

using wavtest::Signal;

// Runs the WAV writer into a memory sink and compares the bytes with exact expectations: the
// header fields, the clipping and truncation of samples, and the left-right order. This helper
// serves the cases that must succeed; refusals and a sink that fills up call the writer directly
// and look at its status. Some outputs are also parsed again by the reader, so the two sides have
// to agree on the format. In the mono cases a right channel may be supplied, but it must not reach
// the output.
Bytes Write(const io::WavSignal& signal) {
  io::MemorySink sink;
  const io::Outcome result = io::WriteWav(sink, signal);
  EXPECT_TRUE(result.Ok()) << result.reason;
  return sink.Bytes();
}

TEST(WavWriter, WritesTheCanonicalHeaderWithTheFieldsGiven) {
  std::vector<double> left(1000), right(1000);
  for (int i = 0; i < 1000; ++i) {
    left[static_cast<std::size_t>(i)] = i;
    right[static_cast<std::size_t>(i)] = -i;
  }
  // The two fields set next contradict the format on purpose, since 176400 and 4 would be the
  // computed values. The samples must still be laid out in frames of 4 bytes, so the writer may
  // not take its step from blockAlign.
  io::WavSignal s = Signal(2, 44100, 16, left, right);
  s.format.byteRate = 123456;  // repeated as read, not recomputed
  s.format.blockAlign = 7;
  s.format.formatTag = io::kWaveFormatExtensible;  // the output is always plain PCM
  const Bytes out = Write(s);
  // 44 header bytes and 1000 frames of 4 bytes. The RIFF size below leaves out its own tag and
  // size field: 4044 - 8 = 4036.
  ASSERT_EQ(out.size(), 4044u);
  EXPECT_EQ(std::string(out.begin(), out.begin() + 4), "RIFF");
  EXPECT_EQ(io::LoadLE32(&out[4]), 4036u);
  EXPECT_EQ(std::string(out.begin() + 8, out.begin() + 16), "WAVEfmt ");
  EXPECT_EQ(io::LoadLE32(&out[16]), 16u);
  EXPECT_EQ(io::LoadLE16(&out[20]), 1u);
  EXPECT_EQ(io::LoadLE16(&out[22]), 2u);
  EXPECT_EQ(io::LoadLE32(&out[24]), 44100u);
  EXPECT_EQ(io::LoadLE32(&out[28]), 123456u);
  EXPECT_EQ(io::LoadLE16(&out[32]), 7u);
  EXPECT_EQ(io::LoadLE16(&out[34]), 16u);
  EXPECT_EQ(std::string(out.begin() + 36, out.begin() + 40), "data");
  EXPECT_EQ(io::LoadLE32(&out[40]), 4000u);
  // Left before right, frame by frame.
  EXPECT_EQ(static_cast<std::int16_t>(io::LoadLE16(&out[44 + 4 * 999])), 999);
  // The load is unsigned and gives 64537 for -999, so the cast is needed to get the sign back.
  EXPECT_EQ(static_cast<std::int16_t>(io::LoadLE16(&out[44 + 4 * 999 + 2])), -999);
}

struct EncodingCase {
  std::uint16_t bits;
  double value;
  Bytes bytes;
};

std::ostream& operator<<(std::ostream& out, const EncodingCase& c) {
  return out << c.bits << "-bit " << c.value;
}

class Encoding : public ::testing::TestWithParam<EncodingCase> {};

TEST_P(Encoding, TruncatesTowardZero) {
  const EncodingCase& c = GetParam();
  const std::vector<double> left = {c.value};
  const Bytes out = Write(Signal(1, 8000, c.bits, left, left));
  // Stops here on a wrong size, because the slice below assumes that at least 44 bytes exist.
  ASSERT_EQ(out.size(), 44 + c.bytes.size());
  EXPECT_EQ(Bytes(out.begin() + 44, out.end()), c.bytes);
}

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// For 8 bits the value is cut toward zero first and then offset by 128: 126.99 becomes 126 and 254
// (FE), and -0.5 becomes 0 and 128 (80). NaN is written as silence, which is 0 in 16 bits but 0x80
// in 8 bits.
INSTANTIATE_TEST_SUITE_P(
    Values, Encoding,
    ::testing::Values(EncodingCase{16, 32767.0, {0xFF, 0x7F}},
                      EncodingCase{16, -32767.0, {0x01, 0x80}}, EncodingCase{16, 1.9, {0x01, 0x00}},
                      EncodingCase{16, -1.9, {0xFF, 0xFF}},
                      EncodingCase{16, -32768.0, {0x00, 0x80}},
                      EncodingCase{16, -0.5, {0x00, 0x00}},
                      // Beyond the range the value is held at its end, not wrapped.
                      EncodingCase{16, 40000.0, {0xFF, 0x7F}},
                      EncodingCase{16, -1e300, {0x00, 0x80}}, EncodingCase{16, kInf, {0xFF, 0x7F}},
                      EncodingCase{16, kNaN, {0x00, 0x00}}, EncodingCase{8, 0.0, {0x80}},
                      EncodingCase{8, 127.0, {0xFF}}, EncodingCase{8, -127.0, {0x01}},
                      EncodingCase{8, -0.5, {0x80}}, EncodingCase{8, -128.0, {0x00}},
                      EncodingCase{8, 126.99, {0xFE}}, EncodingCase{8, 300.0, {0xFF}},
                      EncodingCase{8, -kInf, {0x00}}, EncodingCase{8, kNaN, {0x80}}));

TEST(WavWriter, MonoWritesTheLeftChannelOnly) {
  const std::vector<double> left = {1, 2, 3}, right = {9, 9, 9};
  const Bytes out = Write(Signal(1, 8000, 8, left, right));
  // The slice starts at the data size field: 3 bytes, then 128 + 1, 128 + 2 and 128 + 3. A right
  // sample of 9 would appear as 137.
  EXPECT_EQ(Bytes(out.begin() + 40, out.end()), (Bytes{3, 0, 0, 0, 129, 130, 131}));
}

TEST(WavWriter, StereoBlocksInterleaveLeftBeforeRightAcrossBlockEdges) {
  // More frames than one encoding block holds.
  const std::size_t n = 200000;
  std::vector<double> left(n), right(n);
  for (std::size_t i = 0; i < n; ++i) {
    // The two periods differ and are prime, so a block that is repeated, dropped or shifted by a
    // power of two does not line up with the expected pattern. The values stay between -112 and
    // 126, inside the 8-bit range, so clipping cannot hide a mistake.
    left[i] = static_cast<double>(i % 127);
    right[i] = -static_cast<double>(i % 113);
  }
  const Bytes out = Write(Signal(2, 8000, 8, left, right));
  ASSERT_EQ(out.size(), 44 + 2 * n);
  for (std::size_t i = 0; i < n; ++i) {
    ASSERT_EQ(out[44 + 2 * i], static_cast<std::uint8_t>(128 + i % 127)) << i;
    ASSERT_EQ(out[44 + 2 * i + 1], static_cast<std::uint8_t>(128 - i % 113)) << i;
  }
}

TEST(WavWriter, RefusesWhatTheReaderWouldNotRead) {
  const std::vector<double> left = {1};
  // One sink is shared by all three refusals, so the last check proves that each was decided
  // before a single byte went out.
  io::MemorySink sink;
  EXPECT_EQ(io::WriteWav(sink, Signal(3, 8000, 16, left, left)).status, io::Status::Unsupported);
  EXPECT_EQ(io::WriteWav(sink, Signal(1, 8000, 20, left, left)).status, io::Status::Unsupported);
  // 16 bits are fine for integer PCM, so it is the pairing with the float format that has to be
  // refused here.
  io::WavSignal float16 = Signal(1, 8000, 16, left, left);
  float16.format.formatTag = io::kWaveFormatFloat;
  float16.format.subFormat = io::kWaveFormatFloat;
  EXPECT_EQ(io::WriteWav(sink, float16).status, io::Status::Unsupported);
  EXPECT_TRUE(sink.Bytes().empty());
}

// One format to write, the exact bytes expected, and the two fields that may differ on reading
// back. For mono cases the right side stays empty.
struct HeaderCase {
  const char* name;
  std::uint16_t formatTag;
  std::uint16_t subFormat;
  std::uint32_t channelMask;
  std::uint16_t channels;
  std::uint32_t rate;
  std::uint16_t bits;
  std::vector<double> left;
  std::vector<double> right;
  const char* file;  // every byte written, in hex
  // What reads back: the extensible header is only written above 16 bits.
  std::uint16_t readTag;
  std::uint32_t readMask;
};

std::ostream& operator<<(std::ostream& out, const HeaderCase& c) { return out << c.name; }

class Header : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(Header, WritesTheHeaderOfItsFormatAndTheSamples) {
  const HeaderCase& c = GetParam();
  io::WavSignal s = Signal(c.channels, c.rate, c.bits, c.left, c.right);
  s.format.formatTag = c.formatTag;
  s.format.subFormat = c.subFormat;
  s.format.channelMask = c.channelMask;
  s.format.validBits = 7;  // not used: the valid bits written are the bits
  const Bytes out = Write(s);
  // Compares the whole output, so a field that is added, moved or resized fails even if the reader
  // would tolerate it.
  EXPECT_EQ(out, wavtest::Hex(c.file));
  // The two size functions must predict what is really written; code that relies on them for the
  // file size would otherwise be off.
  EXPECT_EQ(out.size(), io::WavHeaderBytes(s.format) + io::WavDataBytes(s));
  const io::WavReadResult back = io::ParseWav(out);
  ASSERT_TRUE(back.Ok()) << back.reason;
  EXPECT_EQ(back.audio.layout.format.formatTag, c.readTag);
  // Expected unchanged even where the tag changes: a plain header reads back with its tag as the
  // sub-format.
  EXPECT_EQ(back.audio.layout.format.subFormat, c.subFormat);
  EXPECT_EQ(back.audio.layout.format.channelMask, c.readMask);
  EXPECT_EQ(std::vector<double>(back.audio.left.get(), back.audio.left.get() + c.left.size()),
            c.left);
}

// The RIFF size follows from the chunks. FloatWithFact has 12 bytes of RIFF header, 8 + 18 of fmt,
// 12 of fact and 8 + 8 of data, 66 in all, and less 8 that is 58 = 0x3a. The fact chunk holds the
// number of frames, 2 here, and appears in both float cases but not in the integer ones. An
// extensible fmt body has 40 bytes (0x28). The 16-bit case loses its mask of 3, because the
// canonical header has no field for it.
INSTANTIATE_TEST_SUITE_P(
    Formats, Header,
    ::testing::Values(
        HeaderCase{
            "Pcm32Canonical",
            1,
            1,
            0,
            1,
            8000,
            32,
            {-2.0},
            {},
            "52494646 28000000 57415645 666d7420 10000000 0100 0100 401f0000 007d0000 0400 2000"
            " 64617461 04000000 feffffff",
            1,
            0},
        HeaderCase{
            "FloatWithFact",
            3,
            3,
            0,
            1,
            48000,
            32,
            {0.5, -1.0},
            {},
            "52494646 3a000000 57415645 666d7420 12000000 0300 0100 80bb0000 00ee0200 0400 2000"
            " 0000 66616374 04000000 02000000 64617461 08000000 0000003f 000080bf",
            3,
            0},
        HeaderCase{
            "Extensible24Stereo",
            0xFFFE,
            1,
            3,
            2,
            96000,
            24,
            {1.0},
            {-1.0},
            "52494646 42000000 57415645 666d7420 28000000 feff 0200 00770100 00ca0800 0600 1800"
            " 1600 1800 03000000 01000000 00001000 800000aa 00389b71"
            " 64617461 06000000 010000 ffffff",
            0xFFFE,
            3},
        HeaderCase{
            "ExtensibleFloat64WithFact",
            0xFFFE,
            3,
            4,
            1,
            44100,
            64,
            {0.25},
            {},
            "52494646 50000000 57415645 666d7420 28000000 feff 0100 44ac0000 20620500 0800 4000"
            " 1600 4000 04000000 03000000 00001000 800000aa 00389b71"
            " 66616374 04000000 01000000 64617461 08000000 00000000 0000d03f",
            0xFFFE,
            4},
        // 16 bits keep the canonical header, whatever the file read.
        HeaderCase{
            "Extensible16IsCanonical",
            0xFFFE,
            1,
            3,
            1,
            8000,
            16,
            {-2.0},
            {},
            "52494646 26000000 57415645 666d7420 10000000 0100 0100 401f0000 803e0000 0200 1000"
            " 64617461 02000000 feff",
            1,
            0}),
    [](const auto& info) { return std::string(info.param.name); });

// Accepts `limit` bytes, then fails every write, as a full disk does.
class FullSink final : public io::ByteSink {
 public:
  explicit FullSink(std::size_t limit) : m_limit(limit) {}
  // A write is taken whole or not at all: one that would pass the limit adds nothing to the count.
  // After the first refusal even a smaller write that would still fit is turned down, so the error
  // cannot be covered up by later calls.
  bool Write(std::span<const std::uint8_t> bytes) override {
    if (m_failed || m_written + bytes.size() > m_limit) {
      m_failed = true;
      return false;
    }
    m_written += bytes.size();
    return true;
  }
  bool Failed() const override { return m_failed; }
  std::string FailureReason() const override { return "いっぱいです（テスト）"; }

 private:
  std::size_t m_limit;
  std::size_t m_written = 0;
  bool m_failed = false;
};

TEST(WavWriter, ASinkThatFailsHalfWayIsReported) {
  std::vector<double> left(100000, 5.0);
  // The full output would be 44 + 400000 bytes. The limits stop it at the very first byte, inside
  // the header, right behind the header, and among the samples.
  for (std::size_t limit :
       {std::size_t{0}, std::size_t{20}, std::size_t{44}, std::size_t{100000}}) {
    FullSink sink(limit);
    const io::Outcome result = io::WriteWav(sink, Signal(2, 8000, 16, left, left));
    EXPECT_EQ(result.status, io::Status::WriteFailed) << limit;
    // The sink's own words must come through unchanged, since the writer cannot know why the sink
    // failed.
    EXPECT_EQ(result.reason, "いっぱいです（テスト）");
  }
}

TEST(WavWriter, WhatItWritesReadsBackAsTheSameSignal) {
  const std::vector<int> ramp = wavtest::Ramp16(600);
  std::vector<double> left, right;
  // Takes two values per step, so 600 ramp values become 300 frames.
  for (std::size_t i = 0; i < ramp.size(); i += 2) {
    left.push_back(ramp[i]);
    right.push_back(ramp[i + 1]);
  }
  const Bytes out = Write(Signal(2, 32000, 16, left, right));
  const io::WavReadResult back = io::ParseWav(out);
  ASSERT_TRUE(back.Ok()) << back.reason;
  // Must hold before the buffers are copied below: they are plain pointers without a length, and
  // 300 values are read from each.
  ASSERT_EQ(back.audio.layout.frameCount, 300);
  EXPECT_EQ(back.audio.layout.format.sampleRate, 32000u);
  EXPECT_EQ(std::vector<double>(back.audio.left.get(), back.audio.left.get() + 300), left);
  EXPECT_EQ(std::vector<double>(back.audio.right.get(), back.audio.right.get() + 300), right);
}

TEST(LittleEndian, WritesFieldsLeastSignificantFirst) {
  io::MemorySink sink;
  EXPECT_TRUE(io::WriteLE32(0x12345678, sink));
  EXPECT_TRUE(io::WriteLE32(-2, sink));
  EXPECT_TRUE(io::WriteLE16(0x1ABCD, sink));  // the low 16 bits only
  EXPECT_TRUE(io::WriteLE16(-1, sink));
  // Adds 128 and keeps the low 8 bits, so values outside -128..127 wrap here: 128 gives 256 and is
  // written as 0x00, and -129 gives -1 and is written as 0xFF. The sample encoder holds such
  // values at the end of the range instead, so the two are not interchangeable.
  for (int v : {-128, 127, 0, 128, -129, -1}) EXPECT_TRUE(io::WriteU8(v, sink));
  EXPECT_EQ(sink.Bytes(), (Bytes{0x78, 0x56, 0x34, 0x12, 0xFE, 0xFF, 0xFF, 0xFF, 0xCD, 0xAB, 0xFF,
                                 0xFF, 0x00, 0xFF, 0x80, 0x00, 0xFF, 0x7F}));
}

}  // namespace
