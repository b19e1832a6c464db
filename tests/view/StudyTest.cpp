// The study of the filter on the screen, through the view's own handlers and
// the scripted backend: the read-outs under the mouse on each screen, the
// wave window moved over a long signal, the channel switch, the files pane,
// files loaded by content and the report of what a coefficient file gave.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fw/scripted/RecordingSurface.h"
#include "fw/scripted/ScriptedHost.h"
#include "res/resource.h"
#include "view/TapwrightDoc.h"
#include "view/TapwrightView.h"

namespace {

namespace fs = std::filesystem;

// A canonical 16-bit PCM file; sample i of channel c is value(i, c).
template <class Value>
std::string Wav16(int channels, int rate, int frames, Value value) {
  std::string b;
  const auto le = [&](std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  const std::uint32_t data = static_cast<std::uint32_t>(frames * channels * 2);
  b += "RIFF";
  le(36 + data, 4);
  b += "WAVEfmt ";
  le(16, 4);
  le(1, 2);
  le(static_cast<std::uint32_t>(channels), 2);
  le(static_cast<std::uint32_t>(rate), 4);
  le(static_cast<std::uint32_t>(rate * channels * 2), 4);
  le(static_cast<std::uint32_t>(channels * 2), 2);
  le(16, 2);
  b += "data";
  le(data, 4);
  for (int i = 0; i < frames; ++i) {
    for (int c = 0; c < channels; ++c) le(static_cast<std::uint16_t>(value(i, c)), 2);
  }
  return b;
}

class Study : public ::testing::Test {
 protected:
  Study() {
    char pattern[] = "/tmp/tapwright-study-XXXXXX";
    dir_ = mkdtemp(pattern);
    view.SetDocument(&document);
  }
  ~Study() override { fs::remove_all(dir_); }

  std::string Make(const std::string& name, const std::string& bytes) {
    const fs::path path = dir_ / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }
  void Paint() {
    fw::scripted::RecordingSurface surface;
    view.OnDraw(surface);
  }
  // Loads the identity filter and a stereo signal of `frames` samples: left
  // sample i is i, right sample i is -i; the wave screen shows them.
  void LoadStereo(int frames) {
    view.LoadFiles({Make("one.txt", "1\n"), Make("s.wav", Wav16(2, 8000, frames, [](int i, int c) {
                                                   return c == 0 ? i : -i;
                                                 }))});
    view.m_displayMode = 2;
    Paint();
  }

  fs::path dir_;
  fw::scripted::ScriptedHost host;
  CTapwrightDoc document;
  CTapwrightView view{host};
};

TEST_F(Study, ResponseReadoutIsThePointComputedNearestTheMouse) {
  view.LoadFiles({Make("c.txt", "0.5 0.5\n")});
  Paint();
  // Point 0, at the box's left edge and across its height.
  EXPECT_EQ(view.ReadoutAt(100, 60), "f=3.509 Hz  gain=-0.000 dB  phase=-0.0005 rad");
  EXPECT_EQ(view.ReadoutAt(101, 300), view.ReadoutAt(100, 60));  // a tie: the lower
  // Point 90 at x 280.
  EXPECT_EQ(view.ReadoutAt(280, 200), "f=5516.005 Hz  gain=-3.015 dB  phase=-0.7859 rad");
  // Point 179 at x 458, and still at the right edge.
  const std::optional<std::string> last = view.ReadoutAt(458, 100);
  ASSERT_TRUE(last);
  EXPECT_EQ(view.ReadoutAt(460, 100), last);
  EXPECT_NE(last->find("f=10967.250 Hz"), std::string::npos) << *last;
  EXPECT_FALSE(view.ReadoutAt(99, 100));
  EXPECT_FALSE(view.ReadoutAt(461, 100));
  EXPECT_FALSE(view.ReadoutAt(200, 301));
}

TEST_F(Study, ResponseReadoutPrintsMinusInfinityAndNaNAsTheCLibraryDoes) {
  view.LoadFiles({Make("zero.txt", "0\n")});
  Paint();
  ASSERT_TRUE(std::isinf(view.m_gainDb[0]));
  ASSERT_TRUE(std::isnan(view.m_phase[0]));
  char phase[32];
  std::snprintf(phase, sizeof phase, "%.4f", view.m_phase[0]);
  EXPECT_EQ(view.ReadoutAt(100, 100),
            std::string("f=3.509 Hz  gain=-inf dB  phase=") + phase + " rad");
}

TEST_F(Study, CoefficientReadoutFollowsTheOffset) {
  view.LoadFiles({Make("c.txt", "0.1 0.2 0.3 0.4 0.5 0.6\n")});
  view.m_displayMode = 1;
  EXPECT_EQ(view.ReadoutAt(100, 60), "h[0]=0.100000001");
  EXPECT_EQ(view.ReadoutAt(106, 260), "h[1]=0.200000003");  // 6 is nearer 4 than 8
  EXPECT_EQ(view.ReadoutAt(500, 160), "h[99]=0");
  view.m_coeffXOffset = 3;
  EXPECT_EQ(view.ReadoutAt(108, 160), "h[5]=0.600000024");
  EXPECT_FALSE(view.ReadoutAt(501, 160));
  EXPECT_FALSE(view.ReadoutAt(200, 59));
}

TEST_F(Study, WaveReadoutNamesTheChannelAndBothValues) {
  LoadStereo(1200);
  EXPECT_EQ(view.ReadoutAt(80, 120), "ch=1  n=0  t=0.000000 s  in=0  out=0");
  EXPECT_EQ(view.ReadoutAt(180, 470), "ch=1  n=100  t=0.012500 s  in=100  out=100");
  EXPECT_EQ(view.ReadoutAt(580, 20), "ch=1  n=499  t=0.062375 s  in=499  out=499");
  EXPECT_FALSE(view.ReadoutAt(300, 245));  // between the boxes
  EXPECT_FALSE(view.ReadoutAt(79, 120));

  view.OnCmdMsg(ID_DRAW_CHANNEL);
  EXPECT_EQ(view.m_study.waveChannel, 2);
  EXPECT_EQ(view.ReadoutAt(180, 120), "ch=2  n=100  t=0.012500 s  in=-100  out=-100");

  // Without a computed output there is no output box and no out value.
  view.m_filtered = 0;
  EXPECT_EQ(view.ReadoutAt(180, 120), "ch=2  n=100  t=0.012500 s  in=-100");
  EXPECT_FALSE(view.ReadoutAt(180, 370));
}

TEST_F(Study, MonoWaveReadoutHasNoChannelAndTheChannelItemIsGreyed) {
  view.LoadFiles({Make("one.txt", "1\n"),
                  Make("m.wav", Wav16(1, 8000, 300, [](int i, int) { return 2 * i; }))});
  view.m_displayMode = 2;
  Paint();
  // The trace of a short signal stops at its last sample: beyond it, that one.
  EXPECT_EQ(view.ReadoutAt(500, 120), "n=299  t=0.037375 s  in=598  out=598");
  fw::CmdUi ui;
  ASSERT_TRUE(view.OnUpdateCmdUi(ID_DRAW_CHANNEL, ui));
  EXPECT_FALSE(ui.enabled);
  view.OnCmdMsg(ID_DRAW_CHANNEL);
  EXPECT_EQ(view.m_study.waveChannel, 1);
}

TEST_F(Study, TheWindowMovesOverTheWholeSignalAndNoFurther) {
  LoadStereo(1200);
  ASSERT_TRUE(view.OnKeyDown(fw::Key::Right));
  EXPECT_EQ(view.m_study.waveStart, 50);
  ASSERT_TRUE(view.OnKeyDown(fw::Key::PageDown));
  EXPECT_EQ(view.m_study.waveStart, 550);
  ASSERT_TRUE(view.OnKeyDown(fw::Key::PageDown));
  EXPECT_EQ(view.m_study.waveStart, 700);  // the last sample at the right edge
  const std::size_t repaints = host.invalidations.size();
  view.OnKeyDown(fw::Key::End);
  view.OnKeyDown(fw::Key::Right);
  EXPECT_EQ(view.m_study.waveStart, 700);
  EXPECT_EQ(host.invalidations.size(), repaints);  // nothing moved, nothing repainted
  EXPECT_EQ(view.ReadoutAt(580, 370), "ch=1  n=1199  t=0.149875 s  in=1199  out=1199");
  view.OnKeyDown(fw::Key::PageUp);
  EXPECT_EQ(view.m_study.waveStart, 200);
  view.OnKeyDown(fw::Key::Left);
  EXPECT_EQ(view.m_study.waveStart, 150);
  ASSERT_TRUE(view.OnMouseWheel(-2));
  EXPECT_EQ(view.m_study.waveStart, 250);
  view.OnKeyDown(fw::Key::Home);
  EXPECT_EQ(view.m_study.waveStart, 0);
  view.OnKeyDown(fw::Key::Left);
  EXPECT_EQ(view.m_study.waveStart, 0);

  const fw::ScrollBarState bar = view.GetHScrollState();
  EXPECT_TRUE(bar.shown);
  EXPECT_EQ(bar.max, 700);
  EXPECT_EQ(bar.page, 500);
  EXPECT_EQ(bar.line, 50);
  view.OnHScroll(5000);
  EXPECT_EQ(view.m_study.waveStart, 700);
  EXPECT_EQ(view.GetHScrollState().pos, 700);
}

TEST_F(Study, NavigationBelongsToTheWaveScreen) {
  LoadStereo(1200);
  view.m_displayMode = 0;
  EXPECT_FALSE(view.OnKeyDown(fw::Key::Right));
  EXPECT_FALSE(view.OnMouseWheel(-1));
  EXPECT_FALSE(view.GetHScrollState().shown);
  EXPECT_EQ(view.m_study.waveStart, 0);
}

TEST_F(Study, TheMovedWindowIsDrawnFromItsStartWithItsTimes) {
  LoadStereo(1200);
  view.SetWaveStart(700);
  fw::scripted::RecordingSurface surface;
  view.OnDraw(surface);
  std::vector<std::string> times;
  int firstTraceY = 0;
  bool traceSeen = false;
  for (const auto& t : surface.Texts()) {
    if (t.y == 228 || t.y == 478) times.push_back(t.text);
  }
  for (const auto& s : surface.Segments()) {
    if (s.pen.color == 16711680 && !traceSeen) {
      firstTraceY = s.y1;
      traceSeen = true;
    }
  }
  // (700 + 250) / 8000 and (700 + 500) / 8000, under both plots.
  EXPECT_EQ(times, (std::vector<std::string>{" 0.1187", " 0.1500", " 0.1187", " 0.1500"}));
  // Sample 700 of the input: -100 * 700 / 10000 = -7 units.
  ASSERT_TRUE(traceSeen);
  EXPECT_EQ(firstTraceY, 120 - 7);
}

TEST_F(Study, AReadStartsAgainAtTheStartOfChannelOne) {
  LoadStereo(1200);
  view.OnKeyDown(fw::Key::End);
  view.OnCmdMsg(ID_DRAW_CHANNEL);
  view.LoadFiles({Make("t.wav", Wav16(2, 8000, 2000, [](int i, int) { return i; }))});
  EXPECT_EQ(view.m_study.waveStart, 0);
  EXPECT_EQ(view.m_study.waveChannel, 1);
  EXPECT_EQ(view.m_waveStartPct, 0);
}

TEST_F(Study, TheMessagePaneShowsTheReadoutAndIsGivenBack) {
  view.LoadFiles({Make("c.txt", "0.5 0.5\n")});
  Paint();
  view.OnMouseMove(100, 60);
  view.OnMouseMove(101, 60);  // the same read-out: nothing new to show
  view.OnMouseMove(50, 50);   // outside: the pane's own text again
  view.OnMouseMove(40, 50);
  view.OnMouseMove(280, 100);
  view.OnMouseLeave();
  ASSERT_EQ(host.messageTexts.size(), 4u);
  EXPECT_EQ(host.messageTexts[0], "f=3.509 Hz  gain=-0.000 dB  phase=-0.0005 rad");
  EXPECT_FALSE(host.messageTexts[1]);
  EXPECT_EQ(host.messageTexts[2].value_or("").substr(0, 11), "f=5516.005 ");
  EXPECT_FALSE(host.messageTexts[3]);
}

// The mouse stays where it was while a command changes the screen under it:
// the pane shows the new screen's read-out at once.
TEST_F(Study, TheReadoutFollowsAScreenSwitchAtOnce) {
  view.LoadFiles({Make("c.txt", "0.5 0.5\n")});
  Paint();
  view.OnMouseMove(280, 100);
  ASSERT_FALSE(host.messageTexts.empty());
  const std::optional<std::string> response = host.messageTexts.back();
  ASSERT_TRUE(response);
  EXPECT_EQ(response->substr(0, 2), "f=");

  host.QueueDialog(IDD_DISP, {fw::scripted::DialogAction::Radio(IDC_RADIO_FREQ, 1),
                              fw::scripted::DialogAction::PressOk()});
  ASSERT_TRUE(view.OnCmdMsg(ID_DRAW_SWITCH));
  ASSERT_EQ(view.m_displayMode, 1);
  EXPECT_EQ(host.messageTexts.back(), view.ReadoutAt(280, 100));
  EXPECT_EQ(host.messageTexts.back().value_or("").substr(0, 5), "h[45]");

  ASSERT_TRUE(view.OnCmdMsg(ID_DRAW_PHASE));
  EXPECT_EQ(host.messageTexts.back(), view.ReadoutAt(280, 100));
  EXPECT_NE(host.messageTexts.back(), response);
}

TEST_F(Study, FilesAreLoadedByTheirContentInOrder) {
  // A WAV file with a text name and a coefficient file with a WAV name.
  const std::string wave = Make("sound.txt", Wav16(1, 8000, 10, [](int i, int) { return i; }));
  const std::string first = Make("first.wav", "0.5 0.5 0.5\n");
  const std::string second = Make("second.dat", "0.25\n");
  view.LoadFiles({wave, first, second});
  EXPECT_EQ(view.m_waveLoaded, 1);
  EXPECT_EQ(view.m_frameCount, 10);
  EXPECT_EQ(view.m_tapCount, 1);  // the later file replaces the earlier
  EXPECT_EQ(view.m_coeff[0], 0.25);
  EXPECT_EQ(view.m_coeffFileName, second);
  EXPECT_TRUE(host.messages.empty());
  EXPECT_EQ(view.LoadedFilesText(),
            "second.dat（1 タップ）  sound.txt（8000 Hz・16 ビット・1 チャンネル・0.001 秒）");
  fw::CmdUi ui;
  ASSERT_TRUE(view.OnUpdateCmdUi(ID_INDICATOR_FILES, ui));
  EXPECT_EQ(ui.text, view.LoadedFilesText());
}

TEST_F(Study, TheFilesPaneIsEmptyUntilSomethingIsLoaded) {
  EXPECT_EQ(view.LoadedFilesText(), "");
  // A file that cannot be opened names nothing either.
  view.LoadFiles({(dir_ / "missing.txt").string()});
  EXPECT_EQ(view.LoadedFilesText(), "");
  EXPECT_EQ(view.m_coeffLoaded, 0);
}

TEST_F(Study, FilesThatCannotBeOpenedAreToldAndTheOthersLoad) {
  // Not a permission: the tests run as root, who may read anything.
  fs::create_directory(dir_ / "folder.txt");
  const std::string good = Make("c.txt", "0.5 0.5\n");
  view.LoadFiles({(dir_ / "missing.txt").string(), good, (dir_ / "folder.txt").string()});
  EXPECT_EQ(view.m_coeffLoaded, 1);
  EXPECT_EQ(view.m_tapCount, 2);
  EXPECT_EQ(view.m_coeffFileName, good);
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].type, fw::MB_ICONEXCLAMATION);
  EXPECT_EQ(host.messages[0].text,
            "「missing.txt」を読み込めませんでした。\n"
            "ファイルを開けませんでした（そのようなファイルやフォルダはありません）。\n"
            "「folder.txt」を読み込めませんでした。\n"
            "ファイルを開けませんでした（フォルダです）。");
}

TEST_F(Study, TheFilesPaneNamesADesignByItsOwnName) {
  // A design names its coefficients (and their taps) where a file has a path.
  view.m_coeffLoaded = 1;
  view.m_tapCount = 31;
  view.m_coeffFacts.sourceName = "ローパス 窓関数法 Hamming 31 タップ";
  EXPECT_EQ(view.LoadedFilesText(), "ローパス 窓関数法 Hamming 31 タップ");
  view.m_coeffFacts.sourceName = "/data/lp.txt";
  EXPECT_EQ(view.LoadedFilesText(), "lp.txt（31 タップ）");
}

struct LoadReport {
  const char* name;
  std::string text;
  int taps;
  const char* says;  // nullptr: no message at all
  // A file the load would stop in goes through the import, whose refusal
  // changes nothing.
  bool imported = false;
  bool refused = false;
};

class StudyReport : public Study, public ::testing::WithParamInterface<LoadReport> {};

TEST_P(StudyReport, TheLoadTellsWhatTheFileLeftBehind) {
  const LoadReport& c = GetParam();
  const int before = view.m_tapCount;
  view.LoadFiles({Make("c.txt", c.text)});
  // The coefficients are those the reading gives, with or without a report.
  EXPECT_EQ(view.m_coeffLoaded, c.refused ? 0 : 1);
  EXPECT_EQ(view.m_tapCount, c.refused ? before : c.taps);
  if (c.says == nullptr) {
    EXPECT_TRUE(host.messages.empty()) << host.messages.front().text;
    return;
  }
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].type, c.refused ? fw::MB_ICONEXCLAMATION : fw::MB_ICONINFORMATION);
  EXPECT_NE(host.messages[0].text.find("「c.txt」"), std::string::npos);
  EXPECT_NE(host.messages[0].text.find(c.says), std::string::npos) << host.messages[0].text;
  EXPECT_EQ(host.messages[0].text.find("係数のインポートで読みました") != std::string::npos,
            c.imported)
      << host.messages[0].text;
}

std::string Many(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "0.001\n";
  return s;
}

const LoadReport kLoadReports[] = {
    {"CleanEnd", "0.5\n0.25\n", 2, nullptr},
    {"Exactly400", Many(400), 400, nullptr},
    {"Empty", "", 0, "数値がひとつもありませんでした"},
    {"Columns", "0\t0.5\n1\t0.25\n", 4, "1 行に 2 個ずつ、2 行"},
    {"CommaRow", "0.5,0.5\n", 2, "区切り: コンマ", true},
    {"Header", "# taps\n0.5\n", 1, "コメントの行 1 行", true},
    {"TooMany", Many(511), 0, "511 個", true, true},
    {"NotCoefficients", "hello world\n", 0, "数値がひとつもありません", true, true},
};

INSTANTIATE_TEST_SUITE_P(Files, StudyReport, ::testing::ValuesIn(kLoadReports),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
