// The streamed filter pass against the pass as it is defined: for every
// WAV layout and the tap counts 1, 31, 399 and 400, the bytes written are
// those of the whole signal read, filtered by the literal direct-form loop
// under the pass's rules and written, whatever the block and piece sizes
// (down to one frame, so that block and piece edges fall inside the taps'
// reach), read from memory or from a pipe fed a few bytes at a time.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "io/ByteSink.h"
#include "io/ByteSource.h"
#include "io/PipeFeeder.h"
#include "io/WavBuilder.h"
#include "io/WavFixtures.h"
#include "io/WavOpen.h"
#include "io/WavReader.h"
#include "io/WavWriter.h"
#include "pass/StreamPass.h"

namespace {

using wavtest::Bytes;
using wavtest::PipeFeeder;

// Float-valued coefficients as a coefficient file gives them, large enough
// that outputs reach beyond the limit now and then.
std::vector<double> MakeTaps(int taps, unsigned seed) {
  std::mt19937_64 rng(seed);
  const double scale = 3.0 / std::sqrt(static_cast<double>(taps));
  std::uniform_real_distribution<double> dist(-scale, scale);
  std::vector<double> h(static_cast<std::size_t>(taps));
  for (double& v : h) v = static_cast<double>(static_cast<float>(dist(rng)));
  return h;
}

struct LiteralWrite {
  Bytes file;
  long long clipped = 0;
};

// One channel filtered as the pass is defined: each output sums x[j - k] *
// h[k] over ascending k (0.0 before the signal), one rounding at a time;
// integer files clip it to +-(2^(bits - 1) - 1) and count the outputs
// clipped, float files keep it and count the outputs beyond +-1.0.
long long LiteralChannel(const double* x, double* y, std::size_t frames,
                         const std::vector<double>& h, bool isFloat, int bits) {
  double limit = 1.0;
  for (int i = 0; i < bits - 1; i++) limit = limit * 2.0;
  limit = limit - 1.0;
  long long counted = 0;
  for (std::size_t j = 0; j < frames; j++) {
    double acc = 0.0;
    for (std::size_t k = 0; k < h.size(); k++) {
      const double xk = j >= k ? x[j - k] : 0.0;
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

// The whole file read, filtered by the literal loop and written.
LiteralWrite WriteThroughTheLiteralLoop(const Bytes& wav, const std::vector<double>& h) {
  const io::WavReadResult read = io::ParseWav(std::span<const std::uint8_t>(wav));
  EXPECT_TRUE(read.Ok()) << read.reason;
  const io::WavLayout& layout = read.audio.layout;
  const std::size_t frames = static_cast<std::size_t>(layout.frameCount);
  const bool isFloat = io::IsFloatCoding(layout.coding);
  std::vector<double> left(frames), right(frames);
  LiteralWrite out;
  out.clipped = LiteralChannel(read.audio.left.get(), left.data(), frames, h, isFloat,
                               layout.format.bitsPerSample);
  if (layout.format.channels == 2) {
    out.clipped += LiteralChannel(read.audio.right.get(), right.data(), frames, h, isFloat,
                                  layout.format.bitsPerSample);
  }
  io::WavSignal signal;
  signal.format = layout.format;
  signal.frameCount = frames;
  signal.left = left.data();
  signal.right = right.data();
  io::MemorySink sink;
  const io::Outcome written = io::WriteWav(sink, signal);
  EXPECT_TRUE(written.Ok()) << written.reason;
  out.file = sink.Bytes();
  return out;
}

pass::StreamResult Stream(io::WavInput& input, const std::vector<double>& h,
                          const pass::StreamOptions& options, Bytes& written) {
  io::MemorySink sink;
  const pass::StreamResult result =
      pass::FilterStream(input, h.data(), static_cast<int>(h.size()), sink, options);
  written = sink.Bytes();
  return result;
}

struct BlockShape {
  std::size_t block;
  std::size_t piece;
  unsigned threads;
};

const BlockShape kShapes[] = {
    {1, 1, 1},  {2, 1, 3},     {3, 2, 2},     {7, 3, 4},
    {64, 5, 3}, {400, 128, 2}, {65536, 0, 0}, {262144, 0, 0},
};

using StreamCase = std::tuple<wavtest::NamedWav, int /*taps*/>;

class StreamMatchesTheLiteralLoop : public ::testing::TestWithParam<StreamCase> {};

TEST_P(StreamMatchesTheLiteralLoop, TheBytesOfTheLiteralLoopAtEveryBlockSize) {
  const auto& [wav, taps] = GetParam();
  const std::vector<double> h = MakeTaps(taps, static_cast<unsigned>(taps) * 17 + 5);
  const LiteralWrite literal = WriteThroughTheLiteralLoop(wav.file, h);
  ASSERT_GE(literal.file.size(), 44u);

  for (const BlockShape& shape : kShapes) {
    SCOPED_TRACE(testing::Message() << "block " << shape.block << ", piece " << shape.piece
                                    << ", threads " << shape.threads);
    const pass::StreamOptions options{shape.block, shape.piece, shape.threads};
    io::WavInput input = io::OpenWav(std::make_unique<io::MemorySource>(wav.file));
    ASSERT_TRUE(input.Ok()) << input.reason;
    Bytes written;
    const pass::StreamResult result = Stream(input, h, options, written);
    ASSERT_TRUE(result.Ok()) << result.reason;
    EXPECT_EQ(written.size(), literal.file.size());
    EXPECT_TRUE(written == literal.file);
    EXPECT_EQ(result.clippedSamples, literal.clipped);
  }
}

TEST_P(StreamMatchesTheLiteralLoop, TheBytesOfTheLiteralLoopFromAPipe) {
  const auto& [wav, taps] = GetParam();
  const std::vector<double> h = MakeTaps(taps, static_cast<unsigned>(taps) * 17 + 5);
  const LiteralWrite literal = WriteThroughTheLiteralLoop(wav.file, h);
  for (const BlockShape& shape : {kShapes[2], kShapes[7]}) {
    SCOPED_TRACE(testing::Message() << "block " << shape.block);
    PipeFeeder feeder(wav.file, 7);
    ASSERT_GE(feeder.ReadEnd(), 0);
    io::WavInput input = io::OpenWav(feeder.ReadEnd(), true);
    ASSERT_TRUE(input.Ok()) << input.reason;
    Bytes written;
    const pass::StreamResult result =
        Stream(input, h, {shape.block, shape.piece, shape.threads}, written);
    ASSERT_TRUE(result.Ok()) << result.reason;
    EXPECT_TRUE(written == literal.file);
  }
}

std::string CaseName(const testing::TestParamInfo<StreamCase>& info) {
  std::string name = std::get<0>(info.param).name + "_" + std::to_string(std::get<1>(info.param));
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, StreamMatchesTheLiteralLoop,
                         ::testing::Combine(::testing::ValuesIn(wavtest::WavFixtures()),
                                            ::testing::Values(1, 31, 399, 400)),
                         CaseName);

// Memory does not grow with the signal: the stream never holds more than
// a few blocks, which it checks by writing into a sink that counts what
// it is handed at once.
class LargestWriteSink final : public io::ByteSink {
 public:
  bool Write(std::span<const std::uint8_t> bytes) override {
    largest = std::max(largest, bytes.size());
    total += bytes.size();
    return true;
  }
  bool Failed() const override { return false; }
  std::size_t largest = 0;
  std::size_t total = 0;
};

TEST(StreamBlocks, AreWrittenInBlocksOfTheSizeAsked) {
  const Bytes file =
      wavtest::Canonical(2, 44100, 16, wavtest::Samples16(wavtest::Ramp16(2 * 5000)));
  const std::vector<double> h = MakeTaps(31, 3);
  io::WavInput input = io::OpenWav(std::make_unique<io::MemorySource>(file));
  LargestWriteSink sink;
  const pass::StreamResult result = pass::FilterStream(input, h.data(), 31, sink, {1000, 0, 2});
  ASSERT_TRUE(result.Ok());
  EXPECT_EQ(sink.total, file.size());
  EXPECT_EQ(sink.largest, 4000u);  // 1000 frames of 4 bytes
}

// A sink that fails stops the pass with its reason; a source that fails
// is told apart from a short file.
class FailingSink final : public io::ByteSink {
 public:
  explicit FailingSink(std::size_t room) : m_room(room) {}
  bool Write(std::span<const std::uint8_t> bytes) override {
    if (m_failed || bytes.size() > m_room) {
      m_failed = true;
      return false;
    }
    m_room -= bytes.size();
    return true;
  }
  bool Failed() const override { return m_failed; }
  std::string FailureReason() const override { return m_failed ? "満杯です。" : ""; }

 private:
  std::size_t m_room;
  bool m_failed = false;
};

TEST(StreamFailures, AFailingSinkStopsThePassWithItsReason) {
  const Bytes file =
      wavtest::Canonical(2, 44100, 16, wavtest::Samples16(wavtest::Ramp16(2 * 5000)));
  const std::vector<double> h = MakeTaps(400, 3);
  for (const std::size_t room : {std::size_t{0}, std::size_t{44}, std::size_t{10000}}) {
    SCOPED_TRACE(room);
    io::WavInput input = io::OpenWav(std::make_unique<io::MemorySource>(file));
    FailingSink sink(room);
    const pass::StreamResult result =
        pass::FilterStream(input, h.data(), 400, sink, {1000, 100, 3});
    EXPECT_EQ(result.status, io::Status::WriteFailed);
    EXPECT_EQ(result.reason, "満杯です。");
  }
}

TEST(StreamFailures, AReadErrorInsideTheSamplesIsNotSilence) {
  const Bytes file = wavtest::Canonical(1, 8000, 16, wavtest::Samples16(wavtest::Ramp16(3000)));
  // The first 50 samples, then a failure.
  class CutSource final : public io::ByteSource {
   public:
    // Owns its bytes: a memory source only looks at them.
    explicit CutSource(Bytes bytes) : m_bytes(std::move(bytes)), m_inner(m_bytes) {}
    std::uint64_t Size() const override { return UINT64_MAX; }
    std::uint64_t Position() const override { return m_inner.Position(); }
    std::size_t Read(std::span<std::uint8_t> buffer) override {
      const std::size_t n = m_inner.Read(buffer);
      if (n < buffer.size()) m_failed = true;
      return n;
    }
    std::size_t Peek(std::span<std::uint8_t> buffer) override { return m_inner.Peek(buffer); }
    void Skip(std::uint64_t count) override { m_inner.Skip(count); }
    bool Failed() const override { return m_failed; }
    std::string FailureReason() const override { return "読めません。"; }

   private:
    Bytes m_bytes;
    io::MemorySource m_inner;
    bool m_failed = false;
  };
  io::WavInput input = io::OpenWav(std::make_unique<io::MemorySource>(file));
  ASSERT_TRUE(input.Ok());
  input.source = std::make_unique<CutSource>(Bytes(file.begin() + 44, file.begin() + 144));
  io::MemorySink sink;
  const std::vector<double> h = MakeTaps(31, 1);
  const pass::StreamResult result = pass::FilterStream(input, h.data(), 31, sink, {64, 0, 2});
  EXPECT_EQ(result.status, io::Status::ReadError);
  EXPECT_EQ(result.reason, "読めません。");
}

}  // namespace
