#include "io/ByteSink.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <optional>

namespace io {

bool MemorySink::Write(std::span<const std::uint8_t> bytes) {
  if (m_failed) return false;
  try {
    m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
  } catch (const std::bad_alloc&) {
    m_failed = true;
  } catch (const std::length_error&) {
    m_failed = true;
  }
  return !m_failed;
}

std::string MemorySink::FailureReason() const {
  return m_failed ? "書き込み先のメモリが足りません。" : "";
}

namespace {

std::string WithError(const char* what, int error) {
  return std::string(what) + "（" + std::strerror(error) + "）。";
}

// An open file descriptor that is closed when it goes out of scope, unless
// the close was already done (and checked) by Close.
class FileHandle {
 public:
  explicit FileHandle(int fd = -1) : m_fd(fd) {}
  ~FileHandle() {
    if (m_fd >= 0) ::close(m_fd);
  }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;

  int Get() const { return m_fd; }
  // The checked close; the descriptor is gone afterwards whatever it says.
  int Close() {
    const int fd = m_fd;
    m_fd = -1;
    return ::close(fd) == 0 ? 0 : errno;
  }

 private:
  int m_fd;
};

// Writes through a buffer to a file descriptor it does not own.
class FileSink final : public ByteSink {
 public:
  static constexpr std::size_t kBufferSize = 256 * 1024;

  explicit FileSink(int fd) : m_fd(fd) { m_buffer.reserve(kBufferSize); }

  bool Write(std::span<const std::uint8_t> bytes) override {
    if (m_failed) return false;
    if (m_buffer.size() + bytes.size() <= kBufferSize) {
      m_buffer.insert(m_buffer.end(), bytes.begin(), bytes.end());
      return true;
    }
    if (!Flush()) return false;
    if (bytes.size() >= kBufferSize) return WriteAll(bytes);
    m_buffer.insert(m_buffer.end(), bytes.begin(), bytes.end());
    return true;
  }

  bool Flush() {
    if (m_failed) return false;
    const bool ok = WriteAll(m_buffer);
    m_buffer.clear();
    return ok;
  }

  bool Failed() const override { return m_failed; }
  std::string FailureReason() const override { return m_failureReason; }

 private:
  bool WriteAll(std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
      const ssize_t n = ::write(m_fd, bytes.data(), bytes.size());
      if (n < 0) {
        if (errno == EINTR) continue;
        return Fail(errno);
      }
      if (n == 0) return Fail(EIO);
      bytes = bytes.subspan(static_cast<std::size_t>(n));
    }
    return true;
  }

  bool Fail(int error) {
    m_failed = true;
    m_failureReason = WithError("ファイルに書き込めませんでした", error);
    return false;
  }

  int m_fd;
  std::vector<std::uint8_t> m_buffer;
  bool m_failed = false;
  std::string m_failureReason;
};

// While it lives, a write to a pipe whose reader has gone fails with EPIPE
// instead of ending the program with SIGPIPE; a SIGPIPE raised meanwhile is
// taken off the thread before the old mask comes back.
class SigpipeBlock {
 public:
  SigpipeBlock() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGPIPE);
    m_active = pthread_sigmask(SIG_BLOCK, &set, &m_old) == 0;
  }
  ~SigpipeBlock() {
    if (!m_active) return;
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGPIPE);
    const timespec zero{0, 0};
    while (sigtimedwait(&set, nullptr, &zero) == SIGPIPE) {
    }
    pthread_sigmask(SIG_SETMASK, &m_old, nullptr);
  }
  SigpipeBlock(const SigpipeBlock&) = delete;
  SigpipeBlock& operator=(const SigpipeBlock&) = delete;

 private:
  sigset_t m_old;
  bool m_active = false;
};

// The umask of the process, read without changing it where /proc allows.
mode_t CurrentUmask() {
  if (std::FILE* f = std::fopen("/proc/self/status", "re")) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> closer(f, &std::fclose);
    char line[256];
    while (std::fgets(line, sizeof line, f)) {
      unsigned mask = 0;
      if (std::sscanf(line, "Umask: %o", &mask) == 1) return static_cast<mode_t>(mask);
    }
  }
  const mode_t mask = ::umask(022);
  ::umask(mask);
  return mask;
}

std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file a path names once symbolic links are followed, or the path
// itself when that cannot be worked out.
std::string ResolvedPath(const std::string& path) {
  std::unique_ptr<char, void (*)(void*)> resolved(::realpath(path.c_str(), nullptr), &std::free);
  return resolved ? std::string(resolved.get()) : path;
}

void SyncDirectory(const std::string& dir) {
  FileHandle handle(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // Only a crash right after the rename could lose it; the rename itself
  // has already succeeded, so a failure here is not reported.
  if (handle.Get() >= 0) ::fsync(handle.Get());
}

SaveResult Refused(std::string reason) { return {SaveStatus::CannotOpen, std::move(reason)}; }
SaveResult WriteFailed(std::string reason) { return {SaveStatus::WriteFailed, std::move(reason)}; }

// Produces into the open descriptor and flushes it; an error text or none.
std::optional<std::string> ProduceInto(int fd, const std::function<bool(ByteSink&)>& produce) {
  FileSink sink(fd);
  const bool produced = produce(sink);
  const bool flushed = sink.Flush();
  if (!flushed || sink.Failed()) return sink.FailureReason();
  if (!produced) return std::string("書き込むデータを作れませんでした。");
  return std::nullopt;
}

SaveResult SaveInPlace(const std::string& path, const std::function<bool(ByteSink&)>& produce) {
  SigpipeBlock noSigpipe;
  // Non-blocking open, so that a pipe without a reader is refused at once
  // instead of hanging the window; the writes themselves block as usual.
  FileHandle file(::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (file.Get() < 0) return Refused(WithError("書き込み用に開けませんでした", errno));
  const int flags = ::fcntl(file.Get(), F_GETFL);
  if (flags >= 0) ::fcntl(file.Get(), F_SETFL, flags & ~O_NONBLOCK);

  if (auto error = ProduceInto(file.Get(), produce)) return WriteFailed(*error);
  // Devices and pipes cannot be synced; that says nothing about the write.
  if (::fsync(file.Get()) != 0 && errno != EINVAL && errno != EROFS && errno != ENOTSUP) {
    return WriteFailed(WithError("ファイルをディスクに書き出せませんでした", errno));
  }
  if (const int error = file.Close(); error != 0) {
    return WriteFailed(WithError("ファイルを閉じられませんでした", error));
  }
  return {};
}

// Writes a temporary file next to `target` and renames it over the target.
// `existing` describes the file being replaced, or is null for a new file.
SaveResult SaveReplacing(const std::string& target, const struct stat* existing,
                         const std::function<bool(ByteSink&)>& produce) {
  const std::string dir = DirectoryOf(target);
  // The temporary name must stay within the file system's name limit.
  std::string name = NameOf(target).substr(0, 200);
  std::string temp = (dir == "/" ? "" : dir) + "/." + name + ".XXXXXX";
  FileHandle file(::mkostemp(temp.data(), O_CLOEXEC));
  if (file.Get() < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return Refused("保存先のフォルダがありません。");
    return Refused(WithError("保存先のフォルダに書き込めませんでした", errno));
  }
  // From here on every failure removes the temporary file.
  struct TempRemover {
    const std::string& path;
    bool armed = true;
    ~TempRemover() {
      if (armed) ::unlink(path.c_str());
    }
  } remover{temp};

  if (existing) {
    // The owner first: changing it may clear the set-id bits that the mode
    // then restores. Only root may give a file away; others keep their own.
    if (existing->st_uid != ::geteuid() || existing->st_gid != ::getegid()) {
      (void)::fchown(file.Get(), existing->st_uid, existing->st_gid);
    }
    ::fchmod(file.Get(), existing->st_mode & 07777);
  } else {
    ::fchmod(file.Get(), 0666 & ~CurrentUmask());
  }

  if (auto error = ProduceInto(file.Get(), produce)) return WriteFailed(*error);
  if (::fsync(file.Get()) != 0) {
    return WriteFailed(WithError("ファイルをディスクに書き出せませんでした", errno));
  }
  if (const int error = file.Close(); error != 0) {
    return WriteFailed(WithError("ファイルを閉じられませんでした", error));
  }
  if (::rename(temp.c_str(), target.c_str()) != 0) {
    return WriteFailed(WithError("ファイルを置き換えられませんでした", errno));
  }
  remover.armed = false;
  SyncDirectory(dir);
  return {};
}

}  // namespace

SaveResult SaveFile(const std::string& path, const std::function<bool(ByteSink&)>& produce) {
  if (path.empty()) return Refused("ファイル名がありません。");
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    if (errno != ENOENT) return Refused(WithError("保存先を調べられませんでした", errno));
    return SaveReplacing(path, nullptr, produce);
  }
  if (S_ISDIR(st.st_mode)) return Refused("フォルダには書き込めません。");
  if (!S_ISREG(st.st_mode)) return SaveInPlace(path, produce);

  const std::string target = ResolvedPath(path);
  // The rename would replace even a file that we may not write: ask the
  // file itself first. open() is the real test (access() tells the real,
  // not the effective user, and root passes it for read-only files too).
  {
    FileHandle probe(::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (probe.Get() < 0) return Refused(WithError("ファイルに書き込めません", errno));
  }
  return SaveReplacing(target, &st, produce);
}

}  // namespace io
