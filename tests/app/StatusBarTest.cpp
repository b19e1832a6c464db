// The status bar, offscreen: its five panes, the idle text and the prompts
// of highlighted menu items, and the status-bar and toolbar items.
#include <gtest/gtest.h>

#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>

#include "AppTestSupport.h"
#include "app/LockKeys.h"
#include "res/resource.h"

namespace {

using StatusBar = apptest::StartedApp;

// Checks the panes from left to right: the message pane first, then the four indicators in the
// order of the ids below.
TEST_F(StatusBar, HasTheMessagePaneReadingReadyAndFourLockIndicatorsEmptyOffscreen) {
  CStatusBar& bar = Frame().StatusBar();
  ASSERT_TRUE(bar.IsCreated());
  EXPECT_TRUE(bar.Widget()->isVisible());
  // A hard stop, because the loops below index five panes.
  ASSERT_EQ(bar.GetCount(), 5);
  const int ids[] = {ID_SEPARATOR, ID_INDICATOR_KANA, ID_INDICATOR_CAPS, ID_INDICATOR_NUM,
                     ID_INDICATOR_SCRL};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(bar.GetItemID(i), ids[i]);
  EXPECT_EQ(bar.GetPaneText(0), QStringLiteral("ﾚﾃﾞｨ"));
  // The offscreen platform does not tell the lock keys.
  EXPECT_EQ(QueryLockKeys(), std::nullopt);
  // Starts at 1 to skip the message pane. With the lock keys unknown, every indicator stays empty.
  for (int i = 1; i < 5; ++i) EXPECT_EQ(bar.GetPaneText(i), QString()) << i;
  // The message pane takes the free width, left of the indicators.
  EXPECT_LT(bar.Pane(0)->geometry().right(), bar.Pane(1)->geometry().left());
  EXPECT_GT(bar.Pane(0)->width(), bar.Pane(1)->width());
  EXPECT_EQ(Frame().findChildren<QToolBar*>().size(), 0);
}

// Tests the decision alone, with made-up key states, since offscreen the real keys cannot be read.
// Only two of the keys are switched on, so an indicator that followed the wrong key would show.
TEST(LockIndicators, ShowTheirTextOnlyForTheirOwnLockKey) {
  LockKeyState state;
  state.caps = true;
  state.scroll = true;
  EXPECT_TRUE(IsIndicatorOn(ID_INDICATOR_CAPS, state));
  EXPECT_TRUE(IsIndicatorOn(ID_INDICATOR_SCRL, state));
  EXPECT_FALSE(IsIndicatorOn(ID_INDICATOR_NUM, state));
  EXPECT_FALSE(IsIndicatorOn(ID_INDICATOR_KANA, state));
  // The overwrite indicator belongs to no lock key in this state, so it stays off whatever the
  // keys are.
  EXPECT_FALSE(IsIndicatorOn(ID_INDICATOR_OVR, state));
  // An unknown state counts as off, even for an indicator that was on a few lines above.
  EXPECT_FALSE(IsIndicatorOn(ID_INDICATOR_CAPS, std::nullopt));
}

// Two triggers bring the bar back to its first state, and after each one the check mark must match
// what is on screen.
TEST_F(StatusBar, StatusBarItemHidesAndShowsTheBarAndIsCheckedWhileItShows) {
  QAction* item = Action(ID_VIEW_STATUS_BAR);
  ASSERT_NE(item, nullptr);
  QStatusBar* bar = Frame().StatusBar().Widget();
  EXPECT_TRUE(item->isCheckable());
  EXPECT_TRUE(item->isChecked());
  item->trigger();
  // isHidden() tells whether the bar itself was hidden, independent of whether its window is
  // showing.
  EXPECT_TRUE(bar->isHidden());
  EXPECT_FALSE(item->isChecked());
  item->trigger();
  EXPECT_FALSE(bar->isHidden());
  EXPECT_TRUE(item->isChecked());
}

// The item exists and can be triggered, but there is no toolbar behind it. Window size and client
// area are noted first, so that even a small shift in layout would be caught.
TEST_F(StatusBar, ToolbarItemChangesNothingOnScreen) {
  QAction* item = Action(ID_VIEW_TOOLBAR);
  ASSERT_NE(item, nullptr);
  const QSize size = Frame().size();
  const QRect client = Frame().centralWidget()->geometry();
  item->trigger();
  // Lets posted layout work run, so that a change would have reached the geometry before it is
  // compared.
  QCoreApplication::processEvents();
  EXPECT_FALSE(item->isCheckable());
  EXPECT_EQ(Frame().findChildren<QToolBar*>().size(), 0);
  EXPECT_EQ(Frame().size(), size);
  EXPECT_EQ(Frame().centralWidget()->geometry(), client);
  EXPECT_FALSE(Frame().StatusBar().Widget()->isHidden());
}

// One menu item and the text the message pane must show while the pointer is on it.
struct PromptCase {
  int menu;  // index in the menu bar
  int command;
  QString prompt;
};

// StartedApp already is a test fixture, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class MenuPrompt : public apptest::StartedApp, public ::testing::WithParamInterface<PromptCase> {};

// The pointer on an item of an open menu shows the first line of the item's
// string row, or nothing for the program's own commands; closing the menu
// brings the idle text back.
TEST_P(MenuPrompt, HighlightedItemShowsItsPromptAndClosingTheMenuShowsReady) {
  Frame().show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&Frame()));
  // The menu is reached by its place in the menu bar, so inserting or moving a menu means changing
  // the indexes in the cases below.
  QMenu* menu = Frame().menuBar()->actions().at(GetParam().menu)->menu();
  QAction* item = Action(GetParam().command);
  ASSERT_NE(menu, nullptr);
  ASSERT_NE(item, nullptr);
  // popup() returns at once, unlike exec(), so the test can go on to move the pointer while the
  // menu is open.
  menu->popup(Frame().mapToGlobal(QPoint(10, 10)));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
  // Item geometry is in the menu's own coordinates, which is what mouseMove() expects for that
  // widget.
  QTest::mouseMove(menu, menu->actionGeometry(item).center());
  QCoreApplication::processEvents();
  // Makes sure the pointer landed on the intended item before its prompt is judged.
  EXPECT_EQ(menu->activeAction(), item);
  EXPECT_EQ(Frame().StatusBar().GetPaneText(0), GetParam().prompt);
  menu->hide();
  QCoreApplication::processEvents();
  EXPECT_EQ(Frame().StatusBar().GetPaneText(0), QStringLiteral("ﾚﾃﾞｨ"));
}

// The first three expect an empty pane. This differs from the idle text, so an empty prompt means
// the pane was cleared and not merely left alone.
INSTANTIATE_TEST_SUITE_P(
    Items, MenuPrompt,
    ::testing::Values(PromptCase{0, ID_FIR_LOAD, ""}, PromptCase{1, ID_WAVE_WRITE, ""},
                      PromptCase{2, ID_DRAW_RANGE, ""},
                      PromptCase{3, ID_FILE_PRINT, "作業中のﾌｧｲﾙを印刷"},
                      PromptCase{3, ID_FILE_PRINT_PREVIEW, "印刷ｲﾒｰｼﾞを表示"},
                      PromptCase{3, ID_FILE_PRINT_SETUP, "ﾌﾟﾘﾝﾀ/印刷ｵﾌﾟｼｮﾝの変更"},
                      PromptCase{3, ID_APP_EXIT, "ｱﾌﾟﾘｹｰｼｮﾝを終了し、ﾌｧｲﾙの保存を指示"},
                      PromptCase{4, ID_VIEW_TOOLBAR, "ﾂｰﾙ ﾊﾞｰの 表示/非表示"},
                      PromptCase{4, ID_VIEW_STATUS_BAR, "ｽﾃｰﾀｽ ﾊﾞｰの 表示/非表示"},
                      PromptCase{5, ID_APP_ABOUT, "ﾌﾟﾛｸﾞﾗﾑの情報、ﾊﾞｰｼﾞｮﾝそして著作権を表示"}));

}  // namespace
