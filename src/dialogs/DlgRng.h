// The plot-range dialog (template IDD_RANGE, 130): the gain range and the
// gain at the reference line of the frequency-response plot, the full scale
// and the first shown index of the coefficient plot.
//
// The exchange runs 1001, 1000, 1002, 1003 and then checks the offset, and
// stops at the first control that fails.
#pragma once

#include "fw/Dialog.h"

namespace fw {
class View;
}

class CDlgRng : public fw::Dialog {
 public:
  static constexpr int kMinCoeffXOffset = 0;
  // 300 + the 100 coefficients the plot shows end at index 399, the last
  // entry of the coefficient table.
  static constexpr int kMaxCoeffXOffset = 300;

  // The parent is accepted for the framework's constructor shape; the host
  // always owns a modal dialog by the main window, so it is not kept.
  explicit CDlgRng(fw::View* pParent = nullptr);
  ~CDlgRng() override;

  double m_editCoeffYMax;    // edit 1001: coefficient drawn at full height
  double m_editFreqYMax;     // edit 1000: gain span below the reference [dB]
  double m_editFreqYOffset;  // edit 1002: gain at the reference line [dB]
  int m_editCoeffXOffset;    // edit 1003: first coefficient shown, 0..300

 protected:
  void DoDataExchange(fw::DataExchange* pDX) override;
};
