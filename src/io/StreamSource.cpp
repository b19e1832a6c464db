/*
 * Reads bytes from an open descriptor with look-ahead and a limit on how long it waits for data.
 * OpenForReading picks FileSource for a regular file with a size above zero and StreamSource for
 * the rest, folders excepted. A StreamSource gets its bytes through ReadOnce, which polls before
 * it reads; Fill keeps them in m_buffer, unread from m_begin on, and Read and ReadSome drain that
 * buffer before turning to the descriptor. Once m_ended or m_failed is set, the descriptor is read
 * no more.
 */
#include "io/StreamSource.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>

#include "io/SystemError.h"
#include "io/WatchedSource.h"

namespace io {

std::int64_t SteadyNowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Returns 0 also when poll reports a hangup or an error; the read that follows tells which. The
// deadline is a point in time, so a retry after EINTR does not lengthen the wait.
int WaitReadable(int fd, std::int64_t deadlineMs) {
  for (;;) {
    int timeout = -1;
    if (deadlineMs != kNoDeadline) {
      const std::int64_t left = deadlineMs - SteadyNowMs();
      if (left <= 0) return ETIMEDOUT;
      timeout = static_cast<int>(std::min<std::int64_t>(left, INT_MAX));
    }
    pollfd p{fd, POLLIN, 0};
    const int ready = ::poll(&p, 1, timeout);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return errno;
    if (ready == 0) return ETIMEDOUT;
    return 0;
  }
}

StreamSource::StreamSource(int fd, bool owned, int patienceMs)
    : m_fd(fd), m_owned(owned), m_patienceMs(std::max(patienceMs, kNoLimit)) {
  Progress();
}

StreamSource::~StreamSource() {
  if (m_owned) ::close(m_fd);
}

// With a patience of 5000 ms, bytes that arrive after 3000 ms move the deadline to 8000.
void StreamSource::Progress() {
  m_deadlineMs = m_patienceMs == kNoLimit ? kNoDeadline : SteadyNowMs() + m_patienceMs;
}

ssize_t StreamSource::ReadOnce(std::uint8_t* buffer, std::size_t size) {
  for (;;) {
    // Asked first also of a descriptor that blocks: a read of a FIFO that
    // never had a writer would end at once, and only poll waits for one.
    // A wait that may be cancelled looks at its cancel between slices.
    constexpr std::int64_t kSliceMs = 100;
    const std::int64_t until =
        m_cancelled ? std::min(m_deadlineMs, SteadyNowMs() + kSliceMs) : m_deadlineMs;
    if (m_cancelled && m_cancelled()) {
      m_failed = true;
      m_failureReason = kReadCancelled;
      return -1;
    }
    const int waited = WaitReadable(m_fd, until);
    // With a cancel set and 250 ms left, the waits end at about 100, 200 and 250 ms; only the last
    // reaches m_deadlineMs and counts as out of patience.
    if (waited == ETIMEDOUT && until < m_deadlineMs) continue;
    if (waited == ETIMEDOUT) {
      m_failed = true;
      m_outOfPatience = true;
      m_failureReason = std::to_string((m_patienceMs + 999) / 1000) +
                        " 秒待っても使えるデータが届かないため、読み込みをやめました。";
      return -1;
    }
    if (waited != 0) {
      m_failed = true;
      m_failureReason = ReadErrorReason(waited);
      return -1;
    }
    const ssize_t got = ::read(m_fd, buffer, size);
    if (got > 0) {
      if (!m_readerJudges) Progress();
      return got;
    }
    // A size of 0 would look like the end here, so callers must offer room for at least one byte.
    if (got == 0) {
      m_ended = true;
      return 0;
    }
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) continue;
    m_failed = true;
    m_failureReason = ReadErrorReason(errno);
    return -1;
  }
}

void StreamSource::Fill(std::size_t count) {
  if (Buffered() >= count || m_ended || m_failed) return;
  // Moves the unread bytes to the front, which invalidates a span that Ahead gave out earlier.
  m_buffer.erase(m_buffer.begin(), m_buffer.begin() + static_cast<std::ptrdiff_t>(m_begin));
  m_begin = 0;
  std::size_t have = m_buffer.size();
  // Room for a quarter of kBufferSize beyond count, capped at kBufferSize but never below count.
  // The loop stops at count; the spare room only takes what a read happens to bring.
  m_buffer.resize(std::max(count, std::min(kBufferSize, count + kBufferSize / 4)));
  while (have < count) {
    const ssize_t got = ReadOnce(m_buffer.data() + have, m_buffer.size() - have);
    if (got <= 0) break;
    have += static_cast<std::size_t>(got);
  }
  m_buffer.resize(have);
}

std::span<const std::uint8_t> StreamSource::Ahead(std::size_t count) {
  Fill(count);
  return std::span<const std::uint8_t>(m_buffer.data() + m_begin, std::min(count, Buffered()));
}

std::size_t StreamSource::Peek(std::span<std::uint8_t> buffer) {
  const std::span<const std::uint8_t> ahead = Ahead(std::min(buffer.size(), kMaxPeek));
  std::copy(ahead.begin(), ahead.end(), buffer.begin());
  return ahead.size();
}

// Makes one successful read at most and returns what it brought, where Read goes on until the
// buffer is full, the end or a failure.
std::size_t StreamSource::ReadSome(std::span<std::uint8_t> buffer) {
  if (buffer.empty()) return 0;
  std::size_t done = 0;
  if (Buffered() > 0) {
    done = std::min(buffer.size(), Buffered());
    std::copy_n(m_buffer.begin() + static_cast<std::ptrdiff_t>(m_begin), done, buffer.begin());
    m_begin += done;
  } else if (!m_ended && !m_failed) {
    const ssize_t got = ReadOnce(buffer.data(), buffer.size());
    if (got > 0) done = static_cast<std::size_t>(got);
  }
  m_pos += done;
  return done;
}

std::size_t StreamSource::Read(std::span<std::uint8_t> buffer) {
  const std::size_t buffered = std::min(buffer.size(), Buffered());
  std::copy_n(m_buffer.begin() + static_cast<std::ptrdiff_t>(m_begin), buffered, buffer.begin());
  m_begin += buffered;
  std::size_t done = buffered;
  // The rest straight from the descriptor into the caller's buffer.
  while (done < buffer.size() && !m_ended && !m_failed) {
    const ssize_t got = ReadOnce(buffer.data() + done, buffer.size() - done);
    if (got <= 0) break;
    done += static_cast<std::size_t>(got);
  }
  m_pos += done;
  return done;
}

void StreamSource::Skip(std::uint64_t count) {
  while (count > 0) {
    if (Buffered() == 0) {
      Fill(static_cast<std::size_t>(std::min<std::uint64_t>(count, kBufferSize)));
      if (Buffered() == 0) break;
    }
    const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(count, Buffered()));
    m_begin += n;
    m_pos += n;
    count -= n;
  }
  // What lies past the end still counts: skipping 25 from position 0 with 10 bytes there leaves
  // m_pos at 25. The sum stops at UINT64_MAX instead of wrapping.
  m_pos = count > UINT64_MAX - m_pos ? UINT64_MAX : m_pos + count;
}

ReadOpenResult OpenForReading(const std::string& path, int patienceMs) {
  // O_NONBLOCK lets the open of a FIFO without a writer return at once, so that the wait falls
  // under the patience in ReadOnce.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    ReadOpenResult result;
    result.status = Status::CannotOpen;
    result.reason = CannotOpenReason(errno);
    return result;
  }
  return OpenForReading(fd, true, patienceMs);
}

ReadOpenResult OpenForReading(int fd, bool owned, int patienceMs) {
  ReadOpenResult result;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    // Taken before close, which may change errno. After a failed fstat the zeroed st is no folder,
    // so errno is chosen.
    const int error = S_ISDIR(st.st_mode) ? EISDIR : errno;
    if (owned) ::close(fd);
    result.status = Status::CannotOpen;
    result.reason = CannotOpenReason(error);
    return result;
  }
  // A regular file that says it is empty may still hold bytes (the files of
  // /proc): it is read as a stream, to its end.
  if (S_ISREG(st.st_mode) && st.st_size > 0) {
    FileSource::OpenResult file = FileSource::Open(fd, owned);
    // Moves only the Outcome part; file.source is still whole for the next line.
    static_cast<Outcome&>(result) = std::move(file);
    result.source = std::move(file.source);
    return result;
  }
  auto stream = std::make_unique<StreamSource>(fd, owned, patienceMs);
  // A second, non-owning pointer to the object that result.source owns.
  result.stream = stream.get();
  result.source = std::move(stream);
  return result;
}

}  // namespace io
