#include "cli/Commands.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "cli/FilterStream.h"
#include "cli/Fixed.h"
#include "cli/Progress.h"
#include "dsp/CoeffStats.h"
#include "dsp/FreqResponse.h"
#include "fw/Format.h"
#include "fw/Limits.h"
#include "io/CoeffFile.h"
#include "io/FileKind.h"
#include "io/SystemError.h"
#include "io/WavSamples.h"
#include "plot/Readout.h"
#include "res/resource.h"

namespace cli {

std::string FullPath(const std::string& path) {
  std::error_code error;
  const auto full = std::filesystem::absolute(path, error);
  return error ? path : full.string();
}

bool ReportProblems(const Workspace& ws, const std::string& path, bool warn) {
  const auto& problems = ws.host.Problems();
  for (const Problem& problem : problems) {
    if (problem.kind == Problem::Note) continue;
    PrintError(path, problem.text);
    return false;
  }
  if (warn) {
    for (const Problem& problem : problems) PrintWarning(path, problem.text);
  }
  return true;
}

namespace {

// An input that cannot be opened is refused before it is read, with the
// words the window gives a file of its command line.
bool CheckReadable(const std::string& path) {
  if (const std::optional<std::string> reason = io::WhyCannotOpen(path)) {
    PrintError(path, *reason);
    return false;
  }
  return true;
}

// The option that fills a control of a settings dialog.
std::string OptionOf(const Problem& problem) {
  switch (problem.templateId) {
    case IDD_FS:
      return "--fs";
    case IDD_DISP:
      return "--mode";
    case IDD_RANGE:
      switch (problem.controlId) {
        case IDC_EDIT_FREQ_YMAX:
          return "--freq-ymax";
        case IDC_EDIT_COEFF_YMAX:
          return "--coeff-ymax";
        case IDC_EDIT_FREQ_YOFFSET:
          return "--freq-yoffset";
        case IDC_EDIT_COEFF_XOFFSET:
          return "--coeff-xoffset";
      }
      break;
  }
  return "settings";
}

std::optional<std::string> SettingsProblem(const Workspace& ws) {
  const auto& problems = ws.host.Problems();
  if (problems.empty()) return std::nullopt;
  return OptionOf(problems.front()) + ": " + problems.front().text;
}

bool FlushStdout() { return WriteStdout({}); }

void PrintDouble(const char* name, double value) { std::printf("%s=%.17g\n", name, value); }
void PrintInt(const char* name, long long value) { std::printf("%s=%lld\n", name, value); }

void PrintArray(const char* name, const double* values, int count) {
  std::printf("%s=", name);
  for (int i = 0; i < count; ++i) std::printf(i == 0 ? "%.17g" : " %.17g", values[i]);
  std::printf("\n");
}

// What the window does not tell about the coefficient file: where reading
// stopped and why, the gains and the symmetry of what was loaded.
void PrintCoefficientFacts(const CTapwrightView& v) {
  // The facts of the one read that loaded the coefficients: a second read
  // could find another text (a pipe is empty by then).
  const view::CoeffStopFacts& facts = v.m_coeffFacts.stop;
  switch (facts.stop) {
    case io::CoeffStop::EndOfText:
      std::printf("stop=eof\n");
      break;
    case io::CoeffStop::Full:
      std::printf("stop=%d\n", fw::kMaxTaps);
      break;
    case io::CoeffStop::NotANumber:
      std::printf("stop=text\n");
      PrintInt("stopLine", static_cast<long long>(facts.line));
      PrintInt("stopColumn", static_cast<long long>(facts.column));
      break;
    case io::CoeffStop::ReadError:
    case io::CoeffStop::Silent:
      std::printf("stop=error\nstopReason=%s\n", facts.reason.c_str());
      break;
  }
  // Told only when there is something to tell.
  if (facts.columnsPerLine > 0) {
    PrintInt("columns", facts.columnsPerLine);
    PrintInt("columnLines", static_cast<long long>(facts.columnLines));
  }
  if (facts.beyondFloatCount > 0) PrintInt("beyondFloat", facts.beyondFloatCount);
  const std::span<const double> h(v.m_coeff.data(), static_cast<std::size_t>(v.m_tapCount));
  PrintDouble("dcGain", dsp::DcGain(h));
  PrintDouble("worstCaseGain", dsp::WorstCaseGain(h));
  const std::string_view symmetry = dsp::LinearPhaseName(dsp::ClassifyLinearPhase(h));
  std::printf("symmetry=%.*s\n", static_cast<int>(symmetry.size()), symmetry.data());
}

}  // namespace

namespace {

// A message box may break its text into lines; stderr gets one line.
std::string OneLine(std::string_view text) {
  std::string line(text);
  while (!line.empty() && line.back() == '\n') line.pop_back();
  for (char& c : line) {
    if (c == '\n') c = ' ';
  }
  return line;
}

}  // namespace

void PrintError(std::string_view what, std::string_view reason) {
  Progress::ClearLine();
  std::fprintf(stderr, "tapwright-cli: %.*s: %s\n", static_cast<int>(what.size()), what.data(),
               OneLine(reason).c_str());
}

bool WriteStdout(std::string_view bytes) {
  errno = 0;
  // An empty view may hold a null pointer, which fwrite must not be given.
  if ((!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size()) ||
      std::fflush(stdout) != 0 || std::ferror(stdout)) {
    PrintError("standard output",
               io::WithSystemError("書き込めませんでした", errno != 0 ? errno : EIO));
    return false;
  }
  return true;
}

void PrintWarning(std::string_view what, std::string_view text) {
  Progress::ClearLine();
  std::fprintf(stderr, "tapwright-cli: %.*s: warning: %s\n", static_cast<int>(what.size()),
               what.data(), OneLine(text).c_str());
}

int UsageFailure(std::string_view message) {
  std::fprintf(stderr, "tapwright-cli: %.*s\n%s", static_cast<int>(message.size()), message.data(),
               UsageText());
  return kExitUsage;
}

bool LoadCoefficients(Workspace& ws, const std::string& path, bool warn) {
  if (!CheckReadable(path)) return false;
  ws.host.ClearProblems();
  ws.host.AnswerFile(FullPath(path));
  ws.view.OnFirLoad();
  if (!ReportProblems(ws, path, warn)) return false;
  if (!ws.view.m_coeffLoaded) {
    PrintError(path, "the coefficients were not loaded");
    return false;
  }
  return true;
}

bool ReadWave(Workspace& ws, const std::string& path) {
  if (!CheckReadable(path)) return false;
  ws.host.ClearProblems();
  ws.host.AnswerFile(FullPath(path));
  ws.view.OnWaveRead();
  // A signal shorter than its header says is read, with a warning.
  if (!ReportProblems(ws, path, true)) return false;
  if (!ws.view.m_waveLoaded) {
    PrintError(path, "the signal was not read");
    return false;
  }
  return true;
}

std::optional<std::string> ApplySettings(Workspace& ws, const Settings& settings) {
  ws.host.ClearProblems();
  if (settings.fs) {
    ws.host.AnswerDialog(IDD_FS, DialogAnswer{{{IDC_EDIT_FS, *settings.fs}}, {}});
    ws.view.OnFirFs();
    if (auto problem = SettingsProblem(ws)) return problem;
  }
  if (settings.mode && (CTapwrightView::IsAnalysisMode(*settings.mode) ||
                        CTapwrightView::IsSpectrumMode(*settings.mode))) {
    // The analysis and spectrum screens have no button in the display
    // dialog: their items of 解析 show them.
    static constexpr int kItems[] = {ID_DRAW_PHASE,          ID_DRAW_DELAY, ID_DRAW_IMPULSE,
                                     ID_DRAW_STEP,           ID_DRAW_ZEROS, ID_DRAW_SPECTRUM,
                                     ID_DRAW_SPECTRUM_WINDOW};
    ws.view.OnCmdMsg(kItems[*settings.mode - CTapwrightView::kModePhase]);
  } else if (settings.mode) {
    ws.host.AnswerDialog(IDD_DISP, DialogAnswer{{}, {{IDC_RADIO_FREQ, *settings.mode}}});
    ws.view.OnDrawSwitch();
    if (auto problem = SettingsProblem(ws)) return problem;
  }
  if (settings.AnyRange()) {
    DialogAnswer answer;
    if (settings.freqYMax) answer.texts[IDC_EDIT_FREQ_YMAX] = *settings.freqYMax;
    if (settings.freqYOffset) answer.texts[IDC_EDIT_FREQ_YOFFSET] = *settings.freqYOffset;
    if (settings.coeffYMax) answer.texts[IDC_EDIT_COEFF_YMAX] = *settings.coeffYMax;
    if (settings.coeffXOffset) answer.texts[IDC_EDIT_COEFF_XOFFSET] = *settings.coeffXOffset;
    ws.host.AnswerDialog(IDD_RANGE, std::move(answer));
    ws.view.OnDrawRange();
    if (auto problem = SettingsProblem(ws)) return problem;
  }
  return std::nullopt;
}

std::optional<std::string> ApplyWaveView(Workspace& ws, const WaveView& waveView) {
  if (waveView.channel) {
    if (*waveView.channel == 2 && ws.view.m_channels != 2) {
      return "--channel: 2 needs a stereo WAV file; this one has " +
             std::to_string(ws.view.m_channels) + " channel";
    }
    if (*waveView.channel != ws.view.m_study.waveChannel) ws.view.OnDrawChannel();
  }
  if (waveView.span) ws.view.SetWaveSpan(*waveView.span);
  if (waveView.start) ws.view.SetWaveStart(*waveView.start);
  if (waveView.fileScale) ws.view.OnCmdMsg(ID_DRAW_WAVE_SCALE_FILE);
  return std::nullopt;
}

std::optional<std::string> ApplyFreqView(Workspace& ws, const FreqView& freqView) {
  if (freqView.range) {
    const auto [lo, hi] = *freqView.range;
    if (hi > ws.view.m_nyquist) {
      return fw::Format("--freq-range: HI goes beyond half the sampling frequency, %g Hz",
                        ws.view.m_nyquist);
    }
    ws.view.ZoomFreqTo(lo, hi);
  }
  if (freqView.log != ws.view.m_freqZoom.log) ws.view.OnCmdMsg(ID_DRAW_LOG_FREQ);
  return std::nullopt;
}

std::optional<std::string> CheckSettings(const Settings& settings) {
  Workspace scratch;
  return ApplySettings(scratch, settings);
}

bool UpdateDerived(Workspace& ws, const std::string& subject) {
  ws.host.ClearProblems();
  ws.view.UpdateDerivedData();
  return ReportProblems(ws, subject);
}

std::optional<int> PrepareWorkspace(Workspace& ws, const Options& options, bool warnCoeff) {
  if (auto problem = CheckSettings(options.settings)) return UsageFailure(*problem);
  // The reference is loaded first and kept, as the window's user would
  // keep it before loading the filter to compare with it.
  if (options.refCoeff) {
    if (!LoadCoefficients(ws, *options.refCoeff, warnCoeff)) return kExitFailed;
    ws.view.OnCmdMsg(ID_FIR_REF_KEEP);
  }
  if (options.coeff && !LoadCoefficients(ws, *options.coeff, warnCoeff)) return kExitFailed;
  if (options.wave && !ReadWave(ws, *options.wave)) return kExitFailed;
  if (auto problem = ApplySettings(ws, options.settings)) return UsageFailure(*problem);
  if (auto problem = ApplyWaveView(ws, options.waveView)) return UsageFailure(*problem);
  if (auto problem = ApplyFreqView(ws, options.freqView)) return UsageFailure(*problem);
  return std::nullopt;
}

std::string PaintSubject(const Options& options) {
  if (options.wave) return *options.wave;
  if (options.coeff) return *options.coeff;
  return "paint";
}

int RunFilter(const Options& options) {
  std::optional<FixedChoice> choice;
  if (options.fixed.fixed) {
    auto parsed = ParseFixedArgs(options.fixed);
    if (const auto* problem = std::get_if<std::string>(&parsed)) return UsageFailure(*problem);
    choice = std::get<FixedChoice>(parsed);
  }
  Progress progress(::isatty(STDERR_FILENO) == 1);
  Workspace ws;
  progress.Step("loading " + *options.coeff);
  if (!LoadCoefficients(ws, *options.coeff)) return kExitFailed;
  // Read, filtered and written block by block: the bytes of the window's
  // read, paint and write, in memory that does not grow with the signal.
  if (!choice) return StreamFilter(ws, *options.wave, options.output, progress);
  // Bit-true: the taps as loaded, quantised as quantize prints them.
  const CTapwrightView& v = ws.view;
  pass::FixedPass fixed;
  fixed.q = dsp::QuantizeTaps(std::span(v.m_coeff.data(), static_cast<std::size_t>(v.m_tapCount)),
                              choice->format)
                .q;
  fixed.frac = choice->format.frac;
  fixed.rounding = choice->format.rounding;
  fixed.accBits = choice->accBits;
  fixed.accOverflow = choice->format.overflow;
  return StreamFilter(ws, *options.wave, options.output, progress, &fixed);
}

int RunResponse(const Options& options) {
  Workspace ws;
  if (auto failed = PrepareWorkspace(ws, options)) return *failed;
  if (!UpdateDerived(ws, *options.coeff)) return kExitFailed;
  const CTapwrightView& v = ws.view;
  for (int i = 0; i < dsp::kResponsePoints; ++i) {
    if (options.hz) {
      // The frequency the point was computed at, as the window's read-out gives it.
      std::printf("%d\t%.17g\t%.17g\t%.17g\n", i, plot::FreqOfPoint(i, v.m_pi, v.m_fs),
                  v.m_gainDb[i], v.m_phase[i]);
    } else {
      std::printf("%d\t%.17g\t%.17g\n", i, v.m_gainDb[i], v.m_phase[i]);
    }
  }
  return FlushStdout() ? kExitOk : kExitFailed;
}

int RunInfo(const Options& options) {
  Workspace ws;
  // info tells where the coefficients stopped in its own lines.
  if (auto failed = PrepareWorkspace(ws, options, false)) return *failed;
  if (!UpdateDerived(ws, PaintSubject(options))) return kExitFailed;

  const CTapwrightView& v = ws.view;
  PrintInt("coeffXOffset", v.m_coeffXOffset);
  PrintInt("inAllocated", v.m_inAllocated);
  PrintInt("outAllocated", v.m_outAllocated);
  PrintInt("waveSpan", v.m_waveSpan);
  PrintInt("waveXStep", v.m_waveXStep);
  PrintInt("waveStartPct", v.m_waveStartPct);
  PrintInt("waveStart", v.m_study.waveStart);
  PrintInt("channel", v.m_study.waveChannel);
  // A float file's full scale is a fraction, in its own units as well.
  if (v.m_waveFacts.floatFullScale > 0.0) {
    PrintDouble("ampFullScale", v.m_waveFacts.floatFullScale);
  } else {
    PrintInt("ampFullScale", v.m_ampFullScale);
  }
  PrintInt("channels", v.m_channels);
  PrintInt("sampleRate", v.m_sampleRate);
  PrintInt("bitsPerSample", v.m_bitsPerSample);
  std::printf("format=%s\n", v.m_waveFacts.subFormat == io::kWaveFormatFloat ? "float" : "pcm");
  PrintInt("dataBytes", v.m_dataBytes);
  PrintInt("blockAlign", v.m_blockAlign);
  PrintInt("bytesPerSample", v.m_bytesPerSample);
  PrintInt("byteRate", v.m_byteRate);
  PrintInt("frameCount", v.m_frameCount);
  PrintInt("displayMode", v.m_displayMode);
  PrintInt("coeffLoaded", v.m_coeffLoaded);
  PrintInt("waveLoaded", v.m_waveLoaded);
  PrintInt("filtered", v.m_filtered);
  std::printf("coeffFileName=%s\n", v.m_coeffFileName.c_str());
  PrintArray("coeff", v.m_coeff.data(), v.m_tapCount);
  // The response arrays hold something only once coefficients are loaded.
  if (v.m_coeffLoaded) {
    PrintArray("gainDb", v.m_gainDb.data(), 360);
    PrintArray("phase", v.m_phase.data(), 360);
  }
  PrintDouble("freqYMax", v.m_freqYMax);
  PrintDouble("freqYOffset", v.m_freqYOffset);
  PrintDouble("nyquist", v.m_nyquist);
  PrintDouble("coeffYMax", v.m_coeffYMax);
  PrintInt("tapCount", v.m_tapCount);
  PrintDouble("pi", v.m_pi);
  PrintDouble("fs", v.m_fs);
  // The filter's count means something only once it has run on this signal.
  if (const std::optional<long long> counted = v.WholePassCount()) {
    PrintInt("clippedSamples", *counted);
  }
  if (v.m_coeffLoaded) PrintCoefficientFacts(v);
  return FlushStdout() ? kExitOk : kExitFailed;
}

int RunReadout(const Options& options) {
  Workspace ws;
  if (auto failed = PrepareWorkspace(ws, options)) return *failed;
  // The window has painted before the mouse comes: the response and the
  // output are up to date.
  if (!UpdateDerived(ws, PaintSubject(options))) return kExitFailed;
  if (const auto text = ws.view.ReadoutAt(options.pointX, options.pointY)) {
    std::printf("%s\n", text->c_str());
  }
  return FlushStdout() ? kExitOk : kExitFailed;
}

}  // namespace cli
