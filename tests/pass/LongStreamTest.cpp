// The streamed pass over inputs of any length: every kind of data size
// (below 2^31, from 2^31 on, SoX's mark, the open mark, RF64's ds64), read
// from memory and from a pipe, written into a sink that can be rewritten
// (a file) and into one that cannot (a pipe). The samples written are
// always those of the same samples in a plain file; the header is exact
// where the length is known first or the sink can be rewritten, else it
// carries the open mark. RF64 output is checked byte for byte against a
// header written out here, and read back by sox and ffmpeg.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "io/ByteSink.h"
#include "io/ByteSource.h"
#include "io/PipeFeeder.h"
#include "io/WavBuilder.h"
#include "io/WavOpen.h"
#include "io/WavReader.h"
#include "pass/StreamPass.h"

namespace {

using wavtest::Bytes;
using wavtest::Cat;
using wavtest::Chunk;
using wavtest::PipeFeeder;
using wavtest::PutLE32;

constexpr int kFrames = 3001;  // 16-bit stereo frames the data holds
constexpr std::uint32_t kDataBytes = 4 * kFrames;

Bytes Samples(int frames) { return wavtest::Samples16(wavtest::Ramp16(2 * frames)); }

Bytes Le64(std::uint64_t v) {
  Bytes b;
  PutLE32(b, static_cast<std::uint32_t>(v));
  PutLE32(b, static_cast<std::uint32_t>(v >> 32));
  return b;
}

// A 16-bit stereo file at 8000 Hz whose data chunk states `declared`
// bytes and holds `data`.
Bytes Declared(std::uint32_t declared, const Bytes& data) {
  return wavtest::Riff(
      Cat({Chunk("fmt ", wavtest::Fmt(2, 8000, 16)), Chunk("data", data, declared)}), "RIFF",
      "WAVE", 0xFFFFFFFFu);
}

// The same as RF64: a ds64 chunk with `ds64Data` as its data size, the data
// chunk's own size 0xFFFFFFFF.
Bytes Rf64(std::uint64_t ds64Data, const Bytes& data) {
  const Bytes ds64 = Cat({Le64(0), Le64(ds64Data), Le64(0), Bytes{0, 0, 0, 0}});
  return wavtest::Riff(Cat({Chunk("ds64", ds64), Chunk("fmt ", wavtest::Fmt(2, 8000, 16)),
                            Chunk("data", data, 0xFFFFFFFFu)}),
                       "RF64", "WAVE", 0xFFFFFFFFu);
}

// The samples of the first `frames` frames of the ramp, silence behind
// the ones the data holds, filtered as the pass filters a plain file.
Bytes PlainOutput(int frames, const std::vector<double>& h, std::uint64_t maxRiffDataBytes = 0) {
  Bytes data = Samples(std::min(frames, kFrames));
  data.resize(4 * static_cast<std::size_t>(frames), 0);
  const Bytes plain = wavtest::Canonical(2, 8000, 16, data);
  io::WavInput input = io::OpenWav(std::make_unique<io::MemorySource>(plain));
  EXPECT_TRUE(input.Ok()) << input.reason;
  io::MemorySink sink;
  pass::StreamOptions options;
  options.maxRiffDataBytes = maxRiffDataBytes;
  EXPECT_TRUE(pass::FilterStream(input, h.data(), static_cast<int>(h.size()), sink, options).Ok());
  return sink.Bytes();
}

// The output with the open mark in the RIFF and data sizes of its
// canonical header.
Bytes WithOpenSizes(Bytes file) {
  for (std::size_t at : {std::size_t{4}, std::size_t{40}}) {
    for (std::size_t i = 0; i < 4; ++i) file[at + i] = 0xFF;
  }
  return file;
}

std::vector<double> Taps() {
  std::vector<double> h(31);
  for (std::size_t k = 0; k < h.size(); ++k) h[k] = static_cast<float>(0.4 / (1.0 + k));
  return h;
}

enum class From { Memory, Pipe };
enum class Into { File, Pipe };

struct Written {
  pass::StreamResult result;
  Bytes bytes;
};

Written Filter(const Bytes& file, From from, Into into, const pass::StreamOptions& options = {},
               const std::vector<double>& h = Taps()) {
  std::unique_ptr<PipeFeeder> feeder;
  io::WavInput input;
  if (from == From::Memory) {
    input = io::OpenWav(std::make_unique<io::MemorySource>(file), io::DataSizes::AnyLength);
  } else {
    feeder = std::make_unique<PipeFeeder>(file, 1000);
    input = io::OpenWav(feeder->ReadEnd(), true, {1000, io::DataSizes::AnyLength});
  }
  EXPECT_TRUE(input.Ok()) << input.reason;
  Written out;
  if (!input.Ok()) return out;
  io::MemorySink sink(into == Into::File ? io::MemorySink::Rewrite::Yes
                                         : io::MemorySink::Rewrite::No);
  out.result = pass::FilterStream(input, h.data(), static_cast<int>(h.size()), sink, options);
  out.bytes = sink.Bytes();
  return out;
}

struct SizeCase {
  const char* name;
  Bytes file;
  int frames;           // frames written
  bool knownFromAPipe;  // the length is known before the samples come
};

std::vector<SizeCase> SizeCases() {
  const Bytes data = Samples(kFrames);
  Bytes oddTail = data;
  oddTail.push_back(0x11);
  oddTail.push_back(0x22);  // half a frame behind the last
  return {
      {"BelowTwoGigabytesPaddedWithSilence", Declared(kDataBytes + 4000, data), kFrames + 1000,
       true},
      {"BelowTwoGigabytesCutShort", Declared(4 * 1000, data), 1000, true},
      {"TwoGigabytesRealWhereTheDataIs", Declared(0x80000000u, data), kFrames, false},
      {"TwoGigabytesEndingInsideAFrame", Declared(0x80000000u, oddTail), kFrames, false},
      {"AlmostFourGigabytes", Declared(0xFFFFFFFEu, data), kFrames, false},
      {"SoxMarkIsOpen", Declared(0x7FFFF000u, data), kFrames, false},
      {"OpenMark", Declared(0xFFFFFFFFu, data), kFrames, false},
      {"Rf64Exact", Rf64(kDataBytes, data), kFrames, true},
      {"Rf64Shorter", Rf64(4 * 2000, data), 2000, true},
      {"Rf64PaddedBelowTwoGigabytes", Rf64(kDataBytes + 400, data), kFrames + 100, true},
      {"Rf64BeyondTheData", Rf64(std::uint64_t{5} << 30, data), kFrames, false},
      {"Rf64LeftOpenByAPipeWriter", Rf64(0, data), kFrames, false},
  };
}

class LongStreamSizes : public ::testing::TestWithParam<SizeCase> {};

TEST_P(LongStreamSizes, WriteTheSamplesOfThePlainFileWithAnExactOrOpenHeader) {
  const SizeCase& c = GetParam();
  const Bytes plain = PlainOutput(c.frames, Taps());
  for (From from : {From::Memory, From::Pipe}) {
    for (Into into : {Into::File, Into::Pipe}) {
      SCOPED_TRACE(testing::Message() << (from == From::Memory ? "from a file" : "from a pipe")
                                      << (into == Into::File ? " into a file" : " into a pipe"));
      const Written w = Filter(c.file, from, into);
      ASSERT_TRUE(w.result.Ok()) << w.result.reason;
      EXPECT_EQ(w.result.framesWritten, static_cast<std::uint64_t>(c.frames));
      const bool exact = from == From::Memory || c.knownFromAPipe || into == Into::File;
      ASSERT_EQ(w.bytes.size(), plain.size());
      EXPECT_TRUE(w.bytes == (exact ? plain : WithOpenSizes(plain)));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Headers, LongStreamSizes, ::testing::ValuesIn(SizeCases()),
                         [](const testing::TestParamInfo<SizeCase>& info) {
                           return std::string(info.param.name);
                         });

// The reading of the window is the one it always had: a size of 2^31 and
// more runs to the end of the file, RF64 is refused.
TEST(LongStreamSizesForTheWindow, KeepTheirReading) {
  const Bytes data = Samples(kFrames);
  const Bytes withTail = Cat({data, Chunk("LIST", Bytes(8, 'x'))});
  const io::WavInput real = io::OpenWav(
      std::make_unique<io::MemorySource>(Declared(0x80000000u, withTail)), io::DataSizes::Whole);
  ASSERT_TRUE(real.Ok());
  EXPECT_EQ(real.layout.frameCount, kFrames + 4);  // the LIST chunk read as samples
  const io::WavInput anyLength =
      io::OpenWav(std::make_unique<io::MemorySource>(Declared(0x80000000u, withTail)),
                  io::DataSizes::AnyLength);
  EXPECT_EQ(io::SignalFrames(anyLength.layout), static_cast<std::uint64_t>(kFrames + 4));
  const io::WavInput rf64 = io::OpenWav(std::make_unique<io::MemorySource>(Rf64(kDataBytes, data)));
  EXPECT_EQ(rf64.status, io::Status::Unsupported);
  EXPECT_EQ(rf64.reason, "RF64 形式の WAV ファイルには対応していません。");
}

TEST(LongStreamRefusals, AnRf64FileWithoutItsSizesIsRefused) {
  const Bytes data = Samples(10);
  const Bytes noDs64 = wavtest::Riff(
      Cat({Chunk("fmt ", wavtest::Fmt(2, 8000, 16)), Chunk("data", data, 0xFFFFFFFFu)}), "RF64");
  const io::WavInput none =
      io::OpenWav(std::make_unique<io::MemorySource>(noDs64), io::DataSizes::AnyLength);
  EXPECT_EQ(none.status, io::Status::Malformed);
  EXPECT_EQ(none.reason, "RF64 ファイルに「ds64」チャンクがありません。");
  const Bytes shortDs64 =
      wavtest::Riff(Cat({Chunk("ds64", Bytes(16, 0)), Chunk("fmt ", wavtest::Fmt(2, 8000, 16)),
                         Chunk("data", data, 0xFFFFFFFFu)}),
                    "RF64");
  const io::WavInput cut =
      io::OpenWav(std::make_unique<io::MemorySource>(shortDs64), io::DataSizes::AnyLength);
  EXPECT_EQ(cut.status, io::Status::Malformed);
  EXPECT_EQ(cut.reason, "「ds64」チャンクが短すぎます（16 バイト）。");
}

// The RF64 header of `frames` 16-bit stereo frames at 8000 Hz, as EBU Tech
// 3306 lays it out.
Bytes Rf64Header(std::uint64_t frames) {
  const std::uint64_t data = 4 * frames;
  Bytes b;
  wavtest::PutText(b, "RF64");
  PutLE32(b, 0xFFFFFFFFu);
  wavtest::PutText(b, "WAVE");
  wavtest::PutText(b, "ds64");
  PutLE32(b, 28);
  b = Cat({b, Le64(80 - 8 + data), Le64(data), Le64(frames), Bytes{0, 0, 0, 0}});
  b = Cat({b, Chunk("fmt ", wavtest::Fmt(2, 8000, 16))});
  wavtest::PutText(b, "data");
  PutLE32(b, 0xFFFFFFFFu);
  return b;
}

// RF64 once the data passes what RIFF holds (here made small): exact at
// once where the length is known; where it is not, the open header is
// given the RF64 one at the end, the samples moved behind it, and a pipe
// keeps the open RIFF header.
TEST(LongStreamOutput, PassingTheRiffSizesIsRf64) {
  const Bytes data = Samples(kFrames);
  pass::StreamOptions options;
  options.blockFrames = 700;
  options.maxRiffDataBytes = 4000;
  const Bytes plain = PlainOutput(kFrames, Taps());
  const Bytes samples(plain.begin() + 44, plain.end());
  const Bytes rf64 = Cat({Rf64Header(kFrames), samples});
  ASSERT_EQ(rf64.size(), plain.size() + 36);

  const Written known =
      Filter(wavtest::Canonical(2, 8000, 16, data), From::Pipe, Into::Pipe, options);
  ASSERT_TRUE(known.result.Ok()) << known.result.reason;
  EXPECT_TRUE(known.bytes == rf64);

  const Bytes open = Declared(0xFFFFFFFFu, data);
  const Written patched = Filter(open, From::Pipe, Into::File, options);
  ASSERT_TRUE(patched.result.Ok()) << patched.result.reason;
  EXPECT_TRUE(patched.bytes == rf64);

  const Written streamed = Filter(open, From::Pipe, Into::Pipe, options);
  ASSERT_TRUE(streamed.result.Ok());
  EXPECT_TRUE(streamed.bytes == WithOpenSizes(plain));

  // Our RF64 output read again as input.
  const Written again = Filter(rf64, From::Pipe, Into::File, {}, {1.0});
  ASSERT_TRUE(again.result.Ok()) << again.result.reason;
  EXPECT_TRUE(Bytes(again.bytes.begin() + 44, again.bytes.end()) == samples);
}

// A float file's "fact" chunk has its frame count in ds64 as well.
TEST(LongStreamOutput, AFloatFileKeepsItsFactChunkInRf64) {
  std::vector<float> values(500);
  for (std::size_t i = 0; i < values.size(); ++i) values[i] = static_cast<float>(i) / 1000.0f;
  const Bytes floats = wavtest::Floats(values);
  const Bytes file = wavtest::Riff(
      Cat({Chunk("fmt ", wavtest::Fmt(1, 8000, 32, 3)), Chunk("data", floats, 0xFFFFFFFFu)}));
  pass::StreamOptions options;
  options.maxRiffDataBytes = 1000;
  const Written w = Filter(file, From::Pipe, Into::File, options, {1.0});
  ASSERT_TRUE(w.result.Ok()) << w.result.reason;
  Bytes head;
  wavtest::PutText(head, "RF64");
  PutLE32(head, 0xFFFFFFFFu);
  wavtest::PutText(head, "WAVE");
  wavtest::PutText(head, "ds64");
  PutLE32(head, 28);
  head = Cat({head, Le64(94 - 8 + 2000), Le64(2000), Le64(500), Bytes{0, 0, 0, 0}});
  head = Cat({head, Chunk("fmt ", wavtest::Fmt(1, 8000, 32, 3, Bytes{0, 0}))});
  head = Cat({head, Chunk("fact", Bytes{0xFF, 0xFF, 0xFF, 0xFF})});
  wavtest::PutText(head, "data");
  PutLE32(head, 0xFFFFFFFFu);
  ASSERT_EQ(head.size(), 94u);
  EXPECT_TRUE(w.bytes == Cat({head, floats}));
}

// An open stream that ends right behind a block leaves an empty last block.
TEST(LongStreamOutput, AStreamEndingOnABlockEdge) {
  pass::StreamOptions options;
  options.blockFrames = 1000;
  const Bytes data = Samples(3000);
  const Written w = Filter(Declared(0xFFFFFFFFu, data), From::Pipe, Into::File, options);
  ASSERT_TRUE(w.result.Ok());
  EXPECT_EQ(w.result.framesWritten, 3000u);
  Bytes plainData = data;
  const Bytes plain = wavtest::Canonical(2, 8000, 16, plainData);
  const Written p = Filter(plain, From::Memory, Into::File, options);
  EXPECT_TRUE(w.bytes == p.bytes);
  const Written empty = Filter(Declared(0xFFFFFFFFu, {}), From::Pipe, Into::Pipe, options);
  ASSERT_TRUE(empty.result.Ok());
  EXPECT_EQ(empty.bytes.size(), 44u);
}

// What sox and ffmpeg read from a file: its samples as 16-bit integers.
// Empty when the tool is missing.
Bytes ReadWith(const std::string& command) {
  Bytes out;
  std::FILE* p = ::popen(command.c_str(), "r");
  if (!p) return out;
  std::uint8_t block[65536];
  for (std::size_t n; (n = std::fread(block, 1, sizeof block, p)) > 0;) {
    out.insert(out.end(), block, block + n);
  }
  ::pclose(p);
  return out;
}

bool HaveTool(const char* name) {
  return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

TEST(LongStreamOutput, SoxAndFfmpegReadOurRf64AndOpenHeaders) {
  if (!HaveTool("sox") || !HaveTool("ffmpeg")) {
    if (std::getenv("CI")) FAIL() << "sox and ffmpeg are needed (scripts/setup.sh)";
    GTEST_SKIP() << "sox or ffmpeg is missing";
  }
  const Bytes data = Samples(kFrames);
  pass::StreamOptions options;
  options.maxRiffDataBytes = 4000;
  const Bytes open = Declared(0xFFFFFFFFu, data);
  const Written rf64 = Filter(open, From::Pipe, Into::File, options);
  const Written streamed = Filter(open, From::Pipe, Into::Pipe, options);
  const Bytes plain = PlainOutput(kFrames, Taps());
  const Bytes samples(plain.begin() + 44, plain.end());
  wavtest::TempDir dir;
  wavtest::WriteBytes(dir / "rf64.wav", rf64.bytes);
  wavtest::WriteBytes(dir / "open.wav", streamed.bytes);
  for (const char* name : {"rf64.wav", "open.wav"}) {
    SCOPED_TRACE(name);
    const std::string path = dir / name;
    EXPECT_TRUE(ReadWith("sox " + path + " -t raw -e signed -b 16 - 2>/dev/null") == samples);
    EXPECT_TRUE(ReadWith("ffmpeg -v error -i " + path + " -f s16le - 2>/dev/null") == samples);
    // From a pipe, where they cannot look ahead.
    EXPECT_TRUE(ReadWith("cat " + path + " | sox -t wav - -t raw -e signed -b 16 - 2>/dev/null") ==
                samples);
    EXPECT_TRUE(ReadWith("cat " + path + " | ffmpeg -v error -f wav -i - -f s16le - 2>/dev/null") ==
                samples);
  }
}

}  // namespace
