// The shell's side of playing: the view's status text in the message pane
// (and the idle text back when it ends), and the playback commands greyed
// and enabled as the view says, also after a change outside a command.
// Nothing here plays: the sound server is never asked for a device.
#include <gtest/gtest.h>

#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTest>

#include "AppTestSupport.h"
#include "io/WavBuilder.h"
#include "res/resource.h"
#include "view/TapwrightView.h"

namespace {

using PlaybackUi = apptest::StartedApp;

TEST_F(PlaybackUi, TheViewsStatusTextStandsInForTheIdleTextUntilItIsCleared) {
  CStatusBar& bar = Frame().StatusBar();
  app.Host().SetStatusText("再生中 入力 0:01.250 / 0:03.000");
  EXPECT_EQ(bar.GetPaneText(0), QStringLiteral("再生中 入力 0:01.250 / 0:03.000"));
  EXPECT_EQ(Frame().IdleText(), QStringLiteral("再生中 入力 0:01.250 / 0:03.000"));

  // An open menu keeps the prompt of its item; the text comes back after.
  Frame().show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&Frame()));
  QMenu* menu = Frame().menuBar()->actions().at(3)->menu();
  menu->popup(Frame().mapToGlobal(QPoint(10, 10)));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
  QTest::mouseMove(menu, menu->actionGeometry(Action(ID_FILE_PRINT)).center());
  QCoreApplication::processEvents();
  app.Host().SetStatusText("再生中 入力 0:01.500 / 0:03.000");
  EXPECT_EQ(bar.GetPaneText(0), QStringLiteral("作業中のﾌｧｲﾙを印刷"));
  menu->hide();
  QCoreApplication::processEvents();
  EXPECT_EQ(bar.GetPaneText(0), QStringLiteral("再生中 入力 0:01.500 / 0:03.000"));

  app.Host().SetStatusText("");
  EXPECT_EQ(bar.GetPaneText(0), QStringLiteral("ﾚﾃﾞｨ"));
}

TEST_F(PlaybackUi, AReadoutUnderTheMouseStandsBeforeThePlaybacksText) {
  CStatusBar& bar = Frame().StatusBar();
  app.Host().SetStatusText("再生中 出力 0:00.100 / 0:03.000");
  app.Host().SetMessageText(std::string("n=5  t=0.000227 s  in=1  out=2"));
  EXPECT_EQ(bar.GetPaneText(0), QStringLiteral("n=5  t=0.000227 s  in=1  out=2"));
  app.Host().SetStatusText("再生中 出力 0:00.125 / 0:03.000");
  EXPECT_EQ(bar.GetPaneText(0), QStringLiteral("n=5  t=0.000227 s  in=1  out=2"));
  app.Host().SetMessageText(std::nullopt);
  EXPECT_EQ(bar.GetPaneText(0), QStringLiteral("再生中 出力 0:00.125 / 0:03.000"));
  app.Host().SetStatusText("");
  EXPECT_EQ(bar.GetPaneText(0), QStringLiteral("ﾚﾃﾞｨ"));
}

TEST_F(PlaybackUi, PlayCommandsFollowTheViewWhenTheHostAsks) {
  for (int id : {ID_WAVE_PLAY_INPUT, ID_WAVE_PLAY_OUTPUT, ID_WAVE_PLAY_STOP, ID_WAVE_PLAY_TOGGLE}) {
    ASSERT_NE(Action(id), nullptr) << id;
    EXPECT_FALSE(Action(id)->isEnabled()) << id;
  }
  // A signal read: the input can be played, the output not yet.
  app.View()->m_waveLoaded = 1;
  app.Host().UpdateCommandUi();
  EXPECT_TRUE(Action(ID_WAVE_PLAY_INPUT)->isEnabled());
  EXPECT_TRUE(Action(ID_WAVE_PLAY_TOGGLE)->isEnabled());
  EXPECT_FALSE(Action(ID_WAVE_PLAY_OUTPUT)->isEnabled());
  EXPECT_FALSE(Action(ID_WAVE_PLAY_STOP)->isEnabled());
  // Any command brings them up to date too.
  app.View()->m_coeffLoaded = 1;
  Frame().RouteCommand(ID_VIEW_TOOLBAR);
  EXPECT_TRUE(Action(ID_WAVE_PLAY_OUTPUT)->isEnabled());
  // The other commands stay enabled.
  for (int id : {ID_FIR_LOAD, ID_WAVE_READ, ID_WAVE_WRITE, ID_FILE_PRINT, ID_APP_ABOUT}) {
    EXPECT_TRUE(Action(id)->isEnabled()) << id;
  }
}

// A 52-byte file of 49 Hz killed the window with SIGFPE on the sound
// library's thread when its input was played: now a message box says which
// rates play, before a device is asked for, and nothing plays.
TEST_F(PlaybackUi, PlayingARateBelowFiftyHertzShowsTheRangeThatPlays) {
  wavtest::TempDir dir;
  const std::string path = dir / "low.wav";
  wavtest::WriteBytes(path, wavtest::Canonical(1, 49, 16, wavtest::Samples16({1, 2, 3, 4})));
  app.View()->ReadWavePath(path);
  ASSERT_EQ(app.View()->m_waveLoaded, 1);
  app.Host().UpdateCommandUi();
  ASSERT_TRUE(Action(ID_WAVE_PLAY_INPUT)->isEnabled());

  QString text;
  apptest::ModalAnswer answer([&](QWidget* modal) {
    if (auto* box = qobject_cast<QMessageBox*>(modal)) text = box->text();
    modal->close();
  });
  Action(ID_WAVE_PLAY_INPUT)->trigger();
  EXPECT_EQ(answer.Seen(), QStringLiteral("QMessageBox"));
  EXPECT_EQ(text, QStringLiteral("音声出力装置はサンプリング周波数 49 Hz の信号を再生できません。\n"
                                 "再生できるのは 50 Hz から 384000 Hz までの信号です。"));
  EXPECT_FALSE(app.View()->GetPlayback().Playing());
  EXPECT_FALSE(Action(ID_WAVE_PLAY_STOP)->isEnabled());
}

}  // namespace
