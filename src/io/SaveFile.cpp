#include "io/SaveFile.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <optional>

#include "io/PathName.h"

namespace io {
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
// instead of ending the program with SIGPIPE, and a write beyond the file
// size limit (ulimit -f) fails with EFBIG instead of ending it with
// SIGXFSZ, so that the save can report it and remove its temporary file.
// Such a signal raised meanwhile is taken off the thread before the old
// mask comes back.
class WriteSignalsHeld {
 public:
  WriteSignalsHeld() {
    sigset_t set = Signals();
    m_active = pthread_sigmask(SIG_BLOCK, &set, &m_old) == 0;
  }
  ~WriteSignalsHeld() {
    if (!m_active) return;
    const sigset_t set = Signals();
    const timespec zero{0, 0};
    while (sigtimedwait(&set, nullptr, &zero) > 0) {
    }
    pthread_sigmask(SIG_SETMASK, &m_old, nullptr);
  }
  WriteSignalsHeld(const WriteSignalsHeld&) = delete;
  WriteSignalsHeld& operator=(const WriteSignalsHeld&) = delete;

 private:
  static sigset_t Signals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGPIPE);
    sigaddset(&set, SIGXFSZ);
    return set;
  }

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

// The three signals that end a program on the user's or the system's
// request, and that leave a temporary file behind unless it is removed.
constexpr int kExitSignals[] = {SIGINT, SIGTERM, SIGHUP};

// While it lives, the exit signals wait: a temporary file is registered
// as soon as it exists, and a file written in place is written whole.
class ExitSignalsHeld {
 public:
  ExitSignalsHeld() {
    sigset_t set;
    sigemptyset(&set);
    for (int sig : kExitSignals) sigaddset(&set, sig);
    m_active = pthread_sigmask(SIG_BLOCK, &set, &m_old) == 0;
  }
  ~ExitSignalsHeld() {
    if (m_active) pthread_sigmask(SIG_SETMASK, &m_old, nullptr);
  }
  ExitSignalsHeld(const ExitSignalsHeld&) = delete;
  ExitSignalsHeld& operator=(const ExitSignalsHeld&) = delete;

 private:
  sigset_t m_old;
  bool m_active = false;
};

// The temporary files of the saves in progress, where a signal handler can
// find them: fixed slots, no allocation, only atomic flags and unlink().
class TemporaryRegistry {
 public:
  static constexpr int kSlots = 16;

  // The slot that now holds `path`, or -1 when none is free or the path is
  // too long (the file is then removed on every failure, but not on a
  // signal).
  int Add(const std::string& path) {
    if (path.size() >= kPathBytes) return -1;
    for (int i = 0; i < kSlots; ++i) {
      int expected = kFree;
      if (!m_slots[i].state.compare_exchange_strong(expected, kFilling)) continue;
      std::memcpy(m_slots[i].path, path.c_str(), path.size() + 1);
      m_slots[i].state.store(kHeld);
      return i;
    }
    return -1;
  }

  void Release(int slot) {
    if (slot >= 0) m_slots[slot].state.store(kFree);
  }

  // For the signal handler.
  void RemoveAll() noexcept {
    for (Slot& slot : m_slots) {
      if (slot.state.load() == kHeld) ::unlink(slot.path);
    }
  }

 private:
  static constexpr int kFree = 0;
  static constexpr int kFilling = 1;
  static constexpr int kHeld = 2;
  static constexpr std::size_t kPathBytes = PATH_MAX + 256;

  struct Slot {
    std::atomic<int> state{kFree};
    char path[kPathBytes]{};
  };
  Slot m_slots[kSlots];
};

constinit TemporaryRegistry gTemporaries;

void RemoveTemporariesAndExit(int sig) {
  const int savedErrno = errno;
  gTemporaries.RemoveAll();
  // The handler was installed with SA_RESETHAND and SA_NODEFER: the signal
  // now has its default action, which this raise takes at once.
  ::raise(sig);
  errno = savedErrno;
}

// A temporary file beside the target: registered for the signal handler,
// and removed when it goes out of scope unless it was renamed.
class Temporary {
 public:
  Temporary() = default;
  ~Temporary() {
    if (!m_path.empty() && m_armed) ::unlink(m_path.c_str());
    gTemporaries.Release(m_slot);
  }
  Temporary(const Temporary&) = delete;
  Temporary& operator=(const Temporary&) = delete;

  // Creates ".<name>.XXXXXX" in `dir`; the descriptor, or -1 with errno.
  int Create(const std::string& dir, const std::string& name) {
    m_path = (dir == "/" ? "" : dir) + "/." + name + ".XXXXXX";
    ExitSignalsHeld held;
    const int fd = ::mkostemp(m_path.data(), O_CLOEXEC);
    if (fd < 0) {
      m_path.clear();
      return -1;
    }
    m_slot = gTemporaries.Add(m_path);
    return fd;
  }
  const std::string& Path() const { return m_path; }
  // The file was renamed over the target: nothing is left to remove.
  void Keep() {
    m_armed = false;
    gTemporaries.Release(m_slot);
    m_slot = -1;
  }

 private:
  std::string m_path;
  int m_slot = -1;
  bool m_armed = true;
};

// The file that a save writes, once symbolic links are followed: the last
// name in the chain, which may not exist yet.
struct Target {
  std::string path;
  bool exists = false;
  struct stat st {};
  std::optional<std::string> refusal;
};

Target ResolveTarget(const std::string& path) {
  constexpr int kMaxLinks = 40;  // as the kernel allows
  Target t;
  t.path = path;
  for (int links = 0;; ++links) {
    if (::lstat(t.path.c_str(), &t.st) != 0) {
      if (errno != ENOENT) t.refusal = WithError("保存先を調べられませんでした", errno);
      return t;
    }
    if (!S_ISLNK(t.st.st_mode)) {
      t.exists = true;
      return t;
    }
    // A link to something that exists: the kernel follows it, also the
    // links of /proc whose text names no path (a pipe behind /dev/stdout).
    struct stat target {};
    if (::stat(t.path.c_str(), &target) == 0) {
      t.exists = true;
      t.st = target;
      if (S_ISREG(target.st_mode)) {
        std::unique_ptr<char, void (*)(void*)> real(::realpath(t.path.c_str(), nullptr),
                                                    &std::free);
        if (real) t.path = real.get();
      }
      return t;
    }
    if (errno != ENOENT) {
      t.refusal = WithError("保存先を調べられませんでした", errno);
      return t;
    }
    // A link whose file does not exist yet: followed by hand to the name
    // that the save creates.
    if (links == kMaxLinks) {
      t.refusal = WithError("保存先を調べられませんでした", ELOOP);
      return t;
    }
    std::string link(static_cast<std::size_t>(t.st.st_size > 0 ? t.st.st_size : PATH_MAX) + 1,
                     '\0');
    const ssize_t n = ::readlink(t.path.c_str(), link.data(), link.size());
    if (n < 0) {
      t.refusal = WithError("保存先を調べられませんでした", errno);
      return t;
    }
    if (static_cast<std::size_t>(n) >= link.size()) {
      t.refusal = WithError("保存先を調べられませんでした", ENAMETOOLONG);
      return t;
    }
    link.resize(static_cast<std::size_t>(n));
    t.path = !link.empty() && link[0] == '/' ? link : DirectoryOf(t.path) + "/" + link;
  }
}

void SyncDirectory(const std::string& dir) {
  FileHandle handle(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // Only a crash right after the rename could lose it; the rename itself
  // has already succeeded, so a failure here is not reported.
  if (handle.Get() >= 0) ::fsync(handle.Get());
}

Outcome Refused(std::string reason) { return {Status::CannotOpen, std::move(reason)}; }
Outcome WriteFailed(std::string reason) { return {Status::WriteFailed, std::move(reason)}; }

// What makes the bytes: a sink producer or a file producer.
struct Producer {
  const std::function<bool(ByteSink&)>* sink = nullptr;
  const FileProducer* file = nullptr;
};

// A name under which the file behind `fd` opens again, for a file
// producer: /proc's name of the descriptor, else `fallback` (the
// temporary's own name; empty for a file in memory, which has none).
std::string ScratchPath(int fd, const std::string& fallback) {
  std::string path = "/proc/self/fd/" + std::to_string(fd);
  struct stat viaProc {};
  struct stat direct {};
  if (::stat(path.c_str(), &viaProc) == 0 && ::fstat(fd, &direct) == 0 &&
      viaProc.st_dev == direct.st_dev && viaProc.st_ino == direct.st_ino) {
    return path;
  }
  return fallback;
}

// Produces the whole new content into the empty regular file `fd`; an
// error text or none.
std::optional<std::string> ProduceInto(int fd, const Producer& producer,
                                       const std::string& name = {}) {
  if (producer.sink) {
    FileSink sink(fd);
    const bool produced = (*producer.sink)(sink);
    const bool flushed = sink.Flush();
    if (!flushed || sink.Failed()) return sink.FailureReason();
    if (!produced) return std::string("書き込むデータを作れませんでした。");
    return std::nullopt;
  }
  const std::string scratch = ScratchPath(fd, name);
  if (scratch.empty()) return std::string("書き込むデータの置き場所を作れませんでした。");
  return (*producer.file)(scratch);
}

// A file in memory, for the bytes of a save that cannot have a temporary
// file beside its target.
int MemoryFile() { return ::memfd_create("tapwright-save", MFD_CLOEXEC); }

std::uint64_t FileLength(int fd) {
  struct stat st {};
  return ::fstat(fd, &st) == 0 && st.st_size > 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
}

// Copies `count` bytes at `offset` from `from` to the same offset of `to`;
// 0, or the errno of the failure.
int CopyRange(int from, int to, std::uint64_t offset, std::uint64_t count) {
  constexpr std::size_t kBlock = 256 * 1024;
  const std::size_t size = static_cast<std::size_t>(std::min<std::uint64_t>(kBlock, count));
  if (size == 0) return 0;
  const auto block = std::make_unique_for_overwrite<std::uint8_t[]>(size);
  while (count > 0) {
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(size, count));
    const ssize_t got = ::pread(from, block.get(), want, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return errno;
    if (got == 0) return EIO;  // the staged bytes are shorter than they were
    std::size_t done = 0;
    while (done < static_cast<std::size_t>(got)) {
      const ssize_t put = ::pwrite(to, block.get() + done, static_cast<std::size_t>(got) - done,
                                   static_cast<off_t>(offset + done));
      if (put < 0 && errno == EINTR) continue;
      if (put < 0) return errno;
      if (put == 0) return EIO;
      done += static_cast<std::size_t>(put);
    }
    offset += done;
    count -= done;
  }
  return 0;
}

// Writes the bytes staged in `staged` over the existing regular file
// `target` (described by `existing`), keeping its inode, owner and
// permissions. The part beyond the old end goes first and is flushed, so
// that a full disk stops the save while the old bytes are still whole;
// only then are they overwritten, and the file is cut to the new length.
Outcome WriteInPlace(const std::string& target, const struct stat& existing, int staged) {
  FileHandle file(::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (file.Get() < 0) return Refused(WithError("ファイルに書き込めません", errno));
  struct stat now {};
  if (::fstat(file.Get(), &now) != 0) {
    return WriteFailed(WithError("ファイルを調べられませんでした", errno));
  }
  if (!S_ISREG(now.st_mode) || now.st_dev != existing.st_dev || now.st_ino != existing.st_ino) {
    return WriteFailed("保存の途中で保存先のファイルが入れ替わりました。");
  }
  const int flags = ::fcntl(file.Get(), F_GETFL);
  if (flags >= 0) ::fcntl(file.Get(), F_SETFL, flags & ~O_NONBLOCK);

  ExitSignalsHeld held;
  const std::uint64_t oldLength = now.st_size > 0 ? static_cast<std::uint64_t>(now.st_size) : 0;
  const std::uint64_t newLength = FileLength(staged);
  if (newLength > oldLength) {
    int error = CopyRange(staged, file.Get(), oldLength, newLength - oldLength);
    if (error == 0 && ::fsync(file.Get()) != 0) error = errno;
    if (error != 0) {
      // The old bytes are untouched; only the part added behind them goes.
      // Should even that cut fail, the user learns that a tail is left.
      if (::ftruncate(file.Get(), static_cast<off_t>(oldLength)) != 0) {
        return WriteFailed(WithError("ファイルに書き込めませんでした", error) +
                           "ファイルの末尾に書きかけのデータが残っています。");
      }
      return WriteFailed(WithError("ファイルに書き込めませんでした", error));
    }
  }
  if (const int error = CopyRange(staged, file.Get(), 0, std::min(oldLength, newLength));
      error != 0) {
    return WriteFailed(WithError("ファイルを書き換えている途中で書き込めなくなりました", error));
  }
  if (newLength < oldLength && ::ftruncate(file.Get(), static_cast<off_t>(newLength)) != 0) {
    return WriteFailed(WithError("ファイルを新しい長さに切り詰められませんでした", errno));
  }
  if (::fsync(file.Get()) != 0) {
    return WriteFailed(WithError("ファイルをディスクに書き出せませんでした", errno));
  }
  if (const int error = file.Close(); error != 0) {
    return WriteFailed(WithError("ファイルを閉じられませんでした", error));
  }
  return {};
}

// No temporary file can be made beside the existing `target`: the new
// bytes are made whole in memory, then written in place.
Outcome SaveInPlaceFromMemory(const std::string& target, const struct stat& existing,
                              const Producer& producer, int folderError) {
  FileHandle staged(MemoryFile());
  if (staged.Get() < 0)
    return Refused(WithError("保存先のフォルダに書き込めませんでした", folderError));
  if (auto error = ProduceInto(staged.Get(), producer)) return WriteFailed(*error);
  return WriteInPlace(target, existing, staged.Get());
}

// A device or a pipe: written in place, from its start, never replaced.
Outcome SaveInPlace(const std::string& path, const Producer& producer) {
  // Non-blocking open, so that a pipe without a reader is refused at once
  // instead of hanging the window; the writes themselves block as usual.
  FileHandle file(::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (file.Get() < 0) return Refused(WithError("書き込み用に開けませんでした", errno));
  const int flags = ::fcntl(file.Get(), F_GETFL);
  if (flags >= 0) ::fcntl(file.Get(), F_SETFL, flags & ~O_NONBLOCK);

  if (producer.sink) {
    if (auto error = ProduceInto(file.Get(), producer)) return WriteFailed(*error);
  } else {
    // A file producer needs a file: it makes one in memory, which is then
    // written to the device as a sink would have.
    FileHandle staged(MemoryFile());
    if (staged.Get() < 0) {
      return WriteFailed(WithError("書き込むデータの置き場所を作れませんでした", errno));
    }
    if (auto error = ProduceInto(staged.Get(), producer)) return WriteFailed(*error);
    const int from = staged.Get();
    const std::function<bool(ByteSink&)> copy = [from](ByteSink& sink) {
      std::uint8_t block[64 * 1024];
      for (off_t offset = 0;;) {
        const ssize_t got = ::pread(from, block, sizeof block, offset);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) return true;
        if (!sink.Write(std::span(block, static_cast<std::size_t>(got)))) return false;
        offset += got;
      }
    };
    if (auto error = ProduceInto(file.Get(), Producer{&copy, nullptr})) return WriteFailed(*error);
  }
  // Devices and pipes cannot be synced; that says nothing about the write.
  if (::fsync(file.Get()) != 0 && errno != EINVAL && errno != EROFS && errno != ENOTSUP) {
    return WriteFailed(WithError("ファイルをディスクに書き出せませんでした", errno));
  }
  if (const int error = file.Close(); error != 0) {
    return WriteFailed(WithError("ファイルを閉じられませんでした", error));
  }
  return {};
}

// Gives the temporary file the owner and the permissions of the file it
// replaces; false when it could not, and the replacement would change them.
bool TakeOverOwnerAndMode(int fd, const struct stat& existing) {
  // The owner first: changing it may clear the set-id bits that the mode
  // then restores. Only root may give a file away; others keep their own.
  if (existing.st_uid != ::geteuid() || existing.st_gid != ::getegid()) {
    if (::fchown(fd, existing.st_uid, existing.st_gid) != 0) return false;
  }
  if (::fchmod(fd, existing.st_mode & 07777) != 0) return false;
  struct stat st {};
  return ::fstat(fd, &st) == 0 && st.st_uid == existing.st_uid && st.st_gid == existing.st_gid &&
         (st.st_mode & 07777) == (existing.st_mode & 07777);
}

// Writes a temporary file next to `target` and renames it over the target.
// `existing` describes the file being replaced, or is null for a new file.
Outcome SaveReplacing(const std::string& target, const struct stat* existing,
                      const Producer& producer) {
  const std::string dir = DirectoryOf(target);
  Temporary temp;
  // The temporary name must stay within the file system's name limit.
  FileHandle file(temp.Create(dir, NameOf(target).substr(0, 200)));
  if (file.Get() < 0) {
    const int error = errno;
    if (error == ENOENT || error == ENOTDIR) return Refused("保存先のフォルダがありません。");
    // The folder takes no new file, but the file itself may be writable.
    if (existing) return SaveInPlaceFromMemory(target, *existing, producer, error);
    return Refused(WithError("保存先のフォルダに書き込めませんでした", error));
  }
  // From here on every failure removes the temporary file.

  bool replaceable = true;
  if (existing) {
    replaceable = TakeOverOwnerAndMode(file.Get(), *existing);
  } else if (::fchmod(file.Get(), 0666 & ~CurrentUmask()) != 0 && errno != EPERM &&
             errno != ENOTSUP && errno != EOPNOTSUPP) {
    // A file system without permissions (FAT) refuses the change with
    // EPERM and gives every file the same; anything else is a failure.
    return WriteFailed(WithError("ファイルのアクセス権を設定できませんでした", errno));
  }

  if (auto error = ProduceInto(file.Get(), producer, temp.Path())) return WriteFailed(*error);
  if (::fsync(file.Get()) != 0) {
    return WriteFailed(WithError("ファイルをディスクに書き出せませんでした", errno));
  }
  // The replacement would give the file another owner or other
  // permissions: the bytes go into the file itself instead.
  if (!replaceable) return WriteInPlace(target, *existing, file.Get());

  // Kept open to read from, should the rename be refused.
  FileHandle staged(::dup(file.Get()));
  if (const int error = file.Close(); error != 0) {
    return WriteFailed(WithError("ファイルを閉じられませんでした", error));
  }
  if (::rename(temp.Path().c_str(), target.c_str()) != 0) {
    const int error = errno;
    // A sticky folder lets only the owners replace a file that others may
    // write to.
    if (existing && (error == EPERM || error == EACCES) && staged.Get() >= 0) {
      return WriteInPlace(target, *existing, staged.Get());
    }
    return WriteFailed(WithError("ファイルを置き換えられませんでした", error));
  }
  temp.Keep();
  SyncDirectory(dir);
  return {};
}

Outcome Save(const std::string& path, const Producer& producer) {
  if (path.empty()) return Refused("ファイル名がありません。");
  RemoveTemporariesOnSignals();
  WriteSignalsHeld writeSignals;
  const Target target = ResolveTarget(path);
  if (target.refusal) return Refused(*target.refusal);
  if (!target.exists) return SaveReplacing(target.path, nullptr, producer);
  if (S_ISDIR(target.st.st_mode)) return Refused("フォルダには書き込めません。");
  if (!S_ISREG(target.st.st_mode)) return SaveInPlace(target.path, producer);

  // The rename would replace even a file that we may not write: ask the
  // file itself first. open() is the real test (access() tells the real,
  // not the effective user, and root passes it for read-only files too).
  {
    FileHandle probe(::open(target.path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (probe.Get() < 0) return Refused(WithError("ファイルに書き込めません", errno));
  }
  return SaveReplacing(target.path, &target.st, producer);
}

}  // namespace

Outcome SaveFile(const std::string& path, const std::function<bool(ByteSink&)>& produce) {
  return Save(path, Producer{&produce, nullptr});
}

Outcome SaveFileFrom(const std::string& path, const FileProducer& produce) {
  return Save(path, Producer{nullptr, &produce});
}

void RemoveTemporariesOnSignals() {
  static std::once_flag once;
  std::call_once(once, [] {
    for (int sig : kExitSignals) {
      struct sigaction old {};
      if (::sigaction(sig, nullptr, &old) != 0) continue;
      if ((old.sa_flags & SA_SIGINFO) != 0 || old.sa_handler != SIG_DFL) continue;
      struct sigaction action {};
      action.sa_handler = RemoveTemporariesAndExit;
      sigemptyset(&action.sa_mask);
      action.sa_flags = SA_RESETHAND | SA_NODEFER;
      ::sigaction(sig, &action, nullptr);
    }
  });
}

}  // namespace io
