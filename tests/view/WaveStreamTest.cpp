// The streamed filter pass against the window's own read, paint and write:
// for every WAV layout and the tap counts 1, 31, 399 and 400, the bytes
// written are the same, whatever the block and piece sizes (down to one
// frame, so that block and piece edges fall inside the taps' reach), read
// from memory or from a pipe fed a few bytes at a time.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cctype>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "fw/scripted/ScriptedHost.h"
#include "io/ByteSink.h"
#include "io/ByteSource.h"
#include "io/WavBuilder.h"
#include "io/WavFixtures.h"
#include "io/WavOpen.h"
#include "view/TapwrightView.h"
#include "view/WaveStream.h"

namespace {

using wavtest::Bytes;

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

struct WindowWrite {
  Bytes file;
  long long clipped = 0;
};

// Wave読み込み, the coefficients, Wave書き込み: what the window writes.
WindowWrite WriteThroughTheWindow(const Bytes& wav, const std::vector<double>& h) {
  wavtest::TempDir dir;
  wavtest::WriteBytes(dir / "in.wav", wav);
  fw::scripted::ScriptedHost host;
  CTapwrightView v(host);
  host.AnswerFile(dir / "in.wav");
  v.OnWaveRead();
  EXPECT_TRUE(host.messages.empty());
  EXPECT_EQ(v.m_waveLoaded, 1);
  v.m_coeff.fill(0.0);
  std::copy(h.begin(), h.end(), v.m_coeff.begin());
  v.m_tapCount = static_cast<int>(h.size());
  v.m_coeffLoaded = 1;
  v.m_filtered = 0;
  host.AnswerFile(dir / "out.wav");
  v.OnWaveWrite();
  EXPECT_TRUE(host.messages.empty());
  EXPECT_TRUE(host.dialogRuns.empty());
  return {wavtest::ReadBytes(dir / "out.wav"), v.m_clippedSamples};
}

WaveStreamResult Stream(io::WavInput& input, const std::vector<double>& h,
                        const WaveStreamOptions& options, Bytes& written) {
  io::MemorySink sink;
  const WaveStreamResult result =
      FilterWaveStream(input, h.data(), static_cast<int>(h.size()), sink, options);
  written = sink.Bytes();
  return result;
}

// Feeds `bytes` into a pipe `chunk` bytes at a time from a thread of its
// own; the read end is handed out.
class PipeFeeder {
 public:
  PipeFeeder(const Bytes& bytes, std::size_t chunk) {
    // A reader that stops early must not end the test with SIGPIPE.
    ::signal(SIGPIPE, SIG_IGN);
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return;
    m_read = fds[0];
    m_thread = std::thread([bytes, chunk, fd = fds[1]] {
      for (std::size_t at = 0; at < bytes.size(); at += chunk) {
        const std::size_t n = std::min(chunk, bytes.size() - at);
        if (::write(fd, bytes.data() + at, n) != static_cast<ssize_t>(n)) break;
      }
      ::close(fd);
    });
  }
  ~PipeFeeder() {
    if (m_thread.joinable()) m_thread.join();
  }
  int ReadEnd() const { return m_read; }

 private:
  int m_read = -1;
  std::thread m_thread;
};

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

class StreamMatchesTheWindow : public ::testing::TestWithParam<StreamCase> {};

TEST_P(StreamMatchesTheWindow, TheBytesOfTheWindowsWriteAtEveryBlockSize) {
  const auto& [wav, taps] = GetParam();
  const std::vector<double> h = MakeTaps(taps, static_cast<unsigned>(taps) * 17 + 5);
  const WindowWrite window = WriteThroughTheWindow(wav.file, h);
  ASSERT_GE(window.file.size(), 44u);

  for (const BlockShape& shape : kShapes) {
    SCOPED_TRACE(testing::Message() << "block " << shape.block << ", piece " << shape.piece
                                    << ", threads " << shape.threads);
    const WaveStreamOptions options{shape.block, shape.piece, shape.threads};
    io::WavInput input = io::OpenWav(std::make_unique<io::MemorySource>(wav.file));
    ASSERT_TRUE(input.Ok()) << input.reason;
    Bytes written;
    const WaveStreamResult result = Stream(input, h, options, written);
    ASSERT_TRUE(result.Ok()) << result.reason;
    EXPECT_EQ(written.size(), window.file.size());
    EXPECT_TRUE(written == window.file);
    EXPECT_EQ(result.clippedSamples, window.clipped);
  }
}

TEST_P(StreamMatchesTheWindow, TheBytesOfTheWindowsWriteFromAPipe) {
  const auto& [wav, taps] = GetParam();
  const std::vector<double> h = MakeTaps(taps, static_cast<unsigned>(taps) * 17 + 5);
  const WindowWrite window = WriteThroughTheWindow(wav.file, h);
  for (const BlockShape& shape : {kShapes[2], kShapes[7]}) {
    SCOPED_TRACE(testing::Message() << "block " << shape.block);
    PipeFeeder feeder(wav.file, 7);
    ASSERT_GE(feeder.ReadEnd(), 0);
    io::WavInput input = io::OpenWav(feeder.ReadEnd(), true);
    ASSERT_TRUE(input.Ok()) << input.reason;
    Bytes written;
    const WaveStreamResult result =
        Stream(input, h, {shape.block, shape.piece, shape.threads}, written);
    ASSERT_TRUE(result.Ok()) << result.reason;
    EXPECT_TRUE(written == window.file);
  }
}

std::string CaseName(const testing::TestParamInfo<StreamCase>& info) {
  std::string name = std::get<0>(info.param).name + "_" + std::to_string(std::get<1>(info.param));
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, StreamMatchesTheWindow,
                         ::testing::Combine(::testing::ValuesIn(wavtest::WavFixtures()),
                                            ::testing::Values(1, 31, 399, 400)),
                         CaseName);

// A file the window refuses is refused with the window's reason, from a
// file and from a pipe alike (the pipe read until its end, or until its
// first bytes cannot begin a WAV file).
TEST(StreamRefusal, TheReasonOfTheWindowsMessage) {
  using wavtest::Cat;
  using wavtest::Chunk;
  using wavtest::Fmt;
  using wavtest::Riff;
  const Bytes data = wavtest::Samples16({1, 2, 3, 4});
  const std::vector<Bytes> refused = {
      {},
      Bytes{'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W'},
      Bytes(70000, 'x'),
      Riff(Cat({Chunk("fmt ", Fmt(3, 8000, 16)), Chunk("data", data)})),
      Riff(Cat({Chunk("fmt ", Fmt(1, 44100, 16)), Chunk("LIST", Bytes{'I', 'N', 'F', 'O'})})),
      Riff(Cat({Chunk("fmt ", Fmt(1, 8000, 8)), Chunk("LIST", Bytes(8, 0), 0xFFFFFFF0u),
                Chunk("data", data)})),
      Riff(Cat({Chunk("fmt ", Fmt(1, 8000, 8)), Chunk("data", data, 0x7FFFFFFFu)})),
  };
  for (const Bytes& file : refused) {
    SCOPED_TRACE(testing::Message() << file.size() << " bytes");
    wavtest::TempDir dir;
    wavtest::WriteBytes(dir / "in.wav", file);
    fw::scripted::ScriptedHost host;
    CTapwrightView v(host);
    host.AnswerFile(dir / "in.wav");
    v.OnWaveRead();
    ASSERT_EQ(host.messages.size(), 1u);
    const std::string& message = host.messages[0].text;

    const io::WavInput fromFile = io::OpenWav(std::make_unique<io::MemorySource>(file));
    ASSERT_FALSE(fromFile.Ok());
    EXPECT_EQ(message, "「in.wav」を読み込めませんでした。\n" + fromFile.reason);
    PipeFeeder feeder(file, 4096);
    const io::WavInput fromPipe = io::OpenWav(feeder.ReadEnd(), true);
    ASSERT_FALSE(fromPipe.Ok());
    EXPECT_EQ(fromPipe.reason, fromFile.reason);
  }
}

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
  const WaveStreamResult result = FilterWaveStream(input, h.data(), 31, sink, {1000, 0, 2});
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
    const WaveStreamResult result = FilterWaveStream(input, h.data(), 400, sink, {1000, 100, 3});
    EXPECT_EQ(result.status, WaveStreamResult::Status::WriteFailed);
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
  const WaveStreamResult result = FilterWaveStream(input, h.data(), 31, sink, {64, 0, 2});
  EXPECT_EQ(result.status, WaveStreamResult::Status::ReadFailed);
  EXPECT_EQ(result.reason, "読めません。");
}

}  // namespace
