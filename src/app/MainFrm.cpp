#include "app/MainFrm.h"

#include <QEvent>
#include <QFontMetrics>
#include <QStatusBar>
#include <QTextDocument>
#include <QtDebug>

#include "fw/View.h"
#include "res/resource.h"

namespace {

constexpr int kIndicators[] = {
    ID_SEPARATOR,  // the message pane
    ID_INDICATOR_KANA, ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL,
};

constexpr unsigned kStatusBarStyle = WS_CHILD | WS_VISIBLE | CBRS_ALIGN_BOTTOM | CBRS_BORDER_TOP;

}  // namespace

std::span<const int> CMainFrame::Indicators() { return kIndicators; }

CMainFrame::CMainFrame(fw::View& view, CCmdTarget& app, std::span<const int> indicators)
    : CFrameWnd(view, app), m_indicators(indicators) {}

CMainFrame::~CMainFrame() = default;

int CMainFrame::OnCreate() {
  if (CFrameWnd::OnCreate() == -1) return -1;
  if (!m_statusBar.Create(this, kStatusBarStyle, ID_VIEW_STATUS_BAR) ||
      !m_statusBar.SetIndicators(m_indicators)) {
#ifndef NDEBUG
    // A trace line of debug builds only.
    qDebug("%s", "Failed to create status bar\n");
#endif
    return -1;
  }
  // A long read-out or file name is cut at the window's edge rather than
  // widening the window.
  if (m_statusBar.GetCount() > 0) m_statusBar.Pane(0)->setMinimumWidth(1);
  // The message pane is the bar's one normal widget; the files pane comes
  // first of the permanent ones, left of the indicators.
  m_filesPane = new QLabel(m_statusBar.Widget());
  m_filesPane->setTextFormat(Qt::PlainText);
  m_filesPane->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  m_filesPane->setMinimumWidth(1);
  m_statusBar.Widget()->insertPermanentWidget(1, m_filesPane);
  m_filesPane->hide();
  m_statusBar.Widget()->installEventFilter(this);
  return 0;
}

void CMainFrame::UpdateStatusPanes() {
  fw::CmdUi ui;
  if (!View().OnUpdateCmdUi(ID_INDICATOR_FILES, ui)) ui.text.clear();
  m_filesText = QString::fromStdString(ui.text);
  FitFilesPane();
}

void CMainFrame::SetMessageText(const QString& text) {
  CFrameWnd::SetMessageText(text);
  FitFilesPane();
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_statusBar.Widget() && event->type() == QEvent::Resize) FitFilesPane();
  return CFrameWnd::eventFilter(watched, event);
}

void CMainFrame::FitFilesPane() {
  if (!m_filesPane || !m_statusBar.IsCreated()) return;
  // A tool tip has no plain-text mode: the names go in escaped.
  m_filesPane->setToolTip(
      m_filesText.isEmpty() ? QString() : Qt::convertFromPlainText(m_filesText, Qt::WhiteSpacePre));
  if (m_filesText.isEmpty() || m_statusBar.GetCount() == 0) {
    m_filesPane->hide();
    return;
  }
  // What the bar holds besides the files pane: the message pane's text,
  // the indicators, the gaps between them and the size grip.
  constexpr int kGap = 8;
  constexpr int kGrip = 20;
  const QLabel* message = m_statusBar.Pane(0);
  int used = message->fontMetrics().horizontalAdvance(message->text()) + kGap + kGrip;
  for (int i = 1; i < m_statusBar.GetCount(); ++i) used += m_statusBar.Pane(i)->width() + kGap;
  const QFontMetrics metrics(m_filesPane->font());
  const int frame = 2 * m_filesPane->frameWidth() + metrics.averageCharWidth();
  const int room = m_statusBar.Widget()->width() - used - frame - kGap;
  if (room < 8 * metrics.averageCharWidth()) {
    m_filesPane->hide();
    return;
  }
  const QString shown = metrics.elidedText(m_filesText, Qt::ElideRight, room);
  if (m_filesPane->text() != shown) m_filesPane->setText(shown);
  // No minimum: a pane too wide for the bar is cut, the window stays.
  m_filesPane->setMaximumWidth(metrics.horizontalAdvance(shown) + frame);
  m_filesPane->show();
}
