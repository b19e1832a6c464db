#include "app/MainFrm.h"

#include <QtDebug>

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
  return 0;
}
