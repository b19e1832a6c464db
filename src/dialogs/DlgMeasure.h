// The measured-figures dialog (template IDD_MEASURE, 140): the band, a radio
// group of four buttons from 1050 (lowpass, highpass, bandpass, bandstop),
// and the transition edges [Hz] in one edit, separated by commas: two for
// lowpass and highpass, four for bandpass and bandstop, as the equiripple
// design takes them. OK asks m_check, which the command sets to check the
// edges against the band and the sampling frequency.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "fw/Dialog.h"

namespace fw {
class View;
}

class CDlgMeasure : public fw::Dialog {
 public:
  explicit CDlgMeasure(fw::View* pParent = nullptr);
  ~CDlgMeasure() override;

  int m_band;                       // 0 lowpass, 1 highpass, 2 bandpass, 3 bandstop; -1 none
  std::vector<double> m_editEdges;  // edit 1054 [Hz]
  // A reason the values cannot be measured, shown on the edges; empty when
  // they can.
  std::function<std::optional<std::string>(const CDlgMeasure&)> m_check;

 protected:
  void DoDataExchange(fw::DataExchange* pDX) override;
};
