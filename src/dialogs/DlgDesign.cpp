/*
 * Turns edits in a modeless panel into filter designs. A changed control starts the pause timer,
 * whose end calls DesignNow; that reads the controls through DoDataExchange, hands the values to
 * m_design and shows a report or a refusal. DesignNow keeps the new values in m_settings only when
 * the design is accepted. m_controls is set just while the panel is open, and ShowRefusal and
 * ClearRefusal use it untested, so their caller must have checked IsOpen.
 */
#include "dialogs/DlgDesign.h"

#include <sstream>

#include "fw/Format.h"
#include "fw/Host.h"
#include "fw/NumberText.h"
#include "res/resource.h"

namespace {

constexpr const char* kChooseBand = "帯域を選んでください。";
constexpr const char* kChooseMethod = "設計法を選んでください。";

// The controls of the open panel, with a failed exchange kept for the
// panel to show instead of the framework's message box.
class QuietControls : public fw::DialogControls {
 public:
  explicit QuietControls(fw::DialogControls& controls) : m_controls(controls) {}
  std::string GetControlText(int id) const override { return m_controls.GetControlText(id); }
  void SetControlText(int id, const std::string& text) override {
    m_controls.SetControlText(id, text);
  }
  int GetRadioGroupIndex(int firstId) const override {
    return m_controls.GetRadioGroupIndex(firstId);
  }
  void SetRadioGroupIndex(int firstId, int index) override {
    m_controls.SetRadioGroupIndex(firstId, index);
  }
  void ReportExchangeFailure(int id, const std::string& message) override {
    failure = CDlgDesign::Refusal{id, message};
  }
  std::optional<CDlgDesign::Refusal> failure;

 private:
  fw::DialogControls& m_controls;
};

bool StartsWith(const std::string& line, const char* prefix) { return line.rfind(prefix, 0) == 0; }

}  // namespace

void DDX_TextList(fw::DataExchange* pDX, int id, std::vector<double>& values) {
  if (pDX->Failed()) return;
  pDX->m_idLastControl = id;
  if (!pDX->m_bSaveAndValidate) {
    std::string text;
    for (double v : values) {
      if (!text.empty()) text += ", ";
      text += fw::FormatDouble(v);
    }
    pDX->Controls().SetControlText(id, text);
    return;
  }
  // Parsed apart from `values`, which therefore stay as they were when the text is refused.
  std::optional<std::vector<double>> read = fw::ParseDoubleList(pDX->Controls().GetControlText(id));
  if (!read) {
    pDX->Fail(fw::kMsgEnterNumber);
    return;
  }
  values = std::move(*read);
}

std::string DesignReportRows(const std::string& report) {
  std::istringstream lines(report);
  std::string line;
  std::string text;
  int inRow = 0;  // figures in the row being set
  while (std::getline(lines, line)) {
    const bool alone = StartsWith(line, "edge");
    const bool joins = StartsWith(line, "beta=") || (inRow == 1 && !alone);
    if (!text.empty()) text += joins ? "  " : "\n";
    text += line;
    // A count of 2 closes the row, so after taps or an edge list only a beta line can still join.
    // The lines taps, beta, a, b, c, edge come out as four rows: taps with beta, a with b, c,
    // edge.
    inRow = (joins || alone || StartsWith(line, "taps=")) ? 2 : 1;
  }
  return text;
}

CDlgDesign::CDlgDesign(fw::View* /*pParent*/) : fw::Dialog(IDD_DESIGN) {}

CDlgDesign::~CDlgDesign() = default;

void CDlgDesign::DoDataExchange(fw::DataExchange* pDX) {
  fw::Dialog::DoDataExchange(pDX);
  fw::DDX_Radio(pDX, IDC_RADIO_LOWPASS, m_settings.band);
  // Checked on reading only, and not after a failure, so that an earlier message is not replaced.
  // An index of -1 or 4 is refused.
  if (pDX->m_bSaveAndValidate && !pDX->Failed() && (m_settings.band < 0 || m_settings.band > 3)) {
    pDX->Fail(kChooseBand);
  }
  fw::DDX_Radio(pDX, IDC_RADIO_RECTANGULAR, m_settings.method);
  // kLeastSquares, value 7, is the last Method; one added after it must move this bound.
  if (pDX->m_bSaveAndValidate && !pDX->Failed() &&
      (m_settings.method < 0 || m_settings.method > kLeastSquares)) {
    pDX->Fail(kChooseMethod);
  }
  fw::DDX_Text(pDX, IDC_EDIT_TAPS, m_settings.taps);
  DDX_TextList(pDX, IDC_EDIT_EDGES, m_settings.edges);
  fw::DDX_Text(pDX, IDC_EDIT_BETA, m_settings.beta);
  fw::DDX_Text(pDX, IDC_EDIT_TRANSITION, m_settings.transition);
  fw::DDX_Text(pDX, IDC_EDIT_RIPPLE, m_settings.ripple);
  fw::DDX_Text(pDX, IDC_EDIT_ATTEN, m_settings.atten);
}

bool CDlgDesign::Open(fw::Host& host) {
  if (IsOpen()) return host.OpenModeless(*this);
  m_host = &host;
  // The timer is made once and kept across closing and reopening; its callback holds `this`, which
  // is sound because the panel owns the timer.
  if (!m_pause) m_pause = host.CreateTimer([this]() { DesignNow(); });
  return host.OpenModeless(*this);
}

void CDlgDesign::Close() {
  if (m_pause) m_pause->Stop();
  if (!IsOpen()) return;
  // The pause is stopped and the controls dropped before the host is told, so an OnCloseModeless
  // called from there finds nothing pending to design.
  m_controls = nullptr;
  m_host->CloseModeless(*this);
}

void CDlgDesign::OnOpenModeless(fw::DialogControls& controls) {
  // Set first, because ShowSamplingFrequency below writes nothing while IsOpen is false.
  m_controls = &controls;
  m_report.clear();
  m_markedControl = 0;
  OnInitDialog(controls);
  ShowSamplingFrequency(m_fs);
  controls.SetControlText(IDC_STATIC_DESIGN_REPORT, "");
  controls.SetControlText(IDC_STATIC_DESIGN_PROBLEM, "");
}

void CDlgDesign::ShowSamplingFrequency(double fs) {
  m_fs = fs;
  if (!IsOpen()) return;
  m_controls->SetControlText(IDC_STATIC_DESIGN_FS,
                             "サンプリング周波数\n" + fw::FormatDouble(fs) + " Hz");
}

void CDlgDesign::OnControlChanged(fw::DialogControls& /*controls*/, int /*id*/) {
  if (m_pause) {
    m_pause->Start(kPauseMs);
  } else {
    // A host without timers designs at every change.
    DesignNow();
  }
}

bool CDlgDesign::OnOK(fw::DialogControls& /*controls*/) {
  DesignNow();
  return false;
}

void CDlgDesign::OnCloseModeless() {
  // This has to run before m_controls is cleared, since DesignNow returns at once on a closed
  // panel.
  if (DesignPending()) DesignNow();
  if (m_pause) m_pause->Stop();
  m_controls = nullptr;
}

void CDlgDesign::DesignNow() {
  if (m_pause) m_pause->Stop();
  if (!IsOpen()) return;
  // The values are read into a copy: a refused one leaves those of the
  // last design.
  QuietControls quiet(*m_controls);
  // UpdateData writes into m_settings itself and may stop half way: with taps changed from 31 to
  // 63 and unreadable frequencies, putting `kept` back restores 31.
  const Settings kept = m_settings;
  UpdateData(quiet, true);
  Settings read = m_settings;
  m_settings = kept;
  if (quiet.failure) {
    ShowRefusal(*quiet.failure);
    return;
  }
  if (!m_design) return;
  const Outcome outcome = m_design(read);
  if (outcome.refusal) {
    ShowRefusal(*outcome.refusal);
    return;
  }
  m_settings = read;
  m_report = DesignReportRows(outcome.report);
  ClearRefusal();
  m_controls->SetControlText(IDC_STATIC_DESIGN_REPORT, m_report);
}

void CDlgDesign::ShowRefusal(const Refusal& refusal) {
  // One control is marked at a time: a refusal on 1031 after one on 1030 first clears 1030, while
  // a repeat on 1030 just replaces its message.
  if (m_markedControl != 0 && m_markedControl != refusal.controlId) {
    m_controls->MarkControl(m_markedControl, "");
  }
  m_markedControl = refusal.controlId;
  m_controls->MarkControl(refusal.controlId, refusal.message);
  m_controls->SetControlText(IDC_STATIC_DESIGN_PROBLEM, refusal.message);
}

void CDlgDesign::ClearRefusal() {
  if (m_markedControl != 0) m_controls->MarkControl(m_markedControl, "");
  m_markedControl = 0;
  m_controls->SetControlText(IDC_STATIC_DESIGN_PROBLEM, "");
}
