// The behaviour every dialog backend shares, as one typed test suite: the
// scripted backend runs it in test_fw, the Qt backend offscreen in test_qt.
//
// A backend takes part through a driver that runs a dialog modally and plays
// a list of user steps in the open dialog: type into an edit, click a radio
// button, press OK or Cancel. A step list that runs out closes the dialog as
// its close box does. The driver reports what the dialog showed when it
// opened, each refused exchange (the message and the control that had the
// focus after it) and the result.
//
// Use: define a driver type with a default constructor and
//   contract::Outcome Run(fw::Dialog& dialog, const std::vector<contract::Step>& steps);
// then INSTANTIATE_TYPED_TEST_SUITE_P(Name, DialogContract, DriverType).
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "res/resource.h"
#include "fw/DataExchange.h"
#include "fw/Dialog.h"
#include "fw/Types.h"

namespace contract {

struct Step {
  enum Kind { Type, Click, Ok, Cancel } kind;
  int id = 0;        // the edit; the first button of the radio group
  std::string text;  // Type
  int index = 0;     // Click: the button's place in its group

  static Step TypeText(int id, std::string text) { return {Type, id, std::move(text), 0}; }
  static Step ClickRadio(int firstId, int index) { return {Click, firstId, {}, index}; }
  static Step PressOk() { return {Ok, 0, {}, 0}; }
  static Step PressCancel() { return {Cancel, 0, {}, 0}; }
};

struct Failure {
  int focusedControl;  // the control that has the focus after the message
  std::string message;
};

struct Outcome {
  int result = -1;
  std::map<int, std::string> textsOnOpen;  // edit id -> text
  std::map<int, int> radiosOnOpen;         // first id -> checked index
  std::vector<Failure> failures;
};

// The range dialog's exchange: three doubles, then an int with its range
// check, in the order 1001, 1000, 1002, 1003.
class RangeProbe : public fw::Dialog {
 public:
  RangeProbe() : fw::Dialog(IDD_RANGE) {}
  double coeffYMax = 1.5;
  double freqYMax = 100.0;
  double freqYOffset = -20.0;
  int coeffXOffset = 7;
  void DoDataExchange(fw::DataExchange* pDX) override {
    fw::DDX_Text(pDX, IDC_EDIT_COEFF_YMAX, coeffYMax);
    fw::DDX_Text(pDX, IDC_EDIT_FREQ_YMAX, freqYMax);
    fw::DDX_Text(pDX, IDC_EDIT_FREQ_YOFFSET, freqYOffset);
    fw::DDX_Text(pDX, IDC_EDIT_COEFF_XOFFSET, coeffXOffset);
    fw::DDV_MinMaxInt(pDX, coeffXOffset, 0, 300);
  }
};

// The display dialog's exchange: one radio group.
class ModeProbe : public fw::Dialog {
 public:
  explicit ModeProbe(int mode) : fw::Dialog(IDD_DISP), mode(mode) {}
  int mode;
  void DoDataExchange(fw::DataExchange* pDX) override { fw::DDX_Radio(pDX, IDC_RADIO_FREQ, mode); }
};

}  // namespace contract

template <class Driver>
class DialogContract : public ::testing::Test {
 protected:
  contract::Outcome Run(fw::Dialog& dialog, const std::vector<contract::Step>& steps) {
    return m_driver.Run(dialog, steps);
  }

 private:
  Driver m_driver;
};

TYPED_TEST_SUITE_P(DialogContract);

using contract::Step;

TYPED_TEST_P(DialogContract, OpeningShowsEachMemberInItsControl) {
  contract::RangeProbe dlg;
  const contract::Outcome outcome = this->Run(dlg, {Step::PressCancel()});
  EXPECT_EQ(outcome.result, fw::IDCANCEL);
  EXPECT_EQ(outcome.textsOnOpen.at(IDC_EDIT_COEFF_YMAX), "1.5");
  EXPECT_EQ(outcome.textsOnOpen.at(IDC_EDIT_FREQ_YMAX), "100");
  EXPECT_EQ(outcome.textsOnOpen.at(IDC_EDIT_FREQ_YOFFSET), "-20");
  EXPECT_EQ(outcome.textsOnOpen.at(IDC_EDIT_COEFF_XOFFSET), "7");
}

TYPED_TEST_P(DialogContract, OkSavesEveryValue) {
  contract::RangeProbe dlg;
  const contract::Outcome outcome = this->Run(
      dlg, {Step::TypeText(IDC_EDIT_COEFF_YMAX, "0.25"), Step::TypeText(IDC_EDIT_FREQ_YMAX, "60"),
            Step::TypeText(IDC_EDIT_FREQ_YOFFSET, " 3e1 "),
            Step::TypeText(IDC_EDIT_COEFF_XOFFSET, "300"), Step::PressOk()});
  EXPECT_EQ(outcome.result, fw::IDOK);
  EXPECT_TRUE(outcome.failures.empty());
  EXPECT_EQ(dlg.coeffYMax, 0.25);
  EXPECT_EQ(dlg.freqYMax, 60.0);
  EXPECT_EQ(dlg.freqYOffset, 30.0);
  EXPECT_EQ(dlg.coeffXOffset, 300);
}

TYPED_TEST_P(DialogContract, FirstFailureInExchangeOrderWinsAndKeepsTheDialogOpen) {
  contract::RangeProbe dlg;
  // 1002 comes before 1003 in the exchange; only it is reported, the focus
  // moves back to it from 1003, and the dialog is still there for the
  // Cancel that follows.
  const contract::Outcome outcome = this->Run(
      dlg, {Step::TypeText(IDC_EDIT_FREQ_YOFFSET, "abc"),
            Step::TypeText(IDC_EDIT_COEFF_XOFFSET, "301"), Step::PressOk(), Step::PressCancel()});
  EXPECT_EQ(outcome.result, fw::IDCANCEL);
  ASSERT_EQ(outcome.failures.size(), 1u);
  EXPECT_EQ(outcome.failures[0].focusedControl, IDC_EDIT_FREQ_YOFFSET);
  EXPECT_EQ(outcome.failures[0].message, fw::kMsgEnterNumber);
}

struct RefusedOffset {
  const char* text;
  std::string message;
};

TYPED_TEST_P(DialogContract, RefusedOffsetIsReportedOnItsEditUntilCorrected) {
  const RefusedOffset cases[] = {
      {"301", fw::MsgIntegerRange(0, 300)},
      {"-1", fw::MsgIntegerRange(0, 300)},
      {"1.5", fw::kMsgEnterInteger},
      {"", fw::kMsgEnterInteger},
  };
  for (const RefusedOffset& refused : cases) {
    SCOPED_TRACE(refused.text);
    contract::RangeProbe dlg;
    const contract::Outcome outcome =
        this->Run(dlg, {Step::TypeText(IDC_EDIT_COEFF_XOFFSET, refused.text),
                        Step::TypeText(IDC_EDIT_FREQ_YMAX, "50"), Step::PressOk(),
                        Step::TypeText(IDC_EDIT_COEFF_XOFFSET, "0"), Step::PressOk()});
    EXPECT_EQ(outcome.result, fw::IDOK);
    ASSERT_EQ(outcome.failures.size(), 1u);
    EXPECT_EQ(outcome.failures[0].focusedControl, IDC_EDIT_COEFF_XOFFSET);
    EXPECT_EQ(outcome.failures[0].message, refused.message);
    EXPECT_EQ(dlg.coeffXOffset, 0);
  }
}

TYPED_TEST_P(DialogContract, CancelChangesNothing) {
  contract::RangeProbe dlg;
  const contract::Outcome outcome =
      this->Run(dlg, {Step::TypeText(IDC_EDIT_FREQ_YMAX, "5"),
                      Step::TypeText(IDC_EDIT_COEFF_XOFFSET, "9"), Step::PressCancel()});
  EXPECT_EQ(outcome.result, fw::IDCANCEL);
  EXPECT_EQ(dlg.freqYMax, 100.0);
  EXPECT_EQ(dlg.coeffXOffset, 7);
}

TYPED_TEST_P(DialogContract, StepsRunningOutCloseTheDialogLikeItsCloseBox) {
  contract::RangeProbe dlg;
  const contract::Outcome outcome = this->Run(dlg, {Step::TypeText(IDC_EDIT_FREQ_YMAX, "5")});
  EXPECT_EQ(outcome.result, fw::IDCANCEL);
  EXPECT_EQ(dlg.freqYMax, 100.0);
}

TYPED_TEST_P(DialogContract, RadioIndexOutsideTheGroupChecksNoneAndOkKeepsIt) {
  for (int mode : {-1, 3}) {
    SCOPED_TRACE(mode);
    contract::ModeProbe dlg(mode);
    const contract::Outcome outcome = this->Run(dlg, {Step::PressOk()});
    EXPECT_EQ(outcome.result, fw::IDOK);
    EXPECT_EQ(outcome.radiosOnOpen.at(IDC_RADIO_FREQ), -1);
    EXPECT_EQ(dlg.mode, -1);
  }
}

TYPED_TEST_P(DialogContract, RadioOpensOnTheMemberAndOkReturnsTheClickedButton) {
  contract::ModeProbe dlg(2);
  const contract::Outcome outcome =
      this->Run(dlg, {Step::ClickRadio(IDC_RADIO_FREQ, 1), Step::PressOk()});
  EXPECT_EQ(outcome.result, fw::IDOK);
  EXPECT_EQ(outcome.radiosOnOpen.at(IDC_RADIO_FREQ), 2);
  EXPECT_EQ(dlg.mode, 1);
}

REGISTER_TYPED_TEST_SUITE_P(DialogContract, OpeningShowsEachMemberInItsControl, OkSavesEveryValue,
                            FirstFailureInExchangeOrderWinsAndKeepsTheDialogOpen,
                            RefusedOffsetIsReportedOnItsEditUntilCorrected, CancelChangesNothing,
                            StepsRunningOutCloseTheDialogLikeItsCloseBox,
                            RadioIndexOutsideTheGroupChecksNoneAndOkKeepsIt,
                            RadioOpensOnTheMemberAndOkReturnsTheClickedButton);
