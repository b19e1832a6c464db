// The window services of fw::Host on Qt Widgets.
//
// - File choosers are QFileDialogs: open or save mode; the default
//   extension is appended when the user types none; an initial name or path
//   preselects that file (relative names against the current folder), while
//   a name with '*' or '?' is a pattern that becomes the name filter; a save
//   chooser asks before replacing a file only with OFN_OVERWRITEPROMPT; the
//   filter text "Label|*.wav|Label 2|*||" becomes Qt name filters. The
//   chooser returns the absolute path.
// - Message boxes carry the caption "Tapwright"; type 0x30 shows the warning
//   icon. Every box has one OK button.
// - Modal dialogs are QtDialogs made from the dialog's template; a dialog
//   shown without a modal loop is one too, placed beside the main window
//   (to its right, else to its left where the screen has no room), and
//   deleted once closed.
// - Timers are single-shot QTimers of the window's thread.
// - Printing uses one QPrinter at 600 dpi for the whole session, so that a
//   page set up once serves every later print and preview.
#pragma once

#include <QPointer>
#include <QPrinter>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fw/Host.h"
#include "fw/HostResources.h"

class QFileDialog;

namespace fwqt {

// Shows a modal message box with caption "Tapwright" over `parent`; the
// warning icon when `type` holds MB_ICONEXCLAMATION.
void ShowMessage(QWidget* parent, const QString& title, const QString& text, unsigned type);

// Qt name filters for a chooser filter text: pairs of label and patterns
// separated by '|' (patterns separated by ';'), ending in "||". Each label
// ends with the patterns that apply in parentheses (replacing any it had);
// "*.*" means every file.
QStringList ToNameFilters(std::string_view filter);

// Sets up a chooser for a request: mode, default suffix, overwrite prompt,
// name filters and the preselected file.
void ConfigureFileDialog(QFileDialog& dialog, const fw::FileDialogRequest& request);

class QtWindowTasks;
class QtDialog;

// Where a window of `size` goes beside `main` (its frame) on a screen whose
// free area is `screen`: to the right of it, top edges aligned; else to the
// left; else at the screen's right edge. Kept within the screen.
QPoint BesidePosition(const QRect& main, const QSize& size, const QRect& screen);

class QtHost : public fw::Host {
 public:
  explicit QtHost(const fw::HostResources& resources);
  ~QtHost() override;

  // The widget that paints the view, for repaint requests.
  void SetViewWidget(QWidget* widget) { m_viewWidget = widget; }
  // The window that owns choosers, message boxes, dialogs and the preview.
  void SetMainWindow(QWidget* window) { m_mainWindow = window; }

  QPrinter& Printer() { return *m_printer; }

  // Where the view's message-pane texts go (none: the pane's idle text).
  void SetMessageSink(std::function<void(const std::optional<std::string>&)> sink) {
    m_messageSink = std::move(sink);
  }
  // Called after every repaint request, for what shows the view's state
  // outside its picture (the scroll bar, the status panes).
  void SetViewChangedHook(std::function<void()> hook) { m_viewChanged = std::move(hook); }

  std::optional<std::string> RunFileDialog(const fw::FileDialogRequest& request) override;
  std::vector<std::string> SettingTexts(std::string_view key) override;
  void SetSettingTexts(std::string_view key, const std::vector<std::string>& texts) override;
  int MessageBox(std::string_view text, unsigned type, unsigned helpId) override;
  int RunModal(fw::Dialog& dialog) override;
  bool OpenModeless(fw::Dialog& dialog) override;
  void CloseModeless(fw::Dialog& dialog) override;
  std::unique_ptr<fw::Timer> CreateTimer(std::function<void()> task) override;
  // The window of a dialog shown by OpenModeless, or null.
  QtDialog* ModelessWindow(const fw::Dialog& dialog) const;
  void InvalidateView(bool erase) override;
  bool DoPreparePrinting(fw::PrintInfo& info) override;
  void RunPrintJob(fw::View& view, fw::PrintInfo& info) override;
  void RunPrintSetup() override;
  void SetMessageText(const std::optional<std::string>& text) override;
  void BeginWaitCursor() override;
  void EndWaitCursor() override;
  // A QtAudioOutput, made when first asked for: a host that never plays
  // never reaches the sound server.
  fw::AudioOutput* Audio() override;
  std::shared_ptr<fw::WindowTasks> Tasks() override;
  std::optional<std::string> PaintPicture(fw::View& view, fw::PictureFormat format) override;
  void SetStatusText(std::string_view text) override;
  void UpdateCommandUi() override;

  // Where the status text and the requests to update the commands go: the
  // main window's status bar and menus.
  void SetFrameHooks(std::function<void(const QString&)> statusText,
                     std::function<void()> updateCommandUi) {
    m_statusText = std::move(statusText);
    m_updateCommandUi = std::move(updateCommandUi);
  }

 private:
  QString MessageTitle() const;

  const fw::HostResources& m_resources;
  QPointer<QWidget> m_viewWidget;
  QPointer<QWidget> m_mainWindow;
  std::unique_ptr<QPrinter> m_printer;
  bool m_printedBefore = false;  // m_printer has run a print job
  std::function<void(const std::optional<std::string>&)> m_messageSink;
  std::function<void()> m_viewChanged;
  std::unique_ptr<fw::AudioOutput> m_audio;
  std::shared_ptr<QtWindowTasks> m_tasks;
  std::function<void(const QString&)> m_statusText;
  std::function<void()> m_updateCommandUi;
  std::vector<std::pair<fw::Dialog*, QPointer<QtDialog>>> m_modeless;
};

}  // namespace fwqt
