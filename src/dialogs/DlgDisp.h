// The display-mode dialog (template IDD_DISP, 131): a radio group of three
// buttons starting at 1001, one per display mode.
#pragma once

#include "fw/Dialog.h"

namespace fw {
class View;
}

class CDlgDisp : public fw::Dialog {
 public:
  // The parent is accepted for the framework's constructor shape; the host
  // always owns a modal dialog by the main window, so it is not kept.
  explicit CDlgDisp(fw::View* pParent = nullptr);
  ~CDlgDisp() override;

  // Index of the selected button: 0 frequency response, 1 coefficients,
  // 2 input and output waves; -1 for none. Any other value selects none.
  int m_mode;

 protected:
  void DoDataExchange(fw::DataExchange* pDX) override;
};
