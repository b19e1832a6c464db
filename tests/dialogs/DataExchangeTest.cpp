/*
 * Runs a small three-control dialog modally against a scripted host and checks how values travel
 * between its members and its controls. Each test queues the user's actions for template 900
 * before DoModal, which plays them while it runs; afterwards the test reads the result, the
 * members and the host's record of the run. Opening copies the members to the controls, OK copies
 * the controls back in exchange order, and a refused exchange leaves the dialog open for the next
 * queued action.
 */
#include <gtest/gtest.h>

#include "fw/DataExchange.h"
#include "fw/Dialog.h"
#include "fw/scripted/ScriptedHost.h"
#include "res/Resources.h"

namespace {

using fw::scripted::DialogAction;

// A dialog with a double, an int with a range check and a radio group, in
// that exchange order.
class SampleDialog : public fw::Dialog {
 public:
  SampleDialog() : fw::Dialog(900) {}
  double m_value = 1.5;
  int m_count = 3;
  int m_choice = 1;
  void DoDataExchange(fw::DataExchange* pDX) override {
    fw::DDX_Text(pDX, 10, m_value);
    fw::DDX_Text(pDX, 11, m_count);
    // Follows the transfer of edit 11 directly: it checks the value just converted, and its
    // refusal is reported on that edit.
    fw::DDV_MinMaxInt(pDX, m_count, 0, 300);
    fw::DDX_Radio(pDX, 20, m_choice);
  }
};

TEST(DataExchange, OpeningShowsMembersInControls) {
  fw::scripted::ScriptedHost host{res::HostResourceTable()};
  host.QueueDialog(900, {DialogAction::PressCancel()});
  SampleDialog dlg;
  EXPECT_EQ(dlg.DoModal(host), fw::IDCANCEL);
  ASSERT_EQ(host.dialogRuns.size(), 1u);
  EXPECT_EQ(host.dialogRuns[0].textsOnOpen.at(10), "1.5");
  EXPECT_EQ(host.dialogRuns[0].textsOnOpen.at(11), "3");
  EXPECT_EQ(host.dialogRuns[0].radiosOnOpen.at(20), 1);
}

TEST(DataExchange, OkSavesEveryControl) {
  fw::scripted::ScriptedHost host{res::HostResourceTable()};
  // The spaces around 2.25 must not stop the conversion, and 300 is the upper limit itself, which
  // the range check accepts.
  host.QueueDialog(900, {DialogAction::Text(10, " 2.25 "), DialogAction::Text(11, "300"),
                         DialogAction::Radio(20, 2), DialogAction::PressOk()});
  SampleDialog dlg;
  EXPECT_EQ(dlg.DoModal(host), fw::IDOK);
  EXPECT_EQ(dlg.m_value, 2.25);
  EXPECT_EQ(dlg.m_count, 300);
  EXPECT_EQ(dlg.m_choice, 2);
  EXPECT_TRUE(host.dialogRuns[0].failures.empty());
}

TEST(DataExchange, FirstFailureStopsTheExchangeAndKeepsTheDialogOpen) {
  fw::scripted::ScriptedHost host{res::HostResourceTable()};
  // Both edits are bad; only the first in exchange order is reported, and
  // the radio behind them is not read.
  host.QueueDialog(
      900, {DialogAction::Text(10, "abc"), DialogAction::Text(11, "301"),
            DialogAction::Radio(20, 0), DialogAction::PressOk(), DialogAction::Text(10, "4"),
            DialogAction::PressOk(), DialogAction::Text(11, "12"), DialogAction::PressOk()});
  SampleDialog dlg;
  // The first OK stops at edit 10 on "abc". With "4" there, the second OK gets as far as edit 11,
  // where 301 exceeds 300. After "12" the third OK passes and radio index 0 is read.
  EXPECT_EQ(dlg.DoModal(host), fw::IDOK);
  const auto& failures = host.dialogRuns[0].failures;
  ASSERT_EQ(failures.size(), 2u);
  EXPECT_EQ(failures[0].controlId, 10);
  EXPECT_EQ(failures[0].message, fw::kMsgEnterNumber);
  EXPECT_EQ(failures[1].controlId, 11);
  EXPECT_EQ(failures[1].message, "0 から 300 までの整数を入力してください。");
  EXPECT_EQ(dlg.m_value, 4.0);
  EXPECT_EQ(dlg.m_count, 12);
  EXPECT_EQ(dlg.m_choice, 0);
}

TEST(DataExchange, IntegerConversionFailureIsReportedOnItsEdit) {
  fw::scripted::ScriptedHost host{res::HostResourceTable()};
  host.QueueDialog(900, {DialogAction::Text(11, "1.5"), DialogAction::PressOk()});
  SampleDialog dlg;
  EXPECT_EQ(dlg.DoModal(host), fw::IDCANCEL);  // the script ran out: closed by the close box
  ASSERT_EQ(host.dialogRuns[0].failures.size(), 1u);
  EXPECT_EQ(host.dialogRuns[0].failures[0].controlId, 11);
  EXPECT_EQ(host.dialogRuns[0].failures[0].message, fw::kMsgEnterInteger);
  // The refused text "1.5" is not truncated to 1; the member keeps the value it had before the
  // dialog opened.
  EXPECT_EQ(dlg.m_count, 3);
}

TEST(DataExchange, RadioIndexMinusOneChecksNothingAndReadsBackAsMinusOne) {
  fw::scripted::ScriptedHost host{res::HostResourceTable()};
  host.QueueDialog(900, {DialogAction::PressOk()});
  SampleDialog dlg;
  dlg.m_choice = -1;
  EXPECT_EQ(dlg.DoModal(host), fw::IDOK);
  EXPECT_EQ(dlg.m_choice, -1);
}

}  // namespace
