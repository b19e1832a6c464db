// Findings of the WAV fuzzer in the reader, as tests that catch them in
// the ordinary build too: the samples a decoder writes past its buffers do
// not crash an unsanitized test, so the buffers here carry guard elements
// behind the frames and the test checks that they are untouched.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "io/ByteSource.h"
#include "io/WavBuilder.h"
#include "io/WavReader.h"

namespace {

using wavtest::Bytes;
using wavtest::Cat;
using wavtest::Chunk;
using wavtest::Fmt;
using wavtest::Riff;

constexpr double kGuard = 4242.5;  // no sample of any depth has this value
constexpr std::size_t kGuardElements = 8;

struct DecodeCase {
  std::string name;
  Bytes file;
  int frames;                 // the frame count of the header
  std::vector<double> left;   // what the frames must hold
  std::vector<double> right;
};

class WavDecodeBoundsTest : public ::testing::TestWithParam<DecodeCase> {};

// Found with data sizes that are not a whole number of frames: the decoder
// read every whole sample the file held, so the left sample of the partial
// last frame went one element past the channel buffer.
TEST_P(WavDecodeBoundsTest, WritesEveryFrameAndNothingBehindThem) {
  const DecodeCase& c = GetParam();
  io::MemorySource source(c.file);
  const io::WavHeaderResult header = io::ParseWavHeader(source);
  ASSERT_TRUE(header.Ok()) << header.reason;
  ASSERT_EQ(header.layout.frameCount, c.frames);

  const auto n = static_cast<std::size_t>(c.frames);
  // The buffers come to the decoder uninitialized; the guard value stands
  // for whatever they held.
  std::vector<double> left(n + kGuardElements, kGuard), right(n + kGuardElements, kGuard);
  ASSERT_TRUE(io::DecodeWavSamples(source, header.layout, left.data(), right.data()).Ok());
  for (std::size_t i = 0; i < n; ++i) {
    EXPECT_EQ(left[i], c.left[i]) << "left " << i;
    EXPECT_EQ(right[i], c.right[i]) << "right " << i;
  }
  for (std::size_t i = n; i < n + kGuardElements; ++i) {
    EXPECT_EQ(left[i], kGuard) << "left guard " << i - n;
    EXPECT_EQ(right[i], kGuard) << "right guard " << i - n;
  }
}

std::vector<DecodeCase> DecodeCases() {
  const Bytes seven16 = wavtest::Samples16({1, 2, 3, 4, 5, 6, 7});
  Bytes fifteen16 = seven16;
  fifteen16.push_back(0x55);  // half of an eighth sample
  return {
      {"Stereo16OneSampleOver", Riff(Cat({Chunk("fmt ", Fmt(2, 8000, 16)), Chunk("data", seven16)})),
       3, {1, 3, 5}, {2, 4, 6}},
      {"Stereo16OneSampleAndAByteOver",
       Riff(Cat({Chunk("fmt ", Fmt(2, 8000, 16)), Chunk("data", fifteen16)})), 3, {1, 3, 5},
       {2, 4, 6}},
      {"Stereo8OneSampleOver",
       Riff(Cat({Chunk("fmt ", Fmt(2, 8000, 8)), Chunk("data", Bytes{0x81, 0x82, 0x83, 0x84, 0x85})})),
       2, {1, 3}, {2, 4}},
      {"Mono16AByteOver",
       Riff(Cat({Chunk("fmt ", Fmt(1, 8000, 16)), Chunk("data", Bytes{0x01, 0x00, 0x02, 0x00, 0x03})})),
       2, {1, 2}, {0, 0}},
      // Four frames declared, the file ends after the left sample of the
      // last: the missing right sample and nothing else is 0.0.
      {"Stereo16FileEndsInsideTheLastFrame",
       Riff(Cat({Chunk("fmt ", Fmt(2, 8000, 16)), Chunk("data", seven16, 16)})), 4, {1, 3, 5, 7},
       {2, 4, 6, 0}},
      // Declared far beyond what the file holds: the header's frame count,
      // silence behind the samples there are.
      {"Stereo16TruncatedLongAfterTheLastSample",
       Riff(Cat({Chunk("fmt ", Fmt(2, 8000, 16)), Chunk("data", seven16, 40)})), 10,
       {1, 3, 5, 7, 0, 0, 0, 0, 0, 0}, {2, 4, 6, 0, 0, 0, 0, 0, 0, 0}},
  };
}

INSTANTIATE_TEST_SUITE_P(PartialFrames, WavDecodeBoundsTest, ::testing::ValuesIn(DecodeCases()),
                         [](const ::testing::TestParamInfo<DecodeCase>& info) { return info.param.name; });

}  // namespace
