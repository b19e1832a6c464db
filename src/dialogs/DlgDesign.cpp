#include "dialogs/DlgDesign.h"

#include <string_view>

#include "app/resources/resource.h"
#include "fw/NumberText.h"

namespace {

constexpr const char* kChooseBand = "帯域を選んでください。";
constexpr const char* kChooseMethod = "設計法を選んでください。";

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

void DDX_TextList(fw::DataExchange* pDX, int id, std::vector<double>& values) {
  if (pDX->Failed()) return;
  pDX->m_idLastControl = id;
  if (!pDX->m_bSaveAndValidate) {
    std::string text;
    for (double v : values) {
      if (!text.empty()) text += ", ";
      text += fw::FormatDouble(v);
    }
    pDX->Controls().SetControlText(id, text);
    return;
  }
  const std::string text = pDX->Controls().GetControlText(id);
  std::vector<double> read;
  std::string_view rest = text;
  for (;;) {
    const std::size_t comma = rest.find(',');
    const std::string_view piece = rest.substr(0, comma);
    const std::optional<double> value = fw::ParseDouble(piece);
    if (!value) {
      pDX->Fail(fw::kMsgEnterNumber);
      return;
    }
    read.push_back(*value);
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  values = std::move(read);
}

CDlgDesign::CDlgDesign(fw::View* /*pParent*/)
    : fw::Dialog(IDD_DESIGN),
      m_band(-1),
      m_method(-1),
      m_editTaps(0),
      m_editBeta(0.0),
      m_editTransition(0.0),
      m_editRipple(0.0),
      m_editAtten(0.0),
      m_fs(0.0) {}

CDlgDesign::~CDlgDesign() = default;

dsp::FirDesignSpec CDlgDesign::Spec() const {
  dsp::FirDesignSpec spec;
  spec.band = static_cast<dsp::FirBand>(m_band);
  spec.taps = m_editTaps;
  spec.fs = m_fs;
  spec.edges = m_editEdges;
  if (m_method == kEquiripple) {
    spec.method = dsp::FirMethod::Equiripple;
    spec.rippleDb = m_editRipple;
    spec.attenDb = m_editAtten;
    return spec;
  }
  spec.method = dsp::FirMethod::Window;
  static constexpr dsp::FirWindow kWindows[] = {
      dsp::FirWindow::Rectangular, dsp::FirWindow::Hann,   dsp::FirWindow::Hamming,
      dsp::FirWindow::Blackman,    dsp::FirWindow::Kaiser, dsp::FirWindow::Kaiser};
  spec.window = kWindows[m_method];
  spec.beta = m_editBeta;
  if (m_method == kKaiserEstimate) {
    spec.kaiserEstimate = true;
    spec.attenDb = m_editAtten;
    spec.transitionHz = m_editTransition;
  }
  return spec;
}

void CDlgDesign::DoDataExchange(fw::DataExchange* pDX) {
  fw::Dialog::DoDataExchange(pDX);
  fw::DDX_Radio(pDX, IDC_RADIO_LOWPASS, m_band);
  if (pDX->m_bSaveAndValidate && !pDX->Failed() && (m_band < 0 || m_band > 3)) {
    pDX->Fail(kChooseBand);
  }
  fw::DDX_Radio(pDX, IDC_RADIO_RECTANGULAR, m_method);
  if (pDX->m_bSaveAndValidate && !pDX->Failed() && (m_method < 0 || m_method > kEquiripple)) {
    pDX->Fail(kChooseMethod);
  }
  fw::DDX_Text(pDX, IDC_EDIT_TAPS, m_editTaps);
  DDX_TextList(pDX, IDC_EDIT_EDGES, m_editEdges);
  fw::DDX_Text(pDX, IDC_EDIT_BETA, m_editBeta);
  fw::DDX_Text(pDX, IDC_EDIT_TRANSITION, m_editTransition);
  fw::DDX_Text(pDX, IDC_EDIT_RIPPLE, m_editRipple);
  fw::DDX_Text(pDX, IDC_EDIT_ATTEN, m_editAtten);
  if (!pDX->m_bSaveAndValidate || pDX->Failed()) return;

  const dsp::FirDesignSpec spec = Spec();
  dsp::FirDesignResult designed = dsp::DesignFir(spec);
  if (!designed.Ok()) {
    pDX->m_idLastControl = ControlOf(designed.field);
    pDX->Fail(designed.reason);
    return;
  }
  m_taps = std::move(designed.taps);
  m_designName = dsp::DesignName(spec, static_cast<int>(m_taps.size()));
}
