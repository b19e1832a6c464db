// The framework's frame window: a QMainWindow built from the resource
// tables, which shows the view and routes every command by id.
//
// - The menu bar is menu 128, item for item; an item's status tip is the
//   first line of the string row of its command (none for the program's six
//   commands, which have no rows). The accelerator hint behind "\t" becomes
//   the action's shortcut, taken from accelerator table 128.
// - Every accelerator works while the window is active; one whose command
//   has no menu item gets an action of its own on the window.
// - A triggered command goes to the view's command table, then to the
//   application's, then to the frame's standard commands: exit (57665) and
//   the toolbar (59392) and status bar (59393) toggles. A command nobody
//   handles does nothing.
// - A command is greyed while the view says it cannot be chosen
//   (OnUpdateCmdUi), checked again whenever a menu opens, after every
//   command and when the host asks (a playback ended).
// - The message pane of the status bar shows "ﾚﾃﾞｨ" (string 57345) while no
//   menu is open, or the view's status text while it has one (a playback's
//   position), and the prompt of the item under the pointer while one is.
// - Before a menu opens, the view says which of its items can be chosen.
// - Files dropped on the window are handed to the view.
#pragma once

#include <QIcon>
#include <QMainWindow>
#include <map>
#include <optional>
#include <span>

#include "res/Menu.h"

class CCmdTarget;
class QMenu;
class CStatusBar;
class QAction;

namespace fw {
class View;
}
namespace fwqt {
class ViewWidget;
}

// The framework's name for a document that has no file yet.
inline constexpr const char* kUntitledDocument = "無題";

// Icon group `id` (128 the application, 129 the document) at 32 and 16
// pixels.
QIcon ResourceIcon(int id);

class CFrameWnd : public QMainWindow {
  Q_OBJECT

 public:
  // The view and the application must outlive the frame.
  CFrameWnd(fw::View& view, CCmdTarget& app);
  ~CFrameWnd() override;

  // Creates the window from resource `resourceId`: icon, actions, menus and
  // accelerators, then OnCreate. False when OnCreate fails; the frame must
  // then be destroyed without being shown.
  bool LoadFrame(int resourceId);

  // The caption: the document's title and the window title "Tapwright".
  void OnUpdateFrameTitle(const QString& documentTitle);

  // Routes a command as a triggered action does; false when nobody took it.
  bool RouteCommand(int id);

  // The action of a command (its menu item or its accelerator), or nullptr.
  QAction* CommandAction(int id) const;
  fwqt::ViewWidget* ViewWidget() const { return m_viewWidget; }

  // Brings the menu items' enabled states up to date from the view, and
  // the check marks (the status-bar item).
  void UpdateCommandUi();

  // Puts `text` into the message pane of the status bar, if there is one.
  virtual void SetMessageText(const QString& text);
  // The idle text, "ﾚﾃﾞｨ".
  static QString IdleMessage();
  // What the message pane shows while no menu is open: the view's read-out
  // under the mouse, else its status text (a playback's position), else
  // the idle text.
  QString IdleText() const;
  // The view's read-out (none when the mouse is on no plot) and its status
  // text (empty for none).
  void SetReadout(const std::optional<QString>& text);
  void SetViewStatus(const QString& text);

 protected:
  // The framework's creation step: makes the view's widget the client area.
  // Returns 0, or -1 when the window cannot be created.
  virtual int OnCreate();
  // The status bar that carries the message pane, or nullptr.
  virtual CStatusBar* GetMessageBar() { return nullptr; }

  fw::View& View() const { return m_view; }

  bool event(QEvent* event) override;
  // Local files dropped on the window go to the view, in order, once the
  // drop itself is over (the loads may show message boxes).
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void CreateActions();
  void CreateActions(std::span<const res::MenuItem> items);
  void CreateMenus();
  void FillMenu(QMenu* menu, std::span<const res::MenuItem> items);
  void CreateAccelerators();
  bool OnStandardCommand(int id);

  fw::View& m_view;
  CCmdTarget& m_app;
  fwqt::ViewWidget* m_viewWidget = nullptr;  // a child of the frame
  std::map<int, QAction*> m_actions;         // command id -> action
  QString m_viewStatus;                      // empty: the idle text
  std::optional<QString> m_readout;          // the view's read-out, if any
};
