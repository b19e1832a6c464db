#include "io/FileKind.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstring>

namespace io {

namespace {

constexpr char kRiff[] = {'R', 'I', 'F', 'F'};

bool EndsWithWav(const std::string& path) {
  if (path.size() < 4) return false;
  std::string tail = path.substr(path.size() - 4);
  for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return tail == ".wav";
}

}  // namespace

FileKind SniffFileKind(std::span<const char> head) {
  // The WAV reader takes the tag in any letter case.
  if (head.size() < sizeof kRiff) return FileKind::Coefficients;
  for (std::size_t i = 0; i < sizeof kRiff; ++i) {
    if (std::toupper(static_cast<unsigned char>(head[i])) != kRiff[i]) {
      return FileKind::Coefficients;
    }
  }
  return FileKind::Wave;
}

FileKind SniffFile(const std::string& path) {
  // A pipe or a device is not opened here: the first bytes of a pipe, once
  // read, would be lost to the reader, and one without a writer would
  // wait. Its name decides.
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    return EndsWithWav(path) ? FileKind::Wave : FileKind::Coefficients;
  }
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return FileKind::Coefficients;
  char head[sizeof kRiff] = {};
  std::size_t n = 0;
  while (n < sizeof head) {
    const ssize_t got = ::read(fd, head + n, sizeof head - n);
    if (got <= 0) break;
    n += static_cast<std::size_t>(got);
  }
  ::close(fd);
  return SniffFileKind(std::span<const char>(head, n));
}

}  // namespace io

namespace io {

bool CanReadAgain(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace io
