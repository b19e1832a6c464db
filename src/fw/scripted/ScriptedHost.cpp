#include "fw/scripted/ScriptedHost.h"

#include <algorithm>

#include "app/resources/Resources.h"

namespace fw::scripted {

namespace {

// The controls of a scripted dialog: texts and radio groups by id.
class ScriptedControls : public DialogControls {
 public:
  explicit ScriptedControls(DialogRun& run) : m_run(run) {}

  std::string GetControlText(int id) const override {
    auto it = texts.find(id);
    return it == texts.end() ? std::string() : it->second;
  }
  void SetControlText(int id, const std::string& text) override { texts[id] = text; }
  int GetRadioGroupIndex(int firstId) const override {
    auto it = radios.find(firstId);
    return it == radios.end() ? -1 : it->second;
  }
  // An index outside a group whose size the template tells checks none,
  // as the real buttons do.
  void SetRadioGroupIndex(int firstId, int index) override {
    auto size = groupSizes.find(firstId);
    if (size != groupSizes.end() && (index < 0 || index >= size->second)) index = -1;
    radios[firstId] = index;
  }
  void ReportExchangeFailure(int id, const std::string& message) override {
    m_run.failures.push_back(ExchangeFailure{id, message});
  }

  std::map<int, std::string> texts;
  std::map<int, int> radios;
  std::map<int, int> groupSizes;  // first id -> buttons, from the template

 private:
  DialogRun& m_run;
};

// The radio groups of a dialog template: a group starts at a radio button
// with WS_GROUP or after another kind of control.
std::map<int, int> RadioGroupSizes(int templateId) {
  std::map<int, int> sizes;
  const DialogTemplate* dialogTemplate = res::FindDialogTemplate(templateId);
  if (dialogTemplate == nullptr) return sizes;
  int first = 0;
  bool inGroup = false;
  for (const ControlTemplate& control : dialogTemplate->controls) {
    const bool radio = control.kind == ControlKind::RadioButton;
    if (!radio || (control.style & WS_GROUP) != 0) inGroup = false;
    if (!radio) continue;
    if (!inGroup) {
      first = control.id;
      inGroup = true;
    }
    ++sizes[first];
  }
  return sizes;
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
  controls.groupSizes = RadioGroupSizes(dialog.TemplateId());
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
