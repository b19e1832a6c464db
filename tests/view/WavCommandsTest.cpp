// The write command end to end: read, filter, write; the choosers and the
// messages; and every way a save can fail, with the write-error dialog, no
// temporary file left behind and an existing file kept.
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fw/scripted/ScriptedHost.h"
#include "io/LittleEndian.h"
#include "io/OrdinaryUser.h"
#include "io/WavBuilder.h"
#include "res/Resources.h"
#include "res/resource.h"
#include "view/TapwrightView.h"
#include "view/WavWorkspace.h"

namespace {

using fw::scripted::DialogAction;
using wavtest::Bytes;
using wavtest::Cat;
using wavtest::Chunk;
using wavtest::Fmt;
using wavtest::Riff;

// Runs the read and write commands of a real view on files in a temporary folder, while a scripted
// host answers the choosers and records messages, dialogs and repaints. A typical test reads a
// small file, loads a one-tap filter, saves, and compares the bytes, the permissions and the
// folder listing with what they should be. The failing saves use real conditions of the system,
// such as a missing folder, a read-only file, a device, a pipe or a limit on file size, and expect
// the reason in the write-error dialog. Answers must be queued before the command runs, because
// the command asks for them while it is running.
constexpr const char* kReadWaveFirst = "「Waveファイル」→「Wave読み込み」を選択してください。";
constexpr const char* kLoadCoeffFirst = "「FIRフィルタ」→「係数読み込み」を選択してください。";

// The single coefficient 1.0: the filter passes the signal through, except
// that it clips -32768 (and byte 0x00) symmetrically.
void LoadIdentityFilter(CTapwrightView& v) {
  v.m_coeff.fill(0.0);
  v.m_coeff[0] = 1.0;
  v.m_tapCount = 1;
  v.m_coeffLoaded = 1;
  // The write command must run the filter itself; a flag left at 1 would stand for output made
  // with other coefficients.
  v.m_filtered = 0;
}

class WavCommands : public ::testing::Test {
 protected:
  // Reads `file` as in.wav and loads the identity filter.
  // `notes`: the messages that tell rather than refuse (a short data chunk).
  void ReadSignal(const Bytes& file, std::size_t notes = 0) {
    wavtest::WriteBytes(dir / "in.wav", file);
    // The answer is queued first, since OnWaveRead asks the host for a file as it runs.
    host.AnswerFile(dir / "in.wav");
    view.OnWaveRead();
    ASSERT_EQ(host.messages.size(), notes);
    // A refusal comes with another icon, so a message that is not plain information means that the
    // file was not accepted.
    for (const auto& m : host.messages) ASSERT_EQ(m.type, fw::MB_ICONINFORMATION) << m.text;
    // The tests count the messages of the save alone. The chooser requests and repaints of the
    // read are not cleared and still show up in the counts below.
    host.messages.clear();
    ASSERT_EQ(view.m_waveLoaded, 1);
    LoadIdentityFilter(view);
  }

  // Runs the write command onto `path`, ready to close the write-error
  // dialog should it come.
  void Save(const std::string& path) {
    host.AnswerFile(path);
    // When the save succeeds this answer is simply left over, and dialogRuns stays empty.
    host.QueueDialog(IDD_WRERR, {DialogAction::PressOk()});
    view.OnWaveWrite();
  }

  // The write-error dialog came once and showed `reason` under its text.
  ::testing::AssertionResult WriteErrorShown(const std::string& reason) const {
    // Expects exactly one dialog since the fixture was made, so a test can use this for one
    // failing save only. Successful saves before it do no harm, as they open no dialog.
    if (host.dialogRuns.size() != 1 || host.dialogRuns[0].templateId != IDD_WRERR ||
        host.dialogRuns[0].result != fw::IDOK) {
      return ::testing::AssertionFailure() << "no write-error dialog";
    }
    // The texts are those the dialog had when it opened, so the reason must be set by then.
    const auto& texts = host.dialogRuns[0].textsOnOpen;
    const auto shown = texts.find(IDC_STATIC_WRERR_REASON);
    if (shown == texts.end() || shown->second != reason) {
      return ::testing::AssertionFailure()
             << "the dialog showed \"" << (shown == texts.end() ? "" : shown->second)
             << "\", not \"" << reason << "\"";
    }
    return ::testing::AssertionSuccess();
  }

  static constexpr const char* kNoFolder = "保存先のフォルダがありません。";
  static constexpr const char* kTooLarge =
      "ファイルに書き込めませんでした（ファイルの大きさの上限を超えます）。";

  wavtest::TempDir dir;
  // The host stands before the view that refers to it, so it is built earlier and destroyed later.
  fw::scripted::ScriptedHost host{res::HostResourceTable()};
  CTapwrightView view{host};
};

// One canonical file layout; the data are made from the bit depth, and the channel count only
// decides how they are split into frames.
struct RoundTripCase {
  const char* name;
  std::uint16_t channels;
  std::uint16_t bits;
  std::uint32_t rate;
};

class RoundTrip : public WavCommands, public ::testing::WithParamInterface<RoundTripCase> {};

TEST_P(RoundTrip, ReadFilterWithOneWriteGivesTheSameBytes) {
  const RoundTripCase& c = GetParam();
  // The same 2468 samples serve as 2468 mono or 1234 stereo frames. The bytes can come back
  // unchanged only if the ramps avoid -32768 and byte 0x00, which the filter would move up by one
  // step.
  const Bytes data = c.bits == 16 ? wavtest::Samples16(wavtest::Ramp16(2 * 1234))
                                  : wavtest::Samples8(wavtest::Ramp8(2 * 1234));
  const Bytes file = wavtest::Canonical(c.channels, c.rate, c.bits, data);
  ReadSignal(file);
  Save(dir / "out.wav");
  EXPECT_TRUE(host.dialogRuns.empty());
  EXPECT_EQ(host.messages.size(), 0u);
  EXPECT_EQ(view.m_filtered, 1);  // the command filtered first
  EXPECT_EQ(wavtest::ReadBytes(dir / "out.wav"), file);
  // The listing also proves that no temporary file stays in the folder.
  EXPECT_EQ(wavtest::Listing(dir.Path()), (std::vector<std::string>{"in.wav", "out.wav"}));
}

INSTANTIATE_TEST_SUITE_P(Canonical, RoundTrip,
                         ::testing::Values(RoundTripCase{"Mono8", 1, 8, 8000},
                                           RoundTripCase{"Stereo8", 2, 8, 11025},
                                           RoundTripCase{"Mono16", 1, 16, 22050},
                                           RoundTripCase{"Stereo16", 2, 16, 44100}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WavCommands, TheFilterClipsTheMostNegativeSampleSymmetrically) {
  ReadSignal(wavtest::Canonical(1, 8000, 16, wavtest::Samples16({-32768, 32767})));
  Save(dir / "out.wav");
  const Bytes out = wavtest::ReadBytes(dir / "out.wav");
  ASSERT_EQ(out.size(), 48u);
  // -32768 is held at -32767, which is 0x8001 and is stored as 01 80; 32767 is 0x7FFF and stays FF
  // 7F. The samples start after the 44 bytes of the canonical header.
  EXPECT_EQ(Bytes(out.begin() + 44, out.end()), (Bytes{0x01, 0x80, 0xFF, 0x7F}));
}

TEST_F(WavCommands, PythonsWaveModuleReadsTheWrittenFile) {
  if (std::system("python3 -c 'import wave' >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "python3 with its wave module is not installed";
  }
  // 100 samples in two channels are 50 frames, or 200 bytes.
  const Bytes data = wavtest::Samples16(wavtest::Ramp16(2 * 50));
  ReadSignal(wavtest::Canonical(2, 44100, 16, data));
  Save(dir / "out.wav");
  const std::string command =
      "python3 -c 'import sys, wave\n"
      "w = wave.open(sys.argv[1], \"rb\")\n"
      "print(w.getnchannels(), w.getsampwidth(), w.getframerate(), w.getnframes(),"
      " w.readframes(w.getnframes()).hex())' " +
      (dir / "out.wav");
  // The deleter is pclose, so the child process is waited for even when an assertion leaves the
  // test early.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), &::pclose);
  ASSERT_NE(pipe, nullptr);
  std::string output;
  char buffer[4096];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe.get())) output.append(buffer, n);
  std::string hex;
  for (std::uint8_t b : data) {
    char two[3];
    std::snprintf(two, sizeof two, "%02x", b);
    hex += two;
  }
  // In order: channels, bytes per sample, rate, frames, and then the sample data in hex, which
  // must equal the bytes that were read in.
  EXPECT_EQ(output, "2 2 44100 50 " + hex + "\n");
}

TEST_F(WavCommands, TheHeaderIsCanonicalWhateverTheFileThatWasRead) {
  // A format chunk of 18 bytes and a LIST chunk before the data.
  const Bytes data = wavtest::Samples16({1, 2, 3, 4});
  ReadSignal(Riff(Cat({Chunk("fmt ", Fmt(2, 8000, 16, 1, Bytes{0, 0})),
                       Chunk("LIST", Bytes{'I', 'N', 'F', 'O'}), Chunk("data", data)})));
  // A rate set through the dialog afterwards does not reach the file.
  view.m_fs = 22050.0;
  // The rate held in the view is now 22050, but the file below must still carry the 8000 of the
  // file that was read.
  view.m_nyquist = 11025.0;
  Save(dir / "out.wav");
  EXPECT_EQ(wavtest::ReadBytes(dir / "out.wav"), wavtest::Canonical(2, 8000, 16, data));
}

TEST_F(WavCommands, ATruncatedFileIsWrittenAtItsDeclaredLengthWithSilence) {
  // The data chunk declares 6 bytes but holds 2. The read accepts this with one note, which is why
  // ReadSignal is told to expect one.
  ReadSignal(Riff(Cat({Chunk("fmt ", Fmt(1, 8000, 8)), Chunk("data", Bytes{0x90, 0x70}, 6)})), 1);
  Save(dir / "out.wav");
  // The four missing samples are written as 0x80, which is silence in unsigned 8-bit data.
  EXPECT_EQ(wavtest::ReadBytes(dir / "out.wav"),
            wavtest::Canonical(1, 8000, 8, Bytes{0x90, 0x70, 0x80, 0x80, 0x80, 0x80}));
}

TEST_F(WavCommands, ThePartialFrameIsLeftOutOfTheSizes) {
  // 14 data bytes of 16-bit stereo: three whole frames.
  ReadSignal(wavtest::Canonical(2, 8000, 16, wavtest::Samples16({1, 2, 3, 4, 5, 6, 7})));
  // The view keeps the byte count of the file, partial frame included, so the writer must take its
  // sizes from whole frames: 14 / 4 gives 3 frames, or 12 bytes.
  ASSERT_EQ(view.m_dataBytes, 14);
  Save(dir / "out.wav");
  const Bytes out = wavtest::ReadBytes(dir / "out.wav");
  ASSERT_EQ(out.size(), 56u);
  // The size at offset 4 leaves out the first 8 bytes of the file: 44 + 12 - 8 = 48. Offset 40
  // holds the size of the data alone.
  EXPECT_EQ(io::LoadLE32(&out[4]), 48u);
  EXPECT_EQ(io::LoadLE32(&out[40]), 12u);
}

TEST_F(WavCommands, TheSaveChooserProposesTest1Wav) {
  ReadSignal(wavtest::Canonical(1, 8000, 8, Bytes{1, 2}));
  host.CancelFile();
  view.OnWaveWrite();
  // The first request is the chooser of the read command, the second that of the save.
  ASSERT_EQ(host.fileRequests.size(), 2u);
  const fw::FileDialogRequest& r = host.fileRequests[1];
  EXPECT_FALSE(r.open);
  EXPECT_EQ(r.defaultExt, "wav");
  EXPECT_EQ(r.initialName, "test1.wav");
  EXPECT_EQ(r.flags, 6u);
  EXPECT_EQ(r.filter, "WAVE ファイル (*.wav)|*.wav|すべてのファイル (*)|*||");
  EXPECT_TRUE(host.dialogRuns.empty());
  EXPECT_EQ(wavtest::Listing(dir.Path()), std::vector<std::string>{"in.wav"});
  // The view is repainted even when the chooser is cancelled.
  EXPECT_EQ(host.invalidations.back(), true);
}

TEST_F(WavCommands, WithoutASignalTheCommandPointsToTheReadCommand) {
  view.OnWaveWrite();
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text, kReadWaveFirst);
  EXPECT_EQ(host.messages[0].type, fw::MB_ICONEXCLAMATION);
  // The check for a signal comes before the chooser, so the user is not asked for a name that
  // cannot be used.
  EXPECT_TRUE(host.fileRequests.empty());
  EXPECT_EQ(host.invalidations, std::vector<bool>{true});
}

TEST_F(WavCommands, WithoutCoefficientsNothingIsWritten) {
  wavtest::WriteBytes(dir / "in.wav", wavtest::Canonical(1, 8000, 8, Bytes{1, 2}));
  host.AnswerFile(dir / "in.wav");
  view.OnWaveRead();
  view.OnWaveWrite();
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text, kLoadCoeffFirst);
  EXPECT_EQ(host.fileRequests.size(), 1u);  // only the read's chooser
  EXPECT_EQ(view.m_filtered, 0);
  // One repaint from the read and one from the refused write.
  EXPECT_EQ(host.invalidations.size(), 2u);
}

TEST_F(WavCommands, ANewFileGetsTheUsualPermissions) {
  ReadSignal(wavtest::Canonical(1, 8000, 8, Bytes{1, 2}));
  // The umask belongs to the whole process, so it is put back right after the save, before an
  // assertion can leave the test.
  const mode_t old = ::umask(027);
  Save(dir / "out.wav");
  ::umask(old);
  struct stat st {};
  ASSERT_EQ(::stat((dir / "out.wav").c_str(), &st), 0);
  // An ordinary new file asks for 0666, and the umask 027 takes that down to 0640. A temporary
  // file made with tighter permissions would show here.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_GE(host.waitCursorMax, 1);
  EXPECT_EQ(host.waitCursorDepth, 0);
}

TEST_F(WavCommands, AnExistingFileIsReplacedAndKeepsItsPermissions) {
  const Bytes file = wavtest::Canonical(1, 8000, 8, Bytes{1, 2});
  ReadSignal(file);
  // The old file is longer than the 46 bytes of the new one, so any old content left at the end
  // would make the comparison fail.
  wavtest::WriteBytes(dir / "out.wav", Bytes(1000, 'x'));
  // 0604 is a mode that a usual umask does not give, so finding it afterwards shows that it was
  // carried over from the old file.
  ASSERT_EQ(::chmod((dir / "out.wav").c_str(), 0604), 0);
  Save(dir / "out.wav");
  EXPECT_TRUE(host.dialogRuns.empty());
  EXPECT_EQ(wavtest::ReadBytes(dir / "out.wav"), file);
  struct stat st {};
  ASSERT_EQ(::stat((dir / "out.wav").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0604u);
  EXPECT_EQ(wavtest::Listing(dir.Path()), (std::vector<std::string>{"in.wav", "out.wav"}));
}

TEST_F(WavCommands, ASymbolicLinkStaysAndItsFileIsReplaced) {
  const Bytes file = wavtest::Canonical(1, 8000, 8, Bytes{1, 2});
  ReadSignal(file);
  wavtest::WriteBytes(dir / "real.wav", Bytes(10, 'x'));
  // A relative link target counts from the folder of the link, not from the working directory; the
  // save has to resolve it in the same way.
  ASSERT_EQ(::symlink("real.wav", (dir / "link.wav").c_str()), 0);
  Save(dir / "link.wav");
  struct stat st {};
  // lstat looks at the link itself, where stat would follow it and report the file behind.
  ASSERT_EQ(::lstat((dir / "link.wav").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(wavtest::ReadBytes(dir / "real.wav"), file);
}

TEST_F(WavCommands, ADanglingLinkGetsItsFileAndALinkIntoNoFolderShowsTheWriteError) {
  const Bytes file = wavtest::Canonical(1, 8000, 8, Bytes{1, 2});
  ReadSignal(file);
  ASSERT_EQ(::mkdir((dir / "sub").c_str(), 0755), 0);
  ASSERT_EQ(::symlink("sub/new.wav", (dir / "link.wav").c_str()), 0);
  ASSERT_EQ(::symlink("missing/new.wav", (dir / "nowhere.wav").c_str()), 0);
  Save(dir / "link.wav");
  EXPECT_TRUE(host.dialogRuns.empty());
  EXPECT_EQ(wavtest::ReadBytes(dir / "sub/new.wav"), file);
  Save(dir / "nowhere.wav");
  // The save through link.wav opened no dialog, so the one counted here belongs to nowhere.wav.
  EXPECT_TRUE(WriteErrorShown(kNoFolder));
  struct stat st {};
  ASSERT_EQ(::lstat((dir / "link.wav").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_EQ(::lstat((dir / "nowhere.wav").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(wavtest::Listing(dir.Path()),
            (std::vector<std::string>{"in.wav", "link.wav", "nowhere.wav", "sub"}));
}

TEST_F(WavCommands, AFolderThatDoesNotExistShowsTheWriteError) {
  ReadSignal(wavtest::Canonical(1, 8000, 8, Bytes{1, 2}));
  Save(dir / "missing/out.wav");
  EXPECT_TRUE(WriteErrorShown(kNoFolder));
  EXPECT_EQ(wavtest::Listing(dir.Path()), std::vector<std::string>{"in.wav"});
}

TEST_F(WavCommands, AFolderAsTargetShowsTheWriteError) {
  ReadSignal(wavtest::Canonical(1, 8000, 8, Bytes{1, 2}));
  ASSERT_EQ(::mkdir((dir / "sub").c_str(), 0755), 0);
  Save(dir / "sub");
  EXPECT_TRUE(WriteErrorShown("フォルダには書き込めません。"));
  struct stat st {};
  ASSERT_EQ(::stat((dir / "sub").c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  // No temporary file may be left inside the folder that was given as the target either.
  EXPECT_TRUE(wavtest::Listing(dir / "sub").empty());
  EXPECT_EQ(wavtest::Listing(dir.Path()), (std::vector<std::string>{"in.wav", "sub"}));
}

using wavtest::AsOrdinaryUser;

TEST_F(WavCommands, AReadOnlyFileIsKeptAndShowsTheWriteError) {
  ReadSignal(wavtest::Canonical(1, 8000, 8, Bytes{1, 2}));
  const Bytes old(100, 'o');
  wavtest::WriteBytes(dir / "out.wav", old);
  ASSERT_EQ(::chmod((dir / "out.wav").c_str(), 0444), 0);
  // The folder is open to the other user, who could make a file in it and
  // rename it over the target: only the check of the file itself stops it.
  ASSERT_EQ(::chmod(dir.Path().c_str(), 0777), 0);
  // Root may write to a file of mode 0444, so the save runs as another user. The outcome comes
  // back as a number: 1 when the dialog or its reason is wrong, 2 when a message box came as well,
  // 0 when all is as expected.
  const int code = AsOrdinaryUser([&] {
    Save(dir / "out.wav");
    if (!WriteErrorShown("ファイルに書き込めません（アクセスが許可されていません）。")) return 1;
    if (!host.messages.empty()) return 2;
    return 0;
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(wavtest::ReadBytes(dir / "out.wav"), old);
  EXPECT_EQ(wavtest::Listing(dir.Path()), (std::vector<std::string>{"in.wav", "out.wav"}));
}

TEST_F(WavCommands, DevFullIsWrittenInPlaceAndTheFailureShown) {
  struct stat st {};
  if (::stat("/dev/full", &st) != 0 || !S_ISCHR(st.st_mode)) {
    GTEST_SKIP() << "/dev/full is not available here";
  }
  ReadSignal(wavtest::Canonical(1, 8000, 8, Bytes{1, 2}));
  // Writes to /dev/full fail with ENOSPC, which gives a full disk without filling one.
  Save("/dev/full");
  EXPECT_TRUE(
      WriteErrorShown("ファイルに書き込めませんでした（ディスクの空き容量がありません）。"));
  ASSERT_EQ(::stat("/dev/full", &st), 0);
  // Still a character device: the save wrote to it and did not rename an ordinary file over it.
  EXPECT_TRUE(S_ISCHR(st.st_mode));
}

TEST_F(WavCommands, DevNullIsWrittenInPlaceAndNeverReplaced) {
  struct stat st {};
  if (::stat("/dev/null", &st) != 0 || !S_ISCHR(st.st_mode)) {
    GTEST_SKIP() << "/dev/null is not available here";
  }
  ReadSignal(wavtest::Canonical(1, 8000, 8, Bytes{1, 2}));
  host.AnswerFile("/dev/null");
  view.OnWaveWrite();
  EXPECT_TRUE(host.dialogRuns.empty());
  ASSERT_EQ(::stat("/dev/null", &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
}

TEST_F(WavCommands, APipeWithoutReaderIsRefusedAtOnce) {
  ReadSignal(wavtest::Canonical(1, 8000, 8, Bytes{1, 2}));
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0644), 0);
  // Opening a pipe for writing normally waits until a reader comes, which would hang the program
  // here. A non-blocking open fails at once with ENXIO instead.
  Save(dir / "pipe");
  EXPECT_TRUE(WriteErrorShown(
      "書き込み用に開けませんでした（読み手のいないパイプか、つながっていない装置です）。"));
  struct stat st {};
  ASSERT_EQ(::stat((dir / "pipe").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// Limits the size of files this process may write, as a full disk would;
// a write beyond it fails with EFBIG instead of raising SIGXFSZ.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &m_old);
    // The signal would end the process by default; once it is ignored, the write call itself
    // reports the error.
    m_oldHandler = ::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = m_old;
    // Only the soft limit changes, so the destructor can raise it again.
    limit.rlim_cur = bytes;
    m_active = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &m_old);
    ::signal(SIGXFSZ, m_oldHandler);
  }
  bool Active() const { return m_active; }

 private:
  rlimit m_old{};
  void (*m_oldHandler)(int) = SIG_DFL;
  bool m_active = false;
};

TEST_F(WavCommands, AWriteThatFailsHalfWayKeepsTheOldFileAndLeavesNoTemporary) {
  ReadSignal(wavtest::Canonical(2, 44100, 16, wavtest::Samples16(wavtest::Ramp16(2 * 200000))));
  const Bytes old(3000, 'o');
  wavtest::WriteBytes(dir / "out.wav", old);
  {
    // The 800044 bytes of the new file stop at 300000.
    FileSizeLimit limit(300000);
    ASSERT_TRUE(limit.Active());
    // 200000 stereo frames of 16 bits are 800000 bytes plus the header of 44, so the write gets
    // well under way before it fails.
    Save(dir / "out.wav");
  }
  // Checked after the block, when the limit no longer applies to what the test itself may write.
  EXPECT_TRUE(WriteErrorShown(kTooLarge));
  EXPECT_EQ(wavtest::ReadBytes(dir / "out.wav"), old);
  EXPECT_EQ(wavtest::Listing(dir.Path()), (std::vector<std::string>{"in.wav", "out.wav"}));
}

TEST_F(WavCommands, AWriteThatFailsHalfWayOnANewFileLeavesNothing) {
  ReadSignal(wavtest::Canonical(2, 44100, 16, wavtest::Samples16(wavtest::Ramp16(2 * 200000))));
  {
    FileSizeLimit limit(300000);
    ASSERT_TRUE(limit.Active());
    // There is no earlier file here, so the folder must hold nothing but the input afterwards; a
    // partly written new.wav would show in the listing.
    Save(dir / "new.wav");
  }
  EXPECT_TRUE(WriteErrorShown(kTooLarge));
  EXPECT_EQ(wavtest::Listing(dir.Path()), std::vector<std::string>{"in.wav"});
}

}  // namespace
