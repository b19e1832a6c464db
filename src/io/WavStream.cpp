#include "io/WavStream.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "io/StreamSource.h"

namespace io {

namespace {

constexpr std::uint32_t kStreamedSize = 0x80000000u;  // sizes from here on: to the end
constexpr std::size_t kFirstPrefix = 64 * 1024;
// A spooled pipe holds at most this much: a streamed data size of more than
// 2^31 - 1 bytes is refused by the reader whatever follows.
constexpr std::uint64_t kMaxSpoolBytes = kMaxPipeHeaderBytes + (std::uint64_t{1} << 31) + 64;

// Closes the descriptor on the way out while it is still owned; clear
// `owned` once something else has taken it.
struct FdOwner {
  int fd;
  bool owned;
  ~FdOwner() {
    if (owned) ::close(fd);
  }
};

std::string WithError(const char* what, int error) {
  return std::string(what) + "（" + std::strerror(error) + "）。";
}

std::string ReadFailure(int error) {
  if (error == ETIMEDOUT) {
    return std::to_string(StreamSource::kPatienceMs / 1000) +
           " 秒待っても使えるデータが届かないため、読み込みをやめました。";
  }
  return WithError("ファイルの読み込み中にエラーが発生しました", error);
}

// Reads into `buffer` until it is full or the descriptor ends; the bytes
// read, and the error number of a failure (0 for none). A descriptor opened
// without blocking (a named pipe or a device given by its path) is read
// with the stream's patience: ETIMEDOUT when nothing has come for that
// long. A pipe that never had a writer reads as ended at once, but poll
// waits for one, so poll is asked first.
std::size_t ReadFully(int fd, std::uint8_t* buffer, std::size_t count, int& error) {
  std::size_t done = 0;
  error = 0;
  const int flags = ::fcntl(fd, F_GETFL);
  const bool patient = flags >= 0 && (flags & O_NONBLOCK) != 0;
  std::int64_t deadline = SteadyNowMs() + StreamSource::kPatienceMs;
  while (done < count) {
    if (patient) {
      error = WaitReadable(fd, deadline);
      if (error != 0) break;
    }
    const ssize_t got = ::read(fd, buffer + done, count - done);
    if (got < 0) {
      if (errno == EINTR || (patient && (errno == EAGAIN || errno == EWOULDBLOCK))) continue;
      error = errno;
      break;
    }
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
    deadline = SteadyNowMs() + StreamSource::kPatienceMs;
  }
  return done;
}

WavInput Refusal(WavStatus status, std::string reason) {
  WavInput input;
  input.header.status = status;
  input.header.reason = std::move(reason);
  return input;
}

// The whole samples the layout lets a reader take: as DecodeWavSamples
// counts them.
std::uint64_t SamplesToRead(const WavLayout& layout, std::uint64_t storedBytes) {
  const auto bytesPerSample = static_cast<std::uint64_t>(layout.bytesPerSample);
  const std::uint64_t channels = layout.format.channels == 2 ? 2 : 1;
  return std::min(storedBytes / bytesPerSample,
                  static_cast<std::uint64_t>(std::max(layout.frameCount, 0)) * channels);
}

// A refusal of the first bytes of a pipe that more bytes could turn into
// an acceptance: a RIFF/WAVE file cut short. Anything else is refused as
// it would be whole.
bool MayBeCut(const WavHeaderResult& header, const std::vector<std::uint8_t>& prefix) {
  if (header.status != WavStatus::Malformed) return false;
  if (prefix.size() < 12) return true;
  // The tags in any letter case, as the reader takes them.
  const auto is = [&](std::size_t at, const char* tag) {
    for (std::size_t i = 0; i < 4; ++i) {
      if (std::toupper(prefix[at + i]) != tag[i]) return false;
    }
    return true;
  };
  return is(0, "RIFF") && is(8, "WAVE");
}

// Copies `prefix` and the rest of the pipe into a temporary file that has
// no name, and reads the input from there.
WavInput Spool(int fd, const std::vector<std::uint8_t>& prefix) {
  const char* tmp = std::getenv("TMPDIR");
  const std::string dir = tmp && *tmp ? tmp : "/tmp";
  int file = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (file < 0) {
    // File systems without unnamed files: a named one, removed at once.
    std::string name = dir + "/.tapwright-pipe-XXXXXX";
    file = ::mkostemp(name.data(), O_CLOEXEC);
    if (file >= 0) ::unlink(name.c_str());
  }
  if (file < 0) {
    return Refusal(WavStatus::ReadError,
                   WithError("パイプの内容を一時ファイルに書き出せませんでした", errno));
  }
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{file};

  const auto writeAll = [&](const std::uint8_t* data, std::size_t count) {
    while (count > 0) {
      const ssize_t n = ::write(file, data, count);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      data += n;
      count -= static_cast<std::size_t>(n);
    }
    return true;
  };
  if (!writeAll(prefix.data(), prefix.size())) {
    return Refusal(WavStatus::ReadError,
                   WithError("パイプの内容を一時ファイルに書き出せませんでした", errno));
  }
  std::vector<std::uint8_t> block(PipeSource::kBufferSize);
  std::uint64_t total = prefix.size();
  while (total < kMaxSpoolBytes) {
    int error = 0;
    const std::size_t want =
        static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), kMaxSpoolBytes - total));
    const std::size_t got = ReadFully(fd, block.data(), want, error);
    if (error != 0) return Refusal(WavStatus::ReadError, ReadFailure(error));
    if (!writeAll(block.data(), got)) {
      return Refusal(WavStatus::ReadError,
                     WithError("パイプの内容を一時ファイルに書き出せませんでした", errno));
    }
    total += got;
    if (got < want) break;
  }
  FileSource::OpenResult opened = FileSource::Open("/proc/self/fd/" + std::to_string(file));
  if (opened.status != OpenStatus::Ok) return Refusal(WavStatus::ReadError, opened.reason);
  return ReadWavInput(std::move(opened.source));
}

}  // namespace

PipeSource::PipeSource(int fd, bool owned, std::vector<std::uint8_t> prefix)
    : m_fd(fd), m_owned(owned), m_buffer(std::move(prefix)) {}

PipeSource::~PipeSource() {
  if (m_owned) ::close(m_fd);
}

void PipeSource::Fill(std::size_t wanted) {
  if (m_buffer.size() - m_begin >= wanted || m_ended || m_failed) return;
  m_buffer.erase(m_buffer.begin(), m_buffer.begin() + static_cast<std::ptrdiff_t>(m_begin));
  m_begin = 0;
  const std::size_t have = m_buffer.size();
  m_buffer.resize(std::max(wanted, kBufferSize));
  int error = 0;
  const std::size_t got = ReadFully(m_fd, m_buffer.data() + have, wanted - have, error);
  m_buffer.resize(have + got);
  if (error != 0) {
    m_failed = true;
    m_failureReason = ReadFailure(error);
  } else if (have + got < wanted) {
    m_ended = true;
  }
}

std::size_t PipeSource::Read(std::span<std::uint8_t> buffer) {
  const std::size_t buffered = std::min(buffer.size(), m_buffer.size() - m_begin);
  std::copy_n(m_buffer.begin() + static_cast<std::ptrdiff_t>(m_begin), buffered, buffer.begin());
  m_begin += buffered;
  std::size_t done = buffered;
  if (done < buffer.size() && !m_ended && !m_failed) {
    // The rest straight from the pipe into the caller's buffer.
    int error = 0;
    const std::size_t got = ReadFully(m_fd, buffer.data() + done, buffer.size() - done, error);
    done += got;
    if (error != 0) {
      m_failed = true;
      m_failureReason = ReadFailure(error);
    } else if (done < buffer.size()) {
      m_ended = true;
    }
  }
  m_pos += done;
  return done;
}

std::size_t PipeSource::Peek(std::span<std::uint8_t> buffer) {
  const std::size_t wanted = std::min(buffer.size(), kMaxPeek);
  Fill(wanted);
  const std::size_t n = std::min(wanted, m_buffer.size() - m_begin);
  std::copy_n(m_buffer.begin() + static_cast<std::ptrdiff_t>(m_begin), n, buffer.begin());
  return n;
}

void PipeSource::Skip(std::uint64_t count) {
  std::vector<std::uint8_t> discard;
  while (count > 0) {
    if (m_begin == m_buffer.size()) {
      if (m_ended || m_failed) break;
      Fill(static_cast<std::size_t>(std::min<std::uint64_t>(count, kBufferSize)));
      if (m_begin == m_buffer.size()) break;
    }
    const std::size_t n =
        static_cast<std::size_t>(std::min<std::uint64_t>(count, m_buffer.size() - m_begin));
    m_begin += n;
    m_pos += n;
    count -= n;
  }
  // Past the end the position still moves, as for any source.
  m_pos += count;
}

WavInput ReadWavInput(std::unique_ptr<ByteSource> source) {
  WavInput input;
  input.header = ParseWavHeader(*source);
  if (input.header.Ok()) {
    input.samplesToRead = SamplesToRead(input.header.layout, input.header.layout.storedBytes);
    input.source = std::move(source);
  }
  return input;
}

WavInput ReadWavPipe(int fd, bool owned) {
  FdOwner owner{fd, owned};

  std::vector<std::uint8_t> prefix;
  std::size_t want = kFirstPrefix;
  bool ended = false;
  WavHeaderResult header;
  for (;;) {
    const std::size_t have = prefix.size();
    prefix.resize(want);
    int error = 0;
    const std::size_t got = ReadFully(fd, prefix.data() + have, want - have, error);
    prefix.resize(have + got);
    if (error != 0) return Refusal(WavStatus::ReadError, ReadFailure(error));
    ended = prefix.size() < want;
    MemorySource probe(prefix);
    header = ParseWavHeader(probe);
    if (header.Ok() || ended || !MayBeCut(header, prefix)) break;
    if (want >= kMaxPipeHeaderBytes) return Spool(fd, prefix);
    want = std::min(2 * want, kMaxPipeHeaderBytes);
  }
  if (!header.Ok()) {
    // All of the pipe, or bytes that no continuation makes a WAV file: the
    // reader's own refusal.
    WavInput input;
    input.header = std::move(header);
    return input;
  }
  WavLayout& layout = header.layout;
  if (!ended && layout.declaredDataBytes >= kStreamedSize) return Spool(fd, prefix);

  WavInput input;
  // Where the pipe has ended the header read the whole file; otherwise the
  // data runs to its declared size, or to where the pipe ends.
  const std::uint64_t stored =
      ended ? layout.storedBytes : static_cast<std::uint64_t>(layout.dataBytes);
  if (!ended) layout.storedBytes = stored;
  input.samplesToRead = SamplesToRead(layout, stored);
  const auto dataOffset = static_cast<std::size_t>(layout.dataOffset);
  std::vector<std::uint8_t> samples(
      prefix.begin() + static_cast<std::ptrdiff_t>(std::min(dataOffset, prefix.size())),
      prefix.end());
  input.source = std::make_unique<PipeSource>(fd, owned, std::move(samples));
  owner.owned = false;
  input.header = std::move(header);
  return input;
}

WavInputResult OpenWavInput(const std::string& path) {
  if (path == "-") return OpenWavInput(STDIN_FILENO, false);
  // Not blocking: a FIFO without a writer opens at once, and its reads wait
  // for a writer with the stream's patience.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    WavInputResult result;
    result.reason = WithError("ファイルを開けませんでした", errno);
    return result;
  }
  return OpenWavInput(fd, true);
}

WavInputResult OpenWavInput(int fd, bool owned) {
  WavInputResult result;
  FdOwner owner{fd, owned};
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    result.reason = WithError("ファイルの情報を得られませんでした", errno);
    return result;
  }
  if (S_ISDIR(st.st_mode)) {
    result.reason = "フォルダは読み込めません。";
    return result;
  }
  if (!S_ISREG(st.st_mode)) {
    owner.owned = false;
    result.status = OpenStatus::Ok;
    result.input = ReadWavPipe(fd, owned);
    return result;
  }
  // A regular file is read by the reader's own file source, from its start.
  FileSource::OpenResult opened = FileSource::Open("/proc/self/fd/" + std::to_string(fd));
  if (opened.status != OpenStatus::Ok) {
    result.reason = std::move(opened.reason);
    return result;
  }
  result.status = OpenStatus::Ok;
  result.input = ReadWavInput(std::move(opened.source));
  return result;
}

}  // namespace io
