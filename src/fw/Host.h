// The window services the program asks of its framework: file choosers,
// message boxes, modal dialogs, repaint requests, printing and the wait
// cursor. The Qt backend implements them for real; the scripted backend
// answers them from queues in tests.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fw/Timer.h"
#include "fw/Types.h"

namespace fw {

class AudioOutput;
class Dialog;
class View;
class WindowTasks;

// Chooser flags.
constexpr unsigned OFN_OVERWRITEPROMPT = 0x2;  // save: ask before replacing
constexpr unsigned OFN_HIDEREADONLY = 0x4;

struct FileDialogRequest {
  bool open = true;                        // false: save mode
  std::optional<std::string> defaultExt;   // without the dot, e.g. "wav"
  std::optional<std::string> initialName;  // a name, a path or a pattern
  unsigned flags = 0;
  // Filter in the "Label (*.wav)|*.wav|All (*)|*||" form, or none.
  std::optional<std::string> filter;
  // The folder the chooser opens in (the initial name then stands in it);
  // none: the current folder.
  std::optional<std::string> initialFolder;
};

// The forms a screen is saved in as a picture.
enum class PictureFormat { Png, Svg, Pdf };

struct PrintInfo {
  bool preview = false;  // the job feeds the print preview
  bool direct = false;   // print without the print dialog
  int minPage = 1;
  int maxPage = 1;
  int currentPage = 1;
};

class Host {
 public:
  virtual ~Host() = default;

  // The full path chosen, or nothing when the user cancelled.
  virtual std::optional<std::string> RunFileDialog(const FileDialogRequest& request) = 0;

  // A modal message box with caption "Tapwright"; returns when closed.
  virtual int MessageBox(std::string_view text, unsigned type = MB_ICONEXCLAMATION,
                         unsigned helpId = 0) = 0;

  // Runs a dialog made from its template modally; IDOK or IDCANCEL.
  virtual int RunModal(Dialog& dialog) = 0;

  // Shows a dialog made from its template without a modal loop, beside the
  // main window, and returns at once: the dialog gets OnOpenModeless, then
  // OnControlChanged for each change the user makes to an edit or a radio
  // group, and OnCloseModeless when the user closes it (its IDCANCEL button,
  // Escape, the close box). A dialog already shown is raised to the front.
  // False when this host shows none (the command line).
  virtual bool OpenModeless(Dialog& dialog) {
    (void)dialog;
    return false;
  }
  // The program closes a dialog shown by OpenModeless; it gets no
  // OnCloseModeless. Nothing for a dialog not shown.
  virtual void CloseModeless(Dialog& dialog) { (void)dialog; }
  // A one-shot timer of the window's thread that runs `task` (fw/Timer.h),
  // or null for a host without an event loop.
  virtual std::unique_ptr<Timer> CreateTimer(std::function<void()> task) {
    (void)task;
    return nullptr;
  }

  // Asks for a repaint of the whole client area of the view; the paint runs
  // later, after the handler has returned.
  virtual void InvalidateView(bool erase = true) = 0;

  // Printing: the print dialog (not shown for previews and direct prints);
  // false when the user cancelled.
  virtual bool DoPreparePrinting(PrintInfo& info) = 0;
  // Makes the page surface and runs the view's printing steps for each
  // page (OnBeginPrinting, OnPrint, OnEndPrinting); for a preview, shows the
  // preview window.
  virtual void RunPrintJob(View& view, PrintInfo& info) = 0;
  // Chooses the printer and page for later prints.
  virtual void RunPrintSetup() = 0;

  // The message pane of the status bar shows `text` (the read-out under the
  // mouse); with none it goes back to what it shows by itself (the idle
  // text).
  virtual void SetMessageText(const std::optional<std::string>& text) { (void)text; }

  // The user's settings, kept between runs (the application's settings
  // file): the texts stored under `key`, empty when none are.
  virtual std::vector<std::string> SettingTexts(std::string_view key) {
    (void)key;
    return {};
  }
  virtual void SetSettingTexts(std::string_view key, const std::vector<std::string>& texts) {
    (void)key, (void)texts;
  }

  // Wait cursor around long work; calls nest.
  virtual void BeginWaitCursor() {}
  virtual void EndWaitCursor() {}

  // The sound output, or null when this host has none.
  virtual AudioOutput* Audio() { return nullptr; }
  // Shows `text` in the message pane of the status bar in place of the idle
  // text; an empty text brings the idle text back.
  virtual void SetStatusText(std::string_view text) { (void)text; }
  // Asks the frame to grey or enable its commands again: the view's state
  // changed outside a command (a playback ended).
  virtual void UpdateCommandUi() {}
  // The queue that carries work done on other threads back to the window's
  // thread (fw/WindowTasks.h), or null for a host that has no event loop
  // (the command line): reads then run where they are asked for.
  virtual std::shared_ptr<WindowTasks> Tasks() { return nullptr; }
  // The view's client area at the window's size as a picture file's bytes:
  // a PNG of what the screen shows, or the same paint drawn into an SVG
  // drawing or a one-page PDF; nothing when this host cannot make one.
  virtual std::optional<std::string> PaintPicture(View& view, PictureFormat format) {
    (void)view;
    (void)format;
    return std::nullopt;
  }
};

// Shows the wait cursor for as long as it lives.
class WaitCursor {
 public:
  explicit WaitCursor(Host& host) : m_host(host) { m_host.BeginWaitCursor(); }
  ~WaitCursor() { m_host.EndWaitCursor(); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;

 private:
  Host& m_host;
};

}  // namespace fw
