#include "app/MainFrm.h"

#include <QtDebug>

#include "app/resources/resource.h"
#include "fw/View.h"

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
    qDebug("%s", "Failed to create status bar\n");
    return -1;
  }
  // The message pane is the bar's one normal widget; the files pane comes
  // first of the permanent ones, left of the indicators.
  m_filesPane = new QLabel(m_statusBar.Widget());
  m_filesPane->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  m_filesPane->hide();
  m_statusBar.Widget()->insertPermanentWidget(1, m_filesPane);
  m_filesPane->hide();
  return 0;
}

void CMainFrame::UpdateStatusPanes() {
  if (!m_filesPane) return;
  fw::CmdUi ui;
  if (!View().OnUpdateCmdUi(ID_INDICATOR_FILES, ui)) ui.text.clear();
  const QString text = QString::fromStdString(ui.text);
  if (m_filesPane->text() != text) m_filesPane->setText(text);
  m_filesPane->setVisible(!text.isEmpty());
}
