#include "cli/CliHost.h"

#include "fw/DialogTemplate.h"
#include "fw/MapControls.h"
#include "res/Resources.h"
#include "res/resource.h"

namespace cli {

namespace {

// The controls of a dialog answered from the command line; the first
// failed exchange is what the command reports.
class CliControls : public fw::MapDialogControls {
 public:
  void ReportExchangeFailure(int id, const std::string& message) override {
    if (!failure) failure = Problem{Problem::Refused, message, 0, id};
  }

  std::optional<Problem> failure;
};

// The fixed text the write-error dialog shows: its first label.
std::string WriteErrorText() {
  if (const fw::DialogTemplate* t = res::FindDialogTemplate(IDD_WRERR)) {
    for (const fw::ControlTemplate& c : t->controls) {
      if (c.kind == fw::ControlKind::Label && c.id == fw::IDC_STATIC) return c.text;
    }
  }
  return "write error";
}

}  // namespace

int CliHost::DialogsRun(int templateId) const {
  auto it = m_dialogRuns.find(templateId);
  return it == m_dialogRuns.end() ? 0 : it->second;
}

std::optional<std::string> CliHost::RunFileDialog(const fw::FileDialogRequest& request) {
  (void)request;
  ++m_fileChoosers;
  if (m_files.empty()) {
    m_problems.push_back(Problem{Problem::Unexpected, "a file chooser that has no answer"});
    return std::nullopt;
  }
  std::string path = std::move(m_files.front());
  m_files.pop_front();
  return path;
}

int CliHost::MessageBox(std::string_view text, unsigned type, unsigned helpId) {
  (void)helpId;
  const Problem::Kind kind = (type & fw::MB_ICONINFORMATION) == fw::MB_ICONINFORMATION &&
                                     (type & fw::MB_ICONEXCLAMATION) == 0
                                 ? Problem::Note
                                 : Problem::Message;
  m_problems.push_back(Problem{kind, std::string(text)});
  return fw::IDOK;
}

int CliHost::RunModal(fw::Dialog& dialog) {
  const int id = dialog.TemplateId();
  ++m_dialogRuns[id];
  if (id == IDD_WRERR) {
    // The fixed text, then the reason the dialog shows under it.
    CliControls controls;
    dialog.OnInitDialog(controls);
    std::string text = WriteErrorText();
    if (auto reason = controls.texts.find(IDC_STATIC_WRERR_REASON);
        reason != controls.texts.end() && !reason->second.empty()) {
      text += "\n" + reason->second;
    }
    m_problems.push_back(Problem{Problem::WriteError, std::move(text), id});
    return fw::IDOK;
  }
  auto queued = m_dialogs.find(id);
  if (queued == m_dialogs.end() || queued->second.empty()) {
    m_problems.push_back(
        Problem{Problem::Unexpected, "dialog " + std::to_string(id) + " that has no answer", id});
    return fw::IDCANCEL;
  }
  DialogAnswer answer = std::move(queued->second.front());
  queued->second.pop_front();

  CliControls controls;
  dialog.OnInitDialog(controls);
  for (const auto& [control, text] : answer.texts) controls.texts[control] = text;
  for (const auto& [group, index] : answer.radios) controls.radios[group] = index;
  if (dialog.OnOK(controls)) return fw::IDOK;
  // The window keeps the dialog open for a correction; here nobody can
  // correct it, so the dialog ends as if cancelled and the command reports.
  Problem failure = controls.failure.value_or(Problem{Problem::Refused, "refused", id, 0});
  failure.templateId = id;
  m_problems.push_back(std::move(failure));
  return fw::IDCANCEL;
}

bool CliHost::DoPreparePrinting(fw::PrintInfo& info) {
  (void)info;
  return true;  // there is no print dialog: the page goes to the file named
}

void CliHost::RunPrintJob(fw::View& view, fw::PrintInfo& info) {
  ++m_printJobs;
  if (m_printer) m_printer(view, info);
}

}  // namespace cli
