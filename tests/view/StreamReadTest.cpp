// Reading what is not a regular file: a named pipe without a writer, one
// whose writer sends nothing, or nothing that counts, and a device. No read
// may hang: it ends after the stream's patience with a reason, and the
// command that asked says so. What does arrive reads like a file. The
// readers get a short patience here; the commands' own patience is tested
// end to end with the command line.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fw/scripted/ScriptedHost.h"
#include "io/CoeffFile.h"
#include "io/StreamSource.h"
#include "io/WavBuilder.h"
#include "io/WavOpen.h"
#include "io/WavReader.h"
#include "res/Resources.h"
#include "view/TapwrightView.h"
#include "view/WavWorkspace.h"

namespace {

using wavtest::Bytes;

// Runs `body` in a child process that a watchdog ends after 30 s, so that
// a read that hangs fails the test instead of stopping the suite. The
// result is the body's exit code; 100 when the child hung or crashed.
int WithinThirtySeconds(const std::function<int()>& body) {
  const pid_t child = ::fork();
  if (child < 0) return 101;
  if (child == 0) {
    ::alarm(30);
    _exit(body());
  }
  int status = 0;
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return 100;
  return WEXITSTATUS(status);
}

// A writer for a FIFO in a child process: opens it (which waits for the
// reader), writes `bytes`, and then either closes it at once or keeps it
// open until the parent is done.
class FifoWriter {
 public:
  FifoWriter(const std::string& fifo, const std::string& bytes, bool keepOpen) {
    m_pid = ::fork();
    if (m_pid == 0) {
      const int fd = ::open(fifo.c_str(), O_WRONLY);
      if (fd < 0) _exit(1);
      if (!bytes.empty() && ::write(fd, bytes.data(), bytes.size()) < 0) _exit(2);
      if (keepOpen) ::pause();
      _exit(0);
    }
  }
  ~FifoWriter() {
    if (m_pid <= 0) return;
    ::kill(m_pid, SIGTERM);
    ::waitpid(m_pid, nullptr, 0);
  }
  FifoWriter(const FifoWriter&) = delete;
  FifoWriter& operator=(const FifoWriter&) = delete;

 private:
  pid_t m_pid = -1;
};

std::string Text(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// A patience long enough for a writer process to start on a loaded machine,
// short enough that the silence costs the suite little.
constexpr int kShortPatienceMs = 300;

class StreamRead : public ::testing::Test {
 protected:
  void SetUp() override {
    fifo = dir / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  }
  wavtest::TempDir dir;
  std::string fifo;
};

TEST_F(StreamRead, APipeWithoutAWriterEndsAfterThePatience) {
  io::ReadOpenResult opened = io::OpenForReading(fifo, 200);
  ASSERT_TRUE(opened.Ok()) << opened.reason;
  ASSERT_NE(opened.stream, nullptr);
  std::vector<std::uint8_t> buffer(16);
  EXPECT_EQ(opened.source->Read(buffer), 0u);
  EXPECT_TRUE(opened.source->Failed());
  EXPECT_TRUE(opened.stream->OutOfPatience());
  EXPECT_EQ(opened.source->FailureReason(),
            "1 秒待っても使えるデータが届かないため、読み込みをやめました。");
}

TEST_F(StreamRead, WhatArrivesIsReadAndThenTheSilenceEndsIt) {
  FifoWriter writer(fifo, "abc", true);
  io::ReadOpenResult opened = io::OpenForReading(fifo, 500);
  ASSERT_TRUE(opened.Ok());
  std::vector<std::uint8_t> buffer(16);
  ASSERT_EQ(opened.source->ReadSome(buffer), 3u) << "a stream returns what has arrived";
  EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + 3), "abc");
  EXPECT_FALSE(opened.source->Failed());
  EXPECT_EQ(opened.source->ReadSome(buffer), 0u);
  EXPECT_TRUE(opened.stream->OutOfPatience());
}

TEST_F(StreamRead, AFullReadTakesWhatArrivedBeforeTheSilence) {
  FifoWriter writer(fifo, "abcdef", true);
  io::ReadOpenResult opened = io::OpenForReading(fifo, 300);
  ASSERT_TRUE(opened.Ok());
  std::vector<std::uint8_t> peeked(4);
  ASSERT_EQ(opened.source->Peek(peeked), 4u);
  EXPECT_EQ(std::string(peeked.begin(), peeked.end()), "abcd");
  std::vector<std::uint8_t> buffer(16);
  EXPECT_EQ(opened.source->Read(buffer), 6u) << "the peeked bytes are read again";
  EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + 6), "abcdef");
  EXPECT_TRUE(opened.stream->OutOfPatience());
  EXPECT_EQ(opened.source->Position(), 6u);
}

TEST_F(StreamRead, ARegularFileIsReadWithoutPatience) {
  wavtest::WriteBytes(dir / "h.txt", Bytes{'1', ' ', '2'});
  io::ReadOpenResult opened = io::OpenForReading(dir / "h.txt", 1);
  ASSERT_TRUE(opened.Ok());
  EXPECT_EQ(opened.stream, nullptr);
  EXPECT_EQ(opened.source->Size(), 3u);
  std::vector<std::uint8_t> buffer(16);
  EXPECT_EQ(opened.source->Read(buffer), 3u);
  EXPECT_EQ(opened.source->Read(buffer), 0u);
  EXPECT_FALSE(opened.source->Failed());
}

struct SilentCase {
  const char* name;
  std::string written;  // what the writer sends before it falls silent
};

std::ostream& operator<<(std::ostream& out, const SilentCase& c) { return out << c.name; }

class SilentCoefficients : public StreamRead, public ::testing::WithParamInterface<SilentCase> {};

// A pipe that gives no number ends the coefficient read with the reason
// that the load command shows.
TEST_P(SilentCoefficients, EndWithTheReason) {
  const SilentCase& c = GetParam();
  const int code = WithinThirtySeconds([&] {
    std::unique_ptr<FifoWriter> writer;
    if (!c.written.empty()) writer = std::make_unique<FifoWriter>(fifo, c.written, true);
    const io::CoeffFileResult r = io::ReadCoefficientFile(fifo, kShortPatienceMs);
    if (r.status != io::Status::ReadError) return 1;
    if (r.coefficients.stop != io::CoeffStop::Silent) return 2;
    if (r.reason.find("1 秒のあいだ数値が届かないため") == std::string::npos) return 3;
    return 0;
  });
  EXPECT_EQ(code, 0);
}

INSTANTIATE_TEST_SUITE_P(Table, SilentCoefficients,
                         ::testing::Values(SilentCase{"NoWriter", ""},
                                           SilentCase{"BlanksThenNothing", "   \n\t "},
                                           SilentCase{"AnEndlessNumber", "0.12345"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StreamRead, CoefficientsThatArriveAreLoadedAndTheReadEndsWithTheWriter) {
  const int code = WithinThirtySeconds([&] {
    FifoWriter writer(fifo, "0.5 0.25\n", false);
    const io::CoeffFileResult r = io::ReadCoefficientFile(fifo);
    if (!r.Ok() || r.coefficients.count != 2 || r.coefficients.values[1] != 0.25) return 1;
    return r.coefficients.stop == io::CoeffStop::EndOfText ? 0 : 2;
  });
  EXPECT_EQ(code, 0);
}

// Endless blanks from a device never give a number.
TEST(StreamReadDevice, EndlessBlanksEndAfterThePatience) {
  const int code = WithinThirtySeconds([] {
    int pipes[2];
    if (::pipe(pipes) != 0) return 10;
    const pid_t yes = ::fork();
    if (yes == 0) {
      ::close(pipes[0]);
      const std::string blanks(4096, ' ');
      while (::write(pipes[1], blanks.data(), blanks.size()) > 0) {
      }
      _exit(0);
    }
    ::close(pipes[1]);
    const io::CoeffFileResult r =
        io::ReadCoefficientFile("/proc/self/fd/" + std::to_string(pipes[0]), kShortPatienceMs);
    ::close(pipes[0]);
    ::kill(yes, SIGTERM);
    ::waitpid(yes, nullptr, 0);
    if (r.status != io::Status::ReadError) return 1;
    return r.coefficients.stop == io::CoeffStop::Silent ? 0 : 2;
  });
  EXPECT_EQ(code, 0);
}

TEST_F(StreamRead, AWaveFileFromAPipeReadsLikeTheFile) {
  const Bytes file = wavtest::Canonical(2, 8000, 16, wavtest::Samples16({1, -1, 300, -300}));
  wavtest::WriteBytes(dir / "same.wav", file);
  const int code = WithinThirtySeconds([&] {
    FifoWriter writer(fifo, Text(file), false);
    fw::scripted::ScriptedHost host{res::HostResourceTable()};
    CTapwrightView fromPipe(host);
    host.AnswerFile(fifo);
    fromPipe.OnWaveRead();
    CTapwrightView fromFile(host);
    host.AnswerFile(dir / "same.wav");
    fromFile.OnWaveRead();
    if (!host.messages.empty()) return 1;
    if (fromPipe.m_waveLoaded != 1 || fromPipe.m_frameCount != 2) return 2;
    if (fromPipe.m_channels != fromFile.m_channels || fromPipe.m_fs != fromFile.m_fs ||
        fromPipe.m_dataBytes != fromFile.m_dataBytes) {
      return 3;
    }
    for (int i = 0; i < fromFile.m_frameCount; ++i) {
      if (fromPipe.m_inL[i] != fromFile.m_inL[i] || fromPipe.m_inR[i] != fromFile.m_inR[i])
        return 4;
    }
    return fromPipe.m_inL[1] == 300.0 ? 0 : 5;
  });
  EXPECT_EQ(code, 0);
}

class SilentWave : public StreamRead, public ::testing::WithParamInterface<SilentCase> {};

// A pipe that sends no WAV file ends the read, whole or streamed, with the
// reason that the read command shows.
TEST_P(SilentWave, EndsWithTheReason) {
  const SilentCase& c = GetParam();
  const int code = WithinThirtySeconds([&] {
    std::unique_ptr<FifoWriter> writer;
    if (!c.written.empty()) writer = std::make_unique<FifoWriter>(fifo, c.written, true);
    io::WavReadOptions options;
    options.patienceMs = kShortPatienceMs;
    const io::WavReadResult r = io::ReadWavFile(fifo, options);
    if (r.status != io::Status::ReadError) return 1;
    if (r.reason != "1 秒待っても使えるデータが届かないため、読み込みをやめました。") return 2;
    return 0;
  });
  EXPECT_EQ(code, 0);
}

INSTANTIATE_TEST_SUITE_P(Table, SilentWave,
                         ::testing::Values(SilentCase{"NoWriter", ""},
                                           SilentCase{"HalfAHeaderThenNothing",
                                                      "RIFF\x24\0\0\0WAVEfmt "}),
                         [](const auto& info) { return std::string(info.param.name); });

// A writer that closes is the end of the stream, seen at once: the reads
// below would wait a minute for more, and the watchdog fails them at 30 s.
constexpr int kMinuteMs = 60000;
const std::string kHalfAHeader("RIFF\x24\0\0\0WAVEfmt ", 16);

struct ClosedWriterCase {
  const char* name;
  std::string written;
  // 0 when what the writer sent was read as it should be, else a code
  std::function<int(const std::string& fifo)> read;
};

std::ostream& operator<<(std::ostream& out, const ClosedWriterCase& c) { return out << c.name; }

class ClosedWriter : public StreamRead, public ::testing::WithParamInterface<ClosedWriterCase> {};

TEST_P(ClosedWriter, EndsTheReadAtOnce) {
  const ClosedWriterCase& c = GetParam();
  const int code = WithinThirtySeconds([&] {
    FifoWriter writer(fifo, c.written, false);
    return c.read(fifo);
  });
  EXPECT_EQ(code, 0);
}

// A refusal for the cut header, not the reason of a silent writer.
int RefusedAsCut(const io::Outcome& r) {
  if (r.Ok()) return 1;
  if (r.status == io::Status::ReadError) return 2;
  return r.reason.find("秒待っても") == std::string::npos ? 0 : 3;
}

INSTANTIATE_TEST_SUITE_P(
    Table, ClosedWriter,
    ::testing::Values(ClosedWriterCase{"HalfAHeaderReadWhole", kHalfAHeader,
                                       [](const std::string& fifo) {
                                         io::WavReadOptions options;
                                         options.patienceMs = kMinuteMs;
                                         return RefusedAsCut(io::ReadWavFile(fifo, options));
                                       }},
                      ClosedWriterCase{"HalfAHeaderOpenedForTheStreamedPass", kHalfAHeader,
                                       [](const std::string& fifo) {
                                         return RefusedAsCut(
                                             io::OpenWav(fifo, io::WavOpenOptions{kMinuteMs}));
                                       }},
                      ClosedWriterCase{"NothingAtAll", "",
                                       [](const std::string& fifo) {
                                         io::WavReadOptions options;
                                         options.patienceMs = kMinuteMs;
                                         return RefusedAsCut(io::ReadWavFile(fifo, options));
                                       }},
                      ClosedWriterCase{"CoefficientsWithoutANewline", "0.5 0.25",
                                       [](const std::string& fifo) {
                                         const io::CoeffFileResult r =
                                             io::ReadCoefficientFile(fifo, kMinuteMs);
                                         if (!r.Ok()) return 1;
                                         return r.coefficients.count == 2 ? 0 : 2;
                                       }}),
    [](const auto& info) { return std::string(info.param.name); });

// A device that does not send a WAV file is refused at its first bytes,
// however much more it would send.
TEST(StreamReadDevice, AnEndlessDeviceIsRefusedAtItsFirstBytes) {
  struct stat st {};
  if (::stat("/dev/zero", &st) != 0 || !S_ISCHR(st.st_mode)) {
    GTEST_SKIP() << "/dev/zero is not available here";
  }
  const int code = WithinThirtySeconds([] {
    const io::WavReadResult r = io::ReadWavFile("/dev/zero");
    if (r.status != io::Status::Malformed) return 1;
    return r.reason.find("RIFF") != std::string::npos ? 0 : 2;
  });
  EXPECT_EQ(code, 0);
}

}  // namespace
