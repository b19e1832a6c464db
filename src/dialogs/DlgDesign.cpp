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

CDlgDesign::CDlgDesign(fw::View* /*pParent*/)
    : fw::Dialog(IDD_DESIGN),
      m_band(-1),
      m_method(-1),
      m_editTaps(0),
      m_editBeta(0.0),
      m_editTransition(0.0),
      m_editRipple(0.0),
      m_editAtten(0.0) {}

CDlgDesign::~CDlgDesign() = default;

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

  if (!m_check) return;
  if (std::optional<Refusal> refusal = m_check(*this)) {
    pDX->m_idLastControl = refusal->controlId;
    pDX->Fail(refusal->message);
  }
}
