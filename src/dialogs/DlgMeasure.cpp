/*
 * Exchanges a band and a list of edges, then lets a caller-supplied check refuse the pair on OK.
 */
#include "dialogs/DlgMeasure.h"

#include "dialogs/DlgDesign.h"
#include "res/resource.h"

CDlgMeasure::CDlgMeasure(fw::View* /*pParent*/) : fw::Dialog(IDD_MEASURE), m_band(-1) {}

CDlgMeasure::~CDlgMeasure() = default;

void CDlgMeasure::DoDataExchange(fw::DataExchange* pDX) {
  fw::Dialog::DoDataExchange(pDX);
  fw::DDX_Radio(pDX, IDC_RADIO_MEASURE_LOWPASS, m_band);
  if (pDX->m_bSaveAndValidate && !pDX->Failed() && (m_band < 0 || m_band > 3)) {
    pDX->Fail("帯域を選んでください。");
  }
  DDX_TextList(pDX, IDC_EDIT_MEASURE_EDGES, m_editEdges);
  // m_check reads the members, so it runs only once both are saved without failure; when unset,
  // nothing more is checked.
  if (!pDX->m_bSaveAndValidate || pDX->Failed() || !m_check) return;
  if (std::optional<std::string> refusal = m_check(*this)) pDX->Fail(*refusal);
}
