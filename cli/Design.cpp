// tapwright-cli design: the design dialog's work without the dialog.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "cli/Commands.h"
#include "cli/Options.h"
#include "dsp/DesignReport.h"
#include "dsp/FirDesign.h"
#include "fw/NumberText.h"
#include "io/ByteSink.h"
#include "io/CoeffWriter.h"

namespace cli {

namespace {

std::string NotANumber(const char* name, std::string_view text) {
  return std::string(name) + ": 数値を入力してください（'" + std::string(text) + "'）。";
}

// The return value is the problem, not the number. std::nullopt means either that the option was
// absent, and `value` keeps its default, or that it parsed and `value` was set.
std::optional<std::string> Number(const std::optional<std::string>& text, const char* name,
                                  double& value) {
  if (!text) return std::nullopt;
  const std::optional<double> parsed = fw::ParseDouble(*text);
  if (!parsed) return NotANumber(name, *text);
  value = *parsed;
  return std::nullopt;
}

// The design parameters the options ask for, or the usage problem.
std::optional<std::string> ReadParams(const DesignArgs& d, dsp::FirDesignParams& params) {
  if (!dsp::ParseFirBand(d.band, params.band)) {
    return "design: BAND is lowpass, highpass, bandpass or bandstop, not '" + d.band + "'";
  }
  const std::string method = d.method.value_or("window");
  if (method != "window" && method != "remez" && method != "ls") {
    return "--method: give window, remez or ls, not '" + method + "'";
  }
  // Only three names get this far, so the last branch can only mean "window", which is also the
  // method when none is given.
  params.method = method == "remez" ? dsp::FirMethod::Equiripple
                  : method == "ls"  ? dsp::FirMethod::LeastSquares
                                    : dsp::FirMethod::Window;
  // Options of the other method are refused rather than ignored: `--method ls --beta 5` ends here,
  // and so does `--ripple 1` without a method.
  if (params.method != dsp::FirMethod::Window) {
    if (d.window || d.beta || d.width)
      return "--window, --beta and --width belong to --method window";
  } else if (d.ripple) {
    return "--ripple belongs to --method remez or ls";
  }
  // This has to run before the kaiser tests below, which look at `params.window`. Without --window
  // they see the default of FirDesignParams.
  if (d.window && !dsp::ParseFirWindow(*d.window, params.window)) {
    return "--window: give rectangular, hann, hamming, blackman or kaiser, not '" + *d.window + "'";
  }
  if (d.beta && params.window != dsp::FirWindow::Kaiser) return "--beta belongs to --window kaiser";
  // --width switches to estimating: tap count and beta then follow from the width and --atten, and
  // `params.taps` keeps its default. Otherwise --taps is required, and --atten is accepted only
  // with remez or ls.
  params.kaiserEstimate = d.width.has_value();
  if (params.kaiserEstimate) {
    if (params.window != dsp::FirWindow::Kaiser) return "--width belongs to --window kaiser";
    if (d.taps || d.beta)
      return "--width estimates the tap count and beta: give no --taps or --beta";
    if (!d.atten) return "--width needs --atten";
  } else {
    if (params.method == dsp::FirMethod::Window && d.atten)
      return "--atten with --method window needs --width";
    if (!d.taps) return "design needs --taps";
    const std::optional<int> taps = fw::ParseInt(*d.taps);
    if (!taps) return "--taps: 整数を入力してください（'" + *d.taps + "'）。";
    params.taps = *taps;
  }
  if (!d.fs) return "design needs --fs";
  if (!d.edges) return "design needs --edges";
  // These calls check only that the text is a number. A value that parses but makes no sense for
  // the design is left to DesignFir, which answers with BadParameter.
  if (auto p = Number(d.fs, "--fs", params.fs)) return p;
  if (auto p = Number(d.beta, "--beta", params.beta)) return p;
  if (auto p = Number(d.ripple, "--ripple", params.rippleDb)) return p;
  if (auto p = Number(d.atten, "--atten", params.attenDb)) return p;
  if (auto p = Number(d.width, "--width", params.transitionHz)) return p;
  // The message quotes what the parser puts in `bad`, not the whole --edges list.
  std::string_view bad;
  std::optional<std::vector<double>> edges = fw::ParseDoubleList(*d.edges, &bad);
  if (!edges) return NotANumber("--edges", bad);
  params.edges = std::move(*edges);
  return std::nullopt;
}

}  // namespace

int RunDesign(const Options& options) {
  dsp::FirDesignParams params;
  if (auto problem = ReadParams(options.design, params)) return UsageFailure(*problem);
  const dsp::FirDesignResult designed = dsp::DesignFir(params);
  // A bad parameter is the user's to correct, so it prints the usage and exits with 2. Any other
  // failed design exits with 1 and prints only its reason.
  if (designed.status == dsp::FirDesignStatus::BadParameter) {
    return UsageFailure("design: " + designed.reason);
  }
  if (!designed.Ok()) {
    PrintError("design", designed.reason);
    return kExitFailed;
  }
  // The report goes to stderr so that standard output carries nothing but the coefficients and can
  // be piped or redirected.
  if (options.design.report) {
    std::fprintf(stderr, "%s\n", dsp::DesignReport(params, designed).c_str());
  }
  // The taps enter a workspace as the dialog's OK puts them there, and the
  // file is what 係数書き込み writes of them.
  Workspace ws;
  // The name takes the count from the designed taps, since `params.taps` does not hold it when
  // --width had it estimated.
  ws.view.TakeCoefficients(designed.taps,
                           dsp::DesignName(params, static_cast<int>(designed.taps.size())));
  // "-o -" is standard output, as without -o.
  if (options.design.output && *options.design.output != "-") {
    // The path must be queued before OnFirSave runs, because the host answers the save's file
    // chooser from that queue.
    ws.host.AnswerFile(FullPath(*options.design.output));
    ws.view.OnFirSave();
    return ReportProblems(ws, *options.design.output) ? kExitOk : kExitFailed;
  }
  // Read back from the view rather than from `designed`, so standard output gets the taps the
  // workspace holds, as the save does.
  const std::span<const double> taps(ws.view.m_coeff.data(),
                                     static_cast<std::size_t>(ws.view.m_tapCount));
  // The text is built in memory first: if writing it fails, nothing has reached standard output
  // yet.
  io::MemorySink sink;
  const io::Outcome written = io::WriteCoefficients(sink, taps);
  if (!written.Ok()) {
    PrintError("standard output", written.reason);
    return kExitFailed;
  }
  const auto& bytes = sink.Bytes();
  if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() ||
      std::fflush(stdout) != 0) {
    PrintError("standard output", std::strerror(errno));
    return kExitFailed;
  }
  return kExitOk;
}

}  // namespace cli
