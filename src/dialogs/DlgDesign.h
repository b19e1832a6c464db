// The filter-design dialog (template IDD_DESIGN, 134): the band, the design
// method, the tap count, the frequencies and the parameters of the methods.
//
// The exchange runs the band and method groups, then the edits in tab
// order (taps 1030, frequencies 1031, beta 1032, transition 1033, ripple
// 1034, attenuation 1035), and stops at the first that fails. When every
// value reads, OK designs the filter at the sampling frequency m_fs: a
// design that is refused or cannot be made (a value out of range, an even
// tap count for a highpass or bandstop, bands the taps cannot meet, an
// exchange that does not converge) is reported with its reason on the edit
// it is about, and the dialog stays open. Only a design that succeeded
// closes the dialog with IDOK; its taps are in m_taps then.
#pragma once

#include <string>
#include <vector>

#include "dsp/FirDesign.h"
#include "fw/Dialog.h"

namespace fw {
class View;
}

class CDlgDesign : public fw::Dialog {
 public:
  // The method buttons, in the order of the group.
  enum Method {
    kRectangular,
    kHann,
    kHamming,
    kBlackman,
    kKaiser,          // Kaiser window with the beta given
    kKaiserEstimate,  // beta and taps from the attenuation and the transition
    kEquiripple,
  };

  // The parent is accepted for the framework's constructor shape; the host
  // always owns a modal dialog by the main window, so it is not kept.
  explicit CDlgDesign(fw::View* pParent = nullptr);
  ~CDlgDesign() override;

  int m_band;                       // radio group 1010: lowpass, highpass, bandpass, bandstop
  int m_method;                     // radio group 1020: a Method
  int m_editTaps;                   // edit 1030
  std::vector<double> m_editEdges;  // edit 1031: numbers separated by commas [Hz]
  double m_editBeta;                // edit 1032: Kaiser beta
  double m_editTransition;          // edit 1033: transition width of the Kaiser estimate [Hz]
  double m_editRipple;              // edit 1034: passband ripple [dB], 0 for none
  double m_editAtten;               // edit 1035: stopband attenuation [dB], 0 for none

  double m_fs;  // the sampling frequency the design is for [Hz]; not a control

  // After IDOK: the designed taps (before rounding) and the design's name.
  std::vector<double> m_taps;
  std::string m_designName;

  // The design the members describe.
  dsp::FirDesignSpec Spec() const;

 protected:
  void DoDataExchange(fw::DataExchange* pDX) override;
};

// The exchange of a list of doubles with an edit: shown as "3000, 4000",
// read from numbers separated by commas, blanks around them allowed. An
// empty text, or one piece that is not a number, fails with the
// framework's message.
void DDX_TextList(fw::DataExchange* pDX, int id, std::vector<double>& values);
