// The shell's part in studying the filter, offscreen: files named on the
// command line and dropped on the window, the read-out in the message pane,
// the files pane, the wave window's scroll bar, keys and wheel, and the
// channel item greyed for a mono file.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStatusBar>
#include <QTest>
#include <QTextDocumentFragment>
#include <QUrl>
#include <QWheelEvent>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "AppTestSupport.h"
#include "fw/scripted/RecordingSurface.h"
#include "qt/ViewWidget.h"
#include "res/resource.h"
#include "view/TapwrightView.h"

namespace {

namespace fs = std::filesystem;

// A canonical 16-bit PCM file of `frames` frames; every sample is its index.
std::string Wav16(int channels, int frames) {
  std::string b;
  const auto le = [&](std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  const auto data = static_cast<std::uint32_t>(frames * channels * 2);
  b += "RIFF";
  le(36 + data, 4);
  b += "WAVEfmt ";
  le(16, 4);
  le(1, 2);
  le(static_cast<std::uint32_t>(channels), 2);
  le(8000, 4);
  le(static_cast<std::uint32_t>(8000 * channels * 2), 4);
  le(static_cast<std::uint32_t>(channels * 2), 2);
  le(16, 2);
  b += "data";
  le(data, 4);
  for (int i = 0; i < frames * channels; ++i) le(static_cast<std::uint16_t>(i / channels), 2);
  return b;
}

class Files {
 public:
  Files() {
    char pattern[] = "/tmp/tapwright-shell-XXXXXX";
    m_dir = mkdtemp(pattern);
  }
  ~Files() { fs::remove_all(m_dir); }
  std::string Make(const std::string& name, const std::string& bytes) const {
    std::ofstream(m_dir / name, std::ios::binary) << bytes;
    return (m_dir / name).string();
  }

 private:
  fs::path m_dir;
};

// An application started with a coefficient file and a stereo WAV file of
// 2000 frames, showing the wave screen.
class StudyShell : public ::testing::Test {
 protected:
  void SetUp() override {
    const QStringList arguments{QStringLiteral("tapwright"),
                                QString::fromStdString(files.Make("lp.txt", "0.5 0.5\n")),
                                QString::fromStdString(files.Make("st.wav", Wav16(2, 2000)))};
    app = std::make_unique<CTapwrightApp>(arguments);
    ASSERT_TRUE(app->InitInstance());
    ASSERT_TRUE(apptest::WaitForReads(View()));
    View().m_displayMode = 2;
    View().Invalidate(true);
    // The window's first paint filters: the output is there before the
    // mouse comes.
    fw::scripted::RecordingSurface surface;
    View().OnDraw(surface);
    ASSERT_EQ(View().m_filtered, 1);
  }
  void TearDown() override { app->ExitInstance(); }

  CMainFrame& Frame() { return *app->MainFrame(); }
  CTapwrightView& View() { return *app->View(); }
  fwqt::ViewWidget& Widget() { return *Frame().ViewWidget(); }
  QString MessagePane() { return Frame().StatusBar().GetPaneText(0); }
  void MoveMouse(int x, int y) {
    QMouseEvent move(QEvent::MouseMove, QPointF(x, y), QPointF(x, y), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&Widget(), &move);
  }

  Files files;
  std::unique_ptr<CTapwrightApp> app;
};

TEST_F(StudyShell, FilesOnTheCommandLineAreLoadedInOrderByContent) {
  EXPECT_EQ(View().m_coeffLoaded, 1);
  EXPECT_EQ(View().m_tapCount, 2);
  EXPECT_EQ(View().m_waveLoaded, 1);
  EXPECT_EQ(View().m_channels, 2);
  EXPECT_EQ(View().m_frameCount, 2000);
}

TEST_F(StudyShell, TheFilesPaneStandsLeftOfTheLockIndicators) {
  QLabel* pane = Frame().FilesPane();
  ASSERT_NE(pane, nullptr);
  EXPECT_TRUE(pane->isVisible());
  const QString whole =
      QStringLiteral("lp.txt（2 タップ）  st.wav（8000 Hz・16 ビット・2 チャンネル・0.250 秒）");
  EXPECT_EQ(QTextDocumentFragment::fromHtml(pane->toolTip()).toPlainText(), whole);
  // The pane shows as much as leaves room for the message pane's text.
  const QString shown = pane->text();
  ASSERT_FALSE(shown.isEmpty());
  EXPECT_TRUE(shown == whole ||
              (shown.endsWith(QChar(0x2026)) && whole.startsWith(shown.chopped(1))))
      << shown.toStdString();
  QApplication::processEvents();
  CStatusBar& bar = Frame().StatusBar();
  EXPECT_LT(bar.Pane(0)->geometry().right(), pane->geometry().left());
  EXPECT_LT(pane->geometry().right(), bar.Pane(1)->geometry().left());
  // A long read-out takes the room: the files pane is cut further or
  // hidden, and the window keeps its width.
  const int width = Frame().width();
  MoveMouse(180, 120);
  QApplication::processEvents();
  EXPECT_EQ(Frame().width(), width);
  EXPECT_TRUE(pane->isHidden() || pane->text().size() < shown.size());
}

// A file name that reads as markup is shown as it is, in the files pane,
// its tool tip and the message pane, never as a red headline.
TEST_F(StudyShell, TheStatusBarShowsAMarkupFileNameAsItIs) {
  const std::string name = "<h1><font color=red>VIRUS DETECTED.wav";
  View().ReadWavePath(files.Make(name, Wav16(1, 600)));
  Frame().UpdateStatusPanes();
  app->Host().SetStatusText("読み込み中 " + name);
  QApplication::processEvents();
  const QString whole = QStringLiteral("lp.txt（2 タップ）  ") + QString::fromStdString(name) +
                        QStringLiteral("（8000 Hz・16 ビット・1 チャンネル・0.075 秒）");
  EXPECT_EQ(QTextDocumentFragment::fromHtml(Frame().FilesPane()->toolTip()).toPlainText(), whole);
  EXPECT_TRUE(whole.startsWith(Frame().FilesPane()->text().section(QChar(0x2026), 0, 0)));
  EXPECT_EQ(Frame().StatusBar().GetPaneText(0),
            QStringLiteral("読み込み中 ") + QString::fromStdString(name));
  const QList<QLabel*> labels = Frame().StatusBar().Widget()->findChildren<QLabel*>();
  ASSERT_GE(labels.size(), 6);
  for (const QLabel* label : labels) {
    EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
  }
}

TEST_F(StudyShell, TheMessagePaneShowsTheReadoutOverABoxAndReadyElsewhere) {
  MoveMouse(180, 120);
  EXPECT_EQ(MessagePane(), QStringLiteral("ch=1  n=100  t=0.012500 s  in=100  out=99.5"));
  MoveMouse(10, 10);
  EXPECT_EQ(MessagePane(), QStringLiteral("ﾚﾃﾞｨ"));
  MoveMouse(180, 370);
  EXPECT_EQ(MessagePane(), QStringLiteral("ch=1  n=100  t=0.012500 s  in=100  out=99.5"));
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(&Widget(), &leave);
  EXPECT_EQ(MessagePane(), QStringLiteral("ﾚﾃﾞｨ"));
}

TEST_F(StudyShell, KeysWheelAndScrollBarMoveTheWindow) {
  QScrollBar* bar = Widget().HorizontalScrollBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(bar->isVisible());
  EXPECT_EQ(bar->maximum(), 1500);
  EXPECT_EQ(bar->pageStep(), 500);
  EXPECT_EQ(bar->singleStep(), 50);
  // The bar lies along the bottom edge, below the picture.
  EXPECT_EQ(bar->geometry().bottom(), Widget().height() - 1);
  EXPECT_GE(bar->geometry().top(), 480);

  QTest::keyClick(&Widget(), Qt::Key_End);
  EXPECT_EQ(View().m_study.waveStart, 1500);
  EXPECT_EQ(bar->value(), 1500);
  QTest::keyClick(&Widget(), Qt::Key_PageUp);
  EXPECT_EQ(View().m_study.waveStart, 1000);
  QTest::keyClick(&Widget(), Qt::Key_Left);
  EXPECT_EQ(View().m_study.waveStart, 950);

  QWheelEvent wheel(QPointF(200, 200), QPointF(200, 200), QPoint(), QPoint(0, -120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(&Widget(), &wheel);
  EXPECT_EQ(View().m_study.waveStart, 1000);
  // Half a notch twice makes one.
  QWheelEvent half(QPointF(200, 200), QPointF(200, 200), QPoint(), QPoint(0, 60), Qt::NoButton,
                   Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(&Widget(), &half);
  EXPECT_EQ(View().m_study.waveStart, 1000);
  QApplication::sendEvent(&Widget(), &half);
  EXPECT_EQ(View().m_study.waveStart, 950);

  bar->setValue(123);
  EXPECT_EQ(View().m_study.waveStart, 123);
  QTest::keyClick(&Widget(), Qt::Key_Home);
  EXPECT_EQ(bar->value(), 0);
}

TEST_F(StudyShell, TheScrollBarBelongsToTheWaveScreen) {
  View().m_displayMode = 0;
  View().Invalidate(true);
  EXPECT_FALSE(Widget().HorizontalScrollBar()->isVisible());
  QTest::keyClick(&Widget(), Qt::Key_End);
  EXPECT_EQ(View().m_study.waveStart, 0);
}

TEST_F(StudyShell, TheChannelItemIsGreyedForAMonoFileAndSwitchesAStereoOne) {
  QAction* item = Frame().CommandAction(ID_DRAW_CHANNEL);
  ASSERT_NE(item, nullptr);
  Frame().UpdateCommandUi();
  EXPECT_TRUE(item->isEnabled());
  item->trigger();
  EXPECT_EQ(View().m_study.waveChannel, 2);

  View().ReadWavePath(files.Make("mono.wav", Wav16(1, 600)));
  Frame().UpdateCommandUi();
  EXPECT_FALSE(item->isEnabled());
  EXPECT_EQ(View().m_study.waveChannel, 1);
}

TEST_F(StudyShell, DroppedFilesAreLoadedAfterTheDrop) {
  QMimeData data;
  data.setUrls(
      {QUrl::fromLocalFile(QString::fromStdString(files.Make("d.dat", "0.25 0.25 0.25\n"))),
       QUrl::fromLocalFile(QString::fromStdString(files.Make("d.wav", Wav16(1, 700))))});
  QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  // Straight to the window: the application passes drops on only while a
  // drag is under way.
  static_cast<QObject&>(Frame()).event(&drop);
  QApplication::processEvents();
  ASSERT_TRUE(apptest::WaitForReads(View()));
  EXPECT_EQ(View().m_tapCount, 3);
  EXPECT_EQ(View().m_channels, 1);
  EXPECT_EQ(View().m_frameCount, 700);
  EXPECT_TRUE(Frame().FilesPane()->text().startsWith(QStringLiteral("d.dat（3 タップ）")));
}

TEST(StudyShellDefaults, NothingNewShowsBeforeAnythingIsLoaded) {
  CTapwrightApp app{QStringList{QStringLiteral("tapwright")}};
  ASSERT_TRUE(app.InitInstance());
  EXPECT_FALSE(app.MainFrame()->FilesPane()->isVisible());
  EXPECT_FALSE(app.MainFrame()->ViewWidget()->HorizontalScrollBar()->isVisible());
  EXPECT_EQ(app.MainFrame()->StatusBar().GetCount(), 5);
  app.ExitInstance();
}

}  // namespace
