// The settings commands: sampling frequency, display mode, plot ranges.
//
// Each copies the workspace into its dialog and copies the dialog back only
// when it closes with OK, all values at once, so that Cancel, Escape and the
// close box leave the workspace as it was. None touches m_filtered: the
// filter result does not depend on these settings.
#include "dialogs/DlgDisp.h"
#include "dialogs/DlgFs.h"
#include "dialogs/DlgRng.h"
#include "view/TapwrightView.h"

void CTapwrightView::OnFirFs() {
  CDlgFs dlg;
  dlg.m_editFs = m_fs;
  if (dlg.DoModal(GetHost()) != fw::IDOK) return;
  ChangeSettings("サンプリング周波数", [&]() { SetSamplingFrequency(dlg.m_editFs); });
  Invalidate(true);
}

void CTapwrightView::OnDrawSwitch() {
  CDlgDisp dlg;
  dlg.m_mode = m_displayMode;
  if (dlg.DoModal(GetHost()) != fw::IDOK) return;
  // On an analysis or spectrum screen no button is checked: OK without
  // choosing one stays on that screen.
  if (dlg.m_mode < 0 && (IsAnalysisMode(m_displayMode) || IsSpectrumMode(m_displayMode))) {
    Invalidate(true);
    return;
  }
  ChangeSettings("表示切替え", [&]() { m_displayMode = dlg.m_mode; });
  Invalidate(true);
}

void CTapwrightView::OnDrawRange() {
  CDlgRng dlg;
  dlg.m_editCoeffYMax = m_coeffYMax;
  dlg.m_editCoeffXOffset = m_coeffXOffset;
  dlg.m_editFreqYMax = m_freqYMax;
  dlg.m_editFreqYOffset = m_freqYOffset;
  if (dlg.DoModal(GetHost()) != fw::IDOK) return;
  ChangeSettings("レンジ", [&]() {
    m_coeffYMax = dlg.m_editCoeffYMax;
    m_coeffXOffset = dlg.m_editCoeffXOffset;
    m_freqYMax = dlg.m_editFreqYMax;
    m_freqYOffset = dlg.m_editFreqYOffset;
  });
  Invalidate(true);
}
