/*
 * Binds one edit control to a double that starts at 0 and gets no range check.
 */
#include "dialogs/DlgFs.h"

#include "res/resource.h"

CDlgFs::CDlgFs(fw::View* /*pParent*/) : fw::Dialog(IDD_FS), m_editFs(0.0) {}

CDlgFs::~CDlgFs() = default;

void CDlgFs::DoDataExchange(fw::DataExchange* pDX) {
  fw::Dialog::DoDataExchange(pDX);
  fw::DDX_Text(pDX, IDC_EDIT_FS, m_editFs);
}
