// The host of tapwright-cli: it answers the window's file choosers with the
// paths given on the command line and its settings dialogs with the values
// given as options, and keeps what the window would have shown (a message
// box, the write-error dialog, a refused dialog entry) as a problem for the
// command to print as its one error line.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "fw/Dialog.h"
#include "fw/Host.h"
#include "fw/View.h"

namespace cli {

// What a dialog's controls are set to before OK is pressed; controls not
// named keep the values the dialog opened with.
struct DialogAnswer {
  std::map<int, std::string> texts;  // edit id -> text typed
  std::map<int, int> radios;         // first id of a radio group -> index
};

struct Problem {
  // Note: a message box that tells rather than refuses (the report of what
  // a coefficient file gave); the command goes on after it.
  enum Kind { Message, WriteError, Refused, Unexpected, Note } kind;
  std::string text;    // what the window shows, or what was not expected
  int templateId = 0;  // Refused: the dialog
  int controlId = 0;   // Refused: the control the dialog put the focus on
};

class CliHost : public fw::Host {
 public:
  // Queues the answer of the next file chooser.
  void AnswerFile(std::string path) { m_files.push_back(std::move(path)); }
  // Queues the answer of the next run of dialog `templateId`.
  void AnswerDialog(int templateId, DialogAnswer answer) {
    m_dialogs[templateId].push_back(std::move(answer));
  }
  // Paints the pages of a print job; without it a print job does nothing.
  void SetPrinter(std::function<void(fw::View&, fw::PrintInfo&)> printer) {
    m_printer = std::move(printer);
  }

  const std::vector<Problem>& Problems() const { return m_problems; }
  void ClearProblems() { m_problems.clear(); }
  int DialogsRun(int templateId) const;
  int FileChoosersRun() const { return m_fileChoosers; }
  int PrintJobs() const { return m_printJobs; }

  std::optional<std::string> RunFileDialog(const fw::FileDialogRequest& request) override;
  int MessageBox(std::string_view text, unsigned type, unsigned helpId) override;
  int RunModal(fw::Dialog& dialog) override;
  // Nothing is on screen: the command paints when it is ready to.
  void InvalidateView(bool erase) override { (void)erase; }
  bool DoPreparePrinting(fw::PrintInfo& info) override;
  void RunPrintJob(fw::View& view, fw::PrintInfo& info) override;
  void RunPrintSetup() override {}
  // The sound output of play; none unless it is set.
  void SetAudio(fw::AudioOutput* audio) { m_audio = audio; }
  fw::AudioOutput* Audio() override { return m_audio; }

 private:
  std::deque<std::string> m_files;
  std::map<int, std::deque<DialogAnswer>> m_dialogs;
  std::map<int, int> m_dialogRuns;
  std::function<void(fw::View&, fw::PrintInfo&)> m_printer;
  std::vector<Problem> m_problems;
  int m_fileChoosers = 0;
  int m_printJobs = 0;
  fw::AudioOutput* m_audio = nullptr;
};

}  // namespace cli
