// The main window: the framework's frame with Tapwright's status bar.
//
// OnCreate runs the framework's creation step, then gives the frame a status
// bar of five panes (the message pane, then the kana, caps, num and scroll
// lock indicators). When the bar cannot be made, a debug build writes the
// trace line "Failed to create status bar\n" to the debug output, and the
// window is not created. The toolbar member is never created. A pane of the files loaded
// stands left of the indicators once something is loaded.
#pragma once

#include <QLabel>
#include <QPointer>
#include <span>

#include "app/FrameWnd.h"
#include "app/StatusBar.h"

class CMainFrame : public CFrameWnd {
  Q_OBJECT

 public:
  // The status bar's panes, left to right.
  static std::span<const int> Indicators();

  // `indicators` names the status bar's panes (a pane without a string row
  // makes the creation fail).
  CMainFrame(fw::View& view, CCmdTarget& app, std::span<const int> indicators = Indicators());
  ~CMainFrame() override;

  CStatusBar& StatusBar() { return m_statusBar; }
  // The pane of loaded files, left of the lock indicators; hidden while it
  // has nothing to show.
  QLabel* FilesPane() const { return m_filesPane; }
  // Brings the panes that show the view's state up to date.
  void UpdateStatusPanes();
  // The files pane gives way to the message pane: its text is cut short
  // (whole in its tooltip) so that the message and the indicators fit.
  void SetMessageText(const QString& text) override;

 protected:
  int OnCreate() override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  CStatusBar* GetMessageBar() override { return m_statusBar.IsCreated() ? &m_statusBar : nullptr; }

 private:
  std::span<const int> m_indicators;
  CStatusBar m_statusBar;
  CToolBar m_toolBar;
  void FitFilesPane();

  QPointer<QLabel> m_filesPane;
  QString m_filesText;  // the whole text of the files pane
};
