#include "io/SaveFile.h"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/xattr.h>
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
#include <string>
#include <vector>

#include "io/PathName.h"
#include "io/SystemError.h"

namespace io {
namespace {

const auto WithError = WithSystemError;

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

  explicit FileSink(int fd) : m_fd(fd) {
    m_buffer.reserve(kBufferSize);
    // A regular file takes its bytes where the descriptor stands, and they
    // may be written again there, unless every write goes to the end.
    struct stat st {};
    const int flags = ::fcntl(fd, F_GETFL);
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && flags >= 0 && (flags & O_APPEND) == 0) {
      const off_t at = ::lseek(fd, 0, SEEK_CUR);
      if (at >= 0) {
        m_base = static_cast<std::uint64_t>(at);
        m_rewritable = true;
      }
    }
  }

  bool CanRewrite() const override { return m_rewritable; }

  bool WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) override {
    if (!m_rewritable || !Flush()) return false;
    if (offset > m_written || bytes.size() > m_written - offset) return false;
    return PutAt(m_base + offset, bytes.data(), bytes.size());
  }

  bool Insert(std::uint64_t offset, std::uint64_t count) override {
    if (!m_rewritable || !Flush()) return false;
    if (offset > m_written) return false;
    // From the end backwards, so that nothing is written over before it
    // has been moved.
    constexpr std::size_t kBlock = 1024 * 1024;
    std::vector<std::uint8_t> block(
        static_cast<std::size_t>(std::min<std::uint64_t>(kBlock, m_written - offset)));
    for (std::uint64_t end = m_written; end > offset;) {
      const auto size =
          static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), end - offset));
      const std::uint64_t from = end - size;
      for (std::size_t done = 0; done < size;) {
        const ssize_t got = ::pread(m_fd, block.data() + done, size - done,
                                    static_cast<off_t>(m_base + from + done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return Fail(got < 0 ? errno : EIO);
        done += static_cast<std::size_t>(got);
      }
      if (!PutAt(m_base + from + count, block.data(), size)) return false;
      end = from;
    }
    m_written += count;
    // The next write, this program's or another's that shares the
    // descriptor, goes behind the bytes moved.
    if (::lseek(m_fd, static_cast<off_t>(m_base + m_written), SEEK_SET) < 0) return Fail(errno);
    return true;
  }

  bool Write(std::span<const std::uint8_t> bytes) override {
    if (m_failed) return false;
    m_written += bytes.size();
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
        // A descriptor handed over non-blocking (a pipe or a socket that the
        // caller shares) takes the bytes once it has room, as it would block.
        if (errno == EAGAIN && WaitWritable()) continue;
        return Fail(errno);
      }
      if (n == 0) return Fail(EIO);
      bytes = bytes.subspan(static_cast<std::size_t>(n));
    }
    return true;
  }

  bool PutAt(std::uint64_t at, const std::uint8_t* data, std::size_t count) {
    while (count > 0) {
      const ssize_t n = ::pwrite(m_fd, data, count, static_cast<off_t>(at));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return Fail(n < 0 ? errno : EIO);
      data += n;
      at += static_cast<std::uint64_t>(n);
      count -= static_cast<std::size_t>(n);
    }
    return true;
  }

  bool WaitWritable() const {
    pollfd p{m_fd, POLLOUT, 0};
    for (;;) {
      const int n = ::poll(&p, 1, -1);
      if (n > 0) return true;
      if (n < 0 && errno != EINTR) return false;
    }
  }

  bool Fail(int error) {
    m_failed = true;
    m_failureReason = WithError("ファイルに書き込めませんでした", error);
    return false;
  }

  int m_fd;
  std::vector<std::uint8_t> m_buffer;
  bool m_rewritable = false;
  std::uint64_t m_base = 0;     // file offset of the first byte taken
  std::uint64_t m_written = 0;  // bytes taken, the buffered ones too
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

// The signals that end a program on the user's or the system's request
// (an interrupt, a quit, a timer, the CPU time limit of ulimit -t, a user's
// signal...) and that would leave a temporary file behind. The signals of a
// fault (SIGSEGV, SIGABRT...) are left to the program and its tools, and
// SIGPIPE and SIGXFSZ become write errors while a save writes.
constexpr int kExitSignals[] = {SIGHUP,  SIGINT,    SIGQUIT, SIGTERM, SIGALRM, SIGUSR1,  SIGUSR2,
                                SIGXCPU, SIGVTALRM, SIGPROF, SIGPOLL, SIGPWR,  SIGSTKFLT};

// The exit signals and the real-time signals, whose default is to end the
// program too.
sigset_t ExitSignalSet() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : kExitSignals) sigaddset(&set, sig);
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) sigaddset(&set, sig);
  return set;
}

// The sections of the saves that an exit signal waits for, over all the
// threads of the process: a signal taken on any thread ends the program
// only once none is held (RemoveTemporariesAndExit).
constinit std::atomic<int> gHeldSections{0};
// Set by the handler of an exit signal before it waits for the sections:
// no section starts after it.
constinit std::atomic<bool> gExitTaken{false};
// Set by that handler once it has seen a section held and waits.
constinit std::atomic<bool> gExitWaits{false};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "the signal handler reads them");
// The sections this thread holds, one inside the other.
thread_local int tHeldDepth = 0;

constinit const SaveTestHooks* gTestHooks = nullptr;

void AtHeldStep(HeldStep step) {
  if (gTestHooks && gTestHooks->atHeldStep) gTestHooks->atHeldStep(step);
}

// While it lives, the exit signals wait, on whatever thread they are
// taken: a temporary file is registered as soon as it exists, a file
// written in place is written whole, and an unnamed temporary linked in is
// renamed over its target before they end the program. On this thread
// they are blocked; a handler that takes one on another thread waits for
// the count of held sections to come to 0. A section that would start
// after such a signal was taken never starts: the thread waits for the end
// of the program instead.
//
// Nothing inside a held section allocates memory: a handler waiting on
// another thread may have been interrupted inside the allocator.
class ExitSignalsHeld {
 public:
  ExitSignalsHeld() {
    if (tHeldDepth++ > 0) return;
    const sigset_t set = ExitSignalSet();
    // Only a thread that blocks the signals may count: a handler taking one
    // here would wait for its own section.
    m_active = pthread_sigmask(SIG_BLOCK, &set, &m_old) == 0;
    if (!m_active) return;
    gHeldSections.fetch_add(1);
    if (gExitTaken.load()) {
      gHeldSections.fetch_sub(1);
      for (;;) {
        const timespec second{1, 0};
        ::nanosleep(&second, nullptr);
      }
    }
  }
  ~ExitSignalsHeld() {
    if (--tHeldDepth > 0 || !m_active) return;
    // The count goes first: a signal waiting for this thread is taken as
    // soon as the mask comes back, and must not wait for this section.
    gHeldSections.fetch_sub(1);
    pthread_sigmask(SIG_SETMASK, &m_old, nullptr);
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

// The handler of the exit signals, on whatever thread takes one: it waits
// until no save holds a section (ExitSignalsHeld), removes the named
// temporaries, and ends the program with the signal's default action.
// Only atomics, nanosleep, unlink, sigaction and raise: all of them may be
// called in a signal handler.
void RemoveTemporariesAndExit(int sig) {
  const int savedErrno = errno;
  gExitTaken.store(true);
  while (gHeldSections.load() > 0) {
    gExitWaits.store(true);
    const timespec millisecond{0, 1000000};
    ::nanosleep(&millisecond, nullptr);
  }
  gTemporaries.RemoveAll();
  // A second signal of the kind taken meanwhile on another thread waits in
  // this handler too; this one now gets the default action, which the
  // raise takes at once (the handler runs with SA_NODEFER).
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  ::sigaction(sig, &fallback, nullptr);
  ::raise(sig);
  errno = savedErrno;
}

// The name under which the file behind `fd` opens again: /proc's name of
// the descriptor, or empty where /proc does not show that file.
std::string ProcPathOf(int fd) {
  std::string path = "/proc/self/fd/" + std::to_string(fd);
  struct stat viaProc {};
  struct stat direct {};
  if (::stat(path.c_str(), &viaProc) == 0 && ::fstat(fd, &direct) == 0 &&
      viaProc.st_dev == direct.st_dev && viaProc.st_ino == direct.st_ino) {
    return path;
  }
  return {};
}

// Six letters for a temporary name that no other save picks, written to
// `letters` (no allocation: a held section calls it).
void FillRandomLetters(char* letters) {
  static constexpr char kLetters[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::uint64_t bits = 0;
  if (::getrandom(&bits, sizeof bits, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bits)) {
    static std::atomic<std::uint64_t> counter{0};
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    bits = static_cast<std::uint64_t>(now.tv_nsec) ^
           (static_cast<std::uint64_t>(::getpid()) << 32) ^
           (counter.fetch_add(1) * 0x9E3779B97F4A7C15ull);
  }
  for (int i = 0; i < 6; ++i) {
    letters[i] = kLetters[bits % 62];
    bits /= 62;
  }
}

// A temporary file beside the target. Where the file system allows, it has
// no name until it is put in place (O_TMPFILE), so that even SIGKILL leaves
// nothing behind; else it is ".<name>.XXXXXX", registered for the signal
// handler and removed when it goes out of scope unless it was renamed.
class Temporary {
 public:
  Temporary() = default;
  ~Temporary() {
    if (!m_path.empty() && m_armed) ::unlink(m_path.c_str());
    gTemporaries.Release(m_slot);
  }
  Temporary(const Temporary&) = delete;
  Temporary& operator=(const Temporary&) = delete;

  // Creates the file in `dir`; the descriptor, or -1 with errno.
  int Create(const std::string& dir, const std::string& name) {
    m_dir = dir == "/" ? "" : dir;
    m_name = name;
    const bool named = gTestHooks && gTestHooks->namedTemporaries;
    const int unnamed = named ? -1 : ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (unnamed >= 0) {
      // Linked in through /proc's name of it: without /proc, it could not be.
      if (!ProcPathOf(unnamed).empty()) {
        m_unnamed = true;
        return unnamed;
      }
      ::close(unnamed);
    }
    m_path = m_dir + "/." + name + ".XXXXXX";
    ExitSignalsHeld held;
    const int fd = ::mkostemp(m_path.data(), O_CLOEXEC);
    if (fd < 0) {
      m_path.clear();
      return -1;
    }
    AtHeldStep(HeldStep::NamedTemporaryCreated);
    m_slot = gTemporaries.Add(m_path);
    return fd;
  }

  bool Unnamed() const { return m_unnamed; }
  // Its own name; empty for an unnamed file.
  const std::string& Path() const { return m_path; }

  // Puts the file (open as `fd`) at `target`, replacing what is there; 0 or
  // the errno of the failure. An unnamed file is linked in under a
  // temporary name first, as a link cannot replace a name; the exit signals
  // wait meanwhile, so that the name goes again if the rename fails and
  // never stays behind.
  int RenameOver(int fd, const std::string& target) {
    if (!m_unnamed) {
      if (::rename(m_path.c_str(), target.c_str()) != 0) return errno;
      Keep();
      return 0;
    }
    const std::string from = ProcPathOf(fd);
    if (from.empty()) return ENOENT;
    std::string name = m_dir + "/." + m_name + ".XXXXXX";
    char* const letters = name.data() + name.size() - 6;
    ExitSignalsHeld held;
    for (int tries = 0; tries < 100; ++tries) {
      FillRandomLetters(letters);
      if (::linkat(AT_FDCWD, from.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) != 0) {
        if (errno == EEXIST) continue;
        return errno;
      }
      AtHeldStep(HeldStep::UnnamedLinkedIn);
      if (::rename(name.c_str(), target.c_str()) != 0) {
        const int error = errno;
        ::unlink(name.c_str());
        return error;
      }
      return 0;
    }
    return EEXIST;
  }

 private:
  // The file was renamed over the target: nothing is left to remove.
  void Keep() {
    m_armed = false;
    gTemporaries.Release(m_slot);
    m_slot = -1;
  }

  std::string m_dir;
  std::string m_name;
  std::string m_path;  // empty for an unnamed file
  bool m_unnamed = false;
  int m_slot = -1;
  bool m_armed = true;
};

// The file that a save writes, once symbolic links are followed: the last
// name in the chain, which may not exist yet.
struct Target {
  std::string path;
  bool exists = false;
  // Reached through a link of /proc whose text names no path (a pipe or a
  // deleted file behind /dev/stdout): only the kernel can follow it.
  bool viaProc = false;
  struct stat st {};
  std::optional<std::string> refusal;
};

constexpr const char* kPlantedLink =
    "誰でも書き込めるフォルダ（/tmp "
    "など）にある、ほかのユーザーのシンボリックリンクはたどりません。"
    "別の名前で保存してください。";
constexpr const char* kPlantedFile =
    "誰でも書き込めるフォルダ（/tmp など）にある、ほかのユーザーのファイルには書き込みません。"
    "別の名前で保存してください。";

// A folder that others may write to and whose sticky bit keeps them from
// removing what is not theirs (/tmp) is shared: a name in it may have been
// planted by another user, a link to make the save create or overwrite a
// file of the planter's choosing, a file open to all for the planter to
// read what is saved. As the kernel does with fs.protected_symlinks=1 and
// fs.protected_regular=2, whatever this machine's settings say: a link
// there (in a world-writable folder) is followed, and a file or named pipe
// there (in a world- or group-writable folder) is written, only when it
// belongs to this user or to the folder's owner. True for a name that the
// save must leave alone.
bool PlantedByAnother(const std::string& path, const struct stat& st, bool link) {
  struct stat folder {};
  if (::stat(DirectoryOf(path).c_str(), &folder) != 0) return false;
  if ((folder.st_mode & S_ISVTX) == 0) return false;
  const mode_t openTo = link ? S_IWOTH : (S_IWOTH | S_IWGRP);
  if ((folder.st_mode & openTo) == 0) return false;
  const uid_t user = ::geteuid();
  return st.st_uid != user && st.st_uid != folder.st_uid;
}

// Follows the links one by one, each checked as above, to the name that
// the save writes; a link whose file does not exist yet names the file the
// save creates.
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
    if (PlantedByAnother(t.path, t.st, true)) {
      t.refusal = kPlantedLink;
      return t;
    }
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
    std::string next = !link.empty() && link[0] == '/' ? link : DirectoryOf(t.path) + "/" + link;
    struct stat probe {};
    if (::lstat(next.c_str(), &probe) != 0 && errno == ENOENT) {
      struct stat behind {};
      if (::stat(t.path.c_str(), &behind) == 0) {
        t.exists = true;
        t.viaProc = true;
        t.st = behind;
        return t;
      }
    }
    t.path = std::move(next);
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
  // /proc's name of the descriptor, else the temporary's own name (none
  // for a file in memory).
  std::string scratch = ProcPathOf(fd);
  if (scratch.empty()) scratch = name;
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

// Copies `count` bytes at `offset` from `from` to the same offset of `to`
// through `block` (`blockSize` bytes); 0, or the errno of the failure.
int CopyRange(int from, int to, std::uint64_t offset, std::uint64_t count, std::uint8_t* block,
              std::size_t blockSize) {
  while (count > 0) {
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(blockSize, count));
    const ssize_t got = ::pread(from, block, want, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return errno;
    if (got == 0) return EIO;  // the staged bytes are shorter than they were
    std::size_t done = 0;
    while (done < static_cast<std::size_t>(got)) {
      const ssize_t put = ::pwrite(to, block + done, static_cast<std::size_t>(got) - done,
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

// The steps of an in-place write, for the reason of the one that failed.
enum class InPlaceStep { Done, Grow, GrowLeftTail, Overwrite, Cut, Sync, Close };

struct InPlaceEnd {
  InPlaceStep step = InPlaceStep::Done;
  int error = 0;
};

// The in-place write itself, with the exit signals held: the bytes beyond
// the old end, flushed; the old bytes overwritten; the cut, the flush and
// the close. It allocates nothing.
InPlaceEnd OverwriteHeld(int staged, FileHandle& file, std::uint64_t oldLength,
                         std::uint64_t newLength, std::uint8_t* block, std::size_t blockSize) {
  ExitSignalsHeld held;
  if (newLength > oldLength) {
    int error = CopyRange(staged, file.Get(), oldLength, newLength - oldLength, block, blockSize);
    if (error == 0 && ::fsync(file.Get()) != 0) error = errno;
    if (error != 0) {
      // The old bytes are untouched; only the part added behind them goes.
      // Should even that cut fail, the user learns that a tail is left.
      if (::ftruncate(file.Get(), static_cast<off_t>(oldLength)) != 0) {
        return {InPlaceStep::GrowLeftTail, error};
      }
      return {InPlaceStep::Grow, error};
    }
    AtHeldStep(HeldStep::InPlaceHalfWritten);
  }
  if (const int error =
          CopyRange(staged, file.Get(), 0, std::min(oldLength, newLength), block, blockSize);
      error != 0) {
    return {InPlaceStep::Overwrite, error};
  }
  if (newLength < oldLength && ::ftruncate(file.Get(), static_cast<off_t>(newLength)) != 0) {
    return {InPlaceStep::Cut, errno};
  }
  if (::fsync(file.Get()) != 0) return {InPlaceStep::Sync, errno};
  if (const int error = file.Close(); error != 0) return {InPlaceStep::Close, error};
  return {};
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
  // Another save writing this file at the same time would leave a mix of
  // both: the file is locked for the write, and a save that finds it locked
  // stops before it writes anything. A file system without locks
  // (ENOLCK, EINVAL) is written without.
  while (::flock(file.Get(), LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno == EWOULDBLOCK) {
      return Refused(
          "ほかの保存がこのファイルに書き込んでいる最中です（ロックされています）。"
          "終わってからもう一度保存してください。");
    }
    break;
  }
  const int flags = ::fcntl(file.Get(), F_GETFL);
  if (flags >= 0) ::fcntl(file.Get(), F_SETFL, flags & ~O_NONBLOCK);

  const std::uint64_t oldLength = now.st_size > 0 ? static_cast<std::uint64_t>(now.st_size) : 0;
  const std::uint64_t newLength = FileLength(staged);
  constexpr std::size_t kBlock = 256 * 1024;
  const std::size_t blockSize =
      static_cast<std::size_t>(std::clamp<std::uint64_t>(newLength, 1, kBlock));
  std::unique_ptr<std::uint8_t[]> block;
  try {
    block = std::make_unique_for_overwrite<std::uint8_t[]>(blockSize);
  } catch (const std::bad_alloc&) {
    return WriteFailed(WithError("ファイルに書き込めませんでした", ENOMEM));
  }
  const InPlaceEnd end = OverwriteHeld(staged, file, oldLength, newLength, block.get(), blockSize);
  switch (end.step) {
    case InPlaceStep::Done:
      return {};
    case InPlaceStep::GrowLeftTail:
      return WriteFailed(WithError("ファイルに書き込めませんでした", end.error) +
                         "ファイルの末尾に書きかけのデータが残っています。");
    case InPlaceStep::Grow:
      return WriteFailed(WithError("ファイルに書き込めませんでした", end.error));
    case InPlaceStep::Overwrite:
      return WriteFailed(
          WithError("ファイルを書き換えている途中で書き込めなくなりました", end.error));
    case InPlaceStep::Cut:
      return WriteFailed(WithError("ファイルを新しい長さに切り詰められませんでした", end.error));
    case InPlaceStep::Sync:
      return WriteFailed(WithError("ファイルをディスクに書き出せませんでした", end.error));
    case InPlaceStep::Close:
      return WriteFailed(WithError("ファイルを閉じられませんでした", end.error));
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

// Produces the bytes into `fd`, which need not be a file: a file producer
// makes its file in memory, which is then written as a sink would have.
std::optional<std::string> ProduceAsStream(int fd, const Producer& producer) {
  if (producer.sink) return ProduceInto(fd, producer);
  FileHandle staged(MemoryFile());
  if (staged.Get() < 0) {
    return WithError("書き込むデータの置き場所を作れませんでした", errno);
  }
  if (auto error = ProduceInto(staged.Get(), producer)) return error;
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
  return ProduceInto(fd, Producer{&copy, nullptr});
}

// A device or a pipe: written in place, from its start, never replaced.
Outcome SaveInPlace(const std::string& path, const Producer& producer) {
  // Non-blocking open, so that a pipe without a reader is refused at once
  // instead of hanging the window; the writes themselves block as usual.
  FileHandle file(::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (file.Get() < 0) return Refused(WithError("書き込み用に開けませんでした", errno));
  const int flags = ::fcntl(file.Get(), F_GETFL);
  if (flags >= 0) ::fcntl(file.Get(), F_SETFL, flags & ~O_NONBLOCK);

  if (auto error = ProduceAsStream(file.Get(), producer)) return WriteFailed(*error);
  // Devices and pipes cannot be synced; that says nothing about the write.
  if (::fsync(file.Get()) != 0 && errno != EINVAL && errno != EROFS && errno != ENOTSUP) {
    return WriteFailed(WithError("ファイルをディスクに書き出せませんでした", errno));
  }
  if (const int error = file.Close(); error != 0) {
    return WriteFailed(WithError("ファイルを閉じられませんでした", error));
  }
  return {};
}

// The names of the extended attributes of the file at `path` (the ACL
// among them, as system.posix_acl_access); nullopt when they cannot be
// read. A file system without them has none.
std::optional<std::vector<std::string>> AttributeNames(const std::string& path, int fd) {
  for (;;) {
    const ssize_t size =
        fd >= 0 ? ::flistxattr(fd, nullptr, 0) : ::llistxattr(path.c_str(), nullptr, 0);
    if (size < 0) {
      if (errno == ENOTSUP) return std::vector<std::string>{};
      return std::nullopt;
    }
    std::string list(static_cast<std::size_t>(size), '\0');
    const ssize_t got = fd >= 0 ? ::flistxattr(fd, list.data(), list.size())
                                : ::llistxattr(path.c_str(), list.data(), list.size());
    if (got < 0 && errno == ERANGE) continue;  // it grew meanwhile
    if (got < 0) return std::nullopt;
    std::vector<std::string> names;
    for (std::size_t at = 0; at < static_cast<std::size_t>(got);) {
      const std::size_t end = list.find('\0', at);
      if (end == std::string::npos || end == at) break;
      names.push_back(list.substr(at, end - at));
      at = end + 1;
    }
    return names;
  }
}

std::optional<std::string> AttributeValue(const std::string& path, const std::string& name) {
  for (;;) {
    const ssize_t size = ::lgetxattr(path.c_str(), name.c_str(), nullptr, 0);
    if (size < 0) return std::nullopt;
    std::string value(static_cast<std::size_t>(size), '\0');
    const ssize_t got = ::lgetxattr(path.c_str(), name.c_str(), value.data(), value.size());
    if (got < 0 && errno == ERANGE) continue;
    if (got < 0) return std::nullopt;
    value.resize(static_cast<std::size_t>(got));
    return value;
  }
}

// Gives the temporary file `fd` the extended attributes of the file at
// `target`, and only those: what the folder's default ACL gave the new
// file goes. False when one could not be read or set.
bool TakeOverAttributes(int fd, const std::string& target) {
  const auto wanted = AttributeNames(target, -1);
  const auto inherited = AttributeNames({}, fd);
  if (!wanted || !inherited) return false;
  for (const std::string& name : *inherited) {
    if (std::find(wanted->begin(), wanted->end(), name) != wanted->end()) continue;
    if (::fremovexattr(fd, name.c_str()) != 0 && errno != ENODATA) return false;
  }
  for (const std::string& name : *wanted) {
    const std::optional<std::string> value = AttributeValue(target, name);
    if (!value) return false;
    if (::fsetxattr(fd, name.c_str(), value->data(), value->size(), 0) != 0) return false;
  }
  return true;
}

// Gives the temporary file the owner, the permissions and the extended
// attributes (the ACL with them) of the file it replaces; false when it
// could not, and the replacement would change them.
bool TakeOverOwnerAndMode(int fd, const struct stat& existing, const std::string& target) {
  // The owner first: changing it may clear the set-id bits and the file
  // capabilities that the mode and the attributes then restore. Only root
  // may give a file away; others keep their own.
  if (existing.st_uid != ::geteuid() || existing.st_gid != ::getegid()) {
    if (::fchown(fd, existing.st_uid, existing.st_gid) != 0) return false;
  }
  if (::fchmod(fd, existing.st_mode & 07777) != 0) return false;
  // The ACL comes after the mode, whose group bits would change its mask.
  if (!TakeOverAttributes(fd, target)) return false;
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
    replaceable = TakeOverOwnerAndMode(file.Get(), *existing, target);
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
  // The replacement would give the file another owner, other permissions
  // or lose its attributes: the bytes go into the file itself instead.
  if (!replaceable) return WriteInPlace(target, *existing, file.Get());

  // Kept open to read from should the rename be refused, and to link an
  // unnamed temporary in by.
  FileHandle staged(::dup(file.Get()));
  if (staged.Get() < 0) {
    return WriteFailed(WithError("ファイルを置き換えられませんでした", errno));
  }
  if (const int error = file.Close(); error != 0) {
    return WriteFailed(WithError("ファイルを閉じられませんでした", error));
  }
  if (const int error = temp.RenameOver(staged.Get(), target); error != 0) {
    // A sticky folder lets only the owners replace a file that others may
    // write to.
    if (existing && (error == EPERM || error == EACCES)) {
      return WriteInPlace(target, *existing, staged.Get());
    }
    return WriteFailed(WithError("ファイルを置き換えられませんでした", error));
  }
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
  if ((S_ISREG(target.st.st_mode) || S_ISFIFO(target.st.st_mode)) && !target.viaProc &&
      PlantedByAnother(target.path, target.st, false)) {
    return Refused(kPlantedFile);
  }
  if (!S_ISREG(target.st.st_mode)) return SaveInPlace(target.path, producer);

  // The rename would replace even a file that we may not write: ask the
  // file itself first. open() is the real test (access() tells the real,
  // not the effective user, and root passes it for read-only files too).
  {
    FileHandle probe(::open(target.path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (probe.Get() < 0) return Refused(WithError("ファイルに書き込めません", errno));
  }
  // A file that has no name to put a replacement at.
  if (target.viaProc) return SaveInPlaceFromMemory(target.path, target.st, producer, EXDEV);
  return SaveReplacing(target.path, &target.st, producer);
}

}  // namespace

Outcome SaveFile(const std::string& path, const std::function<bool(ByteSink&)>& produce) {
  return Save(path, Producer{&produce, nullptr});
}

Outcome SaveText(const std::string& path, std::string_view text) {
  std::string failure;
  const Outcome saved = SaveFile(path, [&](ByteSink& sink) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    if (!sink.Write(std::span(bytes, text.size())) || sink.Failed()) {
      failure = sink.FailureReason();
      return false;
    }
    return true;
  });
  if (saved.Ok()) return {};
  if (saved.status == Status::CannotOpen) return saved;
  return {Status::WriteFailed, failure.empty() ? saved.reason : failure};
}

Outcome SaveFileFrom(const std::string& path, const FileProducer& produce) {
  return Save(path, Producer{nullptr, &produce});
}

Outcome WriteToDescriptor(int fd, const std::function<bool(ByteSink&)>& produce) {
  WriteSignalsHeld writeSignals;
  if (auto error = ProduceAsStream(fd, Producer{&produce, nullptr})) return WriteFailed(*error);
  return {};
}

Outcome WriteToDescriptorFrom(int fd, const FileProducer& produce) {
  WriteSignalsHeld writeSignals;
  if (auto error = ProduceAsStream(fd, Producer{nullptr, &produce})) return WriteFailed(*error);
  return {};
}

void RemoveTemporariesOnSignals() {
  static std::once_flag once;
  std::call_once(once, [] {
    const sigset_t set = ExitSignalSet();
    for (int sig = 1; sig < NSIG; ++sig) {
      if (sigismember(&set, sig) != 1) continue;
      struct sigaction old {};
      if (::sigaction(sig, nullptr, &old) != 0) continue;
      if ((old.sa_flags & SA_SIGINFO) != 0 || old.sa_handler != SIG_DFL) continue;
      struct sigaction action {};
      action.sa_handler = RemoveTemporariesAndExit;
      sigemptyset(&action.sa_mask);
      action.sa_flags = SA_NODEFER;
      ::sigaction(sig, &action, nullptr);
    }
    // A child forked while another thread held a section has only the
    // thread that forked: it counts that one's section alone.
    ::pthread_atfork(nullptr, nullptr, [] {
      gHeldSections.store(tHeldDepth > 0 ? 1 : 0);
      gExitTaken.store(false);
      gExitWaits.store(false);
    });
  });
}

void SetSaveTestHooks(const SaveTestHooks* hooks) { gTestHooks = hooks; }

bool ExitSignalWaiting() { return gExitWaits.load(); }

}  // namespace io
