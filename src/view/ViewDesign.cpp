// The filter-design and coefficient-save commands.
#include <algorithm>
#include <optional>

#include "dialogs/DlgDesign.h"
#include "dialogs/DlgWrErr.h"
#include "io/CoeffWriter.h"
#include "view/TapwrightView.h"

namespace {

constexpr const char* kNoCoefficients =
    "書き込む係数がありません。「FIRフィルタ」→「係数読み込み」か「フィルタ設計」を選択してください"
    "。";
constexpr const char* kCoeffFilter = "テキスト ファイル (*.txt)|*.txt|すべてのファイル (*)|*||";

}  // namespace

void CTapwrightView::TakeCoefficients(std::span<const double> taps, const std::string& sourceName) {
  const std::size_t count = std::min<std::size_t>(taps.size(), kMaxTaps);
  m_coeff.fill(0.0);
  for (std::size_t i = 0; i < count; ++i) m_coeff[i] = static_cast<float>(taps[i]);
  m_tapCount = static_cast<int>(count);
  m_coeffLoaded = 1;
  m_filtered = 0;
  m_outOfMemoryShown = false;
  m_coeffSourceName = sourceName;
}

void CTapwrightView::OnFirDesign() {
  CDlgDesign dlg;
  dlg.m_band = m_designBand;
  dlg.m_method = m_designMethod;
  dlg.m_editTaps = m_designTaps;
  dlg.m_editEdges = m_designEdges;
  dlg.m_editBeta = m_designBeta;
  dlg.m_editTransition = m_designTransition;
  dlg.m_editRipple = m_designRipple;
  dlg.m_editAtten = m_designAtten;
  dlg.m_fs = m_fs;
  // The dialog designs on OK and stays open on a design that fails, so
  // IDOK brings taps that can be used.
  if (dlg.DoModal(GetHost()) != fw::IDOK) return;

  m_designBand = dlg.m_band;
  m_designMethod = dlg.m_method;
  m_designTaps = dlg.m_editTaps;
  m_designEdges = dlg.m_editEdges;
  m_designBeta = dlg.m_editBeta;
  m_designTransition = dlg.m_editTransition;
  m_designRipple = dlg.m_editRipple;
  m_designAtten = dlg.m_editAtten;
  TakeCoefficients(dlg.m_taps, dlg.m_designName);
  Invalidate(true);
}

void CTapwrightView::OnFirSave() {
  if (!m_coeffLoaded) {
    GetHost().MessageBox(kNoCoefficients, fw::MB_ICONEXCLAMATION);
    return;
  }
  fw::FileDialogRequest request;
  request.open = false;
  request.defaultExt = "txt";
  request.initialName = "coeff1.txt";
  request.flags = fw::OFN_HIDEREADONLY | fw::OFN_OVERWRITEPROMPT;
  request.filter = kCoeffFilter;
  const std::optional<std::string> path = GetHost().RunFileDialog(request);
  if (!path) return;

  io::CoeffWriteResult written;
  {
    fw::WaitCursor wait(GetHost());
    written = io::WriteCoefficientFile(
        *path, std::span<const double>(m_coeff.data(), static_cast<std::size_t>(m_tapCount)));
  }
  // The same word as the WAV writer's: the file could not be written.
  if (!written.Ok()) {
    CDlgWrErr dlg;
    dlg.DoModal(GetHost());
  }
}
