/*
 * Builds the panes as labels inside a QStatusBar and keeps the lock-key ones in step with the
 * keyboard. Create has to come before SetIndicators, because the labels are children of the bar it
 * makes. SetIndicators also puts an event filter on the whole application, and that filter calls
 * UpdateIndicators on key and activation events.
 */
#include "app/StatusBar.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>

#include "app/LockKeys.h"
#include "res/Resources.h"
#include "res/resource.h"

namespace {

QString StringRow(int id) {
  const std::string_view text = res::String(id);
  return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// Re-reads the lock keys when a key may have changed them.
class KeyWatcher : public QObject {
 public:
  KeyWatcher(CStatusBar& bar, QObject* parent) : QObject(parent), m_bar(bar) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::ApplicationActivate:
        m_bar.UpdateIndicators();
        break;
      default:
        break;
    }
    // The base class returns false, so the event still reaches its receiver.
    return QObject::eventFilter(watched, event);
  }

 private:
  CStatusBar& m_bar;
};

}  // namespace

CStatusBar::~CStatusBar() {
  // The watcher lives as long as the bar's widget, which the frame destroys
  // after this object; it must not call back into it.
  delete m_keyWatcher.data();
}

bool CStatusBar::Create(QMainWindow* frame, unsigned style, int id) {
  if (frame == nullptr || m_bar) return false;
  auto* bar = new QStatusBar(frame);
  bar->setObjectName(QStringLiteral("statusbar-%1").arg(id));
  frame->setStatusBar(bar);
  bar->setVisible((style & WS_VISIBLE) != 0);
  m_bar = bar;
  return true;
}

bool CStatusBar::SetIndicators(std::span<const int> ids) {
  if (!m_bar) return false;
  // Every id is checked before a pane is touched, so a refused list leaves the old panes in place.
  for (int id : ids) {
    if (id != ID_SEPARATOR && res::String(id).empty()) return false;
  }
  for (const PaneEntry& pane : m_panes) delete pane.label;
  m_panes.clear();
  for (int id : ids) {
    auto* label = new QLabel(m_bar);
    // Prompts, read-outs and the view's texts name files: plain text.
    label->setTextFormat(Qt::PlainText);
    if (id == ID_SEPARATOR) {
      m_bar->addWidget(label, 1);
    } else {
      label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
      label->setAlignment(Qt::AlignCenter);
      const QFontMetrics metrics(label->font());
      // The width comes from the full text, so the pane keeps its size while blank: a text 30
      // pixels wide with an average character of 7 gives 44.
      label->setFixedWidth(metrics.horizontalAdvance(StringRow(id)) +
                           2 * metrics.averageCharWidth());
      m_bar->addPermanentWidget(label);
    }
    m_panes.push_back(PaneEntry{id, label});
  }
  // A later call replaces the panes but keeps the one watcher, so a key event is not handled
  // twice.
  if (!m_keyWatcher) {
    m_keyWatcher = new KeyWatcher(*this, m_bar);
    qApp->installEventFilter(m_keyWatcher);
  }
  UpdateIndicators();
  return true;
}

QString CStatusBar::GetPaneText(int index) const { return Pane(index)->text(); }

void CStatusBar::SetPaneText(int index, const QString& text) { Pane(index)->setText(text); }

void CStatusBar::UpdateIndicators() {
  const std::optional<LockKeyState> state = QueryLockKeys();
  for (const PaneEntry& pane : m_panes) {
    // The message pane is skipped so that text set through SetPaneText survives a key press.
    if (pane.id == ID_SEPARATOR) continue;
    const QString text = IsIndicatorOn(pane.id, state) ? StringRow(pane.id) : QString();
    if (pane.label->text() != text) pane.label->setText(text);
  }
}
