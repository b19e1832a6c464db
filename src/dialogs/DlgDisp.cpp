/*
 * Moves one radio choice between the dialog and m_mode, which starts with none selected.
 */
#include "dialogs/DlgDisp.h"

#include "res/resource.h"

CDlgDisp::CDlgDisp(fw::View* /*pParent*/) : fw::Dialog(IDD_DISP), m_mode(-1) {}

CDlgDisp::~CDlgDisp() = default;

void CDlgDisp::DoDataExchange(fw::DataExchange* pDX) {
  fw::Dialog::DoDataExchange(pDX);
  fw::DDX_Radio(pDX, IDC_RADIO_FREQ, m_mode);
}
