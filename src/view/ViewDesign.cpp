// The filter-design and coefficient-save commands.
#include <algorithm>
#include <memory>
#include <optional>

#include "dialogs/DlgDesign.h"
#include "dialogs/DlgWrErr.h"
#include "dsp/DesignReport.h"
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
  // These two methods take ripple and attenuation and return early, which also keeps their values
  // away from the window table below, where they have no entry.
  if (settings.method == CDlgDesign::kEquiripple || settings.method == CDlgDesign::kLeastSquares) {
    params.method = settings.method == CDlgDesign::kEquiripple ? dsp::FirMethod::Equiripple
                                                               : dsp::FirMethod::LeastSquares;
    params.rippleDb = settings.ripple;
    params.attenDb = settings.atten;
    return params;
  }
  // Indexed by settings.method, so the entries must stay in the order of the dialog's method
  // values. Two indices lead to the Kaiser window; the test for kKaiserEstimate below adds what
  // the estimate needs.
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
  // A refused sampling frequency points to the band edges, and a field without a case of its own
  // falls to the tap count.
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
    // The whole array is cleared first, so a shorter filter leaves no tail of the old one: 5 taps
    // after 9 leave zeros in entries 5 to 8. Each new tap is rounded to float precision before it
    // is stored.
    m_coeff.fill(0.0);
    for (std::size_t i = 0; i < count; ++i) m_coeff[i] = static_cast<float>(taps[i]);
    m_tapCount = static_cast<int>(count);
    // The integers of an earlier quantisation must go before CommitCoefficients: during playback
    // that call filters again at once, and FixedPassActive would still find the old integers and
    // use them in place of these taps.
    m_coeffFacts.quantized.reset();
    CommitCoefficients(sourceName);
  });
}

void CTapwrightView::OnFirDesign() {
  // One panel at a time: choosing the command again brings it to the front.
  if (m_designPanel && m_designPanel->IsOpen()) {
    m_designPanel->Open(GetHost());
    return;
  }
  // A new panel starts from the settings of the last design that succeeded.
  m_designPanel = std::make_unique<CDlgDesign>();
  m_designPanel->m_settings = m_designSettings;
  m_designPanel->ShowSamplingFrequency(m_fs);
  m_designPanel->m_design = [this](const CDlgDesign::Settings& settings) {
    return DesignFromPanel(settings);
  };
  m_designPanel->Open(GetHost());
}

CDlgDesign::Outcome CTapwrightView::DesignFromPanel(const CDlgDesign::Settings& settings) {
  // m_fs is read afresh on each call, so a design follows the view's sampling frequency even if it
  // changed after the panel was opened.
  const dsp::FirDesignParams params = ParamsOf(settings, m_fs);
  const dsp::FirDesignResult designed = dsp::DesignFir(params);
  CDlgDesign::Outcome outcome;
  // A refusal returns the control to point at and the reason before the filter or the remembered
  // settings are touched.
  if (!designed.Ok()) {
    outcome.refusal = CDlgDesign::Refusal{ControlOf(designed.field), designed.reason};
    return outcome;
  }
  m_designSettings = settings;
  // Taken as a load takes its file: one step of the undo history for each
  // design, and what plays goes on with it from its next buffer.
  TakeCoefficients(designed.taps, dsp::DesignName(params, static_cast<int>(designed.taps.size())));
  Invalidate(true);
  outcome.report = dsp::DesignReport(params, designed);
  return outcome;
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

  // Declared outside the block so that the result outlives the wait cursor, which ends before the
  // error dialog opens.
  io::Outcome written;
  {
    fw::WaitCursor wait(GetHost());
    // Writes the first m_tapCount entries, not the whole array. After a quantisation these are the
    // quantised values.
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
