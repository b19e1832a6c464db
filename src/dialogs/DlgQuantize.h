// The fixed-point dialog (template IDD_QUANTIZE, 160): the word length B
// (2..32 bits) and the fraction bits F (0..B-1) of the quantised taps, the
// rounding, a radio group of four buttons from 1162 (nearest with ties away
// from zero, nearest with ties to even, toward minus infinity, toward
// zero), and the overflow, two buttons from 1166 (saturate, wrap), in the
// order of dsp::Rounding and dsp::Overflow.
#pragma once

#include "fw/Dialog.h"

namespace fw {
class View;
}

class CDlgQuantize : public fw::Dialog {
 public:
  explicit CDlgQuantize(fw::View* pParent = nullptr);
  ~CDlgQuantize() override;

  struct Settings {
    int bits = 16;     // edit 1160: B
    int frac = 15;     // edit 1161: F
    int rounding = 0;  // radio 1162..1165; -1 none
    int overflow = 0;  // radio 1166..1167; -1 none
    bool operator==(const Settings&) const = default;
  };
  Settings m_settings;

 protected:
  void DoDataExchange(fw::DataExchange* pDX) override;
};
