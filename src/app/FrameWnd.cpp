/*
 * Builds a main window from the resource tables and routes commands by id. LoadFrame first fills
 * m_actions from the menu table; the menus and the accelerators then look their actions up there,
 * so that order must hold. Triggered actions end in RouteCommand, which offers the id to the view,
 * the application and the frame, then brings the actions' states up to date. Hovered items, status
 * tips, the read-out and the view's status all write to one message pane, and IdleText decides
 * what it shows when no prompt does.
 */
#include "app/FrameWnd.h"

#include <QAction>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTimer>
#include <QUrl>
#include <string>
#include <vector>

#include "app/CmdTarget.h"
#include "app/StatusBar.h"
#include "fw/View.h"
#include "qt/QtText.h"
#include "qt/ViewWidget.h"
#include "res/Menu.h"
#include "res/Resources.h"
#include "res/resource.h"

using fwqt::FromUtf8;

namespace {

// The first line of a command's string row: its status-bar prompt.
QString Prompt(int command) {
  return FromUtf8(res::String(command)).section(QLatin1Char('\n'), 0, 0);
}

// Letters and digits map by their distance from 'A' or '0', as Qt's key codes run in the same
// order: 'C' is 'A' + 2 and gives Qt::Key_C. A key with no case here gives an empty sequence,
// which CreateAccelerators leaves out.
QKeySequence ToKeySequence(const res::Accelerator& accelerator) {
  int key = 0;
  if (accelerator.key >= 'A' && accelerator.key <= 'Z') {
    key = Qt::Key_A + int(accelerator.key - 'A');
  } else if (accelerator.key >= '0' && accelerator.key <= '9') {
    key = Qt::Key_0 + int(accelerator.key - '0');
  } else {
    switch (accelerator.key) {
      case res::VK_BACK:
        key = Qt::Key_Backspace;
        break;
      case res::VK_ESCAPE:
        key = Qt::Key_Escape;
        break;
      case res::VK_SPACE:
        key = Qt::Key_Space;
        break;
      case res::VK_INSERT:
        key = Qt::Key_Insert;
        break;
      case res::VK_DELETE:
        key = Qt::Key_Delete;
        break;
      case res::VK_F6:
        key = Qt::Key_F6;
        break;
      default:
        return {};
    }
  }
  Qt::KeyboardModifiers modifiers;
  if (accelerator.flags & res::kAccelControl) modifiers |= Qt::ControlModifier;
  if (accelerator.flags & res::kAccelShift) modifiers |= Qt::ShiftModifier;
  if (accelerator.flags & res::kAccelAlt) modifiers |= Qt::AltModifier;
  return QKeySequence(QKeyCombination(modifiers, Qt::Key(key)));
}

}  // namespace

QIcon ResourceIcon(int id) {
  // The pictures are compiled into this static library, whose resource
  // registration the linker would otherwise leave out.
  static const bool registered = [] {
    // Q_INIT_RESOURCE does not work inside a namespace, so this function has to stay at global
    // scope.
    Q_INIT_RESOURCE(tapwright);
    return true;
  }();
  (void)registered;
  QIcon icon;
  icon.addFile(QStringLiteral(":/icons/%1-32.png").arg(id), QSize(32, 32));
  icon.addFile(QStringLiteral(":/icons/%1-16.png").arg(id), QSize(16, 16));
  return icon;
}

CFrameWnd::CFrameWnd(fw::View& view, CCmdTarget& app) : m_view(view), m_app(app) {
  setAcceptDrops(true);
}

CFrameWnd::~CFrameWnd() = default;

bool CFrameWnd::LoadFrame(int resourceId) {
  setWindowIcon(ResourceIcon(resourceId));
  CreateActions();
  CreateMenus();
  CreateAccelerators();
  // OnCreate is virtual and makes the widgets of the derived frame too, so the idle text can reach
  // a status bar only after it.
  if (OnCreate() == -1) return false;
  SetMessageText(IdleText());
  UpdateCommandUi();
  resize(sizeHint());
  return true;
}

void CFrameWnd::CreateActions() {
  for (const res::PopupMenu& popup : res::MainMenu()) CreateActions(popup.items);
}

void CFrameWnd::CreateActions(std::span<const res::MenuItem> items) {
  {
    for (const res::MenuItem& item : items) {
      if (!item.submenu.empty()) CreateActions(item.submenu);
      // Command 0 marks an entry without an action: FillMenu makes it a separator, or a submenu
      // when it has items.
      if (item.command == 0) continue;
      const QString text = FromUtf8(item.text);
      // The part behind the tab is only a hint: "Open\tCtrl+O" becomes "Open", and the working
      // shortcut comes from the accelerator table.
      auto* action = new QAction(text.section(QLatin1Char('\t'), 0, 0), this);
      action->setData(item.command);
      // A "-" entry that carries a command still gets an action, since FillMenu looks up every
      // nonzero command that has no submenu.
      if (text == QStringLiteral("-")) {
        action->setText(QString());
        action->setSeparator(true);
      }
      action->setStatusTip(Prompt(item.command));
      if (item.command == ID_VIEW_STATUS_BAR) action->setCheckable(true);
      const int command = item.command;
      connect(action, &QAction::triggered, this, [this, command]() { RouteCommand(command); });
      connect(action, &QAction::hovered, this,
              [this, action]() { SetMessageText(action->statusTip()); });
      m_actions[command] = action;
    }
  }
}

void CFrameWnd::CreateMenus() {
  for (const res::PopupMenu& popup : res::MainMenu()) {
    QMenu* menu = menuBar()->addMenu(FromUtf8(popup.text));
    FillMenu(menu, popup.items);
  }
}

void CFrameWnd::FillMenu(QMenu* menu, std::span<const res::MenuItem> items) {
  for (const res::MenuItem& item : items) {
    if (!item.submenu.empty()) {
      FillMenu(menu->addMenu(FromUtf8(item.text)), item.submenu);
    } else if (item.command == 0) {
      menu->addSeparator();
    } else {
      // at() throws for an unknown command, so CreateActions must have walked the same table
      // before.
      menu->addAction(m_actions.at(item.command));
    }
  }
  // The recursion connects submenus as well, so states are refreshed as each level opens.
  connect(menu, &QMenu::aboutToShow, this, &CFrameWnd::UpdateCommandUi);
  connect(menu, &QMenu::aboutToHide, this, [this]() { SetMessageText(IdleText()); });
}

void CFrameWnd::CreateAccelerators() {
  // Keys are gathered per command first because setShortcuts replaces the whole list: set one by
  // one, a command with two keys would keep only the last.
  std::map<int, QList<QKeySequence>> keys;
  for (const res::Accelerator& accelerator : res::Accelerators()) {
    const QKeySequence sequence = ToKeySequence(accelerator);
    if (!sequence.isEmpty()) keys[accelerator.command].append(sequence);
  }
  for (const auto& [command, sequences] : keys) {
    auto it = m_actions.find(command);
    if (it != m_actions.end()) {
      it->second->setShortcuts(sequences);
      continue;
    }
    // A command without a menu item still reaches the routing by its keys.
    auto* action = new QAction(this);
    action->setData(command);
    action->setShortcuts(sequences);
    action->setShortcutContext(Qt::WindowShortcut);
    const int id = command;
    connect(action, &QAction::triggered, this, [this, id]() { RouteCommand(id); });
    // An action that sits in no menu must be added to the window, or its shortcuts would not fire.
    addAction(action);
    m_actions[command] = action;
  }
}

int CFrameWnd::OnCreate() {
  m_viewWidget = new fwqt::ViewWidget(m_view, this);
  setCentralWidget(m_viewWidget);
  return 0;
}

void CFrameWnd::OnUpdateFrameTitle(const QString& documentTitle) {
  const QString appTitle = FromUtf8(res::String(IDR_MAINFRAME)).section(QLatin1Char('\n'), 0, 0);
  setWindowTitle(documentTitle + QStringLiteral(" - ") + appTitle);
}

// The first target that returns true ends the routing, so the view can take even a standard
// command before the frame sees it. The states are refreshed whether or not anyone took the
// command.
bool CFrameWnd::RouteCommand(int id) {
  // A command may change what can be chosen next (a signal read, a
  // playback started), also for the keys, which work without a menu open.
  const bool taken = m_view.OnCmdMsg(id) || m_app.OnCmdMsg(id) || OnStandardCommand(id);
  UpdateCommandUi();
  return taken;
}

bool CFrameWnd::OnStandardCommand(int id) {
  switch (id) {
    case ID_APP_EXIT:
      close();
      return true;
    case ID_VIEW_STATUS_BAR:
      if (CStatusBar* bar = GetMessageBar(); bar != nullptr && bar->Widget() != nullptr) {
        // isHidden tells whether the bar itself was hidden, whereas isVisible would also be false
        // while the whole window is not shown.
        bar->Widget()->setHidden(!bar->Widget()->isHidden());
      }
      UpdateCommandUi();
      return true;
    case ID_VIEW_TOOLBAR:
      // There is no toolbar to show or hide.
      return true;
    default:
      return false;
  }
}

void CFrameWnd::UpdateCommandUi() {
  if (QAction* action = CommandAction(ID_VIEW_STATUS_BAR)) {
    CStatusBar* bar = GetMessageBar();
    action->setChecked(bar != nullptr && bar->Widget() != nullptr && !bar->Widget()->isHidden());
  }
  for (const auto& [id, action] : m_actions) {
    // A fresh CmdUi for each command keeps one item's answers from leaking into the next. Where
    // the view returns false, the action keeps the state it has.
    fw::CmdUi ui;
    if (!m_view.OnUpdateCmdUi(id, ui)) continue;
    action->setEnabled(ui.enabled);
    if (ui.checked) {
      // setChecked has no effect on an action that is not checkable, so this comes first.
      action->setCheckable(true);
      action->setChecked(*ui.checked);
    }
    if (ui.visible) action->setVisible(*ui.visible);
    // Items such as 元に戻す name what they would do.
    if (!ui.text.empty() && !action->text().isEmpty()) action->setText(FromUtf8(ui.text));
  }
}

namespace {

std::vector<std::string> LocalFiles(const QMimeData* data) {
  std::vector<std::string> paths;
  if (data == nullptr || !data->hasUrls()) return paths;
  for (const QUrl& url : data->urls()) {
    if (url.isLocalFile()) paths.push_back(url.toLocalFile().toStdString());
  }
  return paths;
}

}  // namespace

void CFrameWnd::dragEnterEvent(QDragEnterEvent* event) {
  // Qt delivers the drop only if the drag was accepted here; a drag without local files, such as a
  // web link, is refused.
  if (!LocalFiles(event->mimeData()).empty()) event->acceptProposedAction();
}

void CFrameWnd::dropEvent(QDropEvent* event) {
  std::vector<std::string> paths = LocalFiles(event->mimeData());
  if (paths.empty()) return;
  event->acceptProposedAction();
  // The zero timer runs from the event loop after this handler has returned. The paths travel in
  // the lambda because the event's data is gone by then, and with the frame as context the call is
  // dropped if the frame is destroyed first.
  QTimer::singleShot(0, this, [this, paths = std::move(paths)]() {
    m_view.OnDropFiles(paths);
    UpdateCommandUi();
  });
}

QAction* CFrameWnd::CommandAction(int id) const {
  auto it = m_actions.find(id);
  return it == m_actions.end() ? nullptr : it->second;
}

QString CFrameWnd::IdleMessage() { return FromUtf8(res::String(AFX_IDS_IDLEMESSAGE)); }

// The optional itself is tested, not its text, so an empty read-out still hides the view's status.
QString CFrameWnd::IdleText() const {
  if (m_readout) return *m_readout;
  return m_viewStatus.isEmpty() ? IdleMessage() : m_viewStatus;
}

void CFrameWnd::SetReadout(const std::optional<QString>& text) {
  m_readout = text;
  SetMessageText(IdleText());
}

void CFrameWnd::SetViewStatus(const QString& text) {
  // Stored even when it is not shown now, since IdleText picks it up when the menu closes or the
  // read-out ends.
  m_viewStatus = text;
  // An open menu keeps its prompt and a read-out its values; the text
  // shows once they are gone.
  if (QApplication::activePopupWidget() == nullptr && !m_readout) SetMessageText(IdleText());
}

void CFrameWnd::SetMessageText(const QString& text) {
  CStatusBar* bar = GetMessageBar();
  // Texts set before the bar has panes are dropped, which is why LoadFrame sets the idle text
  // after OnCreate.
  if (bar == nullptr || bar->GetCount() == 0) return;
  bar->SetPaneText(0, text);
}

bool CFrameWnd::event(QEvent* event) {
  // Status tips go to the message pane rather than over the whole bar: an
  // item without a prompt shows an empty pane while its menu is open, and
  // the idle text comes back once no menu is.
  if (event->type() == QEvent::StatusTip) {
    const QString tip = static_cast<QStatusTipEvent*>(event)->tip();
    SetMessageText(tip.isEmpty() && QApplication::activePopupWidget() == nullptr ? IdleText()
                                                                                 : tip);
    return true;
  }
  return QMainWindow::event(event);
}
