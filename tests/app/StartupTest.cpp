// Start-up and end of the application, offscreen: the window it shows, the
// settings it keeps, the version it tells, and a status bar that cannot be
// made.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>
#include <QMessageBox>
#include <QSettings>
#include <QtGlobal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "qt/ViewWidget.h"
#include "res/Version.h"
#include "res/resource.h"
#include "view/TapwrightDoc.h"
#include "view/TapwrightView.h"

namespace {

using Startup = apptest::StartedApp;

// Checks the state right after the fixture's start, with no file loaded: window, icon, view size,
// the link from view to document, and the default sampling frequency.
TEST_F(Startup, ShowsTheUntitledWindowWithItsIconAndRoomForTheWholePicture) {
  EXPECT_TRUE(Frame().isVisible());
  EXPECT_EQ(Frame().windowTitle(), QStringLiteral("無題 - Tapwright"));
  EXPECT_FALSE(Frame().windowIcon().isNull());
  // The list comparison is ordered, so the icon must offer exactly these two sizes with the larger
  // one first.
  EXPECT_EQ(Frame().windowIcon().availableSizes(), (QList<QSize>{QSize(32, 32), QSize(16, 16)}));
  ASSERT_NE(Frame().ViewWidget(), nullptr);
  EXPECT_EQ(Frame().centralWidget(), Frame().ViewWidget());
  // The plots reach x = 600 and y = 480.
  EXPECT_GE(Frame().ViewWidget()->width(), 640);
  // Both minimum sizes leave 40 pixels beyond the plots: 640 - 600 across and 520 - 480 down.
  EXPECT_GE(Frame().ViewWidget()->height(), 520);
  // The view holds its document as the base class, so the application's pointer is converted to
  // the same type before the two are compared.
  EXPECT_EQ(app.View()->GetDocumentBase(), static_cast<fw::Document*>(app.Document()));
  EXPECT_EQ(app.View()->m_fs, 22050.0);
}

// Organization and application name decide where a default QSettings object stores its values, so
// changing either would lose the settings users already have. The version is checked through Qt,
// the dotted form and the version block, which must agree.
TEST_F(Startup, SettingsLiveUnderTheWizardKeyAndTheVersionIsTheBlocks) {
  EXPECT_EQ(QCoreApplication::organizationName(),
            QStringLiteral("Local AppWizard-Generated Applications"));
  EXPECT_EQ(QCoreApplication::applicationName(), QStringLiteral("Tapwright"));
  EXPECT_EQ(QCoreApplication::applicationVersion(), QStringLiteral(TAPWRIGHT_VERSION));
  EXPECT_EQ(res::VersionDotted(), TAPWRIGHT_VERSION);
  EXPECT_EQ(res::VersionValue("FileVersion"), "1, 0, 0, 1");
  EXPECT_EQ(res::VersionValue("ProductName"), "Tapwright ｱﾌﾟﾘｹｰｼｮﾝ");
}

// One bad file must not end the start: the user is told, and the remaining file is still loaded.
// The answer object has to exist before InitInstance() because the message box opens during it.
TEST(CommandLineFiles, OneThatCannotBeOpenedIsToldAndTheWindowStartsWithTheOthers) {
  // mkdtemp writes the folder's real name over the X characters, so this has to be a writable
  // array and not a pointer to a literal.
  char pattern[] = "/tmp/tapwright-start-XXXXXX";
  const std::string dir = mkdtemp(pattern);
  const std::string good = dir + "/c.txt";
  // The temporary stream is closed at the end of this statement, so the text is on disk before the
  // application reads it.
  std::ofstream(good) << "0.5 0.5\n";
  CTapwrightApp app(QStringList{QStringLiteral("tapwright"),
                                QString::fromStdString(dir + "/missing.txt"),
                                QString::fromStdString(good)});
  QString told;
  QPoint boxCentre;
  QPoint frameCentre;
  apptest::ModalAnswer answer([&](QWidget* modal) {
    if (auto* box = qobject_cast<QMessageBox*>(modal)) told = box->text();
    boxCentre = modal->frameGeometry().center();
    // A box without a parent gets a point far away, so the distance check below fails with a
    // readable message instead of the test following a null pointer.
    frameCentre = modal->parentWidget() ? modal->parentWidget()->window()->frameGeometry().center()
                                        : QPoint(-1000, -1000);
    modal->close();
  });
  ASSERT_TRUE(app.InitInstance());
  EXPECT_TRUE(app.MainFrame()->isVisible());
  EXPECT_EQ(answer.Seen(), QStringLiteral("QMessageBox"));
  // The message names the file without its folder and then gives the reason on a second line.
  EXPECT_EQ(told.toStdString(),
            "「missing.txt」を読み込めませんでした。\n"
            "ファイルを開けませんでした（そのようなファイルやフォルダはありません）。");
  // The box stands centred on the window it speaks for.
  EXPECT_LE((boxCentre - frameCentre).manhattanLength(), 2)
      << "box centre " << boxCentre.x() << "," << boxCentre.y() << ", window centre "
      << frameCentre.x() << "," << frameCentre.y();
  // Start-up returns before the good file has been read, so the tap count is valid only after this
  // wait; "0.5 0.5" gives 2 taps.
  ASSERT_TRUE(apptest::WaitForReads(*app.View()));
  EXPECT_EQ(app.View()->m_tapCount, 2);
  // The application is ended before the folder it read from is removed.
  app.ExitInstance();
  std::filesystem::remove_all(dir);
}

// Seeds the settings with one entry too many, starts and ends the application, then reads the
// store again. The first two steps have blocks of their own: the first QSettings writes its values
// out when destroyed, and the application is gone before the result is read.
TEST(RecentFileList, KeepsFourEntriesReadAtStartAndWrittenBackAtTheEnd) {
  {
    QSettings settings(QStringLiteral("Local AppWizard-Generated Applications"),
                       QStringLiteral("Tapwright"));
    // An empty key removes everything in the current group, here the root, so entries left by an
    // earlier test cannot mix in.
    settings.remove(QString());
    settings.beginGroup(QStringLiteral("Recent File List"));
    // Writes File1 to File5, one more than the list keeps, so that the cut at four shows.
    for (int i = 1; i <= 5; ++i)
      settings.setValue(QStringLiteral("File%1").arg(i), QStringLiteral("/tmp/f%1.txt").arg(i));
  }
  {
    CTapwrightApp app(QStringList{QStringLiteral("tapwright")});
    ASSERT_TRUE(app.InitInstance());
    EXPECT_EQ(app.RecentFiles(),
              (QStringList{"/tmp/f1.txt", "/tmp/f2.txt", "/tmp/f3.txt", "/tmp/f4.txt"}));
    app.ExitInstance();
  }
  QSettings settings(QStringLiteral("Local AppWizard-Generated Applications"),
                     QStringLiteral("Tapwright"));
  settings.beginGroup(QStringLiteral("Recent File List"));
  // File5 must be gone from the store, not just skipped on reading.
  EXPECT_EQ(settings.childKeys(), (QStringList{"File1", "File2", "File3", "File4"}));
  EXPECT_EQ(settings.value(QStringLiteral("File4")).toString(), QStringLiteral("/tmp/f4.txt"));
  // Leaving the group first makes the removal below clear the whole store and not just this group.
  settings.endGroup();
  settings.remove(QString());
}

// An application whose status bar names a pane without a string row, so
// that the bar cannot be made.
class AppWithBrokenStatusBar : public CTapwrightApp {
 public:
  AppWithBrokenStatusBar() : CTapwrightApp(QStringList{QStringLiteral("tapwright")}) {}

 protected:
  // The start calls this hook to build its window, so only the pane list differs from the real
  // application and the rest of the start runs unchanged.
  std::unique_ptr<CMainFrame> CreateMainFrame(fw::View& view) override {
    static constexpr int kNoSuchRow[] = {ID_SEPARATOR, ID_INDICATOR_CAPS, 4711};
    return std::make_unique<CMainFrame>(view, *this, kNoSuchRow);
  }
};

// A Qt message handler is a plain function and cannot capture a local list, so the test passes its
// list through this pointer. It is null outside that test.
std::vector<QString>* g_debugLines = nullptr;

void CollectDebug(QtMsgType type, const QMessageLogContext&, const QString& text) {
  // Keeps debug messages only. Other kinds are dropped while this handler is installed, since it
  // replaces Qt's own output.
  if (type == QtDebugMsg && g_debugLines != nullptr) g_debugLines->push_back(text);
}

// The trace line is a debug build's; a release build ends the start silently.
TEST(StatusBarFailure, WritesTheTraceLineInDebugBuildsAndEndsTheStartWithoutAWindow) {
  std::vector<QString> lines;
  g_debugLines = &lines;
  // Installed after the pointer is set, so the first message already finds the list. The old
  // handler is kept to be put back below.
  const QtMessageHandler previous = qInstallMessageHandler(CollectDebug);
  // Starts as true, so that the false expected below can only come from InitInstance().
  bool started = true;
  {
    // The inner block destroys the application while the handler is still installed, and before
    // the search for leftover windows.
    AppWithBrokenStatusBar app;
    started = app.InitInstance();
    EXPECT_EQ(app.MainFrame(), nullptr);
    EXPECT_EQ(app.View(), nullptr);
    EXPECT_EQ(app.Document(), nullptr);
    // Ending must work after a failed start too, when there is no frame, view or document.
    app.ExitInstance();
  }
  qInstallMessageHandler(previous);
  // The list is a local of this test, so the pointer must not outlast it.
  g_debugLines = nullptr;
  EXPECT_FALSE(started);
#ifdef NDEBUG
  EXPECT_EQ(lines, std::vector<QString>{});
#else
  EXPECT_EQ(lines, std::vector<QString>{QStringLiteral("Failed to create status bar\n")});
#endif
  // A frame that was half built and then given up would still be among the top-level widgets.
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    EXPECT_EQ(qobject_cast<QMainWindow*>(widget), nullptr) << "a main window is left";
  }
}

}  // namespace
