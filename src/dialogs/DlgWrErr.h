// The write-error dialog (template IDD_WRERR, 133): a fixed text saying
// that the file could not be written, the reason the save met under it,
// and OK.
#pragma once

#include <string>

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

  // Shows m_reason under the fixed text.
  void OnInitDialog(fw::DialogControls& controls) override;

  // Why the file could not be written, one line in Japanese (the writer's
  // reason, with the system's); empty shows the fixed text alone.
  std::string m_reason;
};
