// The About box, dialog 100: the program's name and version, a notice and
// OK. It exchanges nothing and changes nothing.
#pragma once

#include "fw/Dialog.h"

class CAboutDlg : public fw::Dialog {
 public:
  CAboutDlg();
  ~CAboutDlg() override;

  void DoDataExchange(fw::DataExchange* pDX) override;
};
