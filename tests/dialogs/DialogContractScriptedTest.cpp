// The shared dialog contract on the scripted backend.
#include "contract/DialogContract.h"
#include "fw/scripted/ScriptedHost.h"
#include "res/Resources.h"

namespace {

using fw::scripted::DialogAction;

// Translates the contract's steps into scripted actions, plays them in one modal run and copies
// the host's record of that run into an Outcome.
class ScriptedDriver {
 public:
  contract::Outcome Run(fw::Dialog& dialog, const std::vector<contract::Step>& steps) {
    // Each run gets a new host, so entry 0 of its dialogRuns is the run of this dialog.
    fw::scripted::ScriptedHost host{res::HostResourceTable()};
    std::vector<DialogAction> actions;
    for (const contract::Step& step : steps) {
      switch (step.kind) {
        case contract::Step::Type:
          actions.push_back(DialogAction::Text(step.id, step.text));
          break;
        case contract::Step::Click:
          actions.push_back(DialogAction::Radio(step.id, step.index));
          break;
        case contract::Step::Ok:
          actions.push_back(DialogAction::PressOk());
          break;
        case contract::Step::Cancel:
          actions.push_back(DialogAction::PressCancel());
          break;
      }
    }
    // The script must be queued under the dialog's own template id before DoModal starts to play
    // it.
    host.QueueDialog(dialog.TemplateId(), actions);
    contract::Outcome outcome;
    outcome.result = dialog.DoModal(host);
    const fw::scripted::DialogRun& run = host.dialogRuns.at(0);
    outcome.textsOnOpen = run.textsOnOpen;
    outcome.radiosOnOpen = run.radiosOnOpen;
    // The scripted backend puts the focus on the control it reports.
    for (const fw::scripted::ExchangeFailure& failure : run.failures) {
      outcome.failures.push_back(contract::Failure{failure.controlId, failure.message});
    }
    // A non-fatal check, since a function that returns a value cannot use the ASSERT macros; the
    // outcome still reaches the calling test.
    EXPECT_TRUE(host.unexpected.empty());
    return outcome;
  }
};

}  // namespace

INSTANTIATE_TYPED_TEST_SUITE_P(Scripted, DialogContract, ScriptedDriver);
