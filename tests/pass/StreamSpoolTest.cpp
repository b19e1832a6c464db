// A stream's signal read from its copy in a scratch file, against the whole
// read of the same stream: for canonical and extensible headers, chunks
// before and after the data, a stream that ends before its data size (with
// a frame cut in half), open data sizes and a header longer than a pipe's
// header buffer, the reader keeps the header as the whole read does and
// reads every sample with its bits. The copy is followed and cancelled
// like the whole read, leaves nothing in the temporary folder, and where
// no scratch file can be made or its header written the stream is left to
// be read whole; a copy that fails part way ends the read with the reason.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "io/PipeFeeder.h"
#include "io/WavBuilder.h"
#include "io/WavOpen.h"
#include "io/WavReader.h"
#include "pass/PassReader.h"

namespace {

using wavtest::Bytes;
using wavtest::Cat;
using wavtest::Chunk;
using wavtest::Fmt;
using wavtest::PipeFeeder;
using wavtest::Riff;

struct SpoolCase {
  const char* name;
  Bytes file;
};

std::ostream& operator<<(std::ostream& out, const SpoolCase& c) { return out << c.name; }

Bytes Ramp(std::size_t bytes) {
  Bytes b(bytes);
  for (std::size_t i = 0; i < bytes; ++i)
    b[i] = static_cast<std::uint8_t>((i * 37 + i / 251) & 0xFF);
  return b;
}

std::vector<SpoolCase> SpoolCases() {
  const Bytes data = Ramp(60000);
  const Bytes fmt = Chunk("fmt ", Fmt(2, 44100, 16));
  return {
      {"Canonical", wavtest::Canonical(2, 44100, 16, data)},
      {"ChunksBeforeAndAfterTheData",
       Riff(Cat({Chunk("LIST", Bytes(30, 'l')), fmt, Chunk("JUNK", Bytes(7, 'j'), {}, true),
                 Chunk("data", data), Chunk("LIST", Bytes(200, 't'))}))},
      {"Extensible24BitMono", Riff(Cat({Chunk("fmt ", wavtest::ExtensibleFmt(1, 48000, 24)),
                                        Chunk("data", Ramp(59997))}))},
      {"Float64Stereo", Riff(Cat({Chunk("fmt ", Fmt(2, 8000, 64, 3)),
                                  Chunk("data", wavtest::Doubles({0.5, -0.25, 1e-300, 3.0}))}))},
      {"EndsBeforeItsDataSizeInAFrame",
       Riff(Cat({fmt, Chunk("data", Bytes(data.begin(), data.end() - 3), 200000u)}))},
      {"OddDataSize", Riff(Cat({fmt, Chunk("data", Ramp(60001), {}, true)}))},
      {"OpenDataSize", Riff(Cat({fmt, Chunk("data", data, 0xFFFFFFFFu)}))},
      {"SoxOpenMark", Riff(Cat({fmt, Chunk("data", data, 0x7FFFF000u)}))},
      {"DataSizeOf2To31", Riff(Cat({fmt, Chunk("data", data, 0x80000000u)}))},
      {"DataSizeJustBelowTheOpenMark", Riff(Cat({fmt, Chunk("data", data, 0xFFFFFFFEu)}))},
      {"HeaderLongerThanAPipesBuffer",
       Riff(Cat(
           {fmt, Chunk("JUNK", Bytes(io::kMaxPipeHeaderBytes + 10, 'j')), Chunk("data", data)}))},
  };
}

class StreamSpool : public ::testing::TestWithParam<SpoolCase> {};

// The stream opened as the window opens it.
io::WavInput OpenStream(PipeFeeder& feeder, bool keepHead) {
  io::WavOpenOptions options;
  options.keepHead = keepHead;
  return io::OpenWav(feeder.ReadEnd(), true, options);
}

class CountingWatch final : public io::ReadWatch {
 public:
  explicit CountingWatch(std::uint64_t cancelAfter = UINT64_MAX) : m_cancelAfter(cancelAfter) {}
  void Advanced(std::uint64_t bytes) override { m_bytes += bytes; }
  bool Cancelled() const override { return m_bytes >= m_cancelAfter; }
  std::uint64_t Bytes() const { return m_bytes; }

 private:
  std::uint64_t m_cancelAfter;
  std::atomic<std::uint64_t> m_bytes{0};
};

TEST_P(StreamSpool, ReadsWhatTheWholeReadOfTheStreamGives) {
  const Bytes& file = GetParam().file;
  PipeFeeder wholeFeed(file, 4096);
  const io::WavReadResult whole = io::ReadWav(OpenStream(wholeFeed, false));
  ASSERT_TRUE(whole.Ok()) << whole.reason;

  PipeFeeder feed(file, 4096);
  io::WavInput input = OpenStream(feed, true);
  ASSERT_TRUE(input.Ok()) << input.reason;
  CountingWatch watch;
  const pass::PassReader::OpenResult spooled = pass::PassReader::Spool(input, &watch);
  ASSERT_TRUE(spooled.Ok()) << spooled.reason;

  const io::WavLayout& a = whole.audio.layout;
  const io::WavLayout& b = spooled.reader->Layout();
  EXPECT_EQ(b.frameCount, a.frameCount);
  EXPECT_EQ(b.dataBytes, a.dataBytes);
  EXPECT_EQ(b.storedBytes, a.storedBytes);
  EXPECT_EQ(b.dataOffset, a.dataOffset);
  EXPECT_EQ(b.coding, a.coding);
  EXPECT_EQ(std::memcmp(&b.format, &a.format, sizeof a.format), 0);
  EXPECT_EQ(io::DataIsShort(b), io::DataIsShort(a));
  EXPECT_EQ(io::ShortDataText(b), io::ShortDataText(a));

  const auto frames = static_cast<std::size_t>(a.frameCount);
  std::vector<double> left(frames + 5, -1.0), right(frames + 5, -1.0);
  ASSERT_TRUE(
      spooled.reader->Read(0, frames + 5, left.data(), right.data(), nullptr, nullptr, nullptr)
          .Ok());
  EXPECT_EQ(std::memcmp(left.data(), whole.audio.left.get(), frames * sizeof(double)), 0);
  EXPECT_EQ(std::memcmp(right.data(), whole.audio.right.get(), frames * sizeof(double)), 0);
  // What a stream of a data size left open holds was copied by the door.
  if (!io::DataSizeIsOpen(a.declaredDataBytes) && a.dataOffset < io::kMaxPipeHeaderBytes) {
    EXPECT_EQ(watch.Bytes(), a.storedBytes);
  }
}

INSTANTIATE_TEST_SUITE_P(Streams, StreamSpool, ::testing::ValuesIn(SpoolCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The temporary folder for one test.
class TemporaryFolder {
 public:
  explicit TemporaryFolder(const std::string& path) {
    if (const char* old = std::getenv("TMPDIR")) m_old = old;
    ::setenv("TMPDIR", path.c_str(), 1);
  }
  ~TemporaryFolder() {
    if (m_old) {
      ::setenv("TMPDIR", m_old->c_str(), 1);
    } else {
      ::unsetenv("TMPDIR");
    }
  }

 private:
  std::optional<std::string> m_old;
};

TEST(StreamSpoolFolder, TheCopyHasNoNameAndGoesWithTheReader) {
  wavtest::TempDir dir;
  const TemporaryFolder folder(dir.Path());
  PipeFeeder feed(SpoolCases()[0].file, 4096);
  io::WavInput input = OpenStream(feed, true);
  ASSERT_TRUE(input.Ok());
  pass::PassReader::OpenResult spooled = pass::PassReader::Spool(input);
  ASSERT_TRUE(spooled.Ok()) << spooled.reason;
  EXPECT_TRUE(wavtest::Listing(dir.Path()).empty());
}

TEST(StreamSpoolFolder, ACancelledCopyEndsWithTheCancelsReason) {
  wavtest::TempDir dir;
  const TemporaryFolder folder(dir.Path());
  // More than the pieces between two looks at the watch.
  PipeFeeder feed(wavtest::Canonical(2, 44100, 16, Ramp(3 * io::WatchedSource::kPieceBytes)),
                  65536);
  io::WavInput input = OpenStream(feed, true);
  ASSERT_TRUE(input.Ok());
  CountingWatch watch(1);
  const pass::PassReader::OpenResult spooled = pass::PassReader::Spool(input, &watch);
  EXPECT_EQ(spooled.status, io::Status::ReadError);
  EXPECT_EQ(spooled.reason, io::kReadCancelled);
  EXPECT_EQ(spooled.reader, nullptr);
  EXPECT_TRUE(wavtest::Listing(dir.Path()).empty());
}

// The copy fails part way (here at the file size limit, as on a full
// disk): the read ends with the reason, and nothing is read.
TEST(StreamSpoolFolder, ACopyThatFailsPartWayEndsTheReadWithItsReason) {
  wavtest::TempDir dir;
  const TemporaryFolder folder(dir.Path());
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{20000, 20000};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(10);
    int code = 0;
    {
      // The feeder's thread ends (its pipe closed by the input) before the
      // child does.
      PipeFeeder feed(SpoolCases()[0].file, 4096);
      io::WavInput input = OpenStream(feed, true);
      if (!input.Ok()) {
        code = 11;
      } else {
        const pass::PassReader::OpenResult spooled = pass::PassReader::Spool(input);
        const std::string expected =
            std::string("パイプの内容を一時ファイルに書き出せませんでした") +
            "（ファイルの大きさの上限を超えます）。";
        if (spooled.status != io::Status::ReadError || spooled.reader) {
          code = 12;
        } else if (spooled.reason != expected) {
          code = 13;
        }
      }
    }
    _exit(code);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(wavtest::Listing(dir.Path()).empty());
}

// A temporary folder without room even for the header (here the file size
// limit is below it): nothing of the stream has been taken, and its whole
// read gives the signal, as where no scratch file can be made at all.
TEST(StreamSpoolFolder, WithoutRoomForTheHeaderTheStreamIsLeftToTheWholeRead) {
  wavtest::TempDir dir;
  const TemporaryFolder folder(dir.Path());
  const Bytes file = SpoolCases()[0].file;
  const io::WavReadResult fromMemory = io::ParseWav(file);
  ASSERT_TRUE(fromMemory.Ok());
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{10, 10};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(10);
    int code = 0;
    {
      PipeFeeder feed(file, 4096);
      io::WavInput input = OpenStream(feed, true);
      if (!input.Ok()) {
        code = 11;
      } else if (pass::PassReader::Spool(input).status != io::Status::Unsupported) {
        code = 12;
      } else {
        const io::WavReadResult read = io::ReadWav(std::move(input));
        const auto bytes = static_cast<std::size_t>(fromMemory.audio.layout.frameCount) * 8;
        if (!read.Ok() || read.audio.layout.frameCount != fromMemory.audio.layout.frameCount) {
          code = 13;
        } else if (std::memcmp(read.audio.left.get(), fromMemory.audio.left.get(), bytes) != 0 ||
                   std::memcmp(read.audio.right.get(), fromMemory.audio.right.get(), bytes) != 0) {
          code = 14;
        }
      }
    }
    _exit(code);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(wavtest::Listing(dir.Path()).empty());
}

// No scratch file can be made: nothing of the stream has been taken, and
// its whole read gives the signal.
TEST(StreamSpoolFolder, WithoutAScratchFileTheStreamIsLeftToTheWholeRead) {
  wavtest::TempDir dir;
  const TemporaryFolder folder(dir / "missing");
  const Bytes file = SpoolCases()[0].file;
  PipeFeeder feed(file, 4096);
  io::WavInput input = OpenStream(feed, true);
  ASSERT_TRUE(input.Ok());
  const pass::PassReader::OpenResult spooled = pass::PassReader::Spool(input);
  EXPECT_EQ(spooled.status, io::Status::Unsupported);
  EXPECT_NE(spooled.reason.find("（"), std::string::npos) << spooled.reason;
  const io::WavReadResult read = io::ReadWav(std::move(input));
  ASSERT_TRUE(read.Ok()) << read.reason;
  const io::WavReadResult fromMemory = io::ParseWav(file);
  ASSERT_EQ(read.audio.layout.frameCount, fromMemory.audio.layout.frameCount);
  const auto frames = static_cast<std::size_t>(read.audio.layout.frameCount);
  EXPECT_EQ(std::memcmp(read.audio.left.get(), fromMemory.audio.left.get(), frames * 8), 0);
  EXPECT_EQ(std::memcmp(read.audio.right.get(), fromMemory.audio.right.get(), frames * 8), 0);
}

}  // namespace
