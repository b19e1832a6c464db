/*
 * Exchanges three doubles, which get no range check, and one integer offset, which does.
 */
#include "dialogs/DlgRng.h"

#include "res/resource.h"

CDlgRng::CDlgRng(fw::View* /*pParent*/)
    : fw::Dialog(IDD_RANGE),
      m_editCoeffYMax(0.0),
      m_editFreqYMax(0.0),
      m_editFreqYOffset(0.0),
      m_editCoeffXOffset(0) {}

CDlgRng::~CDlgRng() = default;

void CDlgRng::DoDataExchange(fw::DataExchange* pDX) {
  fw::Dialog::DoDataExchange(pDX);
  fw::DDX_Text(pDX, IDC_EDIT_COEFF_YMAX, m_editCoeffYMax);
  fw::DDX_Text(pDX, IDC_EDIT_FREQ_YMAX, m_editFreqYMax);
  fw::DDX_Text(pDX, IDC_EDIT_FREQ_YOFFSET, m_editFreqYOffset);
  fw::DDX_Text(pDX, IDC_EDIT_COEFF_XOFFSET, m_editCoeffXOffset);
  // Follows the offset's transfer so that a save tests the newly entered value: 300 passes, 301 is
  // refused.
  fw::DDV_MinMaxInt(pDX, m_editCoeffXOffset, kMinCoeffXOffset, kMaxCoeffXOffset);
}
