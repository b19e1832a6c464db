// The reads of what cannot seek, as one check over any bytes: the bytes go
// through a pipe into the one door (io::OpenWav on a descriptor, read as a
// stream), and what comes out must be what the same bytes give as a file:
//
// - CheckPipeRead: the whole-signal read of the pipe (the window's read of
//   a FIFO) gives the verdict, the format fields, the data offset and
//   sizes, the frame count and the samples of the read from memory;
// - CheckStreamPass: the streamed filter pass of the pipe (tapwright-cli's
//   filter from standard input), with small blocks and pieces so that
//   their edges fall among the taps, writes byte for byte the file that
//   the window writes after reading the same bytes and filtering them
//   (pass::FilterBuffers, io::WriteWav), or both refuse the file.
// - CheckAnyLengthPass: the same pass reading any length (the filter
//   command's reading, DataSizes::AnyLength) writes the same bytes from the
//   pipe as from memory, into a sink that can be rewritten (a file), or
//   both refuse the bytes.
//
// Inputs whose header asks for more frames than kStreamFrameBound are
// checked as far as the header only: the streamed pass writes every frame
// the header declares, also when the data is cut short.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "dsp/FirFilter.h"
#include "io/ByteSink.h"
#include "io/ByteSource.h"
#include "io/WavOpen.h"
#include "io/WavReader.h"
#include "io/WavWriter.h"
#include "pass/FilterPass.h"
#include "pass/StreamPass.h"

namespace fuzzcheck {

// As the round trip's: the memory check refuses signals beyond 256 KiB of
// buffers, so that every accepted input is fast.
inline constexpr std::uint64_t kStreamMemoryBound = 256 * 1024;
inline constexpr int kStreamFrameBound = 8192;
inline constexpr std::array<double, 3> kStreamTaps = {0.75, 0.5, -0.25};
// Long enough never to end a read of a pipe that is being written.
inline constexpr int kPipePatienceMs = 20000;

namespace detail {

// A pipe that holds the bytes: written at once where they fit into its
// buffer, else by a thread of its own; the writing end is closed after the
// last byte, so that the reader sees the end.
class PipeFeed {
 public:
  PipeFeed(const std::uint8_t* data, std::size_t size) {
    // A reader that stops early must not kill the writer.
    static const bool ignored = [] {
      ::signal(SIGPIPE, SIG_IGN);
      return true;
    }();
    (void)ignored;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return;
    m_read = fds[0];
    const int write = fds[1];
    ::fcntl(write, F_SETPIPE_SZ, 1 << 20);
    const int capacity = ::fcntl(write, F_GETPIPE_SZ);
    if (capacity > 0 && size <= static_cast<std::size_t>(capacity)) {
      WriteAll(write, data, size);
    } else {
      m_writer = std::thread([write, data, size] { WriteAll(write, data, size); });
    }
  }
  ~PipeFeed() {
    if (m_read >= 0) ::close(m_read);
    if (m_writer.joinable()) m_writer.join();
  }
  PipeFeed(const PipeFeed&) = delete;
  PipeFeed& operator=(const PipeFeed&) = delete;

  // The reading end, for the reader to own; -1 when no pipe could be had.
  int Take() {
    const int fd = m_read;
    m_read = -1;
    return fd;
  }

 private:
  static void WriteAll(int fd, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
      const ssize_t n = ::write(fd, data, size);
      if (n <= 0) break;
      data += n;
      size -= static_cast<std::size_t>(n);
    }
    ::close(fd);
  }

  int m_read = -1;
  std::thread m_writer;
};

inline io::WavInput OpenPipe(PipeFeed& feed, io::DataSizes sizes = io::DataSizes::Whole) {
  const int fd = feed.Take();
  if (fd < 0) {
    io::WavInput input;
    input.status = io::Status::ReadError;
    input.reason = "no pipe";
    return input;
  }
  return io::OpenWav(fd, true, io::WavOpenOptions{kPipePatienceMs, sizes});
}

inline bool SameSamples(const double* a, const double* b, std::size_t n) {
  return n == 0 || std::memcmp(a, b, n * sizeof(double)) == 0;
}

// What the window writes after reading `read` and filtering it.
inline std::vector<std::uint8_t> WindowFile(const io::WavReadResult& read, std::string& failure) {
  const io::WavLayout& layout = read.audio.layout;
  const auto frames = static_cast<std::size_t>(layout.frameCount);
  std::vector<double> outL(frames + pass::kOutputMargin, 0.0);
  std::vector<double> outR(frames + pass::kOutputMargin, 0.0);
  const std::array<dsp::FirChannel, 2> channels{
      {{read.audio.left.get(), outL.data()}, {read.audio.right.get(), outR.data()}}};
  dsp::FirOptions options;
  options.threads = 1;
  pass::FilterBuffers(kStreamTaps.data(), static_cast<int>(kStreamTaps.size()), layout.coding,
                      layout.format.bitsPerSample, channels, frames, options);
  io::WavSignal signal;
  signal.format = layout.format;
  signal.frameCount = frames;
  signal.left = outL.data();
  signal.right = outR.data();
  io::MemorySink sink;
  const io::Outcome written = io::WriteWav(sink, signal);
  if (!written.Ok()) failure = "the window's write failed: " + written.reason;
  return sink.Bytes();
}

}  // namespace detail

// `compared`, when given, is set when the signals themselves were compared
// (both reads accepted the bytes), so that a test can tell a check that
// compared from one that only saw two refusals.
inline std::string CheckPipeRead(const std::uint8_t* data, std::size_t size,
                                 bool* compared = nullptr) {
  io::WavReadOptions options;
  options.memoryBytes = kStreamMemoryBound;
  const io::WavReadResult file = io::ParseWav(std::span(data, size), options);
  detail::PipeFeed feed(data, size);
  const io::WavReadResult pipe = io::ReadWav(detail::OpenPipe(feed), options);
  if (file.status != pipe.status) {
    return "pipe and file disagree on the verdict: " + file.reason + " / " + pipe.reason;
  }
  if (!file.Ok()) return {};
  if (compared) *compared = true;
  const io::WavLayout& x = file.audio.layout;
  const io::WavLayout& y = pipe.audio.layout;
  if (std::memcmp(&x.format, &y.format, sizeof x.format) != 0) return "format fields differ";
  if (x.dataOffset != y.dataOffset || x.declaredDataBytes != y.declaredDataBytes ||
      x.dataBytes != y.dataBytes || x.frameCount != y.frameCount || x.coding != y.coding) {
    return "layouts differ";
  }
  const auto n = static_cast<std::size_t>(x.frameCount);
  if (!detail::SameSamples(file.audio.left.get(), pipe.audio.left.get(), n)) {
    return "left channels differ";
  }
  if (!detail::SameSamples(file.audio.right.get(), pipe.audio.right.get(), n)) {
    return "right channels differ";
  }
  return {};
}

inline std::string CheckStreamPass(const std::uint8_t* data, std::size_t size,
                                   bool* compared = nullptr) {
  io::MemorySource probe(std::span(data, size));
  const io::WavHeaderResult header = io::ParseWavHeader(probe);
  detail::PipeFeed feed(data, size);
  io::WavInput input = detail::OpenPipe(feed);
  if (header.status != input.status) {
    return "pipe and file disagree on the header: " + header.reason + " / " + input.reason;
  }
  if (!header.Ok() || header.layout.frameCount > kStreamFrameBound) return {};

  io::WavReadOptions options;
  options.memoryBytes = kStreamMemoryBound;
  const io::WavReadResult read = io::ParseWav(std::span(data, size), options);
  if (!read.Ok()) return {};  // the memory bound: no window to compare with
  std::string failure;
  const std::vector<std::uint8_t> window = detail::WindowFile(read, failure);

  pass::StreamOptions streamOptions;
  streamOptions.blockFrames = 61;
  streamOptions.pieceFrames = 7;
  streamOptions.threads = 2;
  io::MemorySink sink;
  const pass::StreamResult streamed = pass::FilterStream(
      input, kStreamTaps.data(), static_cast<int>(kStreamTaps.size()), sink, streamOptions);
  if (!failure.empty()) {
    // The writer refuses what it cannot write, in both ways.
    return streamed.Ok() ? failure + ", the streamed pass wrote the file" : std::string();
  }
  if (!streamed.Ok()) return "the streamed pass failed: " + streamed.reason;
  if (compared) *compared = true;
  if (sink.Bytes().size() != window.size()) {
    return "the streamed pass wrote " + std::to_string(sink.Bytes().size()) +
           " bytes, the window " + std::to_string(window.size());
  }
  if (sink.Bytes() != window) return "the streamed pass wrote other bytes than the window";
  return {};
}

inline std::string CheckAnyLengthPass(const std::uint8_t* data, std::size_t size,
                                      bool* compared = nullptr) {
  io::WavInput file = io::OpenWav(std::make_unique<io::MemorySource>(std::span(data, size)),
                                  io::DataSizes::AnyLength);
  detail::PipeFeed feed(data, size);
  io::WavInput pipe = detail::OpenPipe(feed, io::DataSizes::AnyLength);
  if (file.status != pipe.status) {
    return "pipe and file disagree on the header: " + file.reason + " / " + pipe.reason;
  }
  if (!file.Ok() || io::SignalFrames(file.layout) > kStreamFrameBound) return {};
  pass::StreamOptions options;
  options.blockFrames = 61;
  options.pieceFrames = 7;
  options.threads = 2;
  const auto run = [&](io::WavInput& input, io::MemorySink& sink) {
    return pass::FilterStream(input, kStreamTaps.data(), static_cast<int>(kStreamTaps.size()), sink,
                              options);
  };
  io::MemorySink fromFile;
  io::MemorySink fromPipe;
  const pass::StreamResult a = run(file, fromFile);
  const pass::StreamResult b = run(pipe, fromPipe);
  if (a.status != b.status) return "file and pipe passes disagree: " + a.reason + " / " + b.reason;
  if (!a.Ok()) return {};
  if (compared) *compared = true;
  if (a.framesWritten != b.framesWritten) {
    return "the pipe wrote " + std::to_string(b.framesWritten) + " frames, the file " +
           std::to_string(a.framesWritten);
  }
  if (fromFile.Bytes() != fromPipe.Bytes()) return "the pipe wrote other bytes than the file";
  return {};
}

}  // namespace fuzzcheck
