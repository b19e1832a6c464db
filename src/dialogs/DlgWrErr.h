// The write-error dialog (template IDD_WRERR, 133): a fixed text saying
// that the file could not be written, and OK. It holds no data.
#pragma once

#include "fw/Dialog.h"

namespace fw {
class View;
}

class CDlgWrErr : public fw::Dialog {
 public:
  // The parent is accepted for the framework's constructor shape; the host
  // always owns a modal dialog by the main window, so it is not kept.
  explicit CDlgWrErr(fw::View* pParent = nullptr);
  ~CDlgWrErr() override;
};
