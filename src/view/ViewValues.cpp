// 表示中の値をCSVで保存: the values of the current screen as a CSV file, at
// the screen's own drawn points and with the values as drawn, in the
// columns of tapwright-cli analyze --csv.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "dsp/Analysis.h"
#include "fw/Format.h"
#include "io/PathName.h"
#include "io/SaveFile.h"
#include "plot/AnalysisPlots.h"
#include "plot/FreqRange.h"
#include "plot/Mapping.h"
#include "plot/Plots.h"
#include "plot/Readout.h"
#include "view/TapwrightView.h"

namespace {

// Builds a CSV table for the current display mode and writes it to a file the user picks.
// ShownValuesCsv brings the derived data up to date, then builds the table inside the switch or,
// for modes not listed there, from the wave buffers after it. An empty optional means that there
// is nothing to save. OnDrawSaveValues calls it twice: before the file chooser as a test, and
// after it for the text that is written.
constexpr const char* kValuesFilter = "CSV ファイル (*.csv)|*.csv|すべてのファイル (*)|*||";
constexpr const char* kNoValues =
    "この画面には保存する値がありません。「FIRフィルタ」→「係数読み込み」を選択してください。";

std::string Num(const char* format, double v) { return fw::FormatNumber(format, v); }

// Cells are joined as they come, with no quoting, so none may hold a comma or a line break; the
// callers pass only formatted numbers. Row does not compare the number of cells with the header,
// so the two must be kept in step by hand.
struct Csv {
  std::string text;
  explicit Csv(const char* header) : text(std::string(header) + "\n") {}
  void Row(std::initializer_list<std::string> cells) {
    bool first = true;
    for (const std::string& c : cells) {
      if (!first) text += ",";
      text += c;
      first = false;
    }
    text += "\n";
  }
};

}  // namespace

std::optional<std::string> CTapwrightView::ShownValuesCsv() {
  // This comes before the switch, so without coefficients the wave screens give no values either,
  // even with a signal loaded.
  if (!m_coeffLoaded) return std::nullopt;
  // The values as the paint draws them: the paint brings them up to date.
  UpdateDerivedData();
  // The points of the frequency screens as the window draws them now: its
  // scale, the zoomed range, the logarithmic axis.
  const double scale = ClientScaleNow().Value();
  switch (m_displayMode) {
    case 0: {
      // When this is false, the response is computed afresh at the points of the current range;
      // otherwise the stored arrays are written, one row per fixed grid point.
      if (!GridResponsePoints(scale)) {
        const ResponsePoints r = ResponseAtPoints(
            plot::FreqRangePoints(FreqRangeNow(), plot::FreqScreenPointCount(scale)));
        Csv csv(m_reference ? "f_Hz,gain_dB,phase_rad,ref_gain_dB,ref_phase_rad"
                            : "f_Hz,gain_dB,phase_rad");
        for (std::size_t k = 0; k < r.freqs.size(); ++k) {
          const std::string f = Num("%.6f", r.freqs[k]);
          if (m_reference) {
            csv.Row({f, Num("%.9g", r.gainDb[k]), Num("%.9g", r.phase[k]),
                     Num("%.9g", r.refGainDb[k]), Num("%.9g", r.refPhase[k])});
          } else {
            csv.Row({f, Num("%.9g", r.gainDb[k]), Num("%.9g", r.phase[k])});
          }
        }
        return csv.text;
      }
      Csv csv(m_reference ? "f_Hz,gain_dB,phase_rad,ref_gain_dB,ref_phase_rad"
                          : "f_Hz,gain_dB,phase_rad");
      for (int i = 0; i < plot::kFreqPoints; ++i) {
        const auto k = static_cast<std::size_t>(i);
        const std::string f = Num("%.6f", plot::FreqOfPoint(i, m_pi, m_fs));
        if (m_reference) {
          csv.Row({f, Num("%.9g", m_gainDb[k]), Num("%.9g", m_phase[k]),
                   Num("%.9g", m_refResponse.gainDb[k]), Num("%.9g", m_refResponse.phase[k])});
        } else {
          csv.Row({f, Num("%.9g", m_gainDb[k]), Num("%.9g", m_phase[k])});
        }
      }
      return csv.text;
    }
    case 1: {
      // The 100 slots the plot shows; a slot outside the table reads 0.0
      // there, and here.
      Csv csv("n,h");
      for (int k = 0; k < m_study.coeffShown; ++k) {
        const long long n = plot::CoeffFirstShown(m_coeffXOffset, m_study.coeffShown) + k;
        // The bound is the table's capacity, not the number of taps. The test must come before the
        // cast: a slot of -3 would turn into a huge index, but gives the row "-3,0" instead.
        const double h = (n >= 0 && n < fw::kMaxTaps) ? m_coeff[static_cast<std::size_t>(n)] : 0.0;
        csv.Row({std::to_string(n), Num("%.9g", h)});
      }
      return csv.text;
    }
    case kModePhase: {
      const std::vector<double> freqs = AnalysisFreqs(scale);
      const std::vector<double> phase = dsp::ContinuousPhaseAt(Taps(), m_fs, freqs);
      Csv csv("f_Hz,continuous_phase_rad");
      for (std::size_t i = 0; i < freqs.size(); ++i) {
        csv.Row({Num("%.6f", freqs[i]), Num("%.9g", phase[i])});
      }
      return csv.text;
    }
    case kModeDelay: {
      const std::vector<double> freqs = AnalysisFreqs(scale);
      std::vector<double> omegas(freqs.size());
      // Radians per sample: at a sampling rate of 48000, 12000 Hz becomes 2π · 12000 / 48000 =
      // π/2.
      for (std::size_t i = 0; i < freqs.size(); ++i) omegas[i] = 2 * M_PI * freqs[i] / m_fs;
      const std::vector<dsp::ResponseSample> r = dsp::ResponseAt(Taps(), omegas);
      // The phase delay takes the continuous phase, since a wrapped one would put jumps of 2π into
      // it; the group delay needs just the response sample.
      const std::vector<double> cont = dsp::ContinuousPhaseAt(Taps(), m_fs, freqs);
      Csv csv("f_Hz,group_delay_samples,phase_delay_samples");
      for (std::size_t i = 0; i < freqs.size(); ++i) {
        csv.Row({Num("%.6f", freqs[i]), Num("%.9g", dsp::GroupDelay(r[i])),
                 Num("%.9g", dsp::PhaseDelay(cont[i], r[i].omega))});
      }
      return csv.text;
    }
    case kModeImpulse:
    case kModeStep: {
      const bool step = m_displayMode == kModeStep;
      const std::span<const double> taps = Taps();
      const std::vector<double> values =
          step ? dsp::StepResponse(taps) : std::vector<double>(taps.begin(), taps.end());
      Csv csv(step ? "n,s" : "n,h");
      for (std::size_t n = 0; n < values.size(); ++n) {
        csv.Row({std::to_string(n), Num(step ? "%.17g" : "%.9g", values[n])});
      }
      return csv.text;
    }
    case kModeZeros: {
      Csv csv("re,im");
      for (const auto& z : ZerosOfTaps()) csv.Row({Num("%.17g", z.real()), Num("%.17g", z.imag())});
      return csv.text;
    }
    default:
      break;
  }
  if (!WaveScreenShown()) return std::nullopt;
  const double* in = WaveInput();
  if (in == nullptr) return std::nullopt;
  // A null output, whether unfiltered or not available, drops the fourth column from the header
  // and the rows alike.
  const double* out = m_filtered ? WaveOutput() : nullptr;
  // The signal's samples in the window, as the read-out gives them: the
  // output plot's run along the zeros behind a short signal has no input.
  Csv csv(out != nullptr ? "n,t_s,input,output" : "n,t_s,input");
  // The window may begin before the signal. With a start of -20, a span of 100 and 50 frames, the
  // end is min(80, 50), so rows 0 to 49 are written.
  const long long start = std::max(0LL, WaveWindowStart());
  const long long end = std::min<long long>(WaveWindowStart() + m_waveSpan, m_frameCount);
  for (long long n = start; n < end; ++n) {
    // The buffers begin at frame HeldFirst(), not at 0. If that is 1000 with 400 frames held by a
    // reader, frame 1000 is index 0 and frame 1400 is skipped. Without a reader the held count is
    // not consulted, as LoadWave leaves it at 0.
    const long long held = n - HeldFirst();
    if (held < 0 || (m_signal.reader && held >= m_signal.held)) continue;
    const auto j = static_cast<std::size_t>(held);
    const std::string t = Num("%.6f", static_cast<double>(n) / m_fs);
    if (out != nullptr) {
      csv.Row({std::to_string(n), t, Num("%.17g", in[j]), Num("%.17g", out[j])});
    } else {
      csv.Row({std::to_string(n), t, Num("%.17g", in[j])});
    }
  }
  return csv.text;
}

void CTapwrightView::OnDrawSaveValues() {
  // Tested first so that nobody is asked for a file name when there is nothing to save; this text
  // is thrown away.
  if (!ShownValuesCsv()) {
    GetHost().MessageBox(kNoValues, fw::MB_ICONEXCLAMATION);
    return;
  }
  fw::FileDialogRequest request;
  request.open = false;
  request.defaultExt = "csv";
  request.initialName = "values.csv";
  request.flags = fw::OFN_HIDEREADONLY | fw::OFN_OVERWRITEPROMPT;
  request.filter = kValuesFilter;
  const std::optional<std::string> path = ChooseFile(view::ChooserKind::Values, request);
  if (!path) return;
  io::Outcome saved;
  {
    // The inner block ends the wait cursor before a failure message can come up.
    fw::WaitCursor wait(GetHost());
    // Made again after the chooser: what the screen shows now.
    const std::optional<std::string> text = ShownValuesCsv();
    // If the values are gone by now, the command ends without writing a file or showing a message.
    if (!text) return;
    saved = io::SaveText(*path, *text);
  }
  if (!saved.Ok()) {
    GetHost().MessageBox("「" + io::NameOf(*path) + "」に保存できませんでした。\n" + saved.reason,
                         fw::MB_ICONEXCLAMATION);
  }
}
