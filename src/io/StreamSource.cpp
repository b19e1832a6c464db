#include "io/StreamSource.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace io {

namespace {

std::string CannotOpen(int error) {
  return "ファイルを開けません: " + std::string(std::strerror(error));
}

}  // namespace

StreamSource::OpenResult StreamSource::Open(const std::string& path) {
  OpenResult result;
  result.status = Status::CannotOpen;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    result.reason = CannotOpen(errno);
    return result;
  }
  // Owned from here on, so that every early return closes it.
  std::unique_ptr<StreamSource> source(new StreamSource(fd));
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    result.reason = CannotOpen(EISDIR);
    return result;
  }
  result.status = Status::Ok;
  result.source = std::move(source);
  return result;
}

StreamSource::~StreamSource() { ::close(m_fd); }

std::size_t StreamSource::Read(std::span<std::uint8_t> buffer) {
  std::size_t done = 0;
  while (done < buffer.size() && !m_failed && !m_ended) {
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
    if (got < n) break;
  }
}

}  // namespace io
