// tapwright-cli analyze: the textbook views of the taps as the window loads
// them, as numbers.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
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
// The message for a bad --points spells this limit out as text, so the two have to change
// together.
constexpr int kMaxPoints = 65536;

std::string Num(const char* format, double v) { return fw::FormatNumber(format, v); }

// Collects the whole output in text before anything is printed. With csv set, cells are joined by
// commas under a header; otherwise by spaces, and Header adds nothing.
struct Table {
  std::string text;
  bool csv = false;
  void Header(const char* names) {
    if (csv) text += std::string(names) + "\n";
  }
  void Row(const std::vector<std::string>& cells) {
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

// Returns the problem as text, or nothing when all is well. A missing option is no problem and
// leaves value alone, so the caller's default stands: without --fs it stays 22050. Range checks
// are the caller's.
std::optional<std::string> ReadNumber(const std::optional<std::string>& text, const char* name,
                                      double& value) {
  if (!text) return std::nullopt;
  const std::optional<double> v = fw::ParseDouble(*text);
  if (!v) return std::string(name) + ": give a number, not '" + *text + "'";
  value = *v;
  return std::nullopt;
}

// The rows of one view of the taps: the first column (frequency, index) and
// the view's values, with the CSV header's names.
struct Columns {
  std::string header;
  std::vector<std::vector<std::string>> rows;
  bool ok = true;  // false: the zeros could not be had
};

// Builds the table of one view as text cells. A kind that is not named here ends up as the delay
// table, so the caller checks it first. Only zeros can fail, and then ok is false and there are no
// rows.
Columns ColumnsOf(const std::string& kind, const std::vector<double>& taps, double fs, int points) {
  Columns c;
  if (kind == "impulse" || kind == "step") {
    const bool step = kind == "step";
    // The taps of an FIR filter are its impulse response, so they are listed as they are.
    const std::vector<double> values = step ? dsp::StepResponse(taps) : taps;
    c.header = step ? "n,s" : "n,h";
    for (std::size_t n = 0; n < values.size(); ++n) {
      // Nine significant digits give back any float exactly and seventeen any double; the step
      // values are computed in double and get the longer form.
      c.rows.push_back({fw::Format("%zu", n), Num(step ? "%.17g" : "%.9g", values[n])});
    }
    return c;
  }
  if (kind == "zeros") {
    const auto zeros = dsp::Zeros(taps);
    if (!zeros) {
      c.ok = false;
      return c;
    }
    c.header = "re,im";
    for (const auto& z : *zeros) c.rows.push_back({Num("%.17g", z.real()), Num("%.17g", z.imag())});
    return c;
  }
  const std::vector<dsp::ResponseSample> r = dsp::ResponseOnGrid(taps, points);
  const std::vector<double> cont = dsp::ContinuousPhase(r);
  const bool phase = kind == "phase";
  c.header = phase ? "f_Hz,gain_dB,phase_rad,continuous_phase_rad"
                   : "f_Hz,group_delay_samples,phase_delay_samples";
  for (std::size_t k = 0; k < r.size(); ++k) {
    // The grid divides 0 to fs / 2 into points steps: with 22050 Hz and 512 points, row 1 is at
    // 21.533203 Hz and k = 512 falls on 11025 Hz.
    const double f = static_cast<double>(k) * fs / (2.0 * points);
    if (phase) {
      c.rows.push_back({Num("%.6f", f), Num("%.9g", dsp::GainDb(r[k])),
                        Num("%.9g", dsp::WrappedPhase(r[k])), Num("%.9g", cont[k])});
    } else {
      // Phase delay divides the phase by omega, so it takes the continuous phase; a jump of a full
      // turn in the wrapped one would show up as a jump in the delay.
      c.rows.push_back({Num("%.6f", f), Num("%.9g", dsp::GroupDelay(r[k])),
                        Num("%.9g", dsp::PhaseDelay(cont[k], r[k].omega))});
    }
  }
  return c;
}

// The reference's values after the current ones, row by row, their names
// with "ref_" before them. The frequency (or index) is shown once; the
// zeros have none to share. Where one filter has fewer rows than the other
// (taps or zeros), its cells read "nan".
Columns Beside(const Columns& current, const Columns& ref, const std::string& kind) {
  const std::size_t shared = kind == "zeros" ? 0 : 1;
  Columns c;
  c.header = current.header;
  // Steps past the shared names in the reference's header: for "n,h" from becomes 2, leaving "h",
  // and the joined header is "n,h,ref_h".
  std::size_t from = 0;
  for (std::size_t i = 0; i < shared; ++i) from = ref.header.find(',', from) + 1;
  std::string names = ref.header.substr(from);
  std::size_t start = 0;
  // One name per round; the last has no comma after it and ends the loop. For zeros, "re,im"
  // becomes "re,im,ref_re,ref_im".
  while (start <= names.size()) {
    const std::size_t comma = names.find(',', start);
    const std::size_t end = comma == std::string::npos ? names.size() : comma;
    c.header += ",ref_" + names.substr(start, end - start);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  const std::size_t width = current.rows.empty() ? 0 : current.rows[0].size();
  const std::size_t refWidth = ref.rows.empty() ? 0 : ref.rows[0].size();
  // Both tables are of one kind, so the widths differ only when one has no rows. The larger then
  // tells how many "nan" cells the empty side needs.
  const std::size_t cells = std::max(width, refWidth);
  const std::size_t n = std::max(current.rows.size(), ref.rows.size());
  // With two taps against three, the last impulse row is "2", "nan" and the reference's value; the
  // other way round it is "2", the current value and "nan".
  for (std::size_t k = 0; k < n; ++k) {
    std::vector<std::string> row;
    if (k < current.rows.size()) {
      row = current.rows[k];
    } else {
      // The index of the longer filter; no values of the shorter.
      for (std::size_t i = 0; i < shared; ++i) row.push_back(ref.rows[k][i]);
      while (row.size() < cells) row.push_back("nan");
    }
    // Starts after the shared cells, so the index or frequency is not repeated.
    for (std::size_t i = shared; i < cells; ++i) {
      row.push_back(k < ref.rows.size() ? ref.rows[k][i] : "nan");
    }
    c.rows.push_back(std::move(row));
  }
  return c;
}

}  // namespace

// Checks every argument before loading a file, so a usage mistake is reported first. Output is
// built whole and written once at the end, so a failure on the way prints no partial table.
// options.coeff must be set, as it is dereferenced without a test.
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
  // Written as a negation so that NaN, for which every comparison is false, is refused too;
  // infinity needs its own test.
  if (!(fs > 0.0) || !std::isfinite(fs)) return UsageFailure("--fs: give a frequency above 0");
  int points = kDefaultPoints;
  if (a.points) {
    const std::optional<int> n = fw::ParseInt(*a.points);
    if (!n || *n < 1 || *n > kMaxPoints) {
      return UsageFailure("--points: give 1 to 65536, not '" + *a.points + "'");
    }
    points = *n;
  }
  dsp::MeasureRequest request;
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
    // Comes after fs, band and edges have all been stored, since the check is given the request as
    // a whole.
    if (auto problem = dsp::CheckMeasureRequest(request))
      return UsageFailure("--edges: " + *problem);
  }

  Workspace ws;
  if (!LoadCoefficients(ws, *options.coeff)) return kExitFailed;
  const std::vector<double> taps(ws.view.Taps().begin(), ws.view.Taps().end());
  // The reference, loaded as the window loads a file it keeps: its columns
  // follow the current ones.
  std::optional<std::vector<double>> ref;
  // A workspace of its own keeps the reference from replacing the current taps. It ends with this
  // block, so the taps are copied out first.
  if (options.refCoeff) {
    Workspace rs;
    if (!LoadCoefficients(rs, *options.refCoeff)) return kExitFailed;
    ref.emplace(rs.view.Taps().begin(), rs.view.Taps().end());
  }

  if (measure) {
    std::string text = dsp::MeasurementText(dsp::Measure(taps, request)) + "\n";
    if (ref) {
      // The reference's lines, each name with "ref_" before it.
      const std::string lines = dsp::MeasurementText(dsp::Measure(*ref, request)) + "\n";
      // The newline added above guarantees that find succeeds for the last line. Without it, npos
      // + 1 would wrap to 0 and the loop would start again from the top.
      std::size_t from = 0;
      while (from < lines.size()) {
        const std::size_t eol = lines.find('\n', from);
        text += "ref_" + lines.substr(from, eol - from + 1);
        from = eol + 1;
      }
    }
    return Write(text) ? kExitOk : kExitFailed;
  }

  const Columns current = ColumnsOf(a.kind, taps, fs, points);
  // Tested before the rows are used, so the message can name the file whose taps failed; the
  // reference gets the same test with its own path.
  if (!current.ok) {
    PrintError(*options.coeff,
               "no zeros: a tap is not finite, or the eigenvalue iteration did not settle");
    return kExitFailed;
  }
  Columns both = current;
  if (ref) {
    const Columns theirs = ColumnsOf(a.kind, *ref, fs, points);
    if (!theirs.ok) {
      PrintError(*options.refCoeff,
                 "no zeros: a tap is not finite, or the eigenvalue iteration did not settle");
      return kExitFailed;
    }
    both = Beside(current, theirs, a.kind);
  }
  Table t;
  t.csv = a.csv;
  t.Header(both.header.c_str());
  for (const auto& row : both.rows) t.Row(row);
  return Write(t.text) ? kExitOk : kExitFailed;
}

}  // namespace cli
