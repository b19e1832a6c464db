// The safe save on its own: symbolic links followed to files that do not
// exist yet, files that may be written but not replaced, the printer's kind
// of producer that writes a file by name, and no temporary file left behind
// by a failure or by the signals that end a program.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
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
      // Root's files, unless another user owns them; "nobody" writes.
      const uid_t fileOwner = c.fileOfAnotherUser ? 12346 : wavtest::kNobody;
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
                      InPlaceCase{"StickyFolderOfAnotherUser", Folder::StickyOfOthers, true, 9000},
                      InPlaceCase{"OwnerThatTheReplacementCouldNotKeep", Folder::OpenToAll, true,
                                  100}),
    [](const auto& info) { return std::string(info.param.name); });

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

TEST_P(SaveInterrupted, RemovesTheTemporaryAndEndsByTheSignal) {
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
  ASSERT_EQ(during.size(), 2u) << "no temporary file to remove";
  EXPECT_EQ(during[0].rfind(".out.wav.", 0), 0u) << during[0];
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

INSTANTIATE_TEST_SUITE_P(ExitSignals, SaveInterrupted, ::testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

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

}  // namespace
