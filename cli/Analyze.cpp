// tapwright-cli analyze: the textbook views of the taps as the window loads
// them, as numbers.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/Commands.h"
#include "cli/Options.h"
#include "dsp/Analysis.h"
#include "fw/Format.h"
#include "fw/NumberText.h"

namespace cli {

namespace {

constexpr double kDefaultFs = 22050.0;  // the window's sampling frequency before any setting
constexpr int kDefaultPoints = 512;
constexpr int kMaxPoints = 65536;

// A number in `format`; NaN as "nan" whatever its sign bit, so that a zero
// of the response never prints "-nan".
// One snprintf into a buffer that holds any double in these formats (%.6f
// of the largest double is 317 characters), as 65537 lines want it fast.
std::string Num(const char* format, double v) {
  if (std::isnan(v)) return "nan";
  char buffer[512];
  const int n = std::snprintf(buffer, sizeof buffer, format, v);
  if (n < 0) return "nan";
  return std::string(buffer, static_cast<std::size_t>(std::min<int>(n, sizeof buffer - 1)));
}

struct Table {
  std::string text;
  bool csv = false;
  void Header(const char* names) {
    if (csv) text += std::string(names) + "\n";
  }
  void Row(std::initializer_list<std::string> cells) {
    bool first = true;
    for (const std::string& c : cells) {
      if (!first) text += csv ? "," : " ";
      text += c;
      first = false;
    }
    text += "\n";
  }
};

bool Write(const std::string& text) { return WriteStdout(text); }

std::optional<std::string> ReadNumber(const std::optional<std::string>& text, const char* name,
                                      double& value) {
  if (!text) return std::nullopt;
  const std::optional<double> v = fw::ParseDouble(*text);
  if (!v) return std::string(name) + ": give a number, not '" + *text + "'";
  value = *v;
  return std::nullopt;
}

}  // namespace

int RunAnalyze(const Options& options) {
  const AnalyzeArgs& a = options.analyze;
  static const char* const kKinds[] = {"phase", "delay", "impulse", "step", "zeros", "measure"};
  bool known = false;
  for (const char* k : kKinds) known = known || a.kind == k;
  if (!known) {
    return UsageFailure("analyze: KIND is phase, delay, impulse, step, zeros or measure, not '" +
                        a.kind + "'");
  }
  const bool measure = a.kind == "measure";
  if (!measure && (a.band || a.edges)) return UsageFailure("--band and --edges belong to measure");
  if (measure && (a.points || a.csv)) return UsageFailure("measure takes no --points or --csv");

  double fs = kDefaultFs;
  if (auto problem = ReadNumber(a.fs, "--fs", fs)) return UsageFailure(*problem);
  if (!(fs > 0.0) || !std::isfinite(fs)) return UsageFailure("--fs: give a frequency above 0");
  int points = kDefaultPoints;
  if (a.points) {
    const std::optional<int> n = fw::ParseInt(*a.points);
    if (!n || *n < 1 || *n > kMaxPoints) {
      return UsageFailure("--points: give 1 to 65536, not '" + *a.points + "'");
    }
    points = *n;
  }
  dsp::MeasureSpec request;
  request.fs = fs;
  if (measure) {
    if (!a.band || !dsp::ParseMeasureBand(*a.band, request.band)) {
      return UsageFailure("measure needs --band lowpass, highpass, bandpass or bandstop");
    }
    if (!a.edges) return UsageFailure("measure needs --edges");
    std::string_view bad;
    std::optional<std::vector<double>> edges = fw::ParseDoubleList(*a.edges, &bad);
    if (!edges) return UsageFailure("--edges: give numbers, not '" + std::string(bad) + "'");
    request.edges = std::move(*edges);
    if (auto problem = dsp::CheckMeasureSpec(request)) return UsageFailure("--edges: " + *problem);
  }

  Workspace ws;
  if (!LoadCoefficients(ws, *options.coeff)) return kExitFailed;
  const std::span<const double> taps = ws.view.Taps();

  Table t;
  t.csv = a.csv;
  if (measure)
    return Write(dsp::MeasurementText(dsp::Measure(taps, request)) + "\n") ? kExitOk : kExitFailed;
  if (a.kind == "impulse" || a.kind == "step") {
    const bool step = a.kind == "step";
    const std::vector<double> values =
        step ? dsp::StepResponse(taps) : std::vector<double>(taps.begin(), taps.end());
    t.Header(step ? "n,s" : "n,h");
    for (std::size_t n = 0; n < values.size(); ++n) {
      t.Row({fw::Format("%zu", n), Num(step ? "%.17g" : "%.9g", values[n])});
    }
    return Write(t.text) ? kExitOk : kExitFailed;
  }
  if (a.kind == "zeros") {
    const auto zeros = dsp::Zeros(taps);
    if (!zeros) {
      PrintError(*options.coeff,
                 "no zeros: a tap is not finite, or the eigenvalue iteration did not settle");
      return kExitFailed;
    }
    t.Header("re,im");
    for (const auto& z : *zeros) t.Row({Num("%.17g", z.real()), Num("%.17g", z.imag())});
    return Write(t.text) ? kExitOk : kExitFailed;
  }

  const std::vector<dsp::ResponseSample> r = dsp::ResponseOnGrid(taps, points);
  const std::vector<double> cont = dsp::ContinuousPhase(r);
  const bool phase = a.kind == "phase";
  t.Header(phase ? "f_Hz,gain_dB,phase_rad,continuous_phase_rad"
                 : "f_Hz,group_delay_samples,phase_delay_samples");
  for (std::size_t k = 0; k < r.size(); ++k) {
    const double f = static_cast<double>(k) * fs / (2.0 * points);
    if (phase) {
      t.Row({Num("%.6f", f), Num("%.9g", dsp::GainDb(r[k])), Num("%.9g", dsp::WrappedPhase(r[k])),
             Num("%.9g", cont[k])});
    } else {
      t.Row({Num("%.6f", f), Num("%.9g", dsp::GroupDelay(r[k])),
             Num("%.9g", dsp::PhaseDelay(cont[k], r[k].omega))});
    }
  }
  return Write(t.text) ? kExitOk : kExitFailed;
}

}  // namespace cli
