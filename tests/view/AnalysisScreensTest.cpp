// The analysis screens through the view: the items of 解析 show their
// screens, the display dialog leaves them as its rules say, the paint draws
// them in place of the waves, the read-outs give the values of the item
// under the mouse, and 測定値 shows the figures of its bands.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "dsp/Analysis.h"
#include "fw/scripted/RecordingSurface.h"
#include "fw/scripted/ScriptedHost.h"
#include "plot/AnalysisPlots.h"
#include "res/Resources.h"
#include "res/resource.h"
#include "view/TapwrightView.h"

namespace {

using fw::scripted::DialogAction;
using fw::scripted::RecordingSurface;

constexpr int kX0 = 100, kY0 = 60;  // where the analysis screens stand

class AnalysisScreens : public ::testing::Test {
 protected:
  fw::scripted::ScriptedHost host{res::HostResourceTable()};
  CTapwrightView view{host};

  void Take(const std::vector<double>& taps) { view.TakeCoefficients(taps, "test"); }

  std::vector<std::string> Texts() {
    RecordingSurface surface;
    view.OnDraw(surface);
    std::vector<std::string> out;
    for (const auto& t : surface.Texts()) out.push_back(t.text);
    return out;
  }
  bool Shows(const std::string& text) {
    for (const auto& t : Texts()) {
      if (t == text) return true;
    }
    return false;
  }
};

struct ItemCase {
  int command;
  int mode;
  const char* caption;  // a text only that screen draws
};

class AnalysisItem : public AnalysisScreens, public ::testing::WithParamInterface<ItemCase> {};

TEST_P(AnalysisItem, ShowsItsScreenInPlaceOfTheWaves) {
  Take({0.25, 0.5, 0.25});
  // A signal is loaded, so any mode that is not a screen of its own would
  // show the waves.
  view.m_waveLoaded = 1;
  view.m_filtered = 1;
  ASSERT_TRUE(view.OnCmdMsg(GetParam().command));
  EXPECT_EQ(view.m_displayMode, GetParam().mode);
  ASSERT_FALSE(host.invalidations.empty());
  EXPECT_TRUE(host.invalidations.back());
  EXPECT_TRUE(Shows(GetParam().caption));
  EXPECT_FALSE(Shows("Input Wave"));
  EXPECT_FALSE(view.WaveScreenShown());
  EXPECT_EQ(view.PlayLineX(), -1);
}

INSTANTIATE_TEST_SUITE_P(Items, AnalysisItem,
                         ::testing::Values(ItemCase{ID_DRAW_PHASE, 3, "Phase [rad]"},
                                           ItemCase{ID_DRAW_DELAY, 4, "Delay [samples]"},
                                           ItemCase{ID_DRAW_IMPULSE, 5, "h[n]"},
                                           ItemCase{ID_DRAW_STEP, 6, "s[n]"},
                                           ItemCase{ID_DRAW_ZEROS, 7, "Im z"}));

TEST_F(AnalysisScreens, TheStartScreenStaysUntilCoefficientsAreLoaded) {
  view.OnDrawZeros();
  EXPECT_TRUE(Shows("Tapwright.exe"));
}

TEST_F(AnalysisScreens, DisplayDialogOpensWithNoButtonAndAButtonGoesBack) {
  Take({1.0});
  view.OnDrawDelay();
  host.QueueDialog(IDD_DISP, {DialogAction::Radio(IDC_RADIO_FREQ, 1), DialogAction::PressOk()});
  view.OnDrawSwitch();
  ASSERT_EQ(host.dialogRuns.size(), 1u);
  EXPECT_EQ(host.dialogRuns[0].radiosOnOpen.at(IDC_RADIO_FREQ), -1);
  EXPECT_EQ(view.m_displayMode, 1);
}

TEST_F(AnalysisScreens, DisplayDialogOkWithoutAButtonStaysOnTheScreen) {
  Take({1.0});
  view.OnDrawStep();
  host.QueueDialog(IDD_DISP, {DialogAction::PressOk()});
  view.OnDrawSwitch();
  EXPECT_EQ(view.m_displayMode, CTapwrightView::kModeStep);
}

TEST_F(AnalysisScreens, ImpulseAndStepReadOutTheTapUnderTheMouse) {
  Take({0.25, 0.5, 0.25});
  view.OnDrawImpulse();
  // Three taps across 400 units: tap 1 at x0 + 133.
  EXPECT_EQ(view.ReadoutAt(kX0 + 133, kY0 + 100), "n=1  h=0.5");
  EXPECT_EQ(view.ReadoutAt(kX0 + 133, kY0 + 241), std::nullopt);
  view.OnDrawStep();
  EXPECT_EQ(view.ReadoutAt(kX0 + 400, kY0 + 100), "n=2  s=1");
}

TEST_F(AnalysisScreens, PhaseAndDelayReadOutThePointUnderTheMouse) {
  // A pure delay of two samples: phase -2w, both delays 2 at every point.
  Take({0.0, 0.0, 1.0});
  view.OnDrawPhase();
  // Point 45 of 180 at x0 + 90: f = 11025 * 45 / 180 = 2756.25 Hz, w = pi/4.
  EXPECT_EQ(view.ReadoutAt(kX0 + 90, kY0 + 10), "f=2756.250 Hz  phase=-1.5708 rad");
  // Point 135: w = 3 pi / 4, wrapped +pi/2, continuous -3 pi / 2.
  EXPECT_EQ(view.ReadoutAt(kX0 + 270, kY0 + 10), "f=8268.750 Hz  phase=-4.7124 rad");
  view.OnDrawDelay();
  EXPECT_EQ(view.ReadoutAt(kX0 + 270, kY0 + 10),
            "f=8268.750 Hz  group delay=2.0000 samples (0.090703 ms)  phase delay=2.0000 samples");
}

TEST_F(AnalysisScreens, ZerosReadOutTheZeroNearestTheMouse) {
  Take({1.0, 0.0, 1.0});  // 1 + z^-2: zeros at +j and -j
  view.OnDrawZeros();
  const auto zeros = view.ZerosOfTaps();
  const plot::ZeroPlane plane = plot::ZeroPlaneFor(zeros);
  const auto up = plot::ZeroPixel(kX0, kY0, plane, {0.0, 1.0});
  ASSERT_TRUE(up);
  EXPECT_EQ(view.ReadoutAt(up->first + 2, up->second + 3),
            "z=0.000000+1.000000j  |z|=1.000000  f=5512.500 Hz");
  EXPECT_EQ(view.ReadoutAt(up->first, kY0 + 230),
            "z=0.000000-1.000000j  |z|=1.000000  f=-5512.500 Hz");
  // The two poles at the origin are counted beside their cross.
  EXPECT_TRUE(Shows("2"));
}

TEST_F(AnalysisScreens, ZerosAreComputedOncePerSetOfTaps) {
  Take({1.0, 0.0, 1.0});
  const auto* first = view.ZerosOfTaps().data();
  EXPECT_EQ(view.ZerosOfTaps().data(), first);
  Take({1.0, -1.0});
  ASSERT_EQ(view.ZerosOfTaps().size(), 1u);
  EXPECT_EQ(view.ZerosOfTaps()[0], std::complex<double>(1.0, 0.0));
}

TEST_F(AnalysisScreens, MeasureShowsTheFiguresOfTheBands) {
  Take({0.25, 0.5, 0.25});
  host.QueueDialog(IDD_MEASURE, {DialogAction::Radio(IDC_RADIO_MEASURE_LOWPASS, 0),
                                 DialogAction::Text(IDC_EDIT_MEASURE_EDGES, "2000, 9000"),
                                 DialogAction::PressOk()});
  view.OnDrawMeasure();
  ASSERT_EQ(host.messages.size(), 1u);
  const dsp::Measurement m =
      dsp::Measure(view.Taps(), {dsp::MeasureBand::Lowpass, {2000, 9000}, 22050});
  EXPECT_EQ(host.messages[0].text, dsp::MeasurementText(m));
  EXPECT_EQ(host.messages[0].type, fw::MB_ICONINFORMATION);
  // The choice is offered the next time.
  EXPECT_EQ(view.m_measure.edges, (std::vector<double>{2000, 9000}));
}

TEST_F(AnalysisScreens, MeasureRefusesEdgesThatDoNotFitTheBand) {
  Take({0.25, 0.5, 0.25});
  host.QueueDialog(IDD_MEASURE, {DialogAction::Radio(IDC_RADIO_MEASURE_LOWPASS, 2),
                                 DialogAction::Text(IDC_EDIT_MEASURE_EDGES, "2000, 9000"),
                                 DialogAction::PressOk(), DialogAction::PressCancel()});
  view.OnDrawMeasure();
  ASSERT_EQ(host.dialogRuns.size(), 1u);
  ASSERT_EQ(host.dialogRuns[0].failures.size(), 1u);
  EXPECT_EQ(host.dialogRuns[0].failures[0].controlId, IDC_EDIT_MEASURE_EDGES);
  EXPECT_TRUE(host.messages.empty());
}

TEST_F(AnalysisScreens, MeasureOffersTheBandsOfTheLastDesign) {
  host.QueueDialog(
      IDD_DESIGN,
      {DialogAction::Radio(IDC_RADIO_LOWPASS, 0), DialogAction::Radio(IDC_RADIO_RECTANGULAR, 6),
       DialogAction::Text(IDC_EDIT_TAPS, "31"), DialogAction::Text(IDC_EDIT_EDGES, "3000, 4000"),
       DialogAction::Text(IDC_EDIT_RIPPLE, "0"), DialogAction::Text(IDC_EDIT_ATTEN, "0"),
       DialogAction::PressOk()});
  view.OnFirDesign();
  ASSERT_TRUE(view.m_coeffLoaded);
  host.QueueDialog(IDD_MEASURE, {DialogAction::PressCancel()});
  view.OnDrawMeasure();
  ASSERT_EQ(host.dialogRuns.size(), 1u) << "the design panel is no modal dialog";
  EXPECT_EQ(host.dialogRuns[0].radiosOnOpen.at(IDC_RADIO_MEASURE_LOWPASS), 0);
  EXPECT_EQ(host.dialogRuns[0].textsOnOpen.at(IDC_EDIT_MEASURE_EDGES), "3000, 4000");
}

TEST_F(AnalysisScreens, MeasureWithoutCoefficientsSaysSo) {
  view.OnDrawMeasure();
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].type, fw::MB_ICONEXCLAMATION);
  EXPECT_TRUE(host.dialogRuns.empty());
}

}  // namespace
