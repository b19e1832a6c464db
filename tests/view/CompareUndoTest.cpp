// The reference filter and the undo history, through the scripted host:
// every kind of change undone and redone leaves the workspace member for
// member as it was, the reference is drawn under the current filter where
// the plot would draw it as the current one, and the pane and the read-out
// name it.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "PlotTestSupport.h"
#include "TempFolder.h"
#include "fw/scripted/ScriptedHost.h"
#include "res/Resources.h"
#include "res/resource.h"
#include "view/ScreenLayout.h"
#include "view/TapwrightView.h"

namespace {

using fw::scripted::DialogAction;
using viewtest::TempFolder;

constexpr fw::Color kGrey = 10526880;  // (160, 160, 160)
// The red part is in the low byte, so 65280 is green and 255 is red.
constexpr fw::Color kPhase = 65280;
constexpr fw::Color kGain = 255;

// Comparing bits tells 0.0 from -0.0 and lets a NaN equal itself, neither of which == on doubles
// does.
std::uint64_t Bits(double d) { return std::bit_cast<std::uint64_t>(d); }

// Every member of the workspace and the state beyond it that a change of
// the coefficients or the settings touches, with the derived response
// brought up to date; doubles compared bit for bit.
struct Workspace {
  // The numbers go in one after another in a fixed order, so two snapshots are equal only if each
  // member matches its counterpart.
  std::vector<std::uint64_t> bits;
  std::string coeffFileName;
  view::CoeffFacts facts;
  std::optional<view::ReferenceFilter> reference;
  std::string pane;

  explicit Workspace(CTapwrightView& v) {
    // Has to come first: the gain and phase tables copied below are worked out from the
    // coefficients and may still belong to the previous filter if nothing has been painted since.
    // This is also why the view is taken by non-const reference.
    v.UpdateDerivedData();
    for (double d : {v.m_freqYMax, v.m_freqYOffset, v.m_nyquist, v.m_coeffYMax, v.m_pi, v.m_fs}) {
      bits.push_back(Bits(d));
    }
    for (int i : {v.m_coeffXOffset, v.m_inAllocated, v.m_outAllocated, v.m_waveSpan, v.m_waveXStep,
                  v.m_waveStartPct, v.m_ampFullScale, v.m_sampleRate, v.m_byteRate, v.m_frameCount,
                  v.m_displayMode, v.m_coeffLoaded, v.m_waveLoaded, v.m_filtered, v.m_tapCount}) {
      bits.push_back(static_cast<std::uint32_t>(i));
    }
    bits.push_back(static_cast<std::uint64_t>(v.m_dataBytes));
    for (short s : {v.m_channels, v.m_bitsPerSample, v.m_blockAlign, v.m_bytesPerSample}) {
      bits.push_back(static_cast<std::uint16_t>(s));
    }
    for (const auto* table : {&v.m_coeff, &v.m_gainDb, &v.m_phase}) {
      for (double d : *table) bits.push_back(Bits(d));
    }
    // Without a reference its response does not count, so values left in that table cannot make
    // two otherwise equal states differ.
    if (v.m_reference) {
      for (double d : v.m_refResponse.gainDb) bits.push_back(Bits(d));
    }
    coeffFileName = v.m_coeffFileName;
    facts = v.m_coeffFacts;
    reference = v.m_reference;
    // The pane's text is compared too, so an undo that restores the filter but leaves the wrong
    // name on display fails.
    pane = v.LoadedFilesText();
  }
  bool operator==(const Workspace&) const = default;
};

// GoogleTest finds this through the argument's namespace and prints it when a comparison fails, in
// place of a dump of the whole value list.
void PrintTo(const Workspace& w, std::ostream* os) {
  *os << "{" << w.coeffFileName << " | " << w.pane << " | " << w.bits.size() << " values}";
}

// The members are public because the change cases are free functions and lambdas that work on the
// fixture from outside.
class Changes : public ::testing::Test {
 public:
  fw::scripted::ScriptedHost host{res::HostResourceTable()};
  CTapwrightView view{host};
  TempFolder folder{"compare"};
  // The files are written while the fixture is being built, so the folder has to be declared above
  // them. The two filters differ in length, 3 and 5 taps, which lets a test tell them apart by the
  // tap count.
  std::string fileA = folder.Write("a.txt", "0.5\n0.25\n0.125\n");
  std::string fileB = folder.Write("b.txt", "1\n-1\n0.5\n-0.5\n0.25\n");

  std::string MenuText(int id) {
    // Puts the item's state and its text into one string, so a single comparison checks both. It
    // also expects the view to know the command, since an id it does not handle would leave the
    // text meaningless.
    fw::CmdUi ui;
    EXPECT_TRUE(view.OnUpdateCmdUi(id, ui));
    return ui.enabled ? ui.text : "(disabled) " + ui.text;
  }
};

struct ChangeCase {
  // Becomes the end of the test's name, so it may hold only letters, digits and underscores and
  // must not occur twice.
  const char* name;
  // Brings the view to where the change starts; may be empty.
  std::function<void(Changes&)> setUp;
  std::function<void(Changes&)> change;
  // The name the undo and redo items are expected to show after this change.
  const char* undoName;
};
void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.name; }

void LoadA(Changes& t) { t.view.LoadCoefficientFile(t.fileA); }
// Leaves the view with b as the current filter (5 taps) and a as the reference (3 taps). The order
// matters, because keeping copies whatever filter is current at that moment.
void LoadAKeepLoadB(Changes& t) {
  t.view.LoadCoefficientFile(t.fileA);
  t.view.OnFirKeepReference();
  t.view.LoadCoefficientFile(t.fileB);
}

// Each case has to alter the workspace from where its setUp leaves it, as the test rejects a
// change without effect. To cover a new kind of change, add a case here.
std::vector<ChangeCase> ChangeCases() {
  return {
      {"FirstLoad", nullptr, [](Changes& t) { t.view.LoadCoefficientFile(t.fileA); },
       "係数読み込み"},
      {"LoadOverALoad", LoadA, [](Changes& t) { t.view.LoadCoefficientFile(t.fileB); },
       "係数読み込み"},
      {"LoadWithAReference", LoadAKeepLoadB,
       [](Changes& t) { t.view.LoadCoefficientFile(t.fileA); }, "係数読み込み"},
      {"Design", LoadA,
       [](Changes& t) {
         // The dialog's actions are queued before the command is called, since the command runs
         // the dialog and reads its result before it returns.
         t.host.QueueDialog(IDD_DESIGN,
                            {DialogAction::Text(IDC_EDIT_TAPS, "31"),
                             DialogAction::Text(IDC_EDIT_EDGES, "3000"), DialogAction::PressOk()});
         t.view.OnFirDesign();
       },
       "フィルタ設計"},
      {"Import", LoadA,
       [](Changes& t) {
         // The file chooser is answered in advance in the same way. The file starts with a heading
         // line and holds the index in the first column and the tap in the second.
         t.host.AnswerFile(t.folder.Write("h.csv", "n,h\n0,0.1\n1,0.2\n"));
         t.view.OnFirImport();
       },
       "係数のインポート"},
      {"SamplingFrequency", LoadA,
       [](Changes& t) {
         t.host.QueueDialog(IDD_FS,
                            {DialogAction::Text(IDC_EDIT_FS, "44100"), DialogAction::PressOk()});
         t.view.OnFirFs();
       },
       "サンプリング周波数"},
      {"DisplayMode", LoadA,
       [](Changes& t) {
         t.host.QueueDialog(IDD_DISP,
                            {DialogAction::Radio(IDC_RADIO_FREQ, 1), DialogAction::PressOk()});
         t.view.OnDrawSwitch();
       },
       "表示切替え"},
      {"Range", LoadA,
       [](Changes& t) {
         // Two fields altered in one dialog have to come back with a single undo.
         t.host.QueueDialog(
             IDD_RANGE, {DialogAction::Text(IDC_EDIT_FREQ_YMAX, "40"),
                         DialogAction::Text(IDC_EDIT_COEFF_XOFFSET, "7"), DialogAction::PressOk()});
         t.view.OnDrawRange();
       },
       "レンジ"},
      {"Keep", LoadA, [](Changes& t) { t.view.OnFirKeepReference(); }, "比較用に保持"},
      {"KeepOverAKept", LoadAKeepLoadB, [](Changes& t) { t.view.OnFirKeepReference(); },
       "比較用に保持"},
      {"Drop", LoadAKeepLoadB, [](Changes& t) { t.view.OnFirDropReference(); }, "比較の解除"},
      {"Swap", LoadAKeepLoadB, [](Changes& t) { t.view.OnFirSwapReference(); }, "入れ替え"},
      {"Quantize", LoadAKeepLoadB,
       [](Changes& t) {
         // The view already has a reference when this starts, so the undo has to restore that one
         // along with the filter.
         t.host.QueueDialog(
             IDD_QUANTIZE, {DialogAction::Text(IDC_EDIT_QUANT_BITS, "6"),
                            DialogAction::Text(IDC_EDIT_QUANT_FRAC, "4"), DialogAction::PressOk()});
         t.view.OnFirQuantize();
       },
       "固定小数点化"},
  };
}

class EachChange : public Changes, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(EachChange, UndoPutsBackTheWorkspaceAndRedoMakesTheChangeAgain) {
  ASSERT_TRUE(folder.ok());
  // The first load has no setUp, and calling an empty std::function throws.
  if (GetParam().setUp) GetParam().setUp(*this);
  // Taken after the setUp, so that one undo has to lead back to exactly this point and not to an
  // empty view.
  const Workspace before(view);
  GetParam().change(*this);
  const Workspace after(view);
  // Without this check a change that did nothing would pass everything about undo and redo below.
  ASSERT_NE(after, before) << "the change changed nothing";
  // The name stands between the item's fixed words and its access key. The redo item, with nothing
  // to redo, is disabled and shows no name.
  EXPECT_EQ(MenuText(ID_EDIT_UNDO), std::string("元に戻す: ") + GetParam().undoName + "(&U)");
  EXPECT_EQ(MenuText(ID_EDIT_REDO), "(disabled) やり直し(&Y)");

  // The count is taken just before the undo, so the check below sees only repaints that the undo
  // itself asked for.
  const std::size_t paints = host.invalidations.size();
  // The first round goes through the command ids, as a menu choice does; the second calls the
  // handlers directly.
  view.OnCmdMsg(ID_EDIT_UNDO);
  EXPECT_GT(host.invalidations.size(), paints);
  EXPECT_EQ(Workspace(view), before);
  EXPECT_EQ(MenuText(ID_EDIT_REDO), std::string("やり直し: ") + GetParam().undoName + "(&Y)");

  view.OnCmdMsg(ID_EDIT_REDO);
  EXPECT_EQ(Workspace(view), after);
  // And once more, through the same command objects.
  view.OnEditUndo();
  EXPECT_EQ(Workspace(view), before);
  view.OnEditRedo();
  EXPECT_EQ(Workspace(view), after);
}

INSTANTIATE_TEST_SUITE_P(Kinds, EachChange, ::testing::ValuesIn(ChangeCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Changes, TheWholeHistoryUndoesBackToTheStartScreenAndRedoesToTheEnd) {
  // states[i] is the workspace after i changes, with the start screen at index 0.
  std::vector<Workspace> states{Workspace(view)};
  for (const auto& c : ChangeCases()) {
    // Cases with a setUp are skipped, which leaves FirstLoad alone. With the load of b below, the
    // history holds two steps and the list three snapshots.
    if (c.setUp) continue;  // the first load
    c.change(*this);
    states.emplace_back(view);
  }
  view.LoadCoefficientFile(fileB);
  states.emplace_back(view);
  // Counts down with an unsigned index: the test happens before the decrement, so with three
  // snapshots the body runs for 1 and then 0 and stops there. Each undo is compared with the state
  // one step earlier.
  for (std::size_t i = states.size() - 1; i-- > 0;) {
    view.OnEditUndo();
    ASSERT_EQ(Workspace(view), states[i]) << "after undoing step " << i + 1;
  }
  // Every step has been taken back, so no filter is loaded and the undo item is disabled.
  EXPECT_EQ(view.m_coeffLoaded, 0);
  EXPECT_EQ(MenuText(ID_EDIT_UNDO), "(disabled) 元に戻す(&U)");
  for (std::size_t i = 1; i < states.size(); ++i) {
    view.OnEditRedo();
    ASSERT_EQ(Workspace(view), states[i]) << "after redoing step " << i;
  }
}

TEST_F(Changes, ANewChangeAfterAnUndoDropsWhatCouldHaveBeenRedone) {
  LoadA(*this);
  view.LoadCoefficientFile(fileB);
  view.OnEditUndo();
  // Keeping a, which the undo brought back, is a new change and takes the place of the undone load
  // of b.
  view.OnFirKeepReference();
  EXPECT_FALSE(view.History().CanRedo());
  EXPECT_EQ(view.History().UndoName(), "比較用に保持");
  view.OnEditRedo();  // nothing to redo: nothing changes
  // Still the 3 taps of a: a redo that wrongly brought b back would give 5.
  EXPECT_EQ(view.m_tapCount, 3);
}

TEST_F(Changes, ADialogLeftWithoutChangeOrCancelledKeepsNoStep) {
  LoadA(*this);
  // OK is pressed with every field left as it was, so there is no change to record.
  host.QueueDialog(IDD_FS, {DialogAction::PressOk()});
  view.OnFirFs();
  // Here a field is altered, but Cancel throws the entry away.
  host.QueueDialog(IDD_RANGE,
                   {DialogAction::Text(IDC_EDIT_FREQ_YMAX, "40"), DialogAction::PressCancel()});
  view.OnDrawRange();
  // The name on top of the history is still that of the load, so neither dialog added a step.
  EXPECT_EQ(view.History().UndoName(), "係数読み込み");
}

TEST_F(Changes, AFileThatCannotBeReadKeepsNoStep) {
  LoadA(*this);
  view.LoadCoefficientFile(folder.Path("missing.txt"));
  EXPECT_EQ(view.History().UndoName(), "係数読み込み");
  // One undo empties the history, which shows that the failed load did not add a second step under
  // the same name.
  view.OnEditUndo();
  EXPECT_FALSE(view.History().CanUndo());
}

// A quantisation's shape: a new filter and the old one as the reference in
// one step, which one undo takes back whole.
TEST_F(Changes, StepsInsideOneChangeAreUndoneTogether) {
  LoadA(*this);
  const Workspace before(view);
  // Whatever the callable does to the filter and the reference is recorded as one step under the
  // given name.
  view.ChangeFilter("量子化", [&]() {
    // Copies only the taps in use, since the table goes on with zeros behind them. The copy and
    // the facts have to be handed over before TakeCoefficients replaces both.
    const std::vector<double> old(view.m_coeff.begin(), view.m_coeff.begin() + view.m_tapCount);
    view.SetReference(old, view.m_coeffFacts);
    const double taps[] = {0.5, 0.25};
    view.TakeCoefficients(taps, "quantised");
  });
  EXPECT_EQ(view.History().UndoName(), "量子化");
  ASSERT_TRUE(view.m_reference);
  EXPECT_EQ(view.m_reference->taps, (std::vector<double>{0.5, 0.25, 0.125}));
  view.OnEditUndo();
  EXPECT_EQ(Workspace(view), before);
  // The load is again the next step to undo, so the two calls inside the change left nothing of
  // their own behind.
  EXPECT_EQ(view.History().UndoName(), "係数読み込み");
}

TEST_F(Changes, SwapExchangesTheFiltersWithWhatTheyCameFrom) {
  LoadAKeepLoadB(*this);
  view.OnFirSwapReference();
  EXPECT_EQ(view.m_tapCount, 3);
  EXPECT_EQ(view.m_coeffFacts.sourceName, fileA);
  ASSERT_TRUE(view.m_reference);
  // The reference now holds all 5 taps of b, although the current filter has only 3, so each side
  // keeps its own length.
  EXPECT_EQ(view.m_reference->taps, (std::vector<double>{1, -1, 0.5, -0.5, 0.25}));
  EXPECT_EQ(view.m_reference->facts.sourceName, fileB);
  EXPECT_EQ(view.m_filtered, 0);
}

struct EnabledCase {
  const char* name;
  std::function<void(Changes&)> setUp;
  // Whether each of the three items can be chosen in this state.
  bool keep, drop, swap;
};
void PrintTo(const EnabledCase& c, std::ostream* os) { *os << c.name; }

class ReferenceItems : public Changes, public ::testing::WithParamInterface<EnabledCase> {};

TEST_P(ReferenceItems, CanBeChosenOnlyWithWhatTheyWorkOn) {
  if (GetParam().setUp) GetParam().setUp(*this);
  fw::CmdUi keep, drop, swap;
  ASSERT_TRUE(view.OnUpdateCmdUi(ID_FIR_REF_KEEP, keep));
  ASSERT_TRUE(view.OnUpdateCmdUi(ID_FIR_REF_DROP, drop));
  ASSERT_TRUE(view.OnUpdateCmdUi(ID_FIR_REF_SWAP, swap));
  EXPECT_EQ(keep.enabled, GetParam().keep);
  EXPECT_EQ(drop.enabled, GetParam().drop);
  EXPECT_EQ(swap.enabled, GetParam().swap);
  // Chosen while they cannot be, they change nothing.
  const Workspace before(view);
  // The handlers are called directly, past the disabled menu item, so they have to check for
  // themselves that there is something to work on.
  if (!GetParam().keep) view.OnFirKeepReference();
  if (!GetParam().drop) view.OnFirDropReference();
  if (!GetParam().swap) view.OnFirSwapReference();
  EXPECT_EQ(Workspace(view), before);
}

// Keeping needs a loaded filter; dropping and swapping need a kept one as well.
INSTANTIATE_TEST_SUITE_P(States, ReferenceItems,
                         ::testing::Values(EnabledCase{"Start", nullptr, false, false, false},
                                           EnabledCase{"Loaded", LoadA, true, false, false},
                                           EnabledCase{"Kept", LoadAKeepLoadB, true, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Changes, ThePaneNamesTheReferenceAfterTheCurrentFilter) {
  LoadAKeepLoadB(*this);
  // The files were loaded by their full paths, but the pane shows just the file names.
  EXPECT_EQ(view.LoadedFilesText(), "b.txt（5 タップ）  比較: a.txt（3 タップ）");
  view.OnFirDropReference();
  EXPECT_EQ(view.LoadedFilesText(), "b.txt（5 タップ）");
}

TEST_F(Changes, TheResponseReadoutAddsTheReferenceGainAfterTheGain) {
  LoadAKeepLoadB(*this);
  // Nothing is painted in this test, so the tables that the read-out takes its values from are
  // brought up to date here.
  view.UpdateDerivedData();
  // Point 0 at the plot's left edge, on the gain's base line.
  const std::optional<std::string> text = view.ReadoutAt(layout::kFreqX, layout::kFreqY + 40);
  ASSERT_TRUE(text);
  // h = 0.5, 0.25, 0.125 at w = 0.001: |H| = 0.875 → -1.160 dB.
  EXPECT_NE(text->find("  ref=-1.160 dB  phase="), std::string::npos) << *text;
  view.OnFirDropReference();
  EXPECT_EQ(view.ReadoutAt(layout::kFreqX, layout::kFreqY + 40)->find("ref="), std::string::npos);
}

class ReferencePlot : public plottest::ViewTest {
 protected:
  TempFolder folder{"compare-plot"};

  // The solid segments of `color` without the legend marks (at y0 - 30).
  static std::vector<plottest::Segment> Curves(const plottest::RecordingSurface& drawn,
                                               fw::Color color) {
    std::vector<plottest::Segment> out;
    for (const auto& s : plottest::SegmentsIn(drawn, color)) {
      // Both ends have to lie on the legend's row for a segment to be left out.
      if (!(s.y1 == layout::kFreqY - 30 && s.y2 == layout::kFreqY - 30)) out.push_back(s);
    }
    return out;
  }
};

std::vector<std::tuple<int, int, int, int>> Points(const std::vector<plottest::Segment>& segments) {
  std::vector<std::tuple<int, int, int, int>> out;
  for (const auto& s : segments) out.emplace_back(s.x1, s.y1, s.x2, s.y2);
  // Sorted, and without the pen, so that two drawings compare equal when the same lines were drawn
  // in another order or colour.
  std::sort(out.begin(), out.end());
  return out;
}

// The reference's grey curves lie exactly where the current ones lie when
// the reference is drawn as the current filter, at a scale that clamps.
TEST_F(ReferencePlot, GreyCurvesLieWhereTheReferenceAloneWouldBeDrawnAndComeFirst) {
  const std::string a = folder.Write("a.txt", "0.5\n0.25\n0.125\n");
  const std::string b = folder.Write("b.txt", "1\n-1\n0.5\n-0.5\n0.25\n");
  view.m_freqYMax = 30;
  view.m_freqYOffset = 3;
  view.LoadCoefficientFile(a);
  plottest::RecordingSurface first;
  view.OnDraw(first);
  std::vector<plottest::Segment> alone = Curves(first, kGain);
  const std::vector<plottest::Segment> phase = Curves(first, kPhase);
  // The reference's gain and phase are both grey, so the two coloured curves are joined into one
  // list to compare with.
  alone.insert(alone.end(), phase.begin(), phase.end());
  // Makes sure that there really are curves to compare; two empty lists would be equal as well.
  ASSERT_GT(alone.size(), 300u);

  view.OnFirKeepReference();
  view.LoadCoefficientFile(b);
  view.OnDraw(surface);
  EXPECT_EQ(Points(Curves(surface, kGrey)), Points(alone));
  // Drawn under the current curves: every grey segment comes before the
  // first green or red one.
  const auto& all = surface.Segments();
  const auto firstCurrent = std::find_if(all.begin(), all.end(), [](const auto& s) {
    return s.pen.color == kPhase || s.pen.color == kGain;
  });
  const auto lastGrey =
      std::find_if(all.rbegin(), all.rend(), [](const auto& s) { return s.pen.color == kGrey; });
  // If no grey were found, the index worked out below would be -1 and the comparison would pass
  // without meaning anything.
  ASSERT_NE(lastGrey, all.rend());
  // base() of a reverse iterator points one past the element found, so 1 is taken off: for a last
  // grey segment at index 5 it points to 6.
  EXPECT_LT(std::distance(all.begin(), lastGrey.base()) - 1,
            std::distance(all.begin(), firstCurrent));
  ExpectCleanPens();
}

TEST_F(ReferencePlot, NoGreyPenWithoutAReferenceNorAfterItIsDropped) {
  const std::string a = folder.Write("a.txt", "0.5\n0.25\n0.125\n");
  view.LoadCoefficientFile(a);
  view.OnDraw(surface);
  const std::size_t calls = surface.Segments().size();
  // Keeping and dropping in turn has to leave the drawing as it was, with the same number of
  // segments and none of them grey.
  view.OnFirKeepReference();
  view.OnFirDropReference();
  plottest::RecordingSurface again;
  view.OnDraw(again);
  EXPECT_EQ(again.Segments().size(), calls);
  for (const auto& s : again.Segments()) EXPECT_NE(s.pen.color, kGrey);
}

}  // namespace

namespace {

// The analysis screens: the reference's grey curves lie where the plot
// draws that filter as the current one with the other as its reference
// (one axis holds both), they come before the current curves, and nothing
// changes without a reference.
struct AnalysisCase {
  const char* name;
  int mode;
  std::vector<fw::Color> colors;  // the current filter's curves
};
void PrintTo(const AnalysisCase& c, std::ostream* os) { *os << c.name; }

constexpr fw::Color kImpulse = 16711880;
constexpr fw::Color kBlue = 16711680;  // the step response and the zeros

class AnalysisReference : public plottest::ViewTest,
                          public ::testing::WithParamInterface<AnalysisCase> {
 protected:
  TempFolder folder{"compare-analysis"};
  std::string a = folder.Write("a.txt", "0.5\n0.25\n0.125\n");
  std::string b = folder.Write("b.txt", "1\n-1\n0.5\n-0.5\n0.25\n");

  // The curves of `colors`, without the legend marks above the box.
  static std::vector<std::tuple<int, int, int, int>> CurvesOf(
      const plottest::RecordingSurface& drawn, const std::vector<fw::Color>& colors) {
    std::vector<plottest::Segment> all;
    for (fw::Color c : colors) {
      for (const auto& s : plottest::SegmentsIn(drawn, c)) {
        // Rows grow downward, so a segment with an end at or below the top of the box belongs to a
        // curve, and one with both ends above it is a legend mark.
        if (s.y1 >= layout::kFreqY || s.y2 >= layout::kFreqY) all.push_back(s);
      }
    }
    return Points(all);
  }
  plottest::RecordingSurface Paint() {
    // Each painting gets a surface of its own, so the segments of two paintings never mix.
    plottest::RecordingSurface s;
    view.OnDraw(s);
    return s;
  }
};

TEST_P(AnalysisReference, GreyCurvesLieWhereTheReferenceIsDrawnAsTheCurrentFilter) {
  view.m_displayMode = GetParam().mode;
  view.LoadCoefficientFile(a);
  view.OnFirKeepReference();
  view.LoadCoefficientFile(b);
  const plottest::RecordingSurface underB = Paint();
  // The swap keeps the same pair of filters and only changes their roles. The shared axis
  // therefore stays the same, and the curves can be compared point by point in both directions.
  view.OnFirSwapReference();
  const plottest::RecordingSurface underA = Paint();
  const auto grey = CurvesOf(underB, {kGrey});
  // Two empty lists would also be equal, so this makes sure that the reference was drawn.
  ASSERT_FALSE(grey.empty());
  EXPECT_EQ(grey, CurvesOf(underA, GetParam().colors));
  EXPECT_EQ(CurvesOf(underA, {kGrey}), CurvesOf(underB, GetParam().colors));
  // Under the current curves: every grey segment before the first of them.
  const auto& all = underB.Segments();
  const auto firstCurrent = std::find_if(all.begin(), all.end(), [&](const auto& s) {
    // Legend marks use the curves' colours too and are left out by their rows, so only the place
    // of the real curves counts.
    return std::find(GetParam().colors.begin(), GetParam().colors.end(), s.pen.color) !=
               GetParam().colors.end() &&
           (s.y1 >= layout::kFreqY || s.y2 >= layout::kFreqY);
  });
  const auto lastGrey =
      std::find_if(all.rbegin(), all.rend(), [](const auto& s) { return s.pen.color == kGrey; });
  EXPECT_LT(std::distance(all.begin(), lastGrey.base()) - 1,
            std::distance(all.begin(), firstCurrent));
}

TEST_P(AnalysisReference, WithoutAReferenceTheScreenIsDrawnAsBefore) {
  view.m_displayMode = GetParam().mode;
  view.LoadCoefficientFile(b);
  const plottest::RecordingSurface before = Paint();
  view.OnFirKeepReference();
  view.OnFirDropReference();
  const plottest::RecordingSurface after = Paint();
  ASSERT_EQ(after.Segments().size(), before.Segments().size());
  // Unlike the comparison of sorted points above, this one goes in drawing order and includes the
  // colour, so a changed order fails too.
  for (std::size_t i = 0; i < after.Segments().size(); ++i) {
    const auto& s = after.Segments()[i];
    const auto& t = before.Segments()[i];
    EXPECT_EQ(std::tie(s.x1, s.y1, s.x2, s.y2, s.pen.color),
              std::tie(t.x1, t.y1, t.x2, t.y2, t.pen.color));
  }
  for (const auto& s : after.Segments()) EXPECT_NE(s.pen.color, kGrey);
  EXPECT_EQ(plottest::AllTexts(after), plottest::AllTexts(before));
}

INSTANTIATE_TEST_SUITE_P(
    Screens, AnalysisReference,
    ::testing::Values(AnalysisCase{"Phase", CTapwrightView::kModePhase, {kPhase}},
                      AnalysisCase{"Delay", CTapwrightView::kModeDelay, {kPhase, kGain}},
                      AnalysisCase{"Impulse", CTapwrightView::kModeImpulse, {kImpulse}},
                      AnalysisCase{"Step", CTapwrightView::kModeStep, {kBlue}},
                      AnalysisCase{"Zeros", CTapwrightView::kModeZeros, {kBlue}}),
    [](const auto& info) { return std::string(info.param.name); });

// The read-outs add the reference's value after the current one: against
// numpy (h = 0.5, 0.25, 0.125 and 1, -1, 0.5, -0.5, 0.25).
TEST_F(Changes, TheAnalysisReadoutsAddTheReferenceValue) {
  LoadAKeepLoadB(*this);
  view.m_displayMode = CTapwrightView::kModeImpulse;
  // Column 2 of 5 (the longer filter's spacing): n = 2.
  const std::optional<std::string> impulse =
      view.ReadoutAt(layout::kFreqX + 160, layout::kFreqY + 100);
  ASSERT_TRUE(impulse);
  EXPECT_EQ(*impulse, "n=2  h=0.5  ref=0.125");
  // n = 4 lies beyond the reference's 3 taps: only the current value.
  EXPECT_EQ(*view.ReadoutAt(layout::kFreqX + 320, layout::kFreqY + 100), "n=4  h=0.25");
  view.m_displayMode = CTapwrightView::kModeStep;
  // The step response is the running sum of the taps: 1 - 1 + 0.5 = 0.5 for b, and 0.5 + 0.25 +
  // 0.125 = 0.875 for a.
  EXPECT_EQ(*view.ReadoutAt(layout::kFreqX + 160, layout::kFreqY + 100), "n=2  s=0.5  ref=0.875");
  view.m_displayMode = CTapwrightView::kModeDelay;
  // Point 0 (0 Hz): group delays sum(n h[n]) / sum(h[n]): -0.5 / 0.25 = -2
  // and (0.25 + 0.25) / 0.875 = 0.5714.
  const std::optional<std::string> delay = view.ReadoutAt(layout::kFreqX, layout::kFreqY + 100);
  ASSERT_TRUE(delay);
  EXPECT_NE(delay->find("group delay=-2.0000 samples"), std::string::npos) << *delay;
  EXPECT_NE(delay->find("  ref group delay=0.5714 samples"), std::string::npos) << *delay;
  view.OnFirDropReference();
  // Looks for the bare word, because the delay read-out names the reference without an equals sign
  // right behind it.
  EXPECT_EQ(view.ReadoutAt(layout::kFreqX, layout::kFreqY + 100)->find("ref"), std::string::npos);
}

}  // namespace
