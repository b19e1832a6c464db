// The reader over the wider codings: 24- and 32-bit PCM and 32- and 64-bit
// float, with format tag 1 or 3 or as WAVE_FORMAT_EXTENSIBLE, in files
// built here byte by byte; the format fields, the coding and the samples
// read; and the block edges of the decoder for frames of 3 and 6 bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "io/ByteSource.h"
#include "io/WavBuilder.h"
#include "io/WavOpen.h"
#include "io/WavReader.h"

namespace {

using io::SampleCoding;
using wavtest::Bytes;
using wavtest::Cat;
using wavtest::Chunk;
using wavtest::Doubles;
using wavtest::Floats;
using wavtest::Fmt;
using wavtest::Riff;

// Checks the format fields and the exact sample values that the reader returns, in two
// parameterized suites. Formats parses small files from memory and compares them with expectations
// written out by hand in FormatCases. DecodeBlocks generates long 24-bit signals, cuts bytes off
// the end and reads each file from memory and from disk. Samples are compared for equality without
// a tolerance, because PCM is expected as its plain integer value and float as the stored number,
// neither of them scaled.
constexpr double kInf = std::numeric_limits<double>::infinity();

// Writes the low three bytes of each value, lowest first, and drops the fourth: -1 becomes FF FF
// FF and -8388608 becomes 00 00 80. Values must lie in -8388608..8388607, or the dropped byte
// changes them.
Bytes Samples24(const std::vector<int>& values) {
  Bytes b;
  for (int v : values) {
    const auto u = static_cast<std::uint32_t>(v);
    b.push_back(static_cast<std::uint8_t>(u));
    b.push_back(static_cast<std::uint8_t>(u >> 8));
    b.push_back(static_cast<std::uint8_t>(u >> 16));
  }
  return b;
}

// The conversion to unsigned keeps the low 32 bits, so -2147483648 is stored as 00 00 00 80.
Bytes Samples32(const std::vector<std::int64_t> values) {
  Bytes b;
  for (std::int64_t v : values) wavtest::PutLE32(b, static_cast<std::uint32_t>(v));
  return b;
}

// The count is in frames, not samples: the stereo case with four floats passes 2.
Bytes Fact(std::uint32_t frames) {
  Bytes b;
  wavtest::PutLE32(b, frames);
  return b;
}

// An extensible format chunk with `validBits` and `mask` of its own.
Bytes Extensible(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits,
                 std::uint16_t subFormat, std::uint16_t validBits, std::uint32_t mask) {
  // The builder writes valid bits equal to the container's and a mask chosen by channel count.
  // Both are then overwritten in place, low byte first: valid bits at offsets 18 and 19, mask at
  // 20 to 23, just behind the 16 common bytes and the 2 of cbSize.
  Bytes f = wavtest::ExtensibleFmt(channels, rate, bits, subFormat);
  f[18] = static_cast<std::uint8_t>(validBits);
  f[19] = static_cast<std::uint8_t>(validBits >> 8);
  for (int i = 0; i < 4; ++i)
    f[20 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(mask >> (8 * i));
  return f;
}

// One file and what the reader must make of it. FormatCases fills this by position, so a field
// added or moved here has to be added or moved in every entry there.
struct FormatCase {
  const char* name;
  Bytes file;
  std::uint16_t formatTag;
  // With a plain tag this is expected to repeat the tag, and the mask to be 0; with 0xFFFE it is
  // the code in the first two bytes of the GUID.
  std::uint16_t subFormat;
  std::uint32_t channelMask;
  std::uint16_t channels;
  std::uint16_t bits;
  SampleCoding coding;
  // Frames per channel by the declared data size, which may be more than the file holds. Both
  // vectors below need exactly this many elements, with 0 for each sample that is missing.
  int frameCount;
  std::vector<double> left;
  std::vector<double> right;  // zeros for mono
};

std::ostream& operator<<(std::ostream& out, const FormatCase& c) { return out << c.name; }

std::vector<FormatCase> FormatCases() {
  using C = SampleCoding;
  // Kept as a float because the expected value is this float widened to double, which differs from
  // 1.0 / 3.0 from about the eighth digit on.
  const float third = 1.0f / 3.0f;
  // The last two entries hold the same 16 data bytes. With 24 declared there are 24 / 6 = 4
  // frames, and samples that are not complete come out as 0; with the true 16 there are 16 / 6 = 2
  // frames, and the whole sample 5 is dropped with the rest.
  return {
      {"Pcm24Stereo",
       Riff(Cat({Chunk("fmt ", Fmt(2, 48000, 24)),
                 Chunk("data", Samples24({8388607, -8388608, 1, -1, 256, -256}))})),
       1,
       1,
       0,
       2,
       24,
       C::S24,
       3,
       {8388607, 1, 256},
       {-8388608, -1, -256}},
      {"Pcm32MonoWithFmt18",
       Riff(Cat({Chunk("fmt ", Fmt(1, 192000, 32, 1, Bytes{0, 0})),
                 Chunk("data", Samples32({2147483647, -2147483648LL, 65536, -65536}))})),
       1,
       1,
       0,
       1,
       32,
       C::S32,
       4,
       {2147483647.0, -2147483648.0, 65536, -65536},
       {0, 0, 0, 0}},
      {"Float32Fmt16WithoutFact",
       Riff(Cat({Chunk("fmt ", Fmt(1, 44100, 32, 3)),
                 Chunk("data", Floats({0.5f, -1.0f, third, 2.0f}))})),
       3,
       3,
       0,
       1,
       32,
       C::F32,
       4,
       {0.5, -1.0, static_cast<double>(third), 2.0},
       {0, 0, 0, 0}},
      {"Float32StereoFmt18WithFact",
       Riff(Cat({Chunk("fmt ", Fmt(2, 96000, 32, 3, Bytes{0, 0})), Chunk("fact", Fact(2)),
                 Chunk("data",
                       Floats({0.25f, -0.25f, -1e-30f, std::numeric_limits<float>::infinity()}))})),
       3,
       3,
       0,
       2,
       32,
       C::F32,
       2,
       {0.25, static_cast<double>(-1e-30f)},
       {-0.25, kInf}},
      {"Float64Mono",
       Riff(Cat({Chunk("fmt ", Fmt(1, 8000, 64, 3, Bytes{0, 0})), Chunk("fact", Fact(3)),
                 Chunk("data", Doubles({0.1, -0.7, 1e300}))})),
       3,
       3,
       0,
       1,
       64,
       C::F64,
       3,
       {0.1, -0.7, 1e300},
       {0, 0, 0}},
      {"ExtensiblePcm24",
       Riff(Cat({Chunk("fmt ", Extensible(2, 48000, 24, 1, 24, 0x3)),
                 Chunk("data", Samples24({100, -100, 8388607, -8388607}))})),
       0xFFFE,
       1,
       0x3,
       2,
       24,
       C::S24,
       2,
       {100, 8388607},
       {-100, -8388607}},
      // 20 valid bits in a 24-bit container: read at the container's width.
      {"ExtensiblePcm24With20ValidBits",
       Riff(Cat({Chunk("fmt ", Extensible(1, 48000, 24, 1, 20, 0x4)),
                 Chunk("data", Samples24({16, -16}))})),
       0xFFFE,
       1,
       0x4,
       1,
       24,
       C::S24,
       2,
       {16, -16},
       {0, 0}},
      {"ExtensiblePcm32FrontCentre",
       Riff(Cat({Chunk("fmt ", Extensible(1, 44100, 32, 1, 32, 0x4)),
                 Chunk("data", Samples32({-7, 7}))})),
       0xFFFE,
       1,
       0x4,
       1,
       32,
       C::S32,
       2,
       {-7, 7},
       {0, 0}},
      {"ExtensibleFloat32WithFact",
       Riff(Cat({Chunk("fmt ", Extensible(2, 48000, 32, 3, 32, 0x3)), Chunk("fact", Fact(1)),
                 Chunk("data", Floats({-0.5f, 0.75f}))})),
       0xFFFE,
       3,
       0x3,
       2,
       32,
       C::F32,
       1,
       {-0.5},
       {0.75}},
      {"ExtensibleFloat64NoMask",
       Riff(Cat(
           {Chunk("fmt ", Extensible(1, 22050, 64, 3, 64, 0)), Chunk("data", Doubles({-0.125}))})),
       0xFFFE,
       3,
       0,
       1,
       64,
       C::F64,
       1,
       {-0.125},
       {0}},
      // The 16-bit extensible file of before: its mask is kept as well.
      {"Extensible16",
       Riff(Cat({Chunk("fmt ", Extensible(2, 48000, 16, 1, 16, 0x3)),
                 Chunk("data", wavtest::Samples16({3, -3}))})),
       0xFFFE,
       1,
       0x3,
       2,
       16,
       C::S16,
       1,
       {3},
       {-3}},
      // Four frames declared; the file ends behind the left sample of the
      // third and one byte into its right one.
      {"Pcm24FileEndsInsideAFrame",
       Riff(Cat({Chunk("fmt ", Fmt(2, 48000, 24)),
                 Chunk("data", Cat({Samples24({1, 2, 3, 4, 5}), Bytes{0x06}}), 24)})),
       1,
       1,
       0,
       2,
       24,
       C::S24,
       4,
       {1, 3, 5, 0},
       {2, 4, 0, 0}},
      // Seven bytes over two frames of 24-bit stereo: the trailing sample of
      // a partial last frame is not read.
      {"Pcm24PartialLastFrameIsDropped",
       Riff(Cat({Chunk("fmt ", Fmt(2, 48000, 24)),
                 Chunk("data", Cat({Samples24({1, 2, 3, 4, 5}), Bytes{0x06}}))})),
       1,
       1,
       0,
       2,
       24,
       C::S24,
       2,
       {1, 3},
       {2, 4}},
  };
}

class Formats : public ::testing::TestWithParam<FormatCase> {};

// Equality also holds for the infinite sample, but a NaN never equals itself, so a case with one
// would need a check of its own.
TEST_P(Formats, ReadsTheFieldsTheCodingAndTheSamples) {
  const FormatCase& c = GetParam();
  const io::WavReadResult r = io::ParseWav(c.file);
  ASSERT_TRUE(r.Ok()) << r.reason;
  const io::WavLayout& l = r.audio.layout;
  EXPECT_EQ(l.format.formatTag, c.formatTag);
  EXPECT_EQ(l.format.subFormat, c.subFormat);
  EXPECT_EQ(l.format.channelMask, c.channelMask);
  EXPECT_EQ(l.format.channels, c.channels);
  EXPECT_EQ(l.format.bitsPerSample, c.bits);
  EXPECT_EQ(l.coding, c.coding);
  // Works the coding out again from the format fields alone; it has to agree with the one stored
  // in the layout.
  EXPECT_EQ(io::CodingOf(l.format), c.coding);
  EXPECT_EQ(l.bytesPerSample, c.bits / 8);
  // Has to stop the test on a mismatch: the channels are bare arrays without a length, and the
  // ranges below take theirs from the expected count.
  ASSERT_EQ(l.frameCount, c.frameCount);
  const auto n = static_cast<std::size_t>(c.frameCount);
  EXPECT_EQ(std::vector<double>(r.audio.left.get(), r.audio.left.get() + n), c.left);
  EXPECT_EQ(std::vector<double>(r.audio.right.get(), r.audio.right.get() + n), c.right);
}

// The names become part of the test names, so they have to be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Files, Formats, ::testing::ValuesIn(FormatCases()),
                         [](const auto& info) { return std::string(info.param.name); });

struct EdgeCase {
  const char* name;
  std::uint16_t channels;
  int frames;
  int missingBytes;  // cut off the end of the data
};

std::ostream& operator<<(std::ostream& out, const EdgeCase& c) { return out << c.name; }

class DecodeBlocks : public ::testing::TestWithParam<EdgeCase> {};

// More frames than one decode block holds, so that blocks end inside the
// signal; and a file cut short in its last frames, read through the file
// source too.
TEST_P(DecodeBlocks, EveryFrameOfAFrameSizeThatIsNoPowerOfTwo) {
  const EdgeCase& c = GetParam();
  std::vector<int> values;
  // 7919 shares no factor with 16777215, so no value repeats within a signal and a sample that is
  // skipped, doubled or shifted shows up. The values span -8388607..8388607. The product is an int
  // and fits for up to 271182 samples; the largest case here uses 200003.
  for (int i = 0; i < c.frames * c.channels; ++i) values.push_back((i * 7919) % 16777215 - 8388607);
  Bytes data = Samples24(values);
  // Taken before the cut, so that the chunk still declares every frame. With the shortened size
  // the frame count would shrink and there would be no missing samples to check.
  const auto declared = static_cast<std::uint32_t>(data.size());
  data.resize(data.size() - static_cast<std::size_t>(c.missingBytes));
  const Bytes file =
      Riff(Cat({Chunk("fmt ", Fmt(c.channels, 48000, 24)), Chunk("data", data, declared)}));
  wavtest::TempDir dir;
  wavtest::WriteBytes(dir / "in.wav", file);
  // Both results must be the same, whether the bytes come from memory or from the file.
  for (const io::WavReadResult& r : {io::ParseWav(file), io::ReadWavFile(dir / "in.wav")}) {
    ASSERT_TRUE(r.Ok()) << r.reason;
    ASSERT_EQ(r.audio.layout.frameCount, c.frames);
    // A sample counts only if all three of its bytes are there. Cutting 2 or 3 of 600006 bytes
    // leaves 200001 samples, so the last right one must be 0; cutting 4 leaves 200000, and the
    // whole last frame must be 0.
    const std::size_t wholeSamples = data.size() / 3;
    for (int j = 0; j < c.frames; ++j) {
      for (int ch = 0; ch < 2; ++ch) {
        const auto s = static_cast<std::size_t>(j * c.channels + ch);
        // The channel test has to come first: for mono, channel 1 gives the index of the next
        // sample, which for the last frame is one past the end of the values. It also makes the
        // right channel of a mono file expect 0.
        const double want = ch < c.channels && s < wholeSamples ? values[s] : 0.0;
        const double got = ch == 0 ? r.audio.left[j] : r.audio.right[j];
        // Ends the test at the first wrong sample instead of reporting up to 200006 of them.
        ASSERT_EQ(got, want) << "frame " << j << " channel " << ch;
      }
    }
  }
}

// A stereo frame is 6 bytes, left sample first. From the end, a cut of 2 leaves one byte of the
// right sample, 3 removes just that sample, and 4 also takes a byte of the left one.
INSTANTIATE_TEST_SUITE_P(Sizes, DecodeBlocks,
                         ::testing::Values(EdgeCase{"StereoWhole", 2, 100001, 0},
                                           EdgeCase{"StereoCutInsideTheRightSample", 2, 100001, 2},
                                           EdgeCase{"StereoCutBehindALeftSample", 2, 100001, 3},
                                           EdgeCase{"StereoCutInsideALeftSample", 2, 100001, 4},
                                           EdgeCase{"MonoCutInsideASample", 1, 200003, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
