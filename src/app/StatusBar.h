// The status bar of a main window and the toolbar that is never made.
//
// CStatusBar is a row of panes named by indicator ids, left to right: id 0
// is the message pane, which takes the free width and shows whatever the
// frame puts there (the idle text, a menu item's prompt); every other id is
// an indicator pane as wide as the string row of its id, showing that text
// while the lock key it stands for is on (kana, caps, num, scroll lock) and
// nothing otherwise. The indicators follow the keyboard: they are read again
// after every key press and whenever the application becomes active.
#pragma once

#include <QPointer>
#include <QStatusBar>
#include <QString>
#include <span>
#include <vector>

class QLabel;
class QMainWindow;
class QObject;

// Window style bits of a control bar.
constexpr unsigned WS_CHILD = 0x40000000u;
constexpr unsigned WS_VISIBLE = 0x10000000u;
constexpr unsigned CBRS_ALIGN_BOTTOM = 0x8000u;
constexpr unsigned CBRS_BORDER_TOP = 0x0200u;

class CStatusBar {
 public:
  CStatusBar() = default;
  ~CStatusBar();
  CStatusBar(const CStatusBar&) = delete;
  CStatusBar& operator=(const CStatusBar&) = delete;

  // Makes the bar at the bottom of `frame`, shown when `style` holds
  // WS_VISIBLE, with control id `id`. False without a frame or when the bar
  // exists already.
  bool Create(QMainWindow* frame, unsigned style, int id);
  // Gives the bar one pane per id. False when the bar has not been created
  // or an indicator id has no string row.
  bool SetIndicators(std::span<const int> ids);

  bool IsCreated() const { return !m_bar.isNull(); }
  QStatusBar* Widget() const { return m_bar; }
  int GetCount() const { return int(m_panes.size()); }
  int GetItemID(int index) const { return m_panes.at(std::size_t(index)).id; }
  QLabel* Pane(int index) const { return m_panes.at(std::size_t(index)).label; }
  QString GetPaneText(int index) const;
  void SetPaneText(int index, const QString& text);

  // Reads the lock keys again and shows or clears each indicator.
  void UpdateIndicators();

 private:
  struct PaneEntry {
    int id;
    QLabel* label;
  };
  QPointer<QStatusBar> m_bar;
  QPointer<QObject> m_keyWatcher;
  std::vector<PaneEntry> m_panes;
};

// The toolbar of resource 128. The program describes it but never creates,
// loads or docks it, so no toolbar is ever shown.
class CToolBar {
 public:
  bool IsCreated() const { return false; }
};
