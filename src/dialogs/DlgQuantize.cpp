/*
 * Exchanges four fixed-point settings in turn, checking each one right after its transfer.
 */
#include "dialogs/DlgQuantize.h"

#include "res/resource.h"

namespace {

constexpr const char* kChooseRounding = "丸め方を選んでください。";
constexpr const char* kChooseOverflow = "オーバーフローの扱いを選んでください。";

}  // namespace

CDlgQuantize::CDlgQuantize(fw::View* /*pParent*/) : fw::Dialog(IDD_QUANTIZE) {}

CDlgQuantize::~CDlgQuantize() = default;

void CDlgQuantize::DoDataExchange(fw::DataExchange* pDX) {
  fw::Dialog::DoDataExchange(pDX);
  // Transferred before the fraction bits, whose upper limit is bits - 1: a 16-bit word allows 0 to
  // 15.
  fw::DDX_Text(pDX, IDC_EDIT_QUANT_BITS, m_settings.bits);
  fw::DDV_MinMaxInt(pDX, m_settings.bits, 2, 32);
  fw::DDX_Text(pDX, IDC_EDIT_QUANT_FRAC, m_settings.frac);
  // The fraction bits lie within the word.
  fw::DDV_MinMaxInt(pDX, m_settings.frac, 0, m_settings.bits - 1);
  fw::DDX_Radio(pDX, IDC_RADIO_QUANT_NEAREST, m_settings.rounding);
  // No selection (-1) is refused only on saving, so the dialog can still open with it; after an
  // earlier failure this message is not raised.
  if (pDX->m_bSaveAndValidate && !pDX->Failed() &&
      (m_settings.rounding < 0 || m_settings.rounding > 3)) {
    pDX->Fail(kChooseRounding);
  }
  fw::DDX_Radio(pDX, IDC_RADIO_QUANT_SATURATE, m_settings.overflow);
  if (pDX->m_bSaveAndValidate && !pDX->Failed() &&
      (m_settings.overflow < 0 || m_settings.overflow > 1)) {
    pDX->Fail(kChooseOverflow);
  }
}
