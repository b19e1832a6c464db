// spectrum: Welch's power spectrum of a WAV file's channel and, with
// coefficients, of the file "Wave書き込み" writes from it, streamed.
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "cli/Commands.h"
#include "cli/FilterStream.h"
#include "cli/Progress.h"
#include "dsp/Welch.h"
#include "fw/Format.h"
#include "io/PathName.h"
#include "io/WavOpen.h"
#include "pass/PeriodogramPass.h"

namespace cli {

namespace {

// 10 log10 P: "-inf" where P is 0, never "-nan".
std::string Level(double power) {
  // Tested first because printf may show a NaN with its sign. A power of 1 gives 0, 0.01 gives
  // -20, and 0 gives "-inf" through log10.
  if (std::isnan(power)) return "nan";
  return fw::Format("%.9g", 10.0 * std::log10(power));
}

}  // namespace

// The table is built in memory and written last, so a run that fails earlier leaves standard
// output empty.
int RunSpectrum(const Options& options) {
  const SpectrumArgs& a = options.spectrum;
  const std::string& wave = *options.wave;
  Progress progress(::isatty(STDERR_FILENO) == 1);
  Workspace ws;
  if (options.coeff) {
    progress.Step("loading " + *options.coeff);
    if (!LoadCoefficients(ws, *options.coeff)) return kExitFailed;
  }

  std::optional<io::WavInput> opened = OpenStreamedInput(wave, progress);
  if (!opened) return kExitFailed;
  io::WavInput& input = *opened;
  const io::WavLayout& layout = input.layout;
  const int channels = layout.format.channels;
  if (options.waveView.channel.value_or(1) == 2 && channels != 2) {
    return UsageFailure("--channel: 2 needs a stereo WAV file; this one has " +
                        std::to_string(channels) + " channel");
  }
  const auto frameCount = static_cast<std::uint64_t>(layout.frameCount);
  const std::uint64_t from = a.from.value_or(0);
  // A start at or past the end is refused before the remainder is taken, as the unsigned
  // subtraction would wrap. With 1000 samples and --from 900, --frames may be at most 100.
  if ((a.from && from >= frameCount) ||
      (a.frames && *a.frames > frameCount - std::min(from, frameCount))) {
    return UsageFailure("--from and --frames: the signal has " + std::to_string(frameCount) +
                        " samples");
  }

  pass::SpectrumRequest request;
  request.nfft = a.nfft.value_or(dsp::kWelchDefaultSize);
  // The option counts channels from 1, the request from 0: --channel 2 becomes 1.
  request.channel = options.waveView.channel.value_or(1) - 1;
  request.from = from;
  request.frames = a.frames.value_or(frameCount - from);
  if (options.coeff) {
    // The request only borrows the taps, so ws must outlive the SpectrumStream call.
    request.taps = ws.view.m_coeff.data();
    request.tapCount = ws.view.m_tapCount;
  }
  progress.Step(options.coeff ? "filtering" : "reading");
  const pass::SpectrumResult result = pass::SpectrumStream(input, request);
  if (result.status == io::Status::ReadError) {
    PrintRefusal(wave, result.reason);
    return kExitFailed;
  }
  if (!result.Ok()) {
    PrintError(wave, result.reason);
    return kExitFailed;
  }
  // Erased before the warning and the table, which may share the terminal with the progress line.
  progress.Done();
  WarnIfShort(wave, layout, result.dataBytesFound);

  const bool output = !result.output.empty();
  const char* sep = a.csv ? "," : " ";
  std::string text;
  if (a.csv) text += output ? "f_hz,input_dbfs,output_dbfs\n" : "f_hz,input_dbfs\n";
  const double fs = layout.format.sampleRate;
  for (std::size_t k = 0; k < result.input.size(); ++k) {
    // Bin k lies at k * fs / nfft: at 48000 Hz with nfft 1024, bin 1 is 46.875000. The cast keeps
    // the arithmetic in floating point.
    text += fw::Format("%.6f", static_cast<double>(k) * fs / request.nfft);
    text += sep;
    text += Level(result.input[k]);
    if (output) {
      text += sep;
      text += Level(result.output[k]);
    }
    text += '\n';
  }
  // stdout is buffered, so a full disk may show up only at the flush; without it the command could
  // return kExitOk for a truncated table.
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
    PrintError("standard output", std::strerror(errno));
    return kExitFailed;
  }
  return kExitOk;
}

}  // namespace cli
