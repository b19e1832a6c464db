/*
 * Fills the reason text from m_reason as the dialog opens, so it must be set beforehand.
 */
#include "dialogs/DlgWrErr.h"

#include "res/resource.h"

CDlgWrErr::CDlgWrErr(fw::View* /*pParent*/) : fw::Dialog(IDD_WRERR) {}

CDlgWrErr::~CDlgWrErr() = default;

void CDlgWrErr::OnInitDialog(fw::DialogControls& controls) {
  controls.SetControlText(IDC_STATIC_WRERR_REASON, m_reason);
}
