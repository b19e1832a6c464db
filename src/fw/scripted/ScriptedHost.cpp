/*
 * Answers the program's dialogs, choosers and print requests from queues filled beforehand and
 * records what was asked. A modal dialog goes through OnInitDialog, a snapshot of its controls and
 * then its script, all within one call. A modeless one gets a PanelRun in panelRuns, and the User
 * methods find the last open one through OpenPanel, change its controls and tell its dialog. Both
 * kinds draw on dialogScripts, so the order in which dialogs open decides which script each gets.
 */
#include "fw/scripted/ScriptedHost.h"

#include <algorithm>

#include "fw/MapControls.h"

namespace fw::scripted {

namespace {

// The controls of a scripted dialog; a failed exchange is recorded.
class ScriptedControls : public MapDialogControls {
 public:
  explicit ScriptedControls(DialogRun& run) : m_run(run) {}
  void ReportExchangeFailure(int id, const std::string& message) override {
    m_run.failures.push_back(ExchangeFailure{id, message});
  }

 private:
  DialogRun& m_run;
};

// Empty when the host has no templates or the id is not found. The fw:: below is needed because
// this function hides the outer one of the same name.
std::map<int, int> RadioGroupSizes(const HostResources* templates, int templateId) {
  const DialogTemplate* dialogTemplate =
      templates == nullptr ? nullptr : templates->FindDialogTemplate(templateId);
  return dialogTemplate == nullptr ? std::map<int, int>() : fw::RadioGroupSizes(*dialogTemplate);
}

}  // namespace

std::optional<std::string> ScriptedHost::RunFileDialog(const FileDialogRequest& request) {
  fileRequests.push_back(request);
  if (fileAnswers.empty()) {
    unexpected.push_back("file chooser");
    return std::nullopt;
  }
  // A queued nullopt is an answer too: it leaves no entry in `unexpected`, as an empty queue does.
  auto answer = fileAnswers.front();
  fileAnswers.pop_front();
  return answer;
}

int ScriptedHost::MessageBox(std::string_view text, unsigned type, unsigned helpId) {
  messages.push_back(MessageRecord{std::string(text), type, helpId});
  return IDOK;
}

int ScriptedHost::RunModal(Dialog& dialog) {
  dialogRuns.push_back(DialogRun{});
  DialogRun& run = dialogRuns.back();
  run.templateId = dialog.TemplateId();

  ScriptedControls controls(run);
  controls.groupSizes = RadioGroupSizes(m_templates, dialog.TemplateId());
  dialog.OnInitDialog(controls);
  // Copied before the script plays, so that what the dialog showed stays apart from what the
  // script changed.
  run.textsOnOpen = controls.texts;
  run.radiosOnOpen = controls.radios;

  if (dialogScripts.empty()) {
    unexpected.push_back("dialog " + std::to_string(run.templateId));
    run.scripted = false;
    run.result = IDCANCEL;
    return run.result;
  }
  DialogScript script = dialogScripts.front();
  dialogScripts.pop_front();
  // A mismatch is only noted: the script is already off the queue and still plays.
  if (script.templateId != 0 && script.templateId != run.templateId) {
    unexpected.push_back("dialog " + std::to_string(run.templateId) + " where " +
                         std::to_string(script.templateId) + " was scripted");
  }

  run.result = IDCANCEL;
  for (const DialogAction& action : script.actions) {
    switch (action.kind) {
      case DialogAction::SetText:
        controls.texts[action.id] = action.text;
        break;
      case DialogAction::SelectRadio:
        controls.radios[action.id] = action.index;
        break;
      case DialogAction::Ok:
        // When OnOK refuses, the loop goes on with the same controls: Ok, SetText, Ok can fail
        // once, correct the text and then end with IDOK.
        if (dialog.OnOK(controls)) {
          run.result = IDOK;
          return run.result;
        }
        break;
      case DialogAction::Cancel:
        return run.result;
    }
  }
  return run.result;
}

bool ScriptedHost::OpenModeless(Dialog& dialog) {
  if (!modeless) return false;
  for (const auto& run : panelRuns) {
    // Opening a dialog that is still open adds no record, does not call OnOpenModeless and leaves
    // the script queue alone.
    if (run->open && run->dialog == &dialog) {
      ++run->raises;
      return true;
    }
  }
  auto run = std::make_unique<PanelRun>();
  run->templateId = dialog.TemplateId();
  run->dialog = &dialog;
  run->controls.groupSizes = RadioGroupSizes(m_templates, dialog.TemplateId());
  // The record lives on the heap, so this reference holds even if panelRuns grows during the calls
  // below.
  PanelRun& shown = *run;
  panelRuns.push_back(std::move(run));
  dialog.OnOpenModeless(shown.controls);
  shown.textsOnOpen = shown.controls.texts;
  shown.radiosOnOpen = shown.controls.radios;
  // A script queued for it plays as the user's first changes.
  if (!dialogScripts.empty() && dialogScripts.front().templateId == dialog.TemplateId()) {
    const DialogScript script = dialogScripts.front();
    dialogScripts.pop_front();
    UserActions(script.actions);
  }
  return true;
}

void ScriptedHost::CloseModeless(Dialog& dialog) {
  for (const auto& run : panelRuns) {
    // OnCloseModeless is not called here, unlike in UserClose. The record stays in panelRuns for
    // the test to read.
    if (run->open && run->dialog == &dialog) run->open = false;
  }
}

PanelRun* ScriptedHost::OpenPanel() {
  for (auto it = panelRuns.rbegin(); it != panelRuns.rend(); ++it) {
    if ((*it)->open) return it->get();
  }
  return nullptr;
}

bool ScriptedHost::UserSetText(int id, const std::string& text) {
  PanelRun* run = OpenPanel();
  if (run == nullptr) return false;
  run->controls.texts[id] = text;
  run->dialog->OnControlChanged(run->controls, id);
  return true;
}

bool ScriptedHost::UserSelectRadio(int firstId, int index) {
  PanelRun* run = OpenPanel();
  if (run == nullptr) return false;
  run->controls.SetRadioGroupIndex(firstId, index);
  run->dialog->OnControlChanged(run->controls, firstId);
  return true;
}

bool ScriptedHost::UserActions(const std::vector<DialogAction>& actions) {
  if (OpenPanel() == nullptr) return false;
  for (const DialogAction& action : actions) {
    switch (action.kind) {
      case DialogAction::SetText:
        UserSetText(action.id, action.text);
        break;
      case DialogAction::SelectRadio:
        UserSelectRadio(action.id, action.index);
        break;
      case DialogAction::Ok:
        // The panel is looked up anew for each action, since an earlier one may have closed it;
        // later actions then do nothing if no other panel is open.
        if (PanelRun* run = OpenPanel(); run && run->dialog->OnOK(run->controls)) UserClose();
        break;
      case DialogAction::Cancel:
        UserClose();
        break;
    }
  }
  return true;
}

bool ScriptedHost::UserClose() {
  PanelRun* run = OpenPanel();
  if (run == nullptr) return false;
  // Marked closed first, so that OpenPanel no longer finds it while the dialog handles the close.
  run->open = false;
  run->dialog->OnCloseModeless();
  return true;
}

bool ScriptedHost::DoPreparePrinting(PrintInfo& info) {
  // Preview and direct printing show no print dialog, so they use up no queued answer.
  if (info.preview || info.direct) return true;
  ++printDialogsShown;
  if (printDialogAnswers.empty()) return true;
  const bool answer = printDialogAnswers.front();
  printDialogAnswers.pop_front();
  return answer;
}

void ScriptedHost::RunPrintJob(View& view, PrintInfo& info) {
  lastPage = RecordingSurface();
  lastPage.SetPrinting(true);
  view.OnBeginPrinting(lastPage, info);
  for (info.currentPage = info.minPage; info.currentPage <= info.maxPage; ++info.currentPage) {
    view.OnPrint(lastPage, info);
  }
  // The loop ends one past the last page: for pages 1 to 3 it leaves 4, and this puts back 3 for
  // OnEndPrinting and the record.
  info.currentPage = info.maxPage;
  view.OnEndPrinting(lastPage, info);
  printJobs.push_back(info);
}

void ScriptedHost::BeginWaitCursor() {
  ++waitCursorDepth;
  // The depth falls again with EndWaitCursor; the maximum still shows that a wait cursor was up.
  waitCursorMax = std::max(waitCursorMax, waitCursorDepth);
}

}  // namespace fw::scripted
