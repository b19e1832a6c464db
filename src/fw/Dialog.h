// A dialog made from a dialog template, with data exchange: modal
// (DoModal), or shown beside the main window while the program goes on
// (fw::Host::OpenModeless).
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

  // Shown without a modal loop: the backend calls OnOpenModeless when the
  // dialog opens, with the controls that live until it closes;
  // OnControlChanged after the user changed the text of an edit or the
  // button of a radio group (the group's first id); OnCloseModeless when the
  // user closed it, after which the controls are gone.
  virtual void OnOpenModeless(DialogControls& controls) { OnInitDialog(controls); }
  virtual void OnControlChanged(DialogControls& controls, int id) {
    (void)controls;
    (void)id;
  }
  virtual void OnCloseModeless() {}

 private:
  int m_templateId;
};

}  // namespace fw
