// A modal dialog made from a dialog template, with data exchange.
#pragma once

#include "fw/DataExchange.h"
#include "fw/Types.h"

namespace fw {

class Host;

class Dialog {
 public:
  explicit Dialog(int templateId) : m_templateId(templateId) {}
  virtual ~Dialog() = default;
  Dialog(const Dialog&) = delete;
  Dialog& operator=(const Dialog&) = delete;

  int TemplateId() const { return m_templateId; }

  // Runs the dialog modally through the host; IDOK or IDCANCEL.
  int DoModal(Host& host);

  // Binds members to controls; the backend calls it through UpdateData.
  virtual void DoDataExchange(DataExchange* pDX) { (void)pDX; }

  // Runs the exchange in one direction; false when a conversion or check
  // failed (the failure has been reported on its control).
  bool UpdateData(DialogControls& controls, bool saveAndValidate) {
    DataExchange dx(controls, saveAndValidate);
    DoDataExchange(&dx);
    return !dx.Failed();
  }

  // Called by a backend when the dialog opens: fills the controls.
  virtual void OnInitDialog(DialogControls& controls) { UpdateData(controls, false); }
  // Called by a backend when OK is pressed: true when the dialog may close
  // with IDOK.
  virtual bool OnOK(DialogControls& controls) { return UpdateData(controls, true); }

 private:
  int m_templateId;
};

}  // namespace fw
