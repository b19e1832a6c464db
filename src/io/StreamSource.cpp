#include "io/StreamSource.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <vector>

namespace io {

namespace {

std::string CannotOpen(int error) {
  return "ファイルを開けません: " + std::string(std::strerror(error));
}

}  // namespace

std::int64_t SteadyNowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

int WaitReadable(int fd, std::int64_t deadlineMs) {
  for (;;) {
    const std::int64_t left = deadlineMs - SteadyNowMs();
    pollfd p{fd, POLLIN, 0};
    const int ready = left > 0 ? ::poll(&p, 1, static_cast<int>(left)) : 0;
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return errno;
    if (ready == 0) return ETIMEDOUT;
    return 0;
  }
}

StreamSource::OpenResult StreamSource::Open(const std::string& path, int patienceMs) {
  OpenResult result;
  result.status = Status::CannotOpen;
  // Non-blocking, so that a FIFO without a writer opens at once.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    result.reason = CannotOpen(errno);
    return result;
  }
  // Owned from here on, so that every early return closes it.
  std::unique_ptr<StreamSource> source(new StreamSource(fd));
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    result.reason = CannotOpen(errno);
    return result;
  }
  if (S_ISDIR(st.st_mode)) {
    result.reason = CannotOpen(EISDIR);
    return result;
  }
  if (S_ISREG(st.st_mode)) {
    // A regular file reads blocking, as it always did.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  } else {
    source->m_stream = true;
    source->m_patienceMs = patienceMs;
    source->Progress();
  }
  result.status = Status::Ok;
  result.source = std::move(source);
  return result;
}

void StreamSource::Progress() { m_deadlineMs = SteadyNowMs() + m_patienceMs; }

ssize_t StreamSource::ReadPatiently(std::uint8_t* buffer, std::size_t size) {
  for (;;) {
    const int waited = WaitReadable(m_fd, m_deadlineMs);
    if (waited != 0 && waited != ETIMEDOUT) {
      m_failed = true;
      m_failureReason = std::strerror(waited);
      return -1;
    }
    if (waited == ETIMEDOUT) {
      m_failed = true;
      m_outOfPatience = true;
      m_failureReason = std::to_string((m_patienceMs + 999) / 1000) +
                        " 秒待っても使えるデータが届かないため、読み込みをやめました";
      return -1;
    }
    const ssize_t got = ::read(m_fd, buffer, size);
    if (got >= 0) return got;
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) continue;
    m_failed = true;
    m_failureReason = std::strerror(errno);
    return -1;
  }
}

StreamSource::~StreamSource() { ::close(m_fd); }

std::size_t StreamSource::Read(std::span<std::uint8_t> buffer) {
  std::size_t done = 0;
  while (done < buffer.size() && !m_failed && !m_ended) {
    if (m_stream) {
      // Whatever has arrived is returned at once: a reader of a stream must
      // not wait for a full block that may never come.
      if (done > 0) break;
      const ssize_t got = ReadPatiently(buffer.data(), buffer.size());
      if (got < 0) break;
      if (got == 0) {
        m_ended = true;
        break;
      }
      done = static_cast<std::size_t>(got);
      break;
    }
    const ssize_t got = ::read(m_fd, buffer.data() + done, buffer.size() - done);
    if (got < 0) {
      if (errno == EINTR) continue;
      m_failed = true;
      m_failureReason = std::strerror(errno);
      break;
    }
    if (got == 0) {
      m_ended = true;
      break;
    }
    done += static_cast<std::size_t>(got);
  }
  m_pos += done;
  return done;
}

std::size_t StreamSource::Peek(std::span<std::uint8_t> buffer) {
  (void)buffer;
  return 0;
}

void StreamSource::Skip(std::uint64_t count) {
  std::vector<std::uint8_t> scratch(
      static_cast<std::size_t>(std::min<std::uint64_t>(count, 64 * 1024)));
  while (count > 0 && !m_failed && !m_ended) {
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(count, scratch.size()));
    const std::size_t got = Read(std::span<std::uint8_t>(scratch.data(), n));
    count -= got;
    if (got == 0) break;
  }
}

}  // namespace io
