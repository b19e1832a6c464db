// The sampling-frequency dialog (template IDD_FS, 132): one edit, 1002,
// bound to the sampling frequency.
#pragma once

#include "fw/Dialog.h"

namespace fw {
class View;
}

class CDlgFs : public fw::Dialog {
 public:
  // The parent is accepted for the framework's constructor shape; the host
  // always owns a modal dialog by the main window, so it is not kept.
  explicit CDlgFs(fw::View* pParent = nullptr);
  ~CDlgFs() override;

  double m_editFs;  // sampling frequency [Hz]; any double is accepted

 protected:
  void DoDataExchange(fw::DataExchange* pDX) override;
};
