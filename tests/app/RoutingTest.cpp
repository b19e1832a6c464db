// Command routing, offscreen: a triggered action goes to the view's table,
// then to the application's, then to the frame's standard commands; the
// program's commands reach the real view, About and the keys do what their
// items do, and the editing keys do nothing.
#include <gtest/gtest.h>

#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <string>
#include <tuple>
#include <vector>

#include "AppTestSupport.h"
#include "app/CmdTarget.h"
#include "fw/scripted/ScriptedHost.h"
#include "qt/QtDialog.h"
#include "res/Resources.h"
#include "res/resource.h"
#include "view/TapwrightView.h"

namespace {

// Records who was asked for which command, and takes the ids of its table.
struct Journal {
  // One entry per OnCmdMsg call, in call order. Both spies append to this one list, so a test can
  // compare the order across view and application, not just who was asked.
  std::vector<std::string> asked;
};

// Stands in for the real view in the route. It keeps a reference to the journal, so the journal
// must be declared before it and outlive it.
class SpyView : public fw::View {
 public:
  SpyView(fw::Host& host, Journal& journal) : fw::View(host), m_journal(journal) {}
  void OnDraw(fw::Surface&) override {}
  bool OnCmdMsg(int id) override {
    m_journal.asked.push_back("view " + std::to_string(id));
    // Answers from the real view's command table but runs no handler, so no dialog opens. A true
    // result ends the route at the view; false sends the command on to the application.
    return fw::HasCommand(CTapwrightView::CommandTable(), id);
  }

 private:
  Journal& m_journal;
};

// The application's side of the route, built like SpyView: it logs the question, then answers from
// the real application's table. It shares the view's journal, and the same lifetime rule holds.
class SpyApp : public CCmdTarget {
 public:
  explicit SpyApp(Journal& journal) : m_journal(journal) {}
  bool OnCmdMsg(int id) override {
    m_journal.asked.push_back("app " + std::to_string(id));
    // Returning false here leaves the command to the frame, as the exit test below relies on.
    return fw::HasCommand(CTapwrightApp::CommandTable(), id);
  }

 private:
  Journal& m_journal;
};

// A command id and the whole journal expected after one trigger. An extra, missing or swapped
// entry fails the comparison.
struct RouteCase {
  int command;
  std::vector<std::string> asked;
};

class Routing : public ::testing::TestWithParam<RouteCase> {};

// Builds a real frame around the two spies and triggers the frame's own action, so the path from
// menu item to command table is the one under test. The locals are destroyed in reverse order: the
// frame goes before the view and application it was given, and the journal goes last.
TEST_P(Routing, ATriggeredItemAsksTheViewThenTheApplication) {
  Journal journal;
  fw::scripted::ScriptedHost host{res::HostResourceTable()};
  SpyView view(host, journal);
  SpyApp app(journal);
  CMainFrame frame(view, app);
  ASSERT_TRUE(frame.LoadFrame(IDR_MAINFRAME));
  QAction* item = frame.CommandAction(GetParam().command);
  // Stops here if the frame has no action for the id, since the next line would go through a null
  // pointer.
  ASSERT_NE(item, nullptr);
  // The journal is read straight after this call, so the routing has to be finished when trigger()
  // returns; no event loop runs in between.
  item->trigger();
  EXPECT_EQ(journal.asked, GetParam().asked);
}

// The journal of a command found in the view's table: one entry, because the application is not
// asked once the view has taken it.
std::vector<std::string> ViewOnly(int id) { return {"view " + std::to_string(id)}; }
// The journal of a command the view passes on. It tells that the application was asked second, not
// that the application took it.
std::vector<std::string> ViewThenApp(int id) {
  return {"view " + std::to_string(id), "app " + std::to_string(id)};
}

// The first eight commands must stop at the view; the last five must pass it. Moving a command
// from one table to the other therefore needs its row changed here too.
INSTANTIATE_TEST_SUITE_P(
    Commands, Routing,
    ::testing::Values(RouteCase{ID_FIR_LOAD, ViewOnly(ID_FIR_LOAD)},
                      RouteCase{ID_FIR_FS, ViewOnly(ID_FIR_FS)},
                      RouteCase{ID_WAVE_READ, ViewOnly(ID_WAVE_READ)},
                      RouteCase{ID_WAVE_WRITE, ViewOnly(ID_WAVE_WRITE)},
                      RouteCase{ID_DRAW_SWITCH, ViewOnly(ID_DRAW_SWITCH)},
                      RouteCase{ID_DRAW_RANGE, ViewOnly(ID_DRAW_RANGE)},
                      RouteCase{ID_FILE_PRINT, ViewOnly(ID_FILE_PRINT)},
                      RouteCase{ID_FILE_PRINT_PREVIEW, ViewOnly(ID_FILE_PRINT_PREVIEW)},
                      RouteCase{ID_APP_ABOUT, ViewThenApp(ID_APP_ABOUT)},
                      RouteCase{ID_FILE_PRINT_SETUP, ViewThenApp(ID_FILE_PRINT_SETUP)},
                      RouteCase{ID_FILE_NEW, ViewThenApp(ID_FILE_NEW)},
                      RouteCase{ID_EDIT_COPY, ViewThenApp(ID_EDIT_COPY)},
                      RouteCase{ID_VIEW_STATUS_BAR, ViewThenApp(ID_VIEW_STATUS_BAR)}));

// Exit is in neither spy's table, so it runs through the whole route and the frame itself has to
// act on it.
TEST(RoutingExit, ExitClosesTheWindowAfterViewAndApplicationPassed) {
  Journal journal;
  fw::scripted::ScriptedHost host{res::HostResourceTable()};
  SpyView view(host, journal);
  SpyApp app(journal);
  CMainFrame frame(view, app);
  ASSERT_TRUE(frame.LoadFrame(IDR_MAINFRAME));
  // The window has to be showing first, otherwise the check that it is no longer visible would
  // pass without any close.
  frame.show();
  frame.CommandAction(ID_APP_EXIT)->trigger();
  EXPECT_FALSE(frame.isVisible());
  EXPECT_EQ(journal.asked, ViewThenApp(ID_APP_EXIT));
}

// The workspace fields that a command of the shell could touch.
auto Workspace(const CTapwrightView& v) {
  // make_tuple copies the values, so a snapshot taken before an action does not follow later
  // changes in the view. A field not listed here can change without these tests noticing, so a new
  // field that a shell command might touch belongs in the list.
  return std::make_tuple(v.m_fs, v.m_nyquist, v.m_displayMode, v.m_coeffLoaded, v.m_waveLoaded,
                         v.m_filtered, v.m_tapCount, v.m_freqYMax, v.m_freqYOffset, v.m_coeffYMax,
                         v.m_coeffXOffset, v.m_coeffFileName);
}

using Commands = apptest::StartedApp;

// Goes the whole way with the real view: item, chooser, background read, loaded fields. The answer
// object is set up before the trigger because the chooser opens while trigger() is running.
TEST_F(Commands, LoadCoefficientsOpensTheChooserOfTheRealViewAndLoadsTheChosenFile) {
  const QString file = QStringLiteral(TAPWRIGHT_SOURCE_DIR "/examples/coeff0.txt");
  QString preselected;
  apptest::ModalAnswer answer([&](QWidget* modal) {
    auto* chooser = qobject_cast<QFileDialog*>(modal);
    ASSERT_NE(chooser, nullptr);
    // Read before selectFile() replaces the text. The line edit is looked up by the object name it
    // has in Qt's own file dialog, so a native dialog would not offer it.
    preselected = chooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
    chooser->selectFile(file);
    // QFileDialog declares accept() protected, while it is public in QDialog. The cast makes the
    // call possible, and since accept() is virtual the file dialog's override still runs.
    static_cast<QDialog*>(chooser)->accept();
  });
  Action(ID_FIR_LOAD)->trigger();
  EXPECT_EQ(answer.Seen(), QStringLiteral("QFileDialog"));
  EXPECT_EQ(preselected, QStringLiteral("coeff0.txt"));
  // The file is read after the chooser has closed, so the fields below are settled only once the
  // reads are done.
  ASSERT_TRUE(apptest::WaitForReads(*app.View()));
  EXPECT_EQ(app.View()->m_coeffLoaded, 1);
  EXPECT_GT(app.View()->m_tapCount, 0);
  EXPECT_EQ(QString::fromStdString(app.View()->m_coeffFileName), file);
}

// The lambda only collects what it sees while the box is open. The values are compared after
// trigger() has returned, when the box must be gone and the workspace equal to the snapshot.
TEST_F(Commands, AboutOpensModallyClosesWithOkAndLeavesTheWorkspaceAlone) {
  const auto before = Workspace(*app.View());
  bool modal = false;
  QString caption;
  QString version;
  apptest::ModalAnswer answer([&](QWidget* window) {
    auto* about = qobject_cast<fwqt::QtDialog*>(window);
    ASSERT_NE(about, nullptr);
    modal = about->isModal();
    caption = about->windowTitle();
    // The version label is found by the start of its text. If no label matches, version stays
    // empty and the comparison below fails.
    for (QLabel* label : about->findChildren<QLabel*>()) {
      if (label->text().startsWith(QStringLiteral("Tapwright"))) version = label->text();
    }
    // A real click on the OK button ends the dialog, so this also shows that the button is wired
    // up.
    QTest::mouseClick(about->Control(fw::IDOK), Qt::LeftButton);
  });
  Action(ID_APP_ABOUT)->trigger();
  EXPECT_EQ(answer.Seen(), QStringLiteral("fwqt::QtDialog"));
  EXPECT_TRUE(modal);
  EXPECT_EQ(caption, QStringLiteral("Tapwrightのﾊﾞｰｼﾞｮﾝ情報"));
  EXPECT_EQ(version, QStringLiteral("Tapwright Version 1.0"));
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_EQ(Workspace(*app.View()), before);
}

TEST_F(Commands, CtrlPOpensThePrintDialogAsThePrintItemDoes) {
  Frame().activateWindow();
  // Qt hands shortcuts only to the active window. Without this wait the key could arrive too early
  // and no dialog would open.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&Frame()));
  apptest::ModalAnswer answer(apptest::CloseIt);
  QTest::keyClick(&Frame(), Qt::Key_P, Qt::ControlModifier);
  EXPECT_EQ(answer.Seen(), QStringLiteral("QPrintDialog"));
}

struct InertKey {
  Qt::Key key;
  Qt::KeyboardModifiers modifiers;
};

// Each key is sent to the active window and must open no dialog, keep the window and its title,
// and leave the workspace as it was. The window has to be active here too, or the keys would do
// nothing for the wrong reason.
TEST_F(Commands, EditingPaneAndDocumentKeysChangeNothing) {
  Frame().activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&Frame()));
  const auto before = Workspace(*app.View());
  const InertKey keys[] = {
      {Qt::Key_Z, Qt::ControlModifier},      {Qt::Key_X, Qt::ControlModifier},
      {Qt::Key_C, Qt::ControlModifier},      {Qt::Key_V, Qt::ControlModifier},
      {Qt::Key_Backspace, Qt::AltModifier},  {Qt::Key_Delete, Qt::ShiftModifier},
      {Qt::Key_Insert, Qt::ControlModifier}, {Qt::Key_Insert, Qt::ShiftModifier},
      {Qt::Key_F6, Qt::NoModifier},          {Qt::Key_F6, Qt::ShiftModifier},
      {Qt::Key_N, Qt::ControlModifier},      {Qt::Key_O, Qt::ControlModifier},
      {Qt::Key_S, Qt::ControlModifier},
  };
  for (const InertKey& key : keys) {
    // Names the key in a failure message, for example "Ctrl+Z", because all keys run through the
    // same lines.
    SCOPED_TRACE(QKeySequence(key.modifiers | key.key).toString().toStdString());
    // A fresh answer for each key, so that a dialog seen for one key is not counted for the next;
    // it also closes a dialog that opens unexpectedly, and Seen() then tells its class.
    apptest::ModalAnswer answer(apptest::CloseIt);
    QTest::keyClick(&Frame(), key.key, key.modifiers);
    EXPECT_EQ(answer.Seen(), QString());
    EXPECT_TRUE(Frame().isVisible());
    EXPECT_EQ(Frame().windowTitle(), QStringLiteral("無題 - Tapwright"));
    EXPECT_EQ(Workspace(*app.View()), before);
  }
}

}  // namespace
