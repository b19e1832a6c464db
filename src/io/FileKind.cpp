/*
 * Routes a path to a reader and answers what can be asked of the path beforehand. SniffFile takes
 * a regular file's first four bytes to SniffFileKind, which leans on SniffRiff for the tag, while
 * a path of another kind is judged by its ending. The functions share no state; each looks at the
 * path afresh, so an answer can be out of date by the time a reader opens the file.
 */
#include "io/FileKind.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>

#include "io/SystemError.h"

namespace io {

namespace {

constexpr std::size_t kRiffTagBytes = 4;

// The same byte in any letter case.
bool SameLetter(std::uint8_t byte, char letter) {
  const auto upper = [](std::uint8_t c) {
    return c >= 'a' && c <= 'z' ? static_cast<std::uint8_t>(c - 'a' + 'A') : c;
  };
  return upper(byte) == upper(static_cast<std::uint8_t>(letter));
}

bool EndsWithWav(const std::string& path) {
  if (path.size() < 4) return false;
  std::string tail = path.substr(path.size() - 4);
  for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return tail == ".wav";
}

}  // namespace

RiffSniff SniffRiff(std::span<const std::uint8_t> head) {
  constexpr char kRiff[] = "RIFF";
  constexpr char kWave[] = "WAVE";
  // The bound on head.size() lets a short head pass on what it has: "RI" or no bytes at all come
  // out as Short, not NotRiff.
  for (std::size_t i = 0; i < 4 && i < head.size(); ++i) {
    if (!SameLetter(head[i], kRiff[i])) return RiffSniff::NotRiff;
  }
  bool wave = true;
  // Bytes 4 to 7 hold the size and are not compared.
  for (std::size_t i = 8; i < 12 && i < head.size(); ++i)
    wave = wave && SameLetter(head[i], kWave[i - 8]);
  if (!wave) return RiffSniff::OtherForm;
  return head.size() < 12 ? RiffSniff::Short : RiffSniff::Wave;
}

FileKind SniffFileKind(std::span<const char> head) {
  // Without this, "RIF" would be Short in SniffRiff and so count as WAV below.
  if (head.size() < kRiffTagBytes) return FileKind::Coefficients;
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(head.data()),
                                            head.size());
  // RF64 keeps the rest of a RIFF file's layout; the WAV reader reads a
  // file of it.
  const bool rf64 =
      SameLetter(bytes[0], 'R') && SameLetter(bytes[1], 'F') && bytes[2] == '6' && bytes[3] == '4';
  // OtherForm and Short count as WAV too, so the four bytes from SniffFile are enough.
  return rf64 || SniffRiff(bytes) != RiffSniff::NotRiff ? FileKind::Wave : FileKind::Coefficients;
}

std::optional<std::string> WhyCannotOpen(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return CannotOpenReason(errno);
  // Opening a folder with O_RDONLY can succeed, so it is refused here by name.
  if (S_ISDIR(st.st_mode)) return CannotOpenReason(EISDIR);
  if (!S_ISREG(st.st_mode)) {
    if (::access(path.c_str(), R_OK) != 0) return CannotOpenReason(errno);
    return std::nullopt;
  }
  // O_NONBLOCK keeps the open from waiting if a pipe has taken the path since stat.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return CannotOpenReason(errno);
  ::close(fd);
  return std::nullopt;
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
  char head[kRiffTagBytes] = {};
  std::size_t n = 0;
  // One read may give fewer bytes than asked; the end or an error leaves n at what came.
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

std::optional<FileStamp> StampOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  FileStamp stamp;
  stamp.device = static_cast<std::uint64_t>(st.st_dev);
  stamp.inode = static_cast<std::uint64_t>(st.st_ino);
  stamp.size = static_cast<std::int64_t>(st.st_size);
  stamp.changedNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return stamp;
}

}  // namespace io
