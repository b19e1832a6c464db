// The coefficient file on disk: ReadCoefficientFile and the view's
// load-coefficients command.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "TempFolder.h"
#include "fw/scripted/ScriptedHost.h"
#include "io/CoeffFile.h"
#include "res/Resources.h"
#include "view/TapwrightView.h"

namespace {

using viewtest::TempFolder;

TEST(CoeffFileReadTest, ReadsAFile) {
  TempFolder folder("coeff");
  ASSERT_TRUE(folder.ok());
  const io::CoeffFileResult r = io::ReadCoefficientFile(folder.Write("h.txt", "0.5\n-0.25\n"));
  EXPECT_EQ(r.status, io::Status::Ok);
  EXPECT_EQ(r.coefficients.count, 2);
  EXPECT_EQ(r.coefficients.values[1], -0.25);
}

// A FIFO has no size to ask for and cannot be rewound, so the reader has to take the text front to
// back until it ends. The last three checks compare the result with that of a regular file holding
// the same text.
TEST(CoeffFileReadTest, AFifoReadsLikeAFile) {
  TempFolder folder("coeff");
  ASSERT_TRUE(folder.ok());
  const std::string fifo = folder.Path("h.fifo");
  // The FIFO has to exist before the writer starts: std::ofstream would otherwise create a regular
  // file under that name.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // The writer's open waits for the reader's, and its close ends the text.
  std::thread writer([&] { std::ofstream(fifo, std::ios::binary) << "0.5\n-0.25\n"; });
  const io::CoeffFileResult r = io::ReadCoefficientFile(fifo);
  // A std::thread destroyed while still joinable ends the whole process, so the join comes before
  // the checks.
  writer.join();
  const io::CoeffFileResult file = io::ReadCoefficientFile(folder.Write("h.txt", "0.5\n-0.25\n"));
  EXPECT_EQ(r.status, io::Status::Ok);
  EXPECT_EQ(r.coefficients.count, 2);
  EXPECT_EQ(r.coefficients.values, file.coefficients.values);
  EXPECT_EQ(r.coefficients.stop, file.coefficients.stop);
  EXPECT_EQ(r.coefficients.reason, file.coefficients.reason);
}

TEST(CoeffFileReadTest, MissingFileCannotBeOpenedAndSaysWhy) {
  TempFolder folder("coeff");
  ASSERT_TRUE(folder.ok());
  const io::CoeffFileResult r = io::ReadCoefficientFile(folder.Path("missing.txt"));
  EXPECT_EQ(r.status, io::Status::CannotOpen);
  EXPECT_EQ(r.reason, "ファイルを開けませんでした（そのようなファイルやフォルダはありません）。");
}

TEST(CoeffFileReadTest, FolderCannotBeOpened) {
  TempFolder folder("coeff");
  ASSERT_TRUE(folder.ok());
  // On Linux a folder can be opened read-only and only the read fails, so a bare open followed by
  // a read would not by itself give CannotOpen.
  EXPECT_EQ(io::ReadCoefficientFile(folder.Path("")).status, io::Status::CannotOpen);
}

TEST(CoeffFileReadTest, EndlessDeviceIsReadOnlyToItsFirstText) {
  // /dev/zero never ends: a NUL is not a number, so the reading stops there.
  const io::CoeffFileResult r = io::ReadCoefficientFile("/dev/zero");
  // Ok says only that the reading itself did not fail. That no number was found shows in the count
  // and in the stop reason.
  EXPECT_EQ(r.status, io::Status::Ok);
  EXPECT_EQ(r.coefficients.stop, io::CoeffStop::NotANumber);
  EXPECT_EQ(r.coefficients.count, 0);
}

TEST(CoeffFileReadTest, FileThatFailsWhileReadingIsAReadError) {
  // The kernel refuses to read the unmapped page at address 0 of the
  // process's memory with an I/O error, also for root.
  const io::CoeffFileResult r = io::ReadCoefficientFile("/proc/self/mem");
  // The open succeeds here and the first read fails, which sets this case apart from the missing
  // file above.
  EXPECT_EQ(r.status, io::Status::ReadError);
  EXPECT_FALSE(r.reason.empty());
}

class CoeffLoadTest : public ::testing::Test {
 protected:
  CoeffLoadTest() : view(host) {}
  // ASSERT_ macros cannot be used in a constructor, and a fatal failure in SetUp also keeps the
  // test body from running.
  void SetUp() override { ASSERT_TRUE(folder.ok()); }

  // Chooses `path` in the chooser and runs the command.
  void Load(const std::string& path) {
    // The answer is queued first, because the command asks for its file while it runs.
    host.AnswerFile(path);
    view.OnFirLoad();
  }

  // The order of the members matters: the view is built from the host, so the host is declared
  // before it and destroyed after it.
  TempFolder folder{"coeff"};
  fw::scripted::ScriptedHost host{res::HostResourceTable()};
  CTapwrightView view;
};

TEST_F(CoeffLoadTest, OffersTheLastNameInAnOpenChooser) {
  host.CancelFile();
  view.OnFirLoad();
  // The request is recorded even though the chooser is cancelled, so its fields can be checked
  // without a file.
  ASSERT_EQ(host.fileRequests.size(), 1u);
  const fw::FileDialogRequest& request = host.fileRequests[0];
  EXPECT_TRUE(request.open);
  EXPECT_EQ(request.initialName, std::optional<std::string>("coeff0.txt"));
  EXPECT_EQ(request.flags, 6u);
  EXPECT_FALSE(request.defaultExt.has_value());
  EXPECT_FALSE(request.filter.has_value());
}

TEST_F(CoeffLoadTest, LoadsTheNumbersSetsTheFlagsAndRepaints) {
  // Set beforehand so that the 0 expected below shows that the load cleared it.
  view.m_filtered = 1;
  const std::string path = folder.Write("three.txt", "0.5\n0.5\n0.25\n");
  Load(path);
  EXPECT_EQ(view.m_tapCount, 3);
  EXPECT_EQ(view.m_coeff[0], 0.5);
  EXPECT_EQ(view.m_coeff[1], 0.5);
  EXPECT_EQ(view.m_coeff[2], 0.25);
  // ASSERT ends the test at the first stray value, where EXPECT could report hundreds of them.
  for (int k = 3; k < pass::kMaxTaps; ++k) ASSERT_EQ(view.m_coeff[k], 0.0) << k;
  EXPECT_EQ(view.m_coeffLoaded, 1);
  EXPECT_EQ(view.m_filtered, 0);
  EXPECT_EQ(view.m_coeffFileName, path);
  EXPECT_EQ(host.invalidations, std::vector<bool>{true});
  EXPECT_TRUE(host.messages.empty());
  EXPECT_EQ(host.waitCursorDepth, 0);
}

TEST_F(CoeffLoadTest, ReloadClearsTheOldTaps) {
  Load(folder.Write("ten.txt", "1 2 3 4 5 6 7 8 9 10"));
  ASSERT_EQ(view.m_tapCount, 10);
  Load(folder.Write("three.txt", "0.1 0.2 0.3"));
  EXPECT_EQ(view.m_tapCount, 3);
  // This is 0.1 rounded to single precision and widened to double. Numbers such as 0.5 and 0.25
  // are exact in both and would not show the rounding.
  EXPECT_EQ(view.m_coeff[0], 0.100000001490116119384765625);
  // Entries 3 to 9 held 4 to 10 from the first file.
  for (int k = 3; k < 10; ++k) EXPECT_EQ(view.m_coeff[k], 0.0) << k;
  EXPECT_EQ(host.fileRequests.back().initialName, folder.Path("ten.txt"));
}

TEST_F(CoeffLoadTest, EmptyFileLoadsZeroTaps) {
  // A leftover value, to show that even a file without numbers clears the table. Such a file still
  // counts as loaded, with zero taps.
  view.m_coeff[0] = 3.0;
  Load(folder.Write("empty.txt", ""));
  EXPECT_EQ(view.m_tapCount, 0);
  EXPECT_EQ(view.m_coeff[0], 0.0);
  EXPECT_EQ(view.m_coeffLoaded, 1);
  EXPECT_EQ(host.invalidations.size(), 1u);
}

TEST_F(CoeffLoadTest, CancelChangesNothing) {
  Load(folder.Write("two.txt", "0.5 0.5"));
  view.m_filtered = 1;
  host.CancelFile();
  view.OnFirLoad();
  EXPECT_EQ(view.m_tapCount, 2);
  EXPECT_EQ(view.m_coeff[0], 0.5);
  EXPECT_EQ(view.m_filtered, 1);
  EXPECT_EQ(view.m_coeffFileName, folder.Path("two.txt"));
  // The one repaint belongs to the load at the top; the cancel asks for none.
  EXPECT_EQ(host.invalidations.size(), 1u);
  EXPECT_TRUE(host.messages.empty());
}

TEST_F(CoeffLoadTest, FileThatCannotBeOpenedKeepsOnlyItsPath) {
  const std::string missing = folder.Path("missing.txt");
  Load(missing);
  EXPECT_EQ(view.m_coeffFileName, missing);
  EXPECT_EQ(view.m_coeffLoaded, 0);
  // Ten is the count a new view starts with, since nothing has been loaded before.
  EXPECT_EQ(view.m_tapCount, 10);
  EXPECT_TRUE(host.invalidations.empty());
  EXPECT_TRUE(host.messages.empty());

  // The next run of the command offers the path that failed.
  host.CancelFile();
  view.OnFirLoad();
  EXPECT_EQ(host.fileRequests.back().initialName, missing);
}

TEST_F(CoeffLoadTest, FileThatBreaksOffChangesNothingAndSaysSo) {
  Load(folder.Write("two.txt", "0.5 0.5"));
  view.m_filtered = 1;
  Load("/proc/self/mem");
  EXPECT_EQ(view.m_tapCount, 2);
  EXPECT_EQ(view.m_coeff[0], 0.5);
  EXPECT_EQ(view.m_filtered, 1);
  EXPECT_EQ(view.m_coeffFileName, "/proc/self/mem");
  EXPECT_EQ(host.invalidations.size(), 1u);
  // A file that breaks off is reported with a message, while one that cannot be opened is not. In
  // both cases the new path is kept and the taps stay as they were.
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_NE(host.messages[0].text.find("係数ファイル"), std::string::npos);
}

TEST_F(CoeffLoadTest, LoadAfterFilteringMakesTheNextPaintFilterAgain) {
  view.m_coeffLoaded = 1;
  view.m_waveLoaded = 1;
  view.m_filtered = 1;
  Load(folder.Write("one.txt", "1.0"));
  EXPECT_EQ(view.m_filtered, 0);
  EXPECT_EQ(view.m_waveLoaded, 1);
}

TEST_F(CoeffLoadTest, FourHundredAndOneNumbersGiveFourHundredTaps) {
  std::string text;
  // Entry i - 1 receives the number i, so the last entry, 399, holds 400 and the number 401 finds
  // no place.
  for (int i = 1; i <= 401; ++i) text += std::to_string(i) + "\n";
  Load(folder.Write("many.txt", text));
  EXPECT_EQ(view.m_tapCount, 400);
  EXPECT_EQ(view.m_coeff[399], 400.0);
}

}  // namespace
