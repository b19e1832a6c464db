#include "io/ByteSource.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "io/SystemError.h"

namespace io {

std::size_t MemorySource::Read(std::span<std::uint8_t> buffer) {
  const std::size_t n = Peek(buffer);
  m_pos += n;
  return n;
}

std::size_t MemorySource::Peek(std::span<std::uint8_t> buffer) {
  if (m_pos >= m_bytes.size()) return 0;
  const std::size_t left = m_bytes.size() - static_cast<std::size_t>(m_pos);
  const std::size_t n = std::min(left, buffer.size());
  std::memcpy(buffer.data(), m_bytes.data() + m_pos, n);
  return n;
}

void MemorySource::Skip(std::uint64_t count) {
  // Saturates instead of wrapping, so a huge skip stays past the end.
  m_pos = count > UINT64_MAX - m_pos ? UINT64_MAX : m_pos + count;
}

FileSource::OpenResult FileSource::Open(const std::string& path) {
  // Non-blocking, so that a named pipe without a writer does not hang the
  // open; a regular file reads the same either way.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    OpenResult result;
    result.status = Status::CannotOpen;
    result.reason = CannotOpenReason(errno);
    return result;
  }
  return Open(fd, true);
}

FileSource::OpenResult FileSource::Open(int fd, bool owned) {
  OpenResult result;
  result.status = Status::CannotOpen;
  // Owned from here on, so that every early return closes it.
  std::unique_ptr<FileSource> source(new FileSource(fd, owned));
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    result.reason = CannotOpenReason(errno);
    return result;
  }
  if (S_ISDIR(st.st_mode)) {
    result.reason = CannotOpenReason(EISDIR);
    return result;
  }
  if (!S_ISREG(st.st_mode)) {
    result.reason = "通常のファイルではないため読み込めません。";
    return result;
  }
  const off_t at = ::lseek(fd, 0, SEEK_CUR);
  const auto size = static_cast<std::uint64_t>(st.st_size);
  source->m_base = at > 0 ? std::min(static_cast<std::uint64_t>(at), size) : 0;
  source->m_size = size - source->m_base;
  source->m_bufferSize =
      static_cast<std::size_t>(std::clamp<std::uint64_t>(source->m_size, kMaxPeek, kBufferSize));
  source->m_buffer = std::make_unique_for_overwrite<std::uint8_t[]>(source->m_bufferSize);
  result.status = Status::Ok;
  result.source = std::move(source);
  return result;
}

FileSource::~FileSource() {
  if (m_owned) ::close(m_fd);
}

void FileSource::Fail(int error) {
  if (m_failed) return;
  m_failed = true;
  m_failureReason = ReadErrorReason(error);
}

std::size_t FileSource::ClampToFile(std::size_t count) const {
  if (m_filePos >= m_size) return 0;
  return static_cast<std::size_t>(std::min<std::uint64_t>(count, m_size - m_filePos));
}

bool FileSource::Fill(std::size_t wanted) {
  if (m_end - m_begin >= wanted) return true;
  // Keep the unread bytes at the front, then read behind them.
  std::memmove(m_buffer.get(), m_buffer.get() + m_begin, m_end - m_begin);
  m_end -= m_begin;
  m_begin = 0;
  while (m_end < wanted && !m_failed) {
    const std::size_t room = ClampToFile(m_bufferSize - m_end);
    if (room == 0) break;
    const ssize_t got =
        ::pread(m_fd, m_buffer.get() + m_end, room, static_cast<off_t>(m_base + m_filePos));
    if (got < 0) {
      if (errno == EINTR) continue;
      Fail(errno);
      break;
    }
    if (got == 0) break;  // end of file
    m_end += static_cast<std::size_t>(got);
    m_filePos += static_cast<std::uint64_t>(got);
  }
  return m_end - m_begin >= wanted;
}

std::size_t FileSource::Read(std::span<std::uint8_t> buffer) {
  std::size_t done = 0;
  while (done < buffer.size() && !m_failed) {
    if (m_begin == m_end) {
      // Large reads go straight into the caller's buffer; small ones
      // through our own, so that a tag or a field costs no system call.
      const std::size_t left = ClampToFile(buffer.size() - done);
      if (left == 0) break;
      if (left >= m_bufferSize) {
        const ssize_t got =
            ::pread(m_fd, buffer.data() + done, left, static_cast<off_t>(m_base + m_filePos));
        if (got < 0) {
          if (errno == EINTR) continue;
          Fail(errno);
          break;
        }
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
        m_filePos += static_cast<std::uint64_t>(got);
        m_pos += static_cast<std::uint64_t>(got);
        continue;
      }
      if (!Fill(1)) break;
    }
    const std::size_t n = std::min(m_end - m_begin, buffer.size() - done);
    std::memcpy(buffer.data() + done, m_buffer.get() + m_begin, n);
    m_begin += n;
    m_pos += n;
    done += n;
  }
  return done;
}

std::size_t FileSource::Peek(std::span<std::uint8_t> buffer) {
  const std::size_t wanted = std::min(buffer.size(), kMaxPeek);
  Fill(wanted);
  const std::size_t n = std::min(wanted, m_end - m_begin);
  std::memcpy(buffer.data(), m_buffer.get() + m_begin, n);
  return n;
}

void FileSource::Skip(std::uint64_t count) {
  const std::size_t buffered = m_end - m_begin;
  if (count <= buffered) {
    m_begin += static_cast<std::size_t>(count);
    m_pos += count;
    return;
  }
  // Beyond the buffer: forget it and continue reading at the new position.
  m_begin = m_end = 0;
  m_pos = count > UINT64_MAX - m_pos ? UINT64_MAX : m_pos + count;
  m_filePos = m_pos;
}

}  // namespace io
