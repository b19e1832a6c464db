// The filter-design panel (template IDD_DESIGN, 134): the band, the design
// method, the tap count, the frequencies and the parameters of the methods,
// with what the last design achieved and the sampling frequency it designs
// at. It stays open beside the main window while the program goes on; one
// at a time.
//
// Every change of a control starts a pause of kPauseMs; when the user has
// changed nothing for that long (or presses Enter), the panel reads its
// values and hands them to m_design, which the view sets to design the
// filter and make it the coefficients. The exchange runs the band and method
// groups, then the edits in tab order (taps 1030, frequencies 1031, beta
// 1032, transition 1033, ripple 1034, attenuation 1035), and stops at the
// first that fails. A value that cannot be read or a design that is refused
// leaves the last good design where it is: the control it is about is
// marked with the reason, which the panel also shows under its report, with
// no message box to close. 閉じる (IDCANCEL), Escape and the close box close
// it; a change still waiting for its pause is designed first.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fw/Dialog.h"
#include "fw/Timer.h"

namespace fw {
class Host;
class View;
}  // namespace fw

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
    kLeastSquares,
  };

  // How long typing pauses before the panel designs [ms].
  static constexpr int kPauseMs = 150;

  // The parent is accepted for the framework's constructor shape; the host
  // places the panel beside the main window.
  explicit CDlgDesign(fw::View* pParent = nullptr);
  ~CDlgDesign() override;

  // The panel's values: what it offers when it opens and what the last
  // design read. The view keeps them from one design to the next; the
  // defaults are what the first design offers.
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
    std::string message;  // Japanese, as the framework's messages
  };
  // What designing the values brought: the refusal, or the report of the
  // design that is now the coefficients (name=value lines).
  struct Outcome {
    std::optional<Refusal> refusal;
    std::string report;
  };
  // Designs the values read; set by the view. Without it nothing is
  // designed.
  std::function<Outcome(const Settings&)> m_design;

  // Shows the panel through the host, or raises it when it is open; false
  // when the host shows no panels.
  bool Open(fw::Host& host);
  // The program closes the panel (the view goes): nothing is designed.
  void Close();
  bool IsOpen() const { return m_controls != nullptr; }
  // The sampling frequency the panel designs at, shown in it [Hz].
  void ShowSamplingFrequency(double fs);
  // Designs what the controls hold now, as the end of a pause does.
  void DesignNow();
  // Whether a change waits for its pause to end.
  bool DesignPending() const { return m_pause && m_pause->Active(); }

  // fw::Dialog
  void OnOpenModeless(fw::DialogControls& controls) override;
  void OnControlChanged(fw::DialogControls& controls, int id) override;
  void OnCloseModeless() override;
  // Enter designs at once and keeps the panel open.
  bool OnOK(fw::DialogControls& controls) override;

 protected:
  void DoDataExchange(fw::DataExchange* pDX) override;

 private:
  // Shows the outcome: the report of a design, or the refusal on its
  // control and under the report.
  void ShowRefusal(const Refusal& refusal);
  void ClearRefusal();

  fw::Host* m_host = nullptr;
  fw::DialogControls* m_controls = nullptr;  // while open
  std::unique_ptr<fw::Timer> m_pause;
  double m_fs = 0.0;
  std::string m_report;  // of the last good design, shown under the fields
  int m_markedControl = 0;
};

// The exchange of a list of doubles with an edit: shown as "3000, 4000",
// read from numbers separated by commas, blanks around them allowed. An
// empty text, or one piece that is not a number, fails with the
// framework's message.
void DDX_TextList(fw::DataExchange* pDX, int id, std::vector<double>& values);

// The panel's text of a design report: the name=value lines set in rows,
// taps with beta, then the figures two to a row, each edge list on a row
// of its own.
std::string DesignReportRows(const std::string& report);
