#include "dialogs/DlgDesign.h"

#include "fw/NumberText.h"
#include "res/resource.h"

namespace {

constexpr const char* kChooseBand = "帯域を選んでください。";
constexpr const char* kChooseMethod = "設計法を選んでください。";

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
  std::optional<std::vector<double>> read = fw::ParseDoubleList(pDX->Controls().GetControlText(id));
  if (!read) {
    pDX->Fail(fw::kMsgEnterNumber);
    return;
  }
  values = std::move(*read);
}

CDlgDesign::CDlgDesign(fw::View* /*pParent*/) : fw::Dialog(IDD_DESIGN) {}

CDlgDesign::~CDlgDesign() = default;

void CDlgDesign::DoDataExchange(fw::DataExchange* pDX) {
  fw::Dialog::DoDataExchange(pDX);
  fw::DDX_Radio(pDX, IDC_RADIO_LOWPASS, m_settings.band);
  if (pDX->m_bSaveAndValidate && !pDX->Failed() && (m_settings.band < 0 || m_settings.band > 3)) {
    pDX->Fail(kChooseBand);
  }
  fw::DDX_Radio(pDX, IDC_RADIO_RECTANGULAR, m_settings.method);
  if (pDX->m_bSaveAndValidate && !pDX->Failed() &&
      (m_settings.method < 0 || m_settings.method > kEquiripple)) {
    pDX->Fail(kChooseMethod);
  }
  fw::DDX_Text(pDX, IDC_EDIT_TAPS, m_settings.taps);
  DDX_TextList(pDX, IDC_EDIT_EDGES, m_settings.edges);
  fw::DDX_Text(pDX, IDC_EDIT_BETA, m_settings.beta);
  fw::DDX_Text(pDX, IDC_EDIT_TRANSITION, m_settings.transition);
  fw::DDX_Text(pDX, IDC_EDIT_RIPPLE, m_settings.ripple);
  fw::DDX_Text(pDX, IDC_EDIT_ATTEN, m_settings.atten);
  if (!pDX->m_bSaveAndValidate || pDX->Failed()) return;

  if (!m_check) return;
  if (std::optional<Refusal> refusal = m_check(*this)) {
    pDX->m_idLastControl = refusal->controlId;
    pDX->Fail(refusal->message);
  }
}
