/*
 * Moves values between a dialog's members and its controls, in the direction m_bSaveAndValidate
 * gives. Each DDX call notes its control before converting, so that Fail, even from a following
 * DDV check, reports on it. Once Fail has run, later calls return at their first test.
 */
#include "fw/DataExchange.h"

#include "fw/NumberText.h"

namespace fw {

const char* const kMsgEnterNumber = "数値を入力してください。";
const char* const kMsgEnterInteger = "整数を入力してください。";

std::string MsgIntegerRange(int minValue, int maxValue) {
  return std::to_string(minValue) + " から " + std::to_string(maxValue) +
         " までの整数を入力してください。";
}

void DataExchange::Fail(const std::string& message) {
  if (m_failed) return;
  m_failed = true;
  m_controls.ReportExchangeFailure(m_idLastControl, message);
}

void DDX_Text(DataExchange* pDX, int id, double& value) {
  if (pDX->Failed()) return;
  pDX->m_idLastControl = id;
  if (!pDX->m_bSaveAndValidate) {
    pDX->Controls().SetControlText(id, FormatDouble(value));
    return;
  }
  const auto parsed = ParseDouble(pDX->Controls().GetControlText(id));
  if (!parsed) {
    pDX->Fail(kMsgEnterNumber);
    return;
  }
  // Text that does not parse never gets here, so the member keeps its old value.
  value = *parsed;
}

void DDX_Text(DataExchange* pDX, int id, int& value) {
  if (pDX->Failed()) return;
  pDX->m_idLastControl = id;
  if (!pDX->m_bSaveAndValidate) {
    pDX->Controls().SetControlText(id, FormatInt(value));
    return;
  }
  const auto parsed = ParseInt(pDX->Controls().GetControlText(id));
  if (!parsed) {
    pDX->Fail(kMsgEnterInteger);
    return;
  }
  value = *parsed;
}

void DDX_Radio(DataExchange* pDX, int firstId, int& index) {
  if (pDX->Failed()) return;
  pDX->m_idLastControl = firstId;
  if (pDX->m_bSaveAndValidate) {
    // Stores -1 when no button is checked, without failing.
    index = pDX->Controls().GetRadioGroupIndex(firstId);
  } else {
    pDX->Controls().SetRadioGroupIndex(firstId, index);
  }
}

// Fail does not undo the DDX store: with bounds 1 to 400, a typed 401 is reported yet stays in the
// member.
void DDV_MinMaxInt(DataExchange* pDX, int value, int minValue, int maxValue) {
  if (pDX->Failed() || !pDX->m_bSaveAndValidate) return;
  if (value < minValue || value > maxValue) pDX->Fail(MsgIntegerRange(minValue, maxValue));
}

}  // namespace fw
