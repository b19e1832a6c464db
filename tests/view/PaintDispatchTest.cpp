/*
 * Checks which screen OnDraw paints for a given set of load flags and display mode, and which
 * computations that paint sets off. The fixture writes the view's fields directly instead of
 * reading files, so a result seen after Paint comes from the paint itself. The tests then read the
 * recording surface's log of texts and segments and the view's own buffers. Both load helpers
 * clear m_filtered, so they may run in either order, and the next paint has filtering to do once
 * both have run. The last tests send the same drawing through the print path and compare logs.
 */
#include <cmath>
#include <memory>

#include "PlotTestSupport.h"

namespace {

using namespace plottest;

// Far from what the test filter gives (about -6.02 dB and 0 rad), so a value still equal to it was
// not written by the paint.
constexpr double kSentinel = 12345.0;
const char* const kWavePrompt = "「Waveファイル」→「Wave読み込み」を選択してください。";

class PaintDispatch : public ViewTest {
 protected:
  // One tap of 0.5: -6.0206 dB and 0 rad at every point; the output is
  // half the input.
  void LoadCoefficients() {
    view.m_coeff[0] = 0.5;
    view.m_tapCount = 1;
    view.m_coeffLoaded = 1;
    view.m_filtered = 0;
  }
  // A 16-bit signal of `frames` samples, as the WAV reader leaves it.
  void LoadSignal(int frames) {
    view.m_frameCount = frames;
    view.m_bitsPerSample = 16;
    view.m_ampFullScale = 10000;
    // The frame count is set before this call, which takes no arguments, and the loop below writes
    // that many samples. If the allocation fails, the assertion returns from this helper only,
    // before m_waveLoaded is set.
    ASSERT_TRUE(view.AllocInputBuffers());
    for (int j = 0; j < frames; ++j) view.m_inL[j] = (j % 2 == 0) ? 8000.0 : -8000.0;
    view.m_waveLoaded = 1;
    view.m_filtered = 0;
  }
  void FillSentinels() {
    view.m_gainDb.fill(kSentinel);
    view.m_phase.fill(kSentinel);
  }
  void Paint() {
    surface.Clear();
    view.OnDraw(surface);
  }
};

enum class Screen { Start, Response, Coefficients, Waves, Prompt };

// Recognises a screen by one text at a fixed position. Prompt is merely what is left when no
// marker matches, so a blank surface would also give Prompt; the parameterised test therefore
// checks the prompt's log entry as well.
Screen ScreenOf(const RecordingSurface& s) {
  if (TextAt(s, 50, 50) == "Tapwright.exe") return Screen::Start;
  if (TextAt(s, 450, 32) == "Phase [rad]") return Screen::Response;
  if (TextAt(s, 55, 150) == "0.00") return Screen::Coefficients;
  if (TextAt(s, 280, 30) == "Input Wave") return Screen::Waves;
  return Screen::Prompt;
}

// A signal is loaded on purpose: without coefficients the paint must still leave the response
// arrays, m_filtered and the output buffer as they were.
TEST_F(PaintDispatch, StartScreenHasItsFourLinesAndComputesNothing) {
  LoadSignal(100);
  FillSentinels();
  Paint();
  const std::vector<std::string> expected = {
      "text 50 50 Tapwright.exe",
      "text 50 80 FIRフィルタの係数を読み込んで描画します。",
      "text 50 110 「FIRフィルタ」→「係数読み込み」を選択してください。",
  };
  // The fourth line is checked only for its position and for not being empty, so its wording can
  // change without breaking this test.
  ASSERT_EQ(surface.Log().size(), 4u);
  EXPECT_EQ(std::vector<std::string>(surface.Log().begin(), surface.Log().begin() + 3), expected);
  EXPECT_EQ(surface.Texts()[3].x, 50);
  EXPECT_EQ(surface.Texts()[3].y, 140);
  EXPECT_FALSE(surface.Texts()[3].text.empty());
  EXPECT_EQ(view.m_gainDb[0], kSentinel);
  EXPECT_EQ(view.m_filtered, 0);
  EXPECT_EQ(view.m_outL, nullptr);
}

struct ScreenCase {
  const char* name;
  int coeffLoaded;
  int displayMode;
  int waveLoaded;
  Screen screen;
};

class PaintScreens : public PaintDispatch, public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(PaintScreens, FlagsAndModeChooseTheScreen) {
  const ScreenCase c = GetParam();
  // 600 frames are more than a plot shows: each trace has 499 segments, which join 500 samples.
  if (c.waveLoaded) LoadSignal(600);
  if (c.coeffLoaded) LoadCoefficients();
  view.m_displayMode = c.displayMode;
  Paint();
  EXPECT_EQ(ScreenOf(surface), c.screen);
  if (c.screen == Screen::Prompt) {
    ASSERT_EQ(surface.Log().size(), 1u);
    EXPECT_EQ(surface.Log()[0], std::string("text 50 110 ") + kWavePrompt);
  }
  if (c.screen == Screen::Waves) {
    // "Input Wave", the input plot, "Output Wave", the output plot.
    std::vector<std::string> titles;
    for (const TextItem& t : surface.Texts()) {
      if (t.text.find("Wave") != std::string::npos) titles.push_back(t.text);
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"Input Wave", "Output Wave"}));
    EXPECT_EQ(TextAt(surface, 280, 280), "Output Wave");
    EXPECT_EQ(SegmentsIn(surface, 16711680).size(), 2u * 499u);
  }
  ExpectCleanPens();
}

// The start screen wins over the display mode while no coefficients are loaded, even with a signal
// present. Modes -1 and 10 take the same branch as mode 2: the waves with a signal, the prompt
// without one.
INSTANTIATE_TEST_SUITE_P(
    Cases, PaintScreens,
    ::testing::Values(ScreenCase{"NoCoefficients", 0, 0, 0, Screen::Start},
                      ScreenCase{"NoCoefficientsWaveMode", 0, 2, 1, Screen::Start},
                      ScreenCase{"Response", 1, 0, 0, Screen::Response},
                      ScreenCase{"ResponseWithSignal", 1, 0, 1, Screen::Response},
                      ScreenCase{"Coefficients", 1, 1, 1, Screen::Coefficients},
                      ScreenCase{"Waves", 1, 2, 1, Screen::Waves},
                      ScreenCase{"WavesForModeMinusOne", 1, -1, 1, Screen::Waves},
                      ScreenCase{"WavesForModeTen", 1, 10, 1, Screen::Waves},
                      ScreenCase{"Prompt", 1, 2, 0, Screen::Prompt},
                      ScreenCase{"PromptForModeMinusOne", 1, -1, 0, Screen::Prompt}),
    [](const auto& info) { return std::string(info.param.name); });

class PaintResponse : public PaintDispatch, public ::testing::WithParamInterface<int> {};

// The response is recomputed on every paint while coefficients are
// loaded, whatever the screen.
TEST_P(PaintResponse, IsComputedOnEveryPaint) {
  LoadCoefficients();
  view.m_displayMode = GetParam();
  for (int paint = 0; paint < 2; ++paint) {
    // Refilled before each paint; otherwise the second round would pass on values left over from
    // the first.
    FillSentinels();
    Paint();
    EXPECT_NEAR(view.m_gainDb[0], 20 * std::log10(0.5), 1e-12) << paint;
    EXPECT_NEAR(view.m_gainDb[359], 20 * std::log10(0.5), 1e-12) << paint;
    EXPECT_EQ(view.m_phase[90], 0.0) << paint;
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, PaintResponse, ::testing::Values(0, 1, 2));

TEST_F(PaintDispatch, ResponseScreenDrawsTheFreshResponse) {
  LoadCoefficients();
  FillSentinels();
  Paint();
  // -6.02 dB is 12.04 scaled units below the reference line at 100.
  const std::vector<Segment> gain = SegmentsIn(surface, 255);
  // A curve through 180 points has 179 segments, and the legend mark makes 180. The scale is two
  // units per dB, so the curve lies at 100 + 12.04 = 112.04, drawn at 112. front() relies on the
  // curve being drawn before the legend mark.
  ASSERT_EQ(gain.size(), 180u);  // the curve and the legend mark
  EXPECT_EQ(gain.front().y1, 112);
}

class PaintFilter : public PaintDispatch, public ::testing::WithParamInterface<int> {};

// Whatever the screen, the first paint with coefficients and a signal
// filters; later paints do not, until a load clears m_filtered again.
TEST_P(PaintFilter, RunsOncePerChange) {
  LoadSignal(1000);
  LoadCoefficients();
  view.m_displayMode = GetParam();
  Paint();
  ASSERT_EQ(view.m_filtered, 1);
  // Kept only to compare addresses. After the third paint the buffer it pointed to may be gone, so
  // it must not be dereferenced there.
  const double* firstOutput = view.m_outL.get();
  ASSERT_NE(firstOutput, nullptr);
  EXPECT_EQ(view.m_outL[0], 4000.0);

  view.m_inL[0] = 2000.0;  // seen only by a new filtering pass
  Paint();
  // The same address and the old 4000 together show that the second paint neither replaced the
  // buffer nor filtered into it again; a new pass would have given 2000 * 0.5 = 1000.
  EXPECT_EQ(view.m_outL.get(), firstOutput);
  EXPECT_EQ(view.m_outL[0], 4000.0);

  view.m_filtered = 0;  // as a coefficient load or a WAV read leaves it
  Paint();
  // This holds reliably only if the new buffer is allocated while the old one is still owned. If
  // the old one were freed first, the allocator could hand out the same address again.
  EXPECT_NE(view.m_outL.get(), firstOutput);
  EXPECT_EQ(view.m_outL[0], 1000.0);
  EXPECT_EQ(view.m_filtered, 1);
}

INSTANTIATE_TEST_SUITE_P(Modes, PaintFilter, ::testing::Values(0, 1, 2));

// With the signal loaded first, the paint in between must not mark it as filtered, although mode 2
// asks for the waves.
TEST_F(PaintDispatch, SignalReadBeforeCoefficientsIsFilteredOnTheFirstPaintAfterThem) {
  LoadSignal(1000);
  view.m_displayMode = 2;
  Paint();
  EXPECT_EQ(ScreenOf(surface), Screen::Start);
  EXPECT_EQ(view.m_filtered, 0);
  LoadCoefficients();
  Paint();
  EXPECT_EQ(view.m_filtered, 1);
  EXPECT_EQ(ScreenOf(surface), Screen::Waves);
}

TEST_F(PaintDispatch, OutputPlotShowsTheFilteredSignal) {
  LoadSignal(1000);
  LoadCoefficients();
  view.m_displayMode = 2;
  Paint();
  const std::vector<Segment> traces = SegmentsIn(surface, 16711680);
  // The input's 499 segments come first, so index 499 is the first segment of the output. With
  // full scale at 10000, 8000 is drawn 80 units from the axis. The second sample is negative and
  // lies below it: 120 + 80 = 200 for the input, 370 + 40 = 410 for the output.
  ASSERT_EQ(traces.size(), 998u);
  // Input 8000 at 120 - 80; output 4000 at 370 - 40.
  EXPECT_EQ(traces[0].y1, 40);
  EXPECT_EQ(traces[0].y2, 200);
  EXPECT_EQ(traces[499].y1, 330);
  EXPECT_EQ(traces[499].y2, 410);
  EXPECT_EQ(traces[499].x1, traces[0].x1);
}

// When the filter cannot produce an output (here: a frame count for which
// no output buffer can be had), the output plot is left out rather than
// drawn from a missing buffer.
TEST_F(PaintDispatch, OutputPlotIsLeftOutWhenFilteringProducedNothing) {
  LoadSignal(10);
  LoadCoefficients();
  // Set after LoadSignal, so the input buffers exist and m_waveLoaded stays 1, and the wave screen
  // is still chosen. The negative count also leaves the input plot without segments, which is why
  // no trace colour is expected at all.
  view.m_frameCount = -2000;
  view.m_displayMode = 2;
  Paint();
  // Still 0, because a pass that gave no output must not count as done.
  EXPECT_EQ(view.m_filtered, 0);
  EXPECT_EQ(TextAt(surface, 280, 30), "Input Wave");
  EXPECT_EQ(FindText(surface, 280, 280), nullptr);
  EXPECT_TRUE(SegmentsIn(surface, 16711680).empty());
  ExpectCleanPens();
}

TEST_F(PaintDispatch, PrintedPageGetsTheScalingAndThePrintFont) {
  view.OnFilePrint();
  ASSERT_EQ(host.printJobs.size(), 1u);
  const RecordingSurface& page = host.lastPage;
  const std::vector<std::string> prefix = {
      "mapmode 8 =1",     "windoworg 0 0",       "windowext 100 50",
      "viewportorg 0 0",  "viewportext 550 350", "font.create 12 6 IPAGothic =1",
      "font.select 1 =0",
  };
  // Guards the fixed offsets below: seven setup entries before the drawing and two cleanup entries
  // after it.
  ASSERT_GE(page.Log().size(), prefix.size() + 2);
  EXPECT_EQ(std::vector<std::string>(page.Log().begin(), page.Log().begin() + 7), prefix);
  EXPECT_EQ(page.Log()[7], "text 50 50 Tapwright.exe");
  // The earlier font is selected again before the print font is deleted, so the font is not in use
  // when it goes.
  const std::vector<std::string> suffix = {"font.select 0 =1", "font.delete 1"};
  EXPECT_EQ(std::vector<std::string>(page.Log().end() - 2, page.Log().end()), suffix);
  ASSERT_EQ(page.Texts().size(), 4u);
  for (const TextItem& t : page.Texts()) {
    // Starting from the default font and changing only height and width means that every other
    // property, the face included, has to match the default.
    fw::LogFont printFont = RecordingSurface::DefaultFont();
    printFont.height = 12;
    printFont.width = 6;
    EXPECT_EQ(t.font, printFont) << t.text;
  }
  EXPECT_EQ(page.LiveFonts(), 0);
  EXPECT_TRUE(page.Faults().empty());
}

TEST_F(PaintDispatch, PrintedResponsePageIsTheScreensPicture) {
  LoadCoefficients();
  view.OnDraw(surface);
  view.OnFilePrintPreview();
  ASSERT_EQ(host.printJobs.size(), 1u);
  EXPECT_TRUE(host.printJobs[0].preview);
  std::vector<std::string> screen = surface.Log();
  // Cuts off the seven setup and two cleanup entries that the previous test pins down. If the
  // print path gains or loses a step, these offsets must change with it.
  std::vector<std::string> page(host.lastPage.Log().begin() + 7, host.lastPage.Log().end() - 2);
  EXPECT_EQ(page, screen);
  EXPECT_TRUE(host.lastPage.Faults().empty());
}

TEST_F(PaintDispatch, CancelledPrintDialogPrintsNothing) {
  host.printDialogAnswers.push_back(false);
  view.OnFilePrint();
  // The count tells a cancelled dialog from a print command that never asked.
  EXPECT_EQ(host.printDialogsShown, 1);
  EXPECT_TRUE(host.printJobs.empty());
}

}  // namespace
