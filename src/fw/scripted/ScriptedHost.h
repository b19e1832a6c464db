// A host for tests: file choosers and dialogs are answered from queues,
// message boxes, repaint requests and print jobs are recorded.
//
// A scripted dialog behaves like the real one: it opens with the exchange
// into its controls, then plays its actions in order. "Ok" runs the exchange
// back and closes with IDOK only when it succeeds; a failed exchange records
// the message and the focused control and the next action goes on in the
// still-open dialog. A script that runs out of actions closes the dialog as
// its close box does (IDCANCEL).
//
// A dialog shown without a modal loop stays open until the test closes it
// as the user would (UserClose) or the program does: the test changes its
// controls as the user would (UserSetText, UserSelectRadio), each change
// telling the dialog, and reads what it shows. Timers run on a clock that
// only the test moves (AdvanceTime).
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fw/Dialog.h"
#include "fw/Host.h"
#include "fw/HostResources.h"
#include "fw/MapControls.h"
#include "fw/View.h"
#include "fw/scripted/RecordingSurface.h"
#include "fw/scripted/ScriptedAudio.h"
#include "fw/scripted/ScriptedTasks.h"
#include "fw/scripted/ScriptedTimers.h"

namespace fw::scripted {

struct DialogAction {
  enum Kind { SetText, SelectRadio, Ok, Cancel } kind;
  int id = 0;        // control id; the first button of a radio group
  std::string text;  // SetText
  int index = -1;    // SelectRadio

  static DialogAction Text(int id, std::string text) { return {SetText, id, std::move(text), -1}; }
  static DialogAction Radio(int firstId, int index) { return {SelectRadio, firstId, {}, index}; }
  static DialogAction PressOk() { return {Ok, 0, {}, -1}; }
  static DialogAction PressCancel() { return {Cancel, 0, {}, -1}; }
};

struct DialogScript {
  int templateId = 0;  // 0: any dialog
  std::vector<DialogAction> actions;
};

struct ExchangeFailure {
  int controlId;
  std::string message;
};

// What one modal run of a dialog did.
struct DialogRun {
  int templateId = 0;
  int result = IDCANCEL;
  bool scripted = true;  // false: no script was queued for it
  std::map<int, std::string> textsOnOpen;
  std::map<int, int> radiosOnOpen;  // first id -> index
  std::vector<ExchangeFailure> failures;
};

// The controls of a dialog shown without a modal loop, as it leaves them:
// texts and radio groups, the controls it marks with why (MarkControl) and
// the failures its exchanges reported.
class PanelControls : public MapDialogControls {
 public:
  void ReportExchangeFailure(int id, const std::string& message) override {
    failures.push_back(ExchangeFailure{id, message});
  }
  void MarkControl(int id, const std::string& why) override {
    if (why.empty()) {
      marks.erase(id);
    } else {
      marks[id] = why;
    }
  }
  std::map<int, std::string> marks;
  std::vector<ExchangeFailure> failures;
};

// One showing of a dialog without a modal loop.
struct PanelRun {
  int templateId = 0;
  Dialog* dialog = nullptr;
  bool open = true;
  int raises = 0;  // OpenModeless again while it was open
  std::map<int, std::string> textsOnOpen;
  std::map<int, int> radiosOnOpen;
  PanelControls controls;
};

struct MessageRecord {
  std::string text;
  unsigned type;
  unsigned helpId;
};

class ScriptedHost : public Host {
 public:
  // Without templates the host knows no radio group's size, and a dialog
  // keeps whatever index it sets.
  ScriptedHost() = default;
  explicit ScriptedHost(const HostResources& templates) : m_templates(&templates) {}
  // The tasks still waiting go with the window (see ScriptedTasks::Close).
  ~ScriptedHost() override { tasks->Close(); }
  ScriptedHost(const ScriptedHost&) = delete;
  ScriptedHost& operator=(const ScriptedHost&) = delete;

  // Answers, in order; nullopt cancels the chooser.
  std::deque<std::optional<std::string>> fileAnswers;
  std::deque<DialogScript> dialogScripts;
  // Answers of the print dialog, in order; an empty queue means "print".
  std::deque<bool> printDialogAnswers;

  std::vector<FileDialogRequest> fileRequests;
  std::vector<MessageRecord> messages;
  // The user's settings, empty as in a first start; tests may fill them.
  std::map<std::string, std::vector<std::string>> settings;

  std::vector<DialogRun> dialogRuns;
  std::vector<bool> invalidations;  // the erase flag of each request
  int printDialogsShown = 0;
  std::vector<PrintInfo> printJobs;
  int printSetups = 0;
  int waitCursorDepth = 0;
  int waitCursorMax = 0;
  // The page surface of the last print job.
  RecordingSurface lastPage;
  // Every text put into the status bar's message pane; none: back to idle.
  std::vector<std::optional<std::string>> messageTexts;
  // Unexpected calls: a chooser or dialog with nothing queued for it.
  std::vector<std::string> unexpected;
  // The sound output; with hasAudio false the host has none.
  ScriptedAudioOutput audio;
  bool hasAudio = true;
  // Texts put into the status bar, in order ("" for the idle text), and how
  // often the frame was asked to update its commands.
  std::vector<std::string> statusTexts;
  int commandUiUpdates = 0;
  // With windowThread set the host has a window thread: reads run off it
  // and their results wait in `tasks` for the test to run them. Unset, the
  // host has none, as the command line's, and reads run at once.
  bool windowThread = false;
  std::shared_ptr<ScriptedTasks> tasks = std::make_shared<ScriptedTasks>();
  // The pictures asked for, and the bytes each gets (none: this host
  // cannot make one).
  std::vector<PictureFormat> pictureRequests;
  std::optional<std::string> pictureBytes = std::string("picture");
  // Every dialog shown without a modal loop, the open one among them; with
  // modeless false the host shows none (as the command line's).
  std::vector<std::unique_ptr<PanelRun>> panelRuns;
  bool modeless = true;
  ScriptedTimers timers;

  std::optional<std::string> RunFileDialog(const FileDialogRequest& request) override;
  int MessageBox(std::string_view text, unsigned type, unsigned helpId) override;
  int RunModal(Dialog& dialog) override;
  void InvalidateView(bool erase) override { invalidations.push_back(erase); }
  bool DoPreparePrinting(PrintInfo& info) override;
  void RunPrintJob(View& view, PrintInfo& info) override;
  void RunPrintSetup() override { ++printSetups; }
  void SetMessageText(const std::optional<std::string>& text) override {
    messageTexts.push_back(text);
  }
  std::vector<std::string> SettingTexts(std::string_view key) override {
    const auto it = settings.find(std::string(key));
    return it == settings.end() ? std::vector<std::string>{} : it->second;
  }
  void SetSettingTexts(std::string_view key, const std::vector<std::string>& texts) override {
    settings[std::string(key)] = texts;
  }
  void BeginWaitCursor() override;
  void EndWaitCursor() override { --waitCursorDepth; }
  AudioOutput* Audio() override { return hasAudio ? &audio : nullptr; }
  void SetStatusText(std::string_view text) override { statusTexts.emplace_back(text); }
  void UpdateCommandUi() override { ++commandUiUpdates; }
  std::optional<std::string> PaintPicture(View&, PictureFormat format) override {
    pictureRequests.push_back(format);
    return pictureBytes;
  }
  bool OpenModeless(Dialog& dialog) override;
  void CloseModeless(Dialog& dialog) override;
  std::unique_ptr<Timer> CreateTimer(std::function<void()> task) override {
    return timers.Create(std::move(task));
  }
  std::shared_ptr<WindowTasks> Tasks() override {
    return windowThread ? tasks : std::shared_ptr<WindowTasks>();
  }

  // Queue helpers.
  void AnswerFile(std::string path) { fileAnswers.emplace_back(std::move(path)); }
  void CancelFile() { fileAnswers.emplace_back(std::nullopt); }
  void QueueDialog(int templateId, std::vector<DialogAction> actions) {
    dialogScripts.push_back(DialogScript{templateId, std::move(actions)});
  }

  // The dialog open without a modal loop (the last one opened), or null.
  PanelRun* OpenPanel();
  // The user's changes in the open panel: the control changes and the
  // dialog hears of it. False when no panel is open.
  bool UserSetText(int id, const std::string& text);
  bool UserSelectRadio(int firstId, int index);
  // Plays a script's actions in the open panel: texts and radios as the
  // user's changes, Ok as Enter (OnOK: closed when it says so), Cancel
  // closes it as the user does. False when none is open. A script queued
  // for the template of a panel that opens plays this way at once.
  bool UserActions(const std::vector<DialogAction>& actions);
  // The user closes the open panel (its IDCANCEL button or close box).
  bool UserClose();
  // Moves the timers' clock on, running what comes due.
  void AdvanceTime(long long milliseconds) { timers.Advance(milliseconds); }

 private:
  const HostResources* m_templates = nullptr;
};

}  // namespace fw::scripted
