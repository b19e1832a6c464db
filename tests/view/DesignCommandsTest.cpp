// フィルタ設計 and 係数書き込み driven through the scripted host: what a
// pause in the panel's changes puts into the workspace and shows, that a
// refused value changes nothing, and that a design saved and loaded again
// gives the same taps bit for bit.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <bit>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "dialogs/DlgDesign.h"
#include "dsp/DesignReport.h"
#include "dsp/FirDesign.h"
#include "fw/DataExchange.h"
#include "fw/scripted/ScriptedHost.h"
#include "res/resource.h"
#include "view/TapwrightView.h"

namespace {

using fw::scripted::DialogAction;

using viewtest::TempFolder;

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::uint64_t Bits(double d) { return std::bit_cast<std::uint64_t>(d); }

// The actions that fill every control of the design dialog.
std::vector<DialogAction> Fill(int band, int method, const char* taps, const char* edges,
                               const char* beta = "0", const char* transition = "0",
                               const char* ripple = "0", const char* atten = "0") {
  return {DialogAction::Radio(IDC_RADIO_LOWPASS, band),
          DialogAction::Radio(IDC_RADIO_RECTANGULAR, method),
          DialogAction::Text(IDC_EDIT_TAPS, taps),
          DialogAction::Text(IDC_EDIT_EDGES, edges),
          DialogAction::Text(IDC_EDIT_BETA, beta),
          DialogAction::Text(IDC_EDIT_TRANSITION, transition),
          DialogAction::Text(IDC_EDIT_RIPPLE, ripple),
          DialogAction::Text(IDC_EDIT_ATTEN, atten)};
}

std::vector<DialogAction> With(std::vector<DialogAction> actions, DialogAction last) {
  actions.push_back(std::move(last));
  return actions;
}

struct DesignCase {
  const char* name;
  std::vector<DialogAction> fill;
  dsp::FirDesignParams params;  // fs is the workspace's
};
void PrintTo(const DesignCase& c, std::ostream* os) { *os << c.name; }

dsp::FirDesignParams Params(dsp::FirBand band, dsp::FirMethod method, int taps,
                            std::vector<double> edges) {
  dsp::FirDesignParams params;
  params.band = band;
  params.method = method;
  params.taps = taps;
  params.edges = std::move(edges);
  return params;
}

std::vector<DesignCase> DesignCases() {
  using dsp::FirBand;
  using dsp::FirMethod;
  dsp::FirDesignParams kaiser = Params(FirBand::Bandstop, FirMethod::Window, 101, {2000, 5000});
  kaiser.window = dsp::FirWindow::Kaiser;
  kaiser.beta = 6.5;
  dsp::FirDesignParams estimate = Params(FirBand::Highpass, FirMethod::Window, 0, {6000});
  estimate.window = dsp::FirWindow::Kaiser;
  estimate.kaiserEstimate = true;
  estimate.attenDb = 40.0;
  estimate.transitionHz = 800.0;
  dsp::FirDesignParams weighted = Params(FirBand::Lowpass, FirMethod::Equiripple, 61, {3000, 4000});
  weighted.rippleDb = 0.5;
  weighted.attenDb = 60.0;
  dsp::FirDesignParams blackman = Params(FirBand::Bandpass, FirMethod::Window, 400, {1000, 1500});
  blackman.window = dsp::FirWindow::Blackman;
  dsp::FirDesignParams ls =
      Params(FirBand::Bandpass, FirMethod::LeastSquares, 63, {1000, 1500, 4000, 4500});
  ls.rippleDb = 1.0;
  ls.attenDb = 50.0;
  dsp::FirDesignParams one = Params(FirBand::Highpass, FirMethod::Window, 1, {3000});
  one.window = dsp::FirWindow::Rectangular;
  return {
      {"HammingLowpass", Fill(0, CDlgDesign::kHamming, "31", "3000"),
       Params(FirBand::Lowpass, FirMethod::Window, 31, {3000})},
      {"BlackmanBandpass400", Fill(2, CDlgDesign::kBlackman, "400", "1000, 1500"), blackman},
      {"KaiserBandstop", Fill(3, CDlgDesign::kKaiser, "101", "2000,5000", "6.5"), kaiser},
      {"KaiserEstimate", Fill(1, CDlgDesign::kKaiserEstimate, "0", "6000", "0", "800", "0", "40"),
       estimate},
      {"EquirippleWeighted",
       Fill(0, CDlgDesign::kEquiripple, "61", "3000, 4000", "0", "0", "0.5", "60"), weighted},
      {"EquirippleBandstop", Fill(3, CDlgDesign::kEquiripple, "65", "1500,2500,5000,6000"),
       Params(FirBand::Bandstop, FirMethod::Equiripple, 65, {1500, 2500, 5000, 6000})},
      {"OneTapRectangularHighpass", Fill(1, CDlgDesign::kRectangular, "1", "3000"), one},
      {"LeastSquaresWeighted",
       Fill(2, CDlgDesign::kLeastSquares, "63", "1000,1500,4000,4500", "0", "0", "1", "50"), ls},
  };
}

// Opens the panel, makes the user's changes and lets the pause end.
void DesignOnPanel(fw::scripted::ScriptedHost& host, CTapwrightView& v,
                   const std::vector<DialogAction>& changes) {
  v.OnFirDesign();
  ASSERT_TRUE(host.UserActions(changes));
  host.AdvanceTime(CDlgDesign::kPauseMs);
}

std::string PanelText(fw::scripted::ScriptedHost& host, int id) {
  fw::scripted::PanelRun* run = host.OpenPanel();
  return run == nullptr ? std::string("(closed)") : run->controls.GetControlText(id);
}

class DesignOk : public ::testing::TestWithParam<DesignCase> {};

TEST_P(DesignOk, PutsTheFloatTapsIntoTheWorkspaceAsALoadWouldAndReports) {
  fw::scripted::ScriptedHost host;
  CTapwrightView v(host);
  v.m_filtered = 1;
  v.m_coeff.fill(7.0);  // an earlier load's values must not survive

  DesignOnPanel(host, v, GetParam().fill);

  dsp::FirDesignParams params = GetParam().params;
  params.fs = v.m_fs;
  const dsp::FirDesignResult expected = dsp::DesignFir(params);
  ASSERT_TRUE(expected.Ok()) << expected.reason;
  ASSERT_EQ(host.panelRuns.size(), 1u);
  EXPECT_TRUE(host.panelRuns[0]->open) << "the panel stays open";
  EXPECT_TRUE(host.panelRuns[0]->controls.marks.empty());
  ASSERT_EQ(v.m_tapCount, static_cast<int>(expected.taps.size()));
  for (std::size_t i = 0; i < v.m_coeff.size(); ++i) {
    const double want = i < expected.taps.size() ? static_cast<float>(expected.taps[i]) : 0.0;
    ASSERT_EQ(Bits(v.m_coeff[i]), Bits(want)) << i;
  }
  EXPECT_EQ(v.m_coeffLoaded, 1);
  EXPECT_EQ(v.m_filtered, 0);
  EXPECT_EQ(host.invalidations, std::vector<bool>{true});
  EXPECT_EQ(v.m_coeffFacts.sourceName, dsp::DesignName(params, v.m_tapCount));
  EXPECT_EQ(PanelText(host, IDC_STATIC_DESIGN_REPORT),
            DesignReportRows(dsp::DesignReport(params, expected)));
  EXPECT_EQ(PanelText(host, IDC_STATIC_DESIGN_PROBLEM), "");
  EXPECT_EQ(v.History().UndoCount(), 1u);
  EXPECT_TRUE(host.unexpected.empty());
  EXPECT_TRUE(host.messages.empty());
}

INSTANTIATE_TEST_SUITE_P(Designs, DesignOk, ::testing::ValuesIn(DesignCases()),
                         [](const ::testing::TestParamInfo<DesignCase>& info) {
                           return info.param.name;
                         });

TEST(DesignPanel, DesignsOnlyOnceTypingHasPausedFor150Ms) {
  fw::scripted::ScriptedHost host;
  CTapwrightView v(host);
  v.OnFirDesign();
  EXPECT_EQ(v.m_coeffLoaded, 0) << "opening designs nothing";
  host.UserSetText(IDC_EDIT_TAPS, "2");
  host.AdvanceTime(100);
  host.UserSetText(IDC_EDIT_TAPS, "21");  // the pause starts again
  host.AdvanceTime(CDlgDesign::kPauseMs - 1);
  EXPECT_EQ(v.m_coeffLoaded, 0);
  EXPECT_TRUE(v.History().UndoCount() == 0u);
  host.AdvanceTime(1);
  EXPECT_EQ(v.m_coeffLoaded, 1);
  EXPECT_EQ(v.m_tapCount, 21) << "the values at the end of the pause";
  EXPECT_EQ(v.History().UndoCount(), 1u) << "one step for the pause, none for the keys in it";
  host.AdvanceTime(10 * CDlgDesign::kPauseMs);
  EXPECT_EQ(v.History().UndoCount(), 1u) << "nothing more without a change";
}

TEST(DesignPanel, EachPauseIsOneStepOfTheUndoHistory) {
  fw::scripted::ScriptedHost host;
  CTapwrightView v(host);
  v.OnFirDesign();
  host.UserSetText(IDC_EDIT_TAPS, "21");
  host.AdvanceTime(CDlgDesign::kPauseMs);
  const auto first = v.m_coeff;
  host.UserSelectRadio(IDC_RADIO_RECTANGULAR, CDlgDesign::kBlackman);
  host.AdvanceTime(CDlgDesign::kPauseMs);
  EXPECT_NE(v.m_coeff, first);
  EXPECT_EQ(v.m_coeffFacts.sourceName, "ローパス 窓関数法 Blackman 21 タップ");
  ASSERT_EQ(v.History().UndoCount(), 2u);
  EXPECT_EQ(v.History().UndoName(), "フィルタ設計");
  v.OnEditUndo();
  EXPECT_EQ(v.m_coeff, first);
  v.OnEditUndo();
  EXPECT_EQ(v.m_coeffLoaded, 0);
  EXPECT_TRUE(host.OpenPanel() != nullptr) << "undo leaves the panel as it is";
}

TEST(DesignPanel, ARefusedValueKeepsTheLastDesignAndTheFieldSaysWhy) {
  fw::scripted::ScriptedHost host;
  CTapwrightView v(host);
  DesignOnPanel(host, v, Fill(1, CDlgDesign::kHamming, "31", "3000"));
  ASSERT_EQ(v.m_tapCount, 31);
  const auto designed = v.m_coeff;
  const std::string report = PanelText(host, IDC_STATIC_DESIGN_REPORT);
  const CDlgDesign::Settings settings = v.m_designSettings;

  host.UserSetText(IDC_EDIT_TAPS, "30");
  host.AdvanceTime(CDlgDesign::kPauseMs);

  EXPECT_EQ(v.m_coeff, designed);
  EXPECT_EQ(v.m_tapCount, 31);
  EXPECT_EQ(v.History().UndoCount(), 1u);
  EXPECT_TRUE(v.m_designSettings == settings);
  fw::scripted::PanelRun& run = *host.OpenPanel();
  ASSERT_EQ(run.controls.marks.count(IDC_EDIT_TAPS), 1u);
  EXPECT_NE(run.controls.marks.at(IDC_EDIT_TAPS).find("奇数にしてください"), std::string::npos);
  EXPECT_EQ(PanelText(host, IDC_STATIC_DESIGN_PROBLEM), run.controls.marks.at(IDC_EDIT_TAPS));
  EXPECT_EQ(PanelText(host, IDC_STATIC_DESIGN_REPORT), report) << "the report of the design kept";
  EXPECT_TRUE(host.messages.empty()) << "no message box to close while typing";
  EXPECT_TRUE(run.controls.failures.empty());

  // A text that is no number is refused on its field too; mending it
  // designs and takes the mark away.
  host.UserSetText(IDC_EDIT_EDGES, "3000;");
  host.AdvanceTime(CDlgDesign::kPauseMs);
  EXPECT_EQ(run.controls.marks.count(IDC_EDIT_TAPS), 0u);
  ASSERT_EQ(run.controls.marks.count(IDC_EDIT_EDGES), 1u);
  EXPECT_EQ(run.controls.marks.at(IDC_EDIT_EDGES), fw::kMsgEnterNumber);
  host.UserSetText(IDC_EDIT_TAPS, "41");
  host.UserSetText(IDC_EDIT_EDGES, "3000");
  host.AdvanceTime(CDlgDesign::kPauseMs);
  EXPECT_TRUE(run.controls.marks.empty());
  EXPECT_EQ(PanelText(host, IDC_STATIC_DESIGN_PROBLEM), "");
  EXPECT_EQ(v.m_tapCount, 41);
  EXPECT_EQ(v.History().UndoCount(), 2u);
}

TEST(DesignPanel, OpensWithTheValuesOfTheLastDesign) {
  fw::scripted::ScriptedHost host;
  CTapwrightView v(host);
  v.OnFirDesign();
  ASSERT_EQ(host.panelRuns.size(), 1u);
  const auto& first = *host.panelRuns[0];
  EXPECT_EQ(first.templateId, IDD_DESIGN);
  EXPECT_EQ(first.radiosOnOpen.at(IDC_RADIO_LOWPASS), 0);
  EXPECT_EQ(first.radiosOnOpen.at(IDC_RADIO_RECTANGULAR), CDlgDesign::kHamming);
  EXPECT_EQ(first.textsOnOpen.at(IDC_EDIT_TAPS), "31");
  EXPECT_EQ(first.textsOnOpen.at(IDC_EDIT_EDGES), "2000");
  EXPECT_EQ(first.textsOnOpen.at(IDC_EDIT_BETA), "5");
  EXPECT_EQ(first.textsOnOpen.at(IDC_EDIT_TRANSITION), "500");
  EXPECT_EQ(first.textsOnOpen.at(IDC_EDIT_RIPPLE), "0");
  EXPECT_EQ(first.textsOnOpen.at(IDC_EDIT_ATTEN), "0");
  EXPECT_EQ(first.textsOnOpen.at(IDC_STATIC_DESIGN_REPORT), "");

  host.UserActions(
      Fill(2, CDlgDesign::kEquiripple, "64", "1500,2500,5000,6000", "3", "250", "1", "50"));
  host.AdvanceTime(CDlgDesign::kPauseMs);
  ASSERT_EQ(v.m_tapCount, 64);
  // A refused change afterwards is not what the panel offers next time.
  host.UserSetText(IDC_EDIT_TAPS, "0");
  EXPECT_TRUE(host.UserClose());
  EXPECT_EQ(v.m_tapCount, 64);
  v.OnFirDesign();
  ASSERT_EQ(host.panelRuns.size(), 2u);
  const auto& second = *host.panelRuns[1];
  EXPECT_EQ(second.radiosOnOpen.at(IDC_RADIO_LOWPASS), 2);
  EXPECT_EQ(second.radiosOnOpen.at(IDC_RADIO_RECTANGULAR), CDlgDesign::kEquiripple);
  EXPECT_EQ(second.textsOnOpen.at(IDC_EDIT_TAPS), "64");
  EXPECT_EQ(second.textsOnOpen.at(IDC_EDIT_EDGES), "1500, 2500, 5000, 6000");
  EXPECT_EQ(second.textsOnOpen.at(IDC_EDIT_BETA), "3");
  EXPECT_EQ(second.textsOnOpen.at(IDC_EDIT_TRANSITION), "250");
  EXPECT_EQ(second.textsOnOpen.at(IDC_EDIT_RIPPLE), "1");
  EXPECT_EQ(second.textsOnOpen.at(IDC_EDIT_ATTEN), "50");
}

TEST(DesignPanel, OneAtATime) {
  fw::scripted::ScriptedHost host;
  CTapwrightView v(host);
  v.OnFirDesign();
  v.OnFirDesign();
  ASSERT_EQ(host.panelRuns.size(), 1u);
  EXPECT_EQ(host.panelRuns[0]->raises, 1) << "the open one comes to the front";
  EXPECT_TRUE(host.panelRuns[0]->open);
}

TEST(DesignPanel, ClosingDesignsAChangeStillInItsPauseAndThenNothing) {
  fw::scripted::ScriptedHost host;
  CTapwrightView v(host);
  v.OnFirDesign();
  host.UserSetText(IDC_EDIT_TAPS, "41");
  ASSERT_TRUE(host.UserClose());
  EXPECT_EQ(v.m_tapCount, 41);
  EXPECT_EQ(host.timers.Waiting(), 0);
  EXPECT_EQ(v.DesignPanel(), nullptr);
  host.AdvanceTime(1000);
  EXPECT_EQ(v.History().UndoCount(), 1u);
}

TEST(DesignPanel, EnterDesignsAtOnceAndKeepsThePanelOpen) {
  fw::scripted::ScriptedHost host;
  CTapwrightView v(host);
  host.QueueDialog(IDD_DESIGN,
                   With(Fill(0, CDlgDesign::kHann, "21", "1000"), DialogAction::PressOk()));
  v.OnFirDesign();
  EXPECT_EQ(v.m_tapCount, 21);
  EXPECT_EQ(host.timers.Waiting(), 0) << "the pause ends with the design";
  EXPECT_NE(host.OpenPanel(), nullptr);
}

TEST(DesignPanel, ShowsAndDesignsAtTheWorkspacesSamplingFrequency) {
  fw::scripted::ScriptedHost host;
  CTapwrightView v(host);
  v.OnFirDesign();
  EXPECT_EQ(PanelText(host, IDC_STATIC_DESIGN_FS), "サンプリング周波数\n22050 Hz");
  // The sampling-frequency dialog while the panel is open.
  host.QueueDialog(IDD_FS, {DialogAction::Text(IDC_EDIT_FS, "8000"), DialogAction::PressOk()});
  v.OnFirFs();
  EXPECT_EQ(PanelText(host, IDC_STATIC_DESIGN_FS), "サンプリング周波数\n8000 Hz");
  host.UserActions(Fill(0, CDlgDesign::kHann, "21", "1000"));
  host.AdvanceTime(CDlgDesign::kPauseMs);
  dsp::FirDesignParams params = Params(dsp::FirBand::Lowpass, dsp::FirMethod::Window, 21, {1000});
  params.window = dsp::FirWindow::Hann;
  params.fs = 8000.0;
  const dsp::FirDesignResult expected = dsp::DesignFir(params);
  ASSERT_EQ(v.m_tapCount, 21);
  for (int i = 0; i < 21; ++i) {
    EXPECT_EQ(v.m_coeff[static_cast<std::size_t>(i)],
              static_cast<float>(expected.taps[static_cast<std::size_t>(i)]));
  }
  // An edge beyond the new Nyquist frequency is refused, naming it.
  host.UserSetText(IDC_EDIT_EDGES, "5000");
  host.AdvanceTime(CDlgDesign::kPauseMs);
  EXPECT_NE(PanelText(host, IDC_STATIC_DESIGN_PROBLEM).find("4000 Hz より小さく"),
            std::string::npos)
      << PanelText(host, IDC_STATIC_DESIGN_PROBLEM);
}

TEST(DesignPanel, KaiserEstimateReportsTheTapsAndBetaItChose) {
  fw::scripted::ScriptedHost host;
  CTapwrightView v(host);
  DesignOnPanel(host, v, Fill(0, CDlgDesign::kKaiserEstimate, "31", "3000", "0", "800", "0", "60"));
  // Kaiser's formulas, as scipy.signal.kaiserord(60, 800 / 11025) gives them.
  EXPECT_EQ(v.m_tapCount, 101);
  const std::string report = PanelText(host, IDC_STATIC_DESIGN_REPORT);
  EXPECT_EQ(report.rfind("taps=101  beta=5.65326", 0), 0u) << report;
  EXPECT_NE(report.find("attenuationDb="), std::string::npos) << report;
}

TEST(DesignPanel, TheViewClosesItWhenItGoes) {
  fw::scripted::ScriptedHost host;
  {
    CTapwrightView v(host);
    v.OnFirDesign();
    host.UserSetText(IDC_EDIT_TAPS, "41");
  }
  ASSERT_EQ(host.panelRuns.size(), 1u);
  EXPECT_FALSE(host.panelRuns[0]->open);
  EXPECT_EQ(host.timers.Alive(), 0);
}

TEST(DesignPanel, AHostWithoutPanelsShowsNone) {
  fw::scripted::ScriptedHost host;
  host.modeless = false;
  CTapwrightView v(host);
  v.OnFirDesign();
  EXPECT_TRUE(host.panelRuns.empty());
  EXPECT_EQ(v.DesignPanel(), nullptr);
}

struct RefusalCase {
  const char* name;
  std::vector<DialogAction> fill;
  int control;          // where the reason is shown
  const char* message;  // a part of it
};
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class DesignRefusal : public ::testing::TestWithParam<RefusalCase> {};

// The panel marks the control the reason is about and shows the reason;
// the workspace keeps its coefficients.
TEST_P(DesignRefusal, MarksTheControlAndChangesNothing) {
  fw::scripted::ScriptedHost host;
  CTapwrightView v(host);
  v.m_coeff[0] = 0.5;
  v.m_tapCount = 1;
  v.m_coeffLoaded = 1;
  v.m_filtered = 1;
  const auto coeff = v.m_coeff;

  DesignOnPanel(host, v, GetParam().fill);

  fw::scripted::PanelRun* run = host.OpenPanel();
  ASSERT_NE(run, nullptr);
  ASSERT_EQ(run->controls.marks.size(), 1u);
  EXPECT_EQ(run->controls.marks.begin()->first, GetParam().control);
  const std::string why = run->controls.marks.begin()->second;
  EXPECT_NE(why.find(GetParam().message), std::string::npos) << why;
  EXPECT_EQ(PanelText(host, IDC_STATIC_DESIGN_PROBLEM), why);
  EXPECT_EQ(v.m_coeff, coeff);
  EXPECT_EQ(v.m_tapCount, 1);
  EXPECT_EQ(v.m_filtered, 1);
  EXPECT_TRUE(host.invalidations.empty());
  EXPECT_TRUE(host.messages.empty());
  EXPECT_EQ(v.m_coeffFacts.sourceName, "");
  EXPECT_TRUE(v.m_designSettings == CDlgDesign::Settings{})
      << "the panel's values are kept only with a design";
}

INSTANTIATE_TEST_SUITE_P(
    Values, DesignRefusal,
    ::testing::Values(
        RefusalCase{"EvenHighpass", Fill(1, CDlgDesign::kHamming, "30", "3000"), IDC_EDIT_TAPS,
                    "奇数にしてください"},
        RefusalCase{"EvenBandstopEquiripple",
                    Fill(3, CDlgDesign::kEquiripple, "64", "1000,2000,3000,4000"), IDC_EDIT_TAPS,
                    "奇数にしてください"},
        RefusalCase{"EvenLeastSquares", Fill(0, CDlgDesign::kLeastSquares, "30", "3000,4000"),
                    IDC_EDIT_TAPS, "最小二乗法のタップ数は奇数"},
        RefusalCase{"TapsNotANumber", Fill(0, CDlgDesign::kHamming, "3l", "3000"), IDC_EDIT_TAPS,
                    fw::kMsgEnterInteger},
        RefusalCase{"TooManyTaps", Fill(0, CDlgDesign::kHamming, "401", "3000"), IDC_EDIT_TAPS,
                    "1 から 400"},
        RefusalCase{"EdgeAtNyquist", Fill(0, CDlgDesign::kHamming, "31", "11025"), IDC_EDIT_EDGES,
                    "11025 Hz より小さく"},
        RefusalCase{"EdgesNotNumbers", Fill(0, CDlgDesign::kHamming, "31", "3000;4000"),
                    IDC_EDIT_EDGES, fw::kMsgEnterNumber},
        RefusalCase{"NoEdges", Fill(0, CDlgDesign::kHamming, "31", ""), IDC_EDIT_EDGES,
                    fw::kMsgEnterNumber},
        RefusalCase{"TwoEdgesForAWindowLowpass", Fill(0, CDlgDesign::kHamming, "31", "1000,2000"),
                    IDC_EDIT_EDGES, "1 つ"},
        RefusalCase{"BetaTooLarge", Fill(0, CDlgDesign::kKaiser, "31", "3000", "51"), IDC_EDIT_BETA,
                    "β"},
        RefusalCase{"AllZeroHann", Fill(0, CDlgDesign::kHann, "2", "3000"), IDC_EDIT_TAPS, "Hann"},
        RefusalCase{"RippleWithoutAttenuation",
                    Fill(0, CDlgDesign::kEquiripple, "31", "3000,4000", "0", "0", "0.5", "0"),
                    IDC_EDIT_RIPPLE, "両方"},
        RefusalCase{"BandsNotMet",
                    Fill(0, CDlgDesign::kEquiripple, "31", "3000,3100", "0", "0", "0.5", "60"),
                    IDC_EDIT_TAPS, "満たせません"},
        RefusalCase{"KaiserEstimateTooLong",
                    Fill(0, CDlgDesign::kKaiserEstimate, "0", "3000", "0", "50", "0", "80"),
                    IDC_EDIT_TRANSITION, "タップが要ります"},
        RefusalCase{"NotConverged", Fill(0, CDlgDesign::kEquiripple, "201", "3000,6000"),
                    IDC_EDIT_TAPS, "収束しませんでした"}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return info.param.name; });

// --- Saving ------------------------------------------------------------------

TEST(SaveCommand, DesignSaveLoadGivesTheSameTapsBitForBit) {
  TempFolder folder("design");
  const std::string path = folder.Path("designed.txt");
  fw::scripted::ScriptedHost host;
  CTapwrightView designed(host);
  host.QueueDialog(IDD_DESIGN, With(Fill(2, CDlgDesign::kEquiripple, "399", "2000,2200,6000,6200",
                                         "0", "0", "0.1", "80"),
                                    DialogAction::PressOk()));
  designed.OnFirDesign();
  ASSERT_EQ(designed.m_tapCount, 399);
  host.AnswerFile(path);
  designed.OnFirSave();
  ASSERT_EQ(host.fileRequests.size(), 1u);
  EXPECT_FALSE(host.fileRequests[0].open);
  EXPECT_EQ(host.fileRequests[0].initialName, "coeff1.txt");
  EXPECT_EQ(host.fileRequests[0].defaultExt, "txt");
  EXPECT_TRUE(host.dialogRuns.empty()) << "no write-error dialog";

  fw::scripted::ScriptedHost other;
  CTapwrightView loaded(other);
  other.AnswerFile(path);
  loaded.OnFirLoad();
  EXPECT_EQ(loaded.m_tapCount, 399);
  for (std::size_t i = 0; i < loaded.m_coeff.size(); ++i) {
    ASSERT_EQ(Bits(loaded.m_coeff[i]), Bits(designed.m_coeff[i])) << i;
  }
  EXPECT_EQ(loaded.m_coeffFacts.sourceName, path);
}

TEST(SaveCommand, WritesTheLoadedTapsOnePerLine) {
  TempFolder folder("design");
  const std::string in = folder.Path("in.txt");
  std::ofstream(in) << "0.5 0.1 -2e-3";
  fw::scripted::ScriptedHost host;
  CTapwrightView v(host);
  host.AnswerFile(in);
  v.OnFirLoad();
  host.AnswerFile(folder.Path("out.txt"));
  v.OnFirSave();
  EXPECT_EQ(ReadText(folder.Path("out.txt")), "0.5\n0.100000001\n-0.00200000009\n");
  EXPECT_TRUE(host.invalidations.size() == 1u) << "the save repaints nothing";
}

TEST(SaveCommand, WithoutCoefficientsSaysSoAndAsksForNoFile) {
  fw::scripted::ScriptedHost host;
  CTapwrightView v(host);
  v.OnFirSave();
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_NE(host.messages[0].text.find("フィルタ設計"), std::string::npos);
  EXPECT_TRUE(host.fileRequests.empty());
}

TEST(SaveCommand, ACancelledChooserWritesNothing) {
  fw::scripted::ScriptedHost host;
  CTapwrightView v(host);
  v.m_coeffLoaded = 1;
  host.CancelFile();
  v.OnFirSave();
  EXPECT_EQ(host.fileRequests.size(), 1u);
  EXPECT_TRUE(host.dialogRuns.empty());
  EXPECT_TRUE(host.messages.empty());
}

TEST(SaveCommand, AFileThatCannotBeWrittenShowsTheWriteErrorDialog) {
  TempFolder folder("design");
  fw::scripted::ScriptedHost host;
  CTapwrightView v(host);
  v.m_coeffLoaded = 1;
  host.AnswerFile(folder.Path("missing/out.txt"));
  host.QueueDialog(IDD_WRERR, {DialogAction::PressOk()});
  v.OnFirSave();
  ASSERT_EQ(host.dialogRuns.size(), 1u);
  EXPECT_EQ(host.dialogRuns[0].templateId, IDD_WRERR);
  // The reason shows under the dialog's text.
  EXPECT_EQ(host.dialogRuns[0].textsOnOpen[IDC_STATIC_WRERR_REASON],
            "保存先のフォルダがありません。");
  EXPECT_TRUE(host.unexpected.empty());
}

TEST(SaveCommand, TheDefaultWorkspaceNamesNoSource) {
  fw::scripted::ScriptedHost host;
  CTapwrightView v(host);
  EXPECT_EQ(v.m_coeffFacts.sourceName, "");
}

}  // namespace
