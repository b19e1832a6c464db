// The filter-design and coefficient-save commands.
#include <algorithm>
#include <optional>

#include "dialogs/DlgDesign.h"
#include "dialogs/DlgWrErr.h"
#include "dsp/FirDesign.h"
#include "io/CoeffWriter.h"
#include "res/resource.h"
#include "view/TapwrightView.h"

namespace {

constexpr const char* kNoCoefficients =
    "書き込む係数がありません。「FIRフィルタ」→「係数読み込み」か「フィルタ設計」を選択してください"
    "。";
constexpr const char* kCoeffFilter = "テキスト ファイル (*.txt)|*.txt|すべてのファイル (*)|*||";

// The design the dialog's values describe, at the sampling frequency fs.
dsp::FirDesignParams ParamsOf(const CDlgDesign::Settings& settings, double fs) {
  dsp::FirDesignParams params;
  params.band = static_cast<dsp::FirBand>(settings.band);
  params.taps = settings.taps;
  params.fs = fs;
  params.edges = settings.edges;
  if (settings.method == CDlgDesign::kEquiripple) {
    params.method = dsp::FirMethod::Equiripple;
    params.rippleDb = settings.ripple;
    params.attenDb = settings.atten;
    return params;
  }
  static constexpr dsp::FirWindow kWindows[] = {
      dsp::FirWindow::Rectangular, dsp::FirWindow::Hann,   dsp::FirWindow::Hamming,
      dsp::FirWindow::Blackman,    dsp::FirWindow::Kaiser, dsp::FirWindow::Kaiser};
  params.method = dsp::FirMethod::Window;
  params.window = kWindows[settings.method];
  params.beta = settings.beta;
  if (settings.method == CDlgDesign::kKaiserEstimate) {
    params.kaiserEstimate = true;
    params.attenDb = settings.atten;
    params.transitionHz = settings.transition;
  }
  return params;
}

// The edit a refusal of the design is about.
int ControlOf(dsp::FirDesignField field) {
  switch (field) {
    case dsp::FirDesignField::Beta:
      return IDC_EDIT_BETA;
    case dsp::FirDesignField::Transition:
      return IDC_EDIT_TRANSITION;
    case dsp::FirDesignField::Ripple:
      return IDC_EDIT_RIPPLE;
    case dsp::FirDesignField::Atten:
      return IDC_EDIT_ATTEN;
    case dsp::FirDesignField::Edges:
    case dsp::FirDesignField::Fs:
      return IDC_EDIT_EDGES;
    default:
      return IDC_EDIT_TAPS;
  }
}

}  // namespace

void CTapwrightView::TakeCoefficients(std::span<const double> taps, const std::string& sourceName,
                                      const std::string& undoName) {
  ChangeFilter(undoName, [&]() {
    const std::size_t count = std::min<std::size_t>(taps.size(), fw::kMaxTaps);
    m_coeff.fill(0.0);
    for (std::size_t i = 0; i < count; ++i) m_coeff[i] = static_cast<float>(taps[i]);
    m_tapCount = static_cast<int>(count);
    m_coeffFacts.quantized.reset();
    CommitCoefficients(sourceName);
  });
}

void CTapwrightView::OnFirDesign() {
  CDlgDesign dlg;
  dlg.m_settings = m_designSettings;
  // The design runs on OK, inside the dialog, which stays open on a design
  // that fails: IDOK brings taps that can be used.
  dsp::FirDesignResult designed;
  std::string name;
  dlg.m_check = [&](const CDlgDesign& d) -> std::optional<CDlgDesign::Refusal> {
    const dsp::FirDesignParams params = ParamsOf(d.m_settings, m_fs);
    designed = dsp::DesignFir(params);
    if (!designed.Ok()) return CDlgDesign::Refusal{ControlOf(designed.field), designed.reason};
    name = dsp::DesignName(params, static_cast<int>(designed.taps.size()));
    return std::nullopt;
  };
  if (dlg.DoModal(GetHost()) != fw::IDOK) return;

  m_designSettings = dlg.m_settings;
  TakeCoefficients(designed.taps, name);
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
  const std::optional<std::string> path = ChooseFile(view::ChooserKind::Coefficients, request);
  if (!path) return;

  io::Outcome written;
  {
    fw::WaitCursor wait(GetHost());
    written = io::WriteCoefficientFile(
        *path, std::span<const double>(m_coeff.data(), static_cast<std::size_t>(m_tapCount)));
  }
  // The same word as the WAV writer's: the file could not be written.
  if (!written.Ok()) {
    CDlgWrErr dlg;
    dlg.m_reason = written.reason;
    dlg.DoModal(GetHost());
  }
}
