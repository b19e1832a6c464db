// The safe save on its own: symbolic links followed to files that do not
// exist yet, files that may be written but not replaced (and their lock),
// names planted in shared folders, the attributes a replacement keeps, the
// printer's kind of producer that writes a file by name, no temporary file
// left behind by a failure or by the signals that end a program, and the
// writes to a descriptor as it stands.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "io/OrdinaryUser.h"
#include "io/SaveFile.h"
#include "io/WavBuilder.h"

namespace {

using wavtest::AsOrdinaryUser;
using wavtest::Bytes;
using wavtest::Listing;
using wavtest::ReadBytes;
using wavtest::WriteBytes;

const Bytes kNew(5000, 'n');

io::Outcome SaveBytes(const std::string& path, const Bytes& bytes) {
  return io::SaveFile(path, [&](io::ByteSink& sink) { return sink.Write(bytes); });
}

struct stat StatOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st;
}

std::string LinkOf(const std::string& path) {
  char target[4096];
  const ssize_t n = ::readlink(path.c_str(), target, sizeof target);
  return n < 0 ? std::string() : std::string(target, static_cast<std::size_t>(n));
}

// ---------------------------------------------------------------- links

struct LinkCase {
  const char* name;
  // The links to make, each from its name to its text, in order; the save
  // goes to the first.
  std::vector<std::pair<std::string, std::string>> links;
  std::optional<std::string> written;  // the file that gets the bytes; none: refused
};

std::ostream& operator<<(std::ostream& out, const LinkCase& c) { return out << c.name; }

class Links : public ::testing::TestWithParam<LinkCase> {};

TEST_P(Links, AreFollowedAndStay) {
  const LinkCase& c = GetParam();
  wavtest::TempDir dir;
  ASSERT_EQ(::mkdir((dir / "sub").c_str(), 0755), 0);
  for (const auto& [name, text] : c.links) {
    // "@" stands for the test's folder, for links with an absolute path.
    std::string target = text;
    if (target.front() == '@') target = dir.Path() + target.substr(1);
    ASSERT_EQ(::symlink(target.c_str(), (dir / name).c_str()), 0);
  }
  const std::vector<std::string> before = Listing(dir.Path());
  const std::vector<std::string> subBefore = Listing(dir / "sub");
  const io::Outcome saved = SaveBytes(dir / c.links.front().first, kNew);

  for (const auto& [name, text] : c.links) {
    EXPECT_TRUE(S_ISLNK(StatOf(dir / name).st_mode)) << name << " is no longer a link";
    EXPECT_EQ(LinkOf(dir / name), text.front() == '@' ? dir.Path() + text.substr(1) : text);
  }
  EXPECT_EQ(Listing(dir.Path()), before);
  if (c.written) {
    ASSERT_EQ(saved.status, io::Status::Ok) << saved.reason;
    EXPECT_EQ(ReadBytes(dir / *c.written), kNew);
    const mode_t umask = ::umask(022);
    ::umask(umask);
    EXPECT_EQ(StatOf(dir / *c.written).st_mode & 07777, 0666u & ~umask);
    std::vector<std::string> subAfter = subBefore;
    subAfter.push_back("new.wav");
    std::sort(subAfter.begin(), subAfter.end());
    EXPECT_EQ(Listing(dir / "sub"), subAfter);
  } else {
    EXPECT_EQ(saved.status, io::Status::CannotOpen);
    EXPECT_FALSE(saved.reason.empty());
    EXPECT_EQ(Listing(dir / "sub"), subBefore);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, Links,
    ::testing::Values(
        LinkCase{"DanglingRelative", {{"link.wav", "sub/new.wav"}}, "sub/new.wav"},
        LinkCase{"DanglingAbsolute", {{"link.wav", "@/sub/new.wav"}}, "sub/new.wav"},
        LinkCase{"ChainOfTwo", {{"a.wav", "b.wav"}, {"b.wav", "sub/new.wav"}}, "sub/new.wav"},
        LinkCase{"RelativeToTheLinksOwnFolder",
                 {{"link.wav", "sub/inner.wav"}, {"sub/inner.wav", "new.wav"}},
                 "sub/new.wav"},
        LinkCase{"IntoAFolderThatDoesNotExist", {{"link.wav", "missing/new.wav"}}, std::nullopt},
        LinkCase{"Loop", {{"a.wav", "b.wav"}, {"b.wav", "a.wav"}}, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// --------------------------------------- writable files that cannot be replaced

enum class Folder {
  ReadOnly,        // 0555: no temporary file can be made beside the file
  StickyOfOthers,  // 1777 of another user: the file may not be renamed over
  OpenToAll,       // 0777: the replacement could not keep the file's owner
};

struct InPlaceCase {
  const char* name;
  Folder folder;
  bool fileOfAnotherUser;  // owned by someone else than the writer
  std::size_t oldLength;
};

std::ostream& operator<<(std::ostream& out, const InPlaceCase& c) { return out << c.name; }

class WrittenInPlace : public ::testing::TestWithParam<InPlaceCase> {
 protected:
  // The folder "box" with the file "out.wav" of `oldLength` bytes 'o',
  // writable by the ordinary user.
  void SetUp() override {
    const InPlaceCase& c = GetParam();
    const bool root = ::geteuid() == 0;
    if (!root && (c.fileOfAnotherUser || c.folder != Folder::ReadOnly)) {
      GTEST_SKIP() << "only root can give the folder and the file to other users";
    }
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(box.c_str(), 0755), 0);
    WriteBytes(file, Bytes(c.oldLength, 'o'));
    ASSERT_EQ(::chmod(file.c_str(), 0646), 0);
    if (root) {
      // Root's files, unless another user owns them; "nobody" writes. In a
      // sticky folder that other user is the folder's owner: a file of a
      // third user there is refused (SharedFolders).
      const uid_t fileOwner = c.folder == Folder::StickyOfOthers ? 12345
                              : c.fileOfAnotherUser              ? 12346
                                                                 : wavtest::kNobody;
      ASSERT_EQ(::chown(file.c_str(), fileOwner, fileOwner), 0);
      if (c.folder == Folder::StickyOfOthers) {
        ASSERT_EQ(::chown(box.c_str(), 12345, 12345), 0);
      }
    }
    const mode_t folderMode = c.folder == Folder::ReadOnly         ? 0555
                              : c.folder == Folder::StickyOfOthers ? 01777
                                                                   : 0777;
    ASSERT_EQ(::chmod(box.c_str(), folderMode), 0);
    before = StatOf(file);
  }
  void TearDown() override { ::chmod(box.c_str(), 0755); }

  void ExpectSameFile() {
    const struct stat after = StatOf(file);
    EXPECT_EQ(after.st_ino, before.st_ino) << "the file was replaced";
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(Listing(box), std::vector<std::string>{"out.wav"});
  }

  wavtest::TempDir dir;
  const std::string box = dir / "box";
  const std::string file = box + "/out.wav";
  struct stat before {};
};

TEST_P(WrittenInPlace, GetsTheNewBytesAndKeepsItsOwnerAndPermissions) {
  const int code = AsOrdinaryUser([&] {
    const io::Outcome saved = SaveBytes(file, kNew);
    return saved.status == io::Status::Ok ? 0 : 1 + static_cast<int>(saved.status);
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(ReadBytes(file), kNew) << "cut to the new length, or grown to it";
  ExpectSameFile();
}

TEST_P(WrittenInPlace, KeepsTheOldBytesWhenTheNewOnesCannotBeMadeWhole) {
  const int code = AsOrdinaryUser([&] {
    const io::Outcome saved = io::SaveFile(file, [](io::ByteSink& sink) {
      // Half of the bytes, more than the file's buffer holds, then a failure.
      return sink.Write(Bytes(400000, 'h')) && false;
    });
    return saved.status == io::Status::WriteFailed ? 0 : 1;
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(ReadBytes(file), Bytes(GetParam().oldLength, 'o'));
  ExpectSameFile();
}

TEST_P(WrittenInPlace, TakesAFileProducersFileToo) {
  const int code = AsOrdinaryUser([&] {
    const io::Outcome saved = io::SaveFileFrom(file, [](const std::string& scratch) {
      std::ofstream out(scratch, std::ios::binary | std::ios::trunc);
      out << std::string(kNew.begin(), kNew.end());
      out.close();
      return out ? std::nullopt : std::optional<std::string>("not written");
    });
    return saved.status == io::Status::Ok ? 0 : 1;
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(ReadBytes(file), kNew);
  ExpectSameFile();
}

INSTANTIATE_TEST_SUITE_P(
    Table, WrittenInPlace,
    ::testing::Values(InPlaceCase{"ReadOnlyFolderLongerOldFile", Folder::ReadOnly, false, 9000},
                      InPlaceCase{"ReadOnlyFolderShorterOldFile", Folder::ReadOnly, false, 100},
                      InPlaceCase{"ReadOnlyFolderFileOfAnotherUser", Folder::ReadOnly, true, 9000},
                      InPlaceCase{"StickyFolderFileOfItsOwner", Folder::StickyOfOthers, true, 9000},
                      InPlaceCase{"OwnerThatTheReplacementCouldNotKeep", Folder::OpenToAll, true,
                                  100}),
    [](const auto& info) { return std::string(info.param.name); });

// Two saves writing one file in place at once would mix their bytes: the
// second finds the file locked and stops before it writes anything.
TEST_P(WrittenInPlace, IsRefusedWhileAnotherSaveHoldsTheFile) {
  const int held = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  const int code = AsOrdinaryUser([&] {
    const io::Outcome saved = SaveBytes(file, kNew);
    if (saved.status != io::Status::CannotOpen) return 1;
    return saved.reason.find("ロック") != std::string::npos ? 0 : 2;
  });
  ::close(held);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(ReadBytes(file), Bytes(GetParam().oldLength, 'o'));
  ExpectSameFile();
}

// A folder that takes no new file and a file that may not be written: the
// save is refused before anything is written.
TEST(SaveFile, AReadOnlyFileInAReadOnlyFolderIsRefused) {
  wavtest::TempDir dir;
  ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
  const std::string box = dir / "box";
  ASSERT_EQ(::mkdir(box.c_str(), 0755), 0);
  WriteBytes(box + "/out.wav", Bytes(10, 'o'));
  ASSERT_EQ(::chmod((box + "/out.wav").c_str(), 0444), 0);
  ASSERT_EQ(::chmod(box.c_str(), 0555), 0);
  const int code = AsOrdinaryUser(
      [&] { return SaveBytes(box + "/out.wav", kNew).status == io::Status::CannotOpen ? 0 : 1; });
  ::chmod(box.c_str(), 0755);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(ReadBytes(box + "/out.wav"), Bytes(10, 'o'));
}

// ---------------------------------------------------------------- file producers

TEST(SaveFile, AFileProducerWritesTheTemporaryBesideTheTarget) {
  wavtest::TempDir dir;
  WriteBytes(dir / "page.pdf", Bytes(10, 'o'));
  std::string scratchFolder;
  const io::Outcome saved = io::SaveFileFrom(dir / "page.pdf", [&](const std::string& scratch) {
    char resolved[4096] = {};
    const ssize_t n = ::readlink(scratch.c_str(), resolved, sizeof resolved - 1);
    const std::string real = n > 0 ? std::string(resolved, static_cast<std::size_t>(n)) : scratch;
    scratchFolder = real.substr(0, real.rfind('/'));
    std::ofstream(scratch, std::ios::binary | std::ios::trunc) << "%PDF-1.4 new";
    return std::nullopt;
  });
  ASSERT_EQ(saved.status, io::Status::Ok) << saved.reason;
  EXPECT_EQ(scratchFolder, dir.Path());
  const std::string expected = "%PDF-1.4 new";
  EXPECT_EQ(ReadBytes(dir / "page.pdf"), Bytes(expected.begin(), expected.end()));
  EXPECT_EQ(Listing(dir.Path()), std::vector<std::string>{"page.pdf"});
}

TEST(SaveFile, AFileProducersFailureKeepsTheOldFileAndLeavesNoTemporary) {
  wavtest::TempDir dir;
  WriteBytes(dir / "page.pdf", Bytes(10, 'o'));
  const io::Outcome saved = io::SaveFileFrom(dir / "page.pdf", [](const std::string& scratch) {
    std::ofstream(scratch, std::ios::binary) << "half a page";
    return std::optional<std::string>("ページを印刷できませんでした。");
  });
  EXPECT_EQ(saved.status, io::Status::WriteFailed);
  EXPECT_EQ(saved.reason, "ページを印刷できませんでした。");
  EXPECT_EQ(ReadBytes(dir / "page.pdf"), Bytes(10, 'o'));
  EXPECT_EQ(Listing(dir.Path()), std::vector<std::string>{"page.pdf"});
}

TEST(SaveFile, AFileProducerCanWriteToADevice) {
  struct stat st {};
  if (::stat("/dev/null", &st) != 0 || !S_ISCHR(st.st_mode)) {
    GTEST_SKIP() << "/dev/null is not available here";
  }
  bool called = false;
  const io::Outcome saved = io::SaveFileFrom("/dev/null", [&](const std::string& scratch) {
    called = true;
    std::ofstream(scratch, std::ios::binary) << "page";
    return std::nullopt;
  });
  EXPECT_EQ(saved.status, io::Status::Ok) << saved.reason;
  EXPECT_TRUE(called);
  ASSERT_EQ(::stat("/dev/null", &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
}

// ---------------------------------------------------------------- signals

// A child process saves "out.wav" with a producer that stops half-way and
// tells the parent; the parent then sends the signal.
class SaveInterrupted : public ::testing::TestWithParam<int> {};

// Whether the file system of `dir` makes files without a name (O_TMPFILE).
bool MakesUnnamedFiles(const std::string& dir) {
  const int fd = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

TEST_P(SaveInterrupted, LeavesNoTemporaryAndEndsByTheSignal) {
  const int sig = GetParam();
  wavtest::TempDir dir;
  WriteBytes(dir / "out.wav", Bytes(10, 'o'));
  int ready[2];
  int gate[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(gate), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(ready[0]);
    ::close(gate[1]);
    // SIGQUIT and SIGXCPU would leave a core file of their own.
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    io::RemoveTemporariesOnSignals();
    // The signal comes before the producer returns.
    (void)io::SaveFile(dir / "out.wav", [&](io::ByteSink& sink) {
      if (!sink.Write(Bytes(300000, 'h'))) _exit(3);
      if (::write(ready[1], "r", 1) != 1) _exit(4);
      char c;
      while (::read(gate[0], &c, 1) < 0) {
      }
      return true;
    });
    _exit(0);
  }
  ::close(ready[1]);
  ::close(gate[0]);
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1) << "the child did not reach the middle of the save";
  std::vector<std::string> during = Listing(dir.Path());
  if (MakesUnnamedFiles(dir.Path())) {
    // Nothing has a name that a kill could leave behind.
    EXPECT_EQ(during, std::vector<std::string>{"out.wav"});
  } else {
    ASSERT_EQ(during.size(), 2u) << "no temporary file to remove";
    EXPECT_EQ(during[0].rfind(".out.wav.", 0), 0u) << during[0];
  }
  ASSERT_EQ(::kill(child, sig), 0);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ::close(ready[0]);
  ::close(gate[1]);
  ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << status;
  EXPECT_EQ(WTERMSIG(status), sig);
  EXPECT_EQ(Listing(dir.Path()), std::vector<std::string>{"out.wav"});
  EXPECT_EQ(ReadBytes(dir / "out.wav"), Bytes(10, 'o'));
}

INSTANTIATE_TEST_SUITE_P(ExitSignals, SaveInterrupted,
                         ::testing::Values(SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGALRM, SIGUSR1,
                                           SIGUSR2, SIGXCPU, SIGVTALRM, SIGPROF, SIGKILL),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

// A real-time signal ends a program as SIGTERM does.
INSTANTIATE_TEST_SUITE_P(RealTime, SaveInterrupted, ::testing::Values(SIGRTMIN + 3),
                         [](const auto&) { return std::string("RTMIN3"); });

// A program run under nohup ignores the hang-up signal: it stays ignored.
TEST(SaveFile, ASignalTheProgramIgnoresStaysIgnored) {
  wavtest::TempDir dir;
  int ready[2];
  int gate[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(gate), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(ready[0]);
    ::close(gate[1]);
    ::signal(SIGHUP, SIG_IGN);
    io::RemoveTemporariesOnSignals();
    const io::Outcome saved = io::SaveFile(dir / "out.wav", [&](io::ByteSink& sink) {
      if (::write(ready[1], "r", 1) != 1) _exit(4);
      char c;
      while (::read(gate[0], &c, 1) < 0) {
      }
      return sink.Write(kNew);
    });
    _exit(saved.status == io::Status::Ok ? 0 : 5);
  }
  ::close(ready[1]);
  ::close(gate[0]);
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  ASSERT_EQ(::kill(child, SIGHUP), 0);
  ASSERT_EQ(::write(gate[1], "g", 1), 1);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ::close(ready[0]);
  ::close(gate[1]);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(ReadBytes(dir / "out.wav"), kNew);
}

// A signal taken by another thread of the program while the saving thread
// is inside a step that must not be cut waits for the step to end: then
// no temporary file is left, and the target is either the old file or the
// new one, whole. The hook sends SIGTERM to the second thread inside the
// step and lets the save go on only once that thread's handler waits for
// it (where the handler would not wait, the program ends inside the step).
struct HeldCase {
  const char* name;
  io::HeldStep step;
  bool namedTemporaries;
  bool readOnlyFolder;  // the save writes in place
  // The target once the signal has ended the program: the new file, or
  // either file whole (the save may or may not get to its rename first).
  bool endsNew;
};

std::ostream& operator<<(std::ostream& out, const HeldCase& c) { return out << c.name; }

class SignalOnAnotherThread : public ::testing::TestWithParam<HeldCase> {};

pthread_t gSignalledThread;
io::HeldStep gSignalledStep;

void SignalTheOtherThread(io::HeldStep step) {
  if (step != gSignalledStep) return;
  if (::pthread_kill(gSignalledThread, SIGTERM) != 0) _exit(6);
  while (!io::ExitSignalWaiting()) ::sched_yield();
}

TEST_P(SignalOnAnotherThread, WaitsForTheHeldStep) {
  const HeldCase& c = GetParam();
  wavtest::TempDir dir;
  if (!c.namedTemporaries && !c.readOnlyFolder && !MakesUnnamedFiles(dir.Path())) {
    GTEST_SKIP() << "the file system makes no unnamed files";
  }
  const std::string box = dir / "box";
  const std::string file = box + "/out.wav";
  const Bytes old(10, 'o');
  ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
  ASSERT_EQ(::mkdir(box.c_str(), 0755), 0);
  WriteBytes(file, old);
  ASSERT_EQ(::chmod(file.c_str(), 0666), 0);
  if (c.readOnlyFolder) {
    ASSERT_EQ(::chmod(box.c_str(), 0555), 0);
  }
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Root may write into any folder: the save runs as "nobody".
    if (c.readOnlyFolder && ::geteuid() == 0 &&
        (::setgroups(0, nullptr) != 0 || ::setgid(wavtest::kNobody) != 0 ||
         ::setuid(wavtest::kNobody) != 0)) {
      _exit(7);
    }
    io::RemoveTemporariesOnSignals();
    std::thread other([] {
      for (;;) ::pause();
    });
    gSignalledThread = other.native_handle();
    gSignalledStep = c.step;
    static io::SaveTestHooks hooks;
    hooks.atHeldStep = SignalTheOtherThread;
    hooks.namedTemporaries = c.namedTemporaries;
    io::SetSaveTestHooks(&hooks);
    (void)SaveBytes(file, kNew);
    // The signal ends the program as soon as the step is done, on the other
    // thread; a save that comes back before it was taken never met it.
    if (!io::ExitSignalWaiting()) _exit(0);
    for (;;) ::pause();
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ::chmod(box.c_str(), 0755);
  ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
  EXPECT_EQ(Listing(box), std::vector<std::string>{"out.wav"});
  const Bytes after = ReadBytes(file);
  if (c.endsNew) {
    EXPECT_TRUE(after == kNew) << "the new file, whole";
  } else {
    EXPECT_TRUE(after == old || after == kNew)
        << "neither file whole: " << after.size() << " bytes";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, SignalOnAnotherThread,
    ::testing::Values(HeldCase{"NamedTemporaryBeforeItsRegistration",
                               io::HeldStep::NamedTemporaryCreated, true, false, false},
                      HeldCase{"UnnamedTemporaryLinkedInBeforeItsRename",
                               io::HeldStep::UnnamedLinkedIn, false, false, true},
                      HeldCase{"FileHalfWrittenInPlace", io::HeldStep::InPlaceHalfWritten, false,
                               true, true}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- shared folders

// In a folder every user may write to, with the sticky bit (/tmp), a name
// may have been planted by another user. The kernel's fs.protected_symlinks
// and fs.protected_regular are 0 on some machines: the save refuses these
// names itself.
struct SharedCase {
  const char* name;
  mode_t folderMode;
  // What lies at "x.wav" and who owns it: 0 is the writer, kFolderOwner the
  // folder's owner, kPlanter a third user.
  enum Kind { DanglingLink, LinkToAFile, File } kind;
  uid_t owner;
  bool refused;
};

constexpr uid_t kFolderOwner = 12345;
constexpr uid_t kPlanter = 12346;

std::ostream& operator<<(std::ostream& out, const SharedCase& c) { return out << c.name; }

class SharedFolders : public ::testing::TestWithParam<SharedCase> {};

TEST_P(SharedFolders, RefuseWhatAnotherUserPlanted) {
  const SharedCase& c = GetParam();
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give the names to other users";
  wavtest::TempDir dir;
  ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
  const std::string shared = dir / "shared";
  const std::string name = shared + "/x.wav";
  const std::string aside = dir / "aside.wav";  // outside the shared folder
  ASSERT_EQ(::mkdir(shared.c_str(), 0755), 0);
  ASSERT_EQ(::chown(shared.c_str(), kFolderOwner, kFolderOwner), 0);
  const Bytes old(300, 'o');
  if (c.kind == SharedCase::LinkToAFile) WriteBytes(aside, old);
  if (c.kind == SharedCase::File) {
    WriteBytes(name, old);
    ASSERT_EQ(::chmod(name.c_str(), 0666), 0);
    ASSERT_EQ(::chown(name.c_str(), c.owner, c.owner), 0);
  } else {
    ASSERT_EQ(::symlink(aside.c_str(), name.c_str()), 0);
    ASSERT_EQ(::lchown(name.c_str(), c.owner, c.owner), 0);
  }
  ASSERT_EQ(::chmod(shared.c_str(), c.folderMode), 0);

  const io::Outcome saved = SaveBytes(name, kNew);
  const std::string written = c.kind == SharedCase::File ? name : aside;
  if (c.refused) {
    EXPECT_EQ(saved.status, io::Status::CannotOpen);
    EXPECT_NE(saved.reason.find("ほかのユーザー"), std::string::npos) << saved.reason;
    if (c.kind == SharedCase::DanglingLink) {
      EXPECT_FALSE(std::filesystem::exists(aside)) << "the planted target was created";
    } else {
      EXPECT_EQ(ReadBytes(written), old);
    }
  } else {
    ASSERT_EQ(saved.status, io::Status::Ok) << saved.reason;
    EXPECT_EQ(ReadBytes(written), kNew);
  }
  if (c.kind != SharedCase::File) {
    EXPECT_TRUE(S_ISLNK(StatOf(name).st_mode));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, SharedFolders,
    ::testing::Values(
        SharedCase{"DanglingLinkOfAnother", 01777, SharedCase::DanglingLink, kPlanter, true},
        SharedCase{"LinkOfAnotherToAFile", 01777, SharedCase::LinkToAFile, kPlanter, true},
        SharedCase{"FileOfAnotherOpenToAll", 01777, SharedCase::File, kPlanter, true},
        SharedCase{"FileOfAnotherInAGroupFolder", 01770, SharedCase::File, kPlanter, true},
        SharedCase{"OwnLink", 01777, SharedCase::DanglingLink, 0, false},
        SharedCase{"LinkOfTheFoldersOwner", 01777, SharedCase::DanglingLink, kFolderOwner, false},
        SharedCase{"OwnFile", 01777, SharedCase::File, 0, false},
        SharedCase{"FileOfTheFoldersOwner", 01777, SharedCase::File, kFolderOwner, false},
        // Links are kept out of world-writable folders only, as the kernel
        // keeps them; and a folder without the sticky bit lets anyone
        // replace its names anyway.
        SharedCase{"LinkOfAnotherInAGroupFolder", 01770, SharedCase::LinkToAFile, kPlanter, false},
        SharedCase{"LinkOfAnotherWithoutTheStickyBit", 0777, SharedCase::LinkToAFile, kPlanter,
                   false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- extended attributes

// An access ACL in the kernel's form (system.posix_acl_access): the owner
// rw-, user `user` rw-, the group r--, mask rw-, others ---.
std::string AccessAcl(std::uint32_t user) {
  std::string acl;
  const auto le = [&](std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) acl += static_cast<char>((value >> (8 * i)) & 0xFF);
  };
  le(2, 4);  // version
  const auto entry = [&](int tag, int perm, std::uint32_t id) {
    le(static_cast<std::uint32_t>(tag), 2);
    le(static_cast<std::uint32_t>(perm), 2);
    le(id, 4);
  };
  constexpr std::uint32_t kNone = 0xFFFFFFFFu;
  entry(0x01, 6, kNone);  // user_obj
  entry(0x02, 6, user);   // user
  entry(0x04, 4, kNone);  // group_obj
  entry(0x10, 6, kNone);  // mask
  entry(0x20, 0, kNone);  // other
  return acl;
}

std::optional<std::string> Attribute(const std::string& path, const char* name) {
  char value[4096];
  const ssize_t n = ::lgetxattr(path.c_str(), name, value, sizeof value);
  if (n < 0) return std::nullopt;
  return std::string(value, static_cast<std::size_t>(n));
}

bool SetAttribute(const std::string& path, const char* name, const std::string& value) {
  return ::lsetxattr(path.c_str(), name, value.data(), value.size(), 0) == 0;
}

// A 640 file that gives one more user write access through its ACL, and a
// note of the user's: both stay, and so does the mode.
TEST(SaveFile, AReplacedFileKeepsItsAclAndExtendedAttributes) {
  wavtest::TempDir dir;
  const std::string file = dir / "out.wav";
  WriteBytes(file, Bytes(10, 'o'));
  ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
  const std::string acl = AccessAcl(12347);
  if (!SetAttribute(file, "system.posix_acl_access", acl) ||
      !SetAttribute(file, "user.note", "take-me")) {
    GTEST_SKIP() << "the file system of " << dir.Path() << " keeps no ACL or user attributes";
  }
  const struct stat before = StatOf(file);
  const io::Outcome saved = SaveBytes(file, kNew);
  ASSERT_EQ(saved.status, io::Status::Ok) << saved.reason;
  EXPECT_EQ(ReadBytes(file), kNew);
  EXPECT_EQ(Attribute(file, "system.posix_acl_access"), acl) << "the ACL was lost";
  EXPECT_EQ(Attribute(file, "user.note"), "take-me");
  EXPECT_EQ(StatOf(file).st_mode, before.st_mode);
  EXPECT_EQ(Listing(dir.Path()), std::vector<std::string>{"out.wav"});
}

// A folder's default ACL gives a new file an ACL: a replacement keeps the
// file's own, none, and no more.
TEST(SaveFile, AReplacementTakesNothingFromTheFoldersDefaultAcl) {
  wavtest::TempDir dir;
  const std::string file = dir / "out.wav";
  WriteBytes(file, Bytes(10, 'o'));
  ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
  if (!SetAttribute(dir.Path(), "system.posix_acl_default", AccessAcl(12347))) {
    GTEST_SKIP() << "the file system of " << dir.Path() << " keeps no default ACL";
  }
  const io::Outcome saved = SaveBytes(file, kNew);
  ASSERT_EQ(saved.status, io::Status::Ok) << saved.reason;
  EXPECT_EQ(Attribute(file, "system.posix_acl_access"), std::nullopt);
  EXPECT_EQ(StatOf(file).st_mode & 07777, 0644u);
  // A new file gets what the folder gives, as a shell's ">" would.
  ASSERT_EQ(SaveBytes(dir / "new.wav", kNew).status, io::Status::Ok);
  EXPECT_NE(Attribute(dir / "new.wav", "system.posix_acl_access"), std::nullopt);
}

// An attribute that only root may set (here the file's capabilities,
// security.capability) cannot be given to a replacement made by another
// user: the file is written in place and stays the same file.
TEST(SaveFile, AnAttributeTheWriterCannotSetMakesTheSaveWriteInPlace) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can set the attribute to keep";
  wavtest::TempDir dir;
  ASSERT_EQ(::chmod(dir.Path().c_str(), 0777), 0);
  const std::string file = dir / "out.wav";
  WriteBytes(file, Bytes(10, 'o'));
  ASSERT_EQ(::chown(file.c_str(), wavtest::kNobody, wavtest::kNobody), 0);
  ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
  // Version 2 capabilities: CAP_NET_BIND_SERVICE permitted.
  std::string caps(20, '\0');
  caps[3] = 0x02;
  caps[5] = 0x04;
  if (!SetAttribute(file, "security.capability", caps) ||
      !SetAttribute(file, "user.note", "take-me")) {
    GTEST_SKIP() << "the file system of " << dir.Path() << " keeps no such attributes";
  }
  const ino_t inode = StatOf(file).st_ino;
  const int code = AsOrdinaryUser([&] {
    const io::Outcome saved = SaveBytes(file, kNew);
    return saved.status == io::Status::Ok ? 0 : 1 + static_cast<int>(saved.status);
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(ReadBytes(file), kNew);
  EXPECT_EQ(StatOf(file).st_ino, inode) << "the file was replaced";
  EXPECT_EQ(Attribute(file, "user.note"), "take-me");
  EXPECT_EQ(Listing(dir.Path()), std::vector<std::string>{"out.wav"});
}

// ---------------------------------------------------------------- descriptors

// A descriptor made non-blocking by whoever shares it (a pipe) takes every
// byte, in order, as the reader makes room.
TEST(WriteToDescriptor, WaitsForRoomOnANonBlockingPipe) {
  int ends[2];
  ASSERT_EQ(::pipe2(ends, O_CLOEXEC | O_NONBLOCK), 0);
  Bytes big(1 << 20);
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<std::uint8_t>(i * 7);
  Bytes got;
  std::thread reader([&] {
    std::uint8_t block[4096];
    for (;;) {
      pollfd p{ends[0], POLLIN, 0};
      ::poll(&p, 1, -1);
      const ssize_t n = ::read(ends[0], block, sizeof block);
      if (n == 0) break;
      if (n > 0) got.insert(got.end(), block, block + n);
    }
  });
  const io::Outcome written =
      io::WriteToDescriptor(ends[1], [&](io::ByteSink& sink) { return sink.Write(big); });
  ::close(ends[1]);
  reader.join();
  ::close(ends[0]);
  EXPECT_EQ(written.status, io::Status::Ok) << written.reason;
  EXPECT_TRUE(got == big) << got.size() << " bytes";
}

// A producer that writes a file by name gets one in memory; its bytes go
// to the descriptor from where it stands.
TEST(WriteToDescriptor, TakesAFileProducer) {
  wavtest::TempDir dir;
  const int fd = ::open((dir / "out").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, "HDR\n", 4), 4);
  const io::Outcome written = io::WriteToDescriptorFrom(fd, [](const std::string& scratch) {
    std::ofstream(scratch, std::ios::binary | std::ios::trunc) << "page";
    return std::nullopt;
  });
  ::close(fd);
  EXPECT_EQ(written.status, io::Status::Ok) << written.reason;
  const std::string expected = "HDR\npage";
  EXPECT_EQ(ReadBytes(dir / "out"), Bytes(expected.begin(), expected.end()));
}

}  // namespace
