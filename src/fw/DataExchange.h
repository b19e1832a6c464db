// Data exchange between a dialog's members and its controls.
//
// The exchange runs in the order of the calls in DoDataExchange. When saving,
// the first conversion or check that fails shows the framework's message,
// puts the focus on that control (an edit gets its text selected) and marks
// the exchange failed; every later call does nothing, and the dialog stays
// open.
#pragma once

#include <string>

namespace fw {

// What an exchange needs of a live dialog; each backend implements it.
class DialogControls {
 public:
  virtual ~DialogControls() = default;
  virtual std::string GetControlText(int id) const = 0;
  virtual void SetControlText(int id, const std::string& text) = 0;
  // Index of the checked button in the radio group that starts at firstId
  // (0 for the first), or -1 when none is checked.
  virtual int GetRadioGroupIndex(int firstId) const = 0;
  // Checks button `index` of the group; -1 (or any index outside the group)
  // leaves every button unchecked.
  virtual void SetRadioGroupIndex(int firstId, int index) = 0;
  // Shows the framework's message (caption "Tapwright", exclamation icon) and
  // then focuses the control, selecting all of an edit's text.
  virtual void ReportExchangeFailure(int id, const std::string& message) = 0;
  // Marks the control whose value cannot be used, with why, without a
  // message box (a dialog that works while it is open); an empty text takes
  // the mark away.
  virtual void MarkControl(int id, const std::string& why) {
    (void)id;
    (void)why;
  }
};

class DataExchange {
 public:
  DataExchange(DialogControls& controls, bool saveAndValidate)
      : m_bSaveAndValidate(saveAndValidate), m_controls(controls) {}

  const bool m_bSaveAndValidate;  // true: controls -> members
  int m_idLastControl = 0;        // the control the last call worked on

  DialogControls& Controls() { return m_controls; }
  bool Failed() const { return m_failed; }
  // Reports `message` on the last control and stops the exchange.
  void Fail(const std::string& message);

 private:
  DialogControls& m_controls;
  bool m_failed = false;
};

// Messages of the framework's conversions and checks.
extern const char* const kMsgEnterNumber;   // a double was expected
extern const char* const kMsgEnterInteger;  // an int was expected
std::string MsgIntegerRange(int minValue, int maxValue);

void DDX_Text(DataExchange* pDX, int id, double& value);
void DDX_Text(DataExchange* pDX, int id, int& value);
void DDX_Radio(DataExchange* pDX, int firstId, int& index);
// Checks the value just exchanged (on the last control) against the
// inclusive bounds; only when saving.
void DDV_MinMaxInt(DataExchange* pDX, int value, int minValue, int maxValue);

}  // namespace fw
