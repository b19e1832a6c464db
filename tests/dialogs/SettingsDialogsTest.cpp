// The settings dialog classes on their own: construction, the order in
// which they exchange their controls, and where an exchange stops.
#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "dialogs/DlgDisp.h"
#include "dialogs/DlgFs.h"
#include "dialogs/DlgRng.h"
#include "fw/DataExchange.h"
#include "fw/scripted/ScriptedHost.h"
#include "res/Resources.h"
#include "res/resource.h"

namespace {

using fw::scripted::DialogAction;

// Controls that record which control each call of the exchange touched.
class RecordingControls : public fw::DialogControls {
 public:
  std::map<int, std::string> texts;
  std::map<int, int> radios;
  // Mutable because the const getters record their calls too. Reads and writes go into the same
  // list, so a test that wants one direction alone clears it in between.
  mutable std::vector<int> touched;
  std::vector<int> failed;

  // An edit that was never set reads as empty text instead of failing.
  std::string GetControlText(int id) const override {
    touched.push_back(id);
    auto it = texts.find(id);
    return it == texts.end() ? std::string() : it->second;
  }
  void SetControlText(int id, const std::string& text) override {
    touched.push_back(id);
    texts[id] = text;
  }
  // A group that was never set reads as -1, the index that stands for no checked button.
  int GetRadioGroupIndex(int firstId) const override {
    touched.push_back(firstId);
    auto it = radios.find(firstId);
    return it == radios.end() ? -1 : it->second;
  }
  void SetRadioGroupIndex(int firstId, int index) override {
    touched.push_back(firstId);
    radios[firstId] = index;
  }
  void ReportExchangeFailure(int id, const std::string&) override { failed.push_back(id); }
};

// The values the members hold before a caller assigns them. The mode starts at -1, which selects
// no button, while the numbers start at zero.
TEST(SettingsDialogs, ConstructionDefaultsAndTemplates) {
  CDlgFs fs;
  EXPECT_EQ(fs.TemplateId(), IDD_FS);
  EXPECT_EQ(fs.m_editFs, 0.0);
  CDlgDisp disp;
  EXPECT_EQ(disp.TemplateId(), IDD_DISP);
  EXPECT_EQ(disp.m_mode, -1);
  CDlgRng rng;
  EXPECT_EQ(rng.TemplateId(), IDD_RANGE);
  EXPECT_EQ(rng.m_editCoeffYMax, 0.0);
  EXPECT_EQ(rng.m_editFreqYMax, 0.0);
  EXPECT_EQ(rng.m_editFreqYOffset, 0.0);
  EXPECT_EQ(rng.m_editCoeffXOffset, 0);
}

// The range dialog exchanges 1001, 1000, 1002, 1003 in both directions.
TEST(RangeDialog, ExchangesInTheOrder1001_1000_1002_1003) {
  // The order is not the numeric one: 1001 comes before 1000. It decides which of several bad
  // edits is reported, so reordering the exchange calls changes what the user sees.
  const std::vector<int> order = {IDC_EDIT_COEFF_YMAX, IDC_EDIT_FREQ_YMAX, IDC_EDIT_FREQ_YOFFSET,
                                  IDC_EDIT_COEFF_XOFFSET};
  CDlgRng dlg;
  // Four different values, so two members exchanged with each other's edits would show up in the
  // text comparison.
  dlg.m_editCoeffYMax = 1.25;
  dlg.m_editFreqYMax = 90.0;
  dlg.m_editFreqYOffset = -3.0;
  dlg.m_editCoeffXOffset = 12;
  RecordingControls controls;
  ASSERT_TRUE(dlg.UpdateData(controls, false));
  EXPECT_EQ(controls.touched, order);
  // Whole doubles appear without a decimal point or trailing zeros: 90.0 becomes "90" and -3.0
  // becomes "-3".
  EXPECT_EQ(controls.texts, (std::map<int, std::string>{{IDC_EDIT_COEFF_YMAX, "1.25"},
                                                        {IDC_EDIT_FREQ_YMAX, "90"},
                                                        {IDC_EDIT_FREQ_YOFFSET, "-3"},
                                                        {IDC_EDIT_COEFF_XOFFSET, "12"}}));
  // Without the clear the list would hold the four writes as well as the four reads and could not
  // equal the order again.
  controls.touched.clear();
  // The controls still hold the texts written by the first pass, so each of them converts and the
  // exchange runs to its end.
  ASSERT_TRUE(dlg.UpdateData(controls, true));
  EXPECT_EQ(controls.touched, order);
}

// Each control the exchange names exists in the dialog's template with the
// kind the exchange expects.
TEST(SettingsDialogs, ExchangedControlsExistInTheirTemplates) {
  // Points to a dialog local to the test; the dialogs are declared before the loop and outlive it.
  struct Case {
    fw::Dialog* dialog;
    fw::ControlKind kind;
  };
  CDlgFs fs;
  CDlgDisp disp;
  CDlgRng rng;
  for (const Case& c : {Case{&fs, fw::ControlKind::Edit}, Case{&disp, fw::ControlKind::RadioButton},
                        Case{&rng, fw::ControlKind::Edit}}) {
    const fw::DialogTemplate* t = res::FindDialogTemplate(c.dialog->TemplateId());
    ASSERT_NE(t, nullptr);
    RecordingControls controls;
    // Writing the members out needs no valid input in the controls, so this direction visits the
    // controls of a newly built dialog and leaves their ids in the touched list.
    c.dialog->UpdateData(controls, false);
    ASSERT_FALSE(controls.touched.empty());
    for (int id : controls.touched) {
      // Counts the controls that match both id and kind. Zero means the control is missing or of
      // another kind, and two would mean the id is ambiguous; only one passes.
      int found = 0;
      for (const auto& control : t->controls) {
        if (control.id == id && control.kind == c.kind) ++found;
      }
      EXPECT_EQ(found, 1) << "template " << t->id << " control " << id;
    }
  }
}

TEST(FsDialog, ExchangesOnlyEdit1002) {
  CDlgFs dlg;
  dlg.m_editFs = 44100.0;
  RecordingControls controls;
  dlg.UpdateData(controls, false);
  // Comparing the whole map also proves that no other edit was written.
  EXPECT_EQ(controls.texts, (std::map<int, std::string>{{IDC_EDIT_FS, "44100"}}));
  controls.texts[IDC_EDIT_FS] = "8000";
  // Drops the id recorded while writing, so the list checked below holds the reads alone.
  controls.touched.clear();
  ASSERT_TRUE(dlg.UpdateData(controls, true));
  EXPECT_EQ(controls.touched, std::vector<int>{IDC_EDIT_FS});
  EXPECT_EQ(dlg.m_editFs, 8000.0);
}

struct RadioCase {
  int mode;
  int shown;  // what the group reads back after opening
};
// GoogleTest finds this overload by argument-dependent lookup and uses it to name the parameter in
// its output, here by the mode alone.
void PrintTo(const RadioCase& c, std::ostream* os) { *os << c.mode; }

class DispDialogRadio : public ::testing::TestWithParam<RadioCase> {};

// The group starts at 1001; the scripted controls keep whatever index they
// are given, so an index outside the group only comes back as "none" from a
// real backend, where the group has no such button.
TEST_P(DispDialogRadio, OpensWithTheModeAsTheGroupIndex) {
  CDlgDisp dlg;
  dlg.m_mode = GetParam().mode;
  RecordingControls controls;
  dlg.UpdateData(controls, false);
  // The whole map is compared, so the mode must arrive under the group's first id and no other
  // group may be set.
  EXPECT_EQ(controls.radios, (std::map<int, int>{{IDC_RADIO_FREQ, GetParam().shown}}));
  // Stands for the user choosing the second button. The member has to follow the group and not
  // keep its old value: a dialog opened with mode 2 ends with 1.
  controls.radios[IDC_RADIO_FREQ] = 1;
  ASSERT_TRUE(dlg.UpdateData(controls, true));
  EXPECT_EQ(dlg.m_mode, 1);
}

// Indexes 0 to 2 name the buttons of the group, and -1 opens it with none selected.
INSTANTIATE_TEST_SUITE_P(Modes, DispDialogRadio,
                         ::testing::Values(RadioCase{0, 0}, RadioCase{1, 1}, RadioCase{2, 2},
                                           RadioCase{-1, -1}));

TEST(DispDialog, OkWithNoButtonSelectedGivesMinusOne) {
  fw::scripted::ScriptedHost host{res::HostResourceTable()};
  host.QueueDialog(IDD_DISP, {DialogAction::Radio(IDC_RADIO_FREQ, -1), DialogAction::PressOk()});
  CDlgDisp dlg;
  // Starts from a real selection, so the -1 expected below can only come from reading the cleared
  // group.
  dlg.m_mode = 2;
  EXPECT_EQ(dlg.DoModal(host), fw::IDOK);
  EXPECT_EQ(dlg.m_mode, -1);
}

// --- Where a failing exchange stops ------------------------------------------------------

// The dialog's members before the run and the valid new texts typed into
// every edit; one edit then gets a bad text.
struct RangeValues {
  double coeffYMax, freqYMax, freqYOffset;
  int coeffXOffset;
};
// Each new value differs from its old one, so each member shows by itself whether the exchange
// reached it.
constexpr RangeValues kOld{1.5, 70.0, -2.0, 9};
constexpr RangeValues kNew{2.5, 80.0, 4.0, 33};

// One bad edit and how far the exchange gets. A count of 4 means that the offset was converted too
// and only then refused by the range check.
struct StopCase {
  int badId;
  const char* badText;
  std::string message;
  int membersUpdated;  // how many members, in exchange order, took their new value
};
// Shows a case as the edit's id followed by the quoted text, which tells apart the cases that
// share an edit.
void PrintTo(const StopCase& c, std::ostream* os) { *os << c.badId << " \"" << c.badText << '"'; }

class RangeDialogStop : public ::testing::TestWithParam<StopCase> {};

TEST_P(RangeDialogStop, MembersFromTheFailingControlOnKeepTheirValues) {
  fw::scripted::ScriptedHost host{res::HostResourceTable()};
  // The four good texts come first and the bad one then replaces the text of its own edit, so the
  // other three stay valid. Cancel closes the dialog that the refused OK left open.
  std::vector<DialogAction> script = {DialogAction::Text(IDC_EDIT_COEFF_YMAX, "2.5"),
                                      DialogAction::Text(IDC_EDIT_FREQ_YMAX, "80"),
                                      DialogAction::Text(IDC_EDIT_FREQ_YOFFSET, "4"),
                                      DialogAction::Text(IDC_EDIT_COEFF_XOFFSET, "33"),
                                      DialogAction::Text(GetParam().badId, GetParam().badText),
                                      DialogAction::PressOk(),
                                      DialogAction::PressCancel()};
  host.QueueDialog(IDD_RANGE, script);
  CDlgRng dlg;
  dlg.m_editCoeffYMax = kOld.coeffYMax;
  dlg.m_editFreqYMax = kOld.freqYMax;
  dlg.m_editFreqYOffset = kOld.freqYOffset;
  dlg.m_editCoeffXOffset = kOld.coeffXOffset;

  // Cancel ends the run without undoing what the refused OK had already stored, which is why
  // members before the failing control are expected to have new values.
  EXPECT_EQ(dlg.DoModal(host), fw::IDCANCEL);

  const auto& failures = host.dialogRuns.at(0).failures;
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].controlId, GetParam().badId);
  EXPECT_EQ(failures[0].message, GetParam().message);
  const int n = GetParam().membersUpdated;
  // The member at place k in the exchange, counted from 0, is new when n is greater than k. With a
  // bad 1002, n is 2: the first two members hold 2.5 and 80, and the third stays at -2.
  EXPECT_EQ(dlg.m_editCoeffYMax, n > 0 ? kNew.coeffYMax : kOld.coeffYMax);
  EXPECT_EQ(dlg.m_editFreqYMax, n > 1 ? kNew.freqYMax : kOld.freqYMax);
  EXPECT_EQ(dlg.m_editFreqYOffset, n > 2 ? kNew.freqYOffset : kOld.freqYOffset);
  // An out-of-range offset has been converted before the check refuses it.
  const int offset = n > 3 ? std::stoi(GetParam().badText) : kOld.coeffXOffset;
  // With "301" the member ends at 301 although the value was refused, so a caller must not use the
  // members after a Cancel. With "x" n is 3, the text is never parsed here and the old 9 is
  // expected.
  EXPECT_EQ(dlg.m_editCoeffXOffset, offset);
}

// The count is the failing edit's place in the exchange, 0 to 3, when its text does not convert.
// It rises to 4 for 301 and -1, the integers just outside the range of 0 to 300.
INSTANTIATE_TEST_SUITE_P(
    Edits, RangeDialogStop,
    ::testing::Values(StopCase{IDC_EDIT_COEFF_YMAX, "x", fw::kMsgEnterNumber, 0},
                      StopCase{IDC_EDIT_FREQ_YMAX, "x", fw::kMsgEnterNumber, 1},
                      StopCase{IDC_EDIT_FREQ_YOFFSET, "x", fw::kMsgEnterNumber, 2},
                      StopCase{IDC_EDIT_COEFF_XOFFSET, "x", fw::kMsgEnterInteger, 3},
                      StopCase{IDC_EDIT_COEFF_XOFFSET, "1.5", fw::kMsgEnterInteger, 3},
                      StopCase{IDC_EDIT_COEFF_XOFFSET, "301", fw::MsgIntegerRange(0, 300), 4},
                      StopCase{IDC_EDIT_COEFF_XOFFSET, "-1", fw::MsgIntegerRange(0, 300), 4}));

// The texts to type, in typing order, and the one failure expected from them.
struct FirstFailureCase {
  std::vector<DialogAction> bad;
  int reported;
  std::string message;
};
void PrintTo(const FirstFailureCase& c, std::ostream* os) { *os << "reported " << c.reported; }

class RangeDialogFirstFailure : public ::testing::TestWithParam<FirstFailureCase> {};

// Only the first failing control in exchange order is reported, whatever the
// order of the controls on screen.
TEST_P(RangeDialogFirstFailure, IsTheOnlyOneReported) {
  fw::scripted::ScriptedHost host{res::HostResourceTable()};
  // A copy, because the test parameter is const and the OK has to be appended.
  std::vector<DialogAction> script = GetParam().bad;
  script.push_back(DialogAction::PressOk());
  host.QueueDialog(IDD_RANGE, script);
  CDlgRng dlg;
  // No Cancel is queued: after the refused OK the script runs out and the dialog closes as by its
  // close box. The edits not typed into show the members' zeros, which are valid and add no
  // failure.
  EXPECT_EQ(dlg.DoModal(host), fw::IDCANCEL);
  const auto& failures = host.dialogRuns.at(0).failures;
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].controlId, GetParam().reported);
  EXPECT_EQ(failures[0].message, GetParam().message);
}

// Where several edits are bad they are typed in the reverse of the exchange order, so the edit
// typed first is never the one reported. In the first case 1000 is typed before 1001, yet 1001 is
// reported. The last case has all four edits bad and still yields a single failure.
INSTANTIATE_TEST_SUITE_P(
    Pairs, RangeDialogFirstFailure,
    ::testing::Values(FirstFailureCase{{DialogAction::Text(IDC_EDIT_FREQ_YMAX, "a"),
                                        DialogAction::Text(IDC_EDIT_COEFF_YMAX, "b")},
                                       IDC_EDIT_COEFF_YMAX,
                                       fw::kMsgEnterNumber},
                      FirstFailureCase{{DialogAction::Text(IDC_EDIT_FREQ_YOFFSET, "a"),
                                        DialogAction::Text(IDC_EDIT_FREQ_YMAX, "b")},
                                       IDC_EDIT_FREQ_YMAX,
                                       fw::kMsgEnterNumber},
                      FirstFailureCase{{DialogAction::Text(IDC_EDIT_COEFF_XOFFSET, "301"),
                                        DialogAction::Text(IDC_EDIT_FREQ_YOFFSET, "c")},
                                       IDC_EDIT_FREQ_YOFFSET,
                                       fw::kMsgEnterNumber},
                      // A conversion failure of the offset is reported instead of its range.
                      FirstFailureCase{{DialogAction::Text(IDC_EDIT_COEFF_XOFFSET, "-1.5")},
                                       IDC_EDIT_COEFF_XOFFSET,
                                       fw::kMsgEnterInteger},
                      FirstFailureCase{{DialogAction::Text(IDC_EDIT_COEFF_XOFFSET, "x"),
                                        DialogAction::Text(IDC_EDIT_FREQ_YOFFSET, "y"),
                                        DialogAction::Text(IDC_EDIT_FREQ_YMAX, "z"),
                                        DialogAction::Text(IDC_EDIT_COEFF_YMAX, "w")},
                                       IDC_EDIT_COEFF_YMAX,
                                       fw::kMsgEnterNumber}));

}  // namespace
