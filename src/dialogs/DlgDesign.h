// The filter-design dialog (template IDD_DESIGN, 134): the band, the design
// method, the tap count, the frequencies and the parameters of the methods.
//
// The exchange runs the band and method groups, then the edits in tab
// order (taps 1030, frequencies 1031, beta 1032, transition 1033, ripple
// 1034, attenuation 1035), and stops at the first that fails. When every
// value reads, OK asks m_check, which the command sets to design the
// filter: a refusal is reported on the control it names and the dialog
// stays open, so that IDOK means a design that succeeded.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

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

  // The dialog's values: what OK leaves in it and what it offers when it
  // opens. The view keeps them from one design to the next; the defaults
  // are what the first design offers.
  struct Settings {
    int band = 0;                       // radio group 1010: lowpass, highpass, bandpass, bandstop
    int method = kHamming;              // radio group 1020: a Method
    int taps = 31;                      // edit 1030
    std::vector<double> edges{2000.0};  // edit 1031: numbers separated by commas [Hz]
    double beta = 5.0;                  // edit 1032: Kaiser beta
    double transition = 500.0;          // edit 1033: transition width of the Kaiser estimate [Hz]
    double ripple = 0.0;                // edit 1034: passband ripple [dB], 0 for none
    double atten = 0.0;                 // edit 1035: stopband attenuation [dB], 0 for none
    bool operator==(const Settings&) const = default;
  };
  Settings m_settings;

  struct Refusal {
    int controlId;        // the control the message is about
    std::string message;  // Japanese, for the framework's message
  };
  // Called on OK once every value has been read: nothing to close the
  // dialog, or the refusal. Without a check every value that reads is taken.
  std::function<std::optional<Refusal>(const CDlgDesign&)> m_check;

 protected:
  void DoDataExchange(fw::DataExchange* pDX) override;
};

// The exchange of a list of doubles with an edit: shown as "3000, 4000",
// read from numbers separated by commas, blanks around them allowed. An
// empty text, or one piece that is not a number, fails with the
// framework's message.
void DDX_TextList(fw::DataExchange* pDX, int id, std::vector<double>& values);
