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

bool ScriptedHost::DoPreparePrinting(PrintInfo& info) {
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
  info.currentPage = info.maxPage;
  view.OnEndPrinting(lastPage, info);
  printJobs.push_back(info);
}

void ScriptedHost::BeginWaitCursor() {
  ++waitCursorDepth;
  waitCursorMax = std::max(waitCursorMax, waitCursorDepth);
}

}  // namespace fw::scripted
