// import and export: coefficients in and out in other tools' forms.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "cli/Commands.h"
#include "cli/Fixed.h"
#include "dsp/FixedPoint.h"
#include "io/CoeffExport.h"
#include "io/CoeffImport.h"
#include "io/CoeffWriter.h"
#include "io/HardwareExport.h"

namespace cli {

namespace {

// The text on standard output, or into `output` through the safe save.
int Emit(const std::string& text, const std::optional<std::string>& output,
         const std::function<io::Outcome(const std::string&)>& save) {
  // "-" is standard output, as for design.
  if (output && *output != "-") {
    // `save` gets only the path and builds the file from what its lambda captured, so `text` is
    // left unused on this branch. A caller has to form both from the same taps and format, or the
    // file and standard output would differ.
    const io::Outcome saved = save(*output);
    if (!saved.Ok()) {
      PrintError(*output, saved.reason);
      return kExitFailed;
    }
    return kExitOk;
  }
  // The flush belongs to the test: fwrite may only fill the buffer, and a full disk then shows
  // first when the bytes leave it.
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
    PrintError("standard output", std::strerror(errno));
    return kExitFailed;
  }
  return kExitOk;
}

}  // namespace

// No workspace is needed here: the taps go from the reader straight to the writer. `options.coeff`
// must be set, as it is dereferenced unchecked.
int RunImport(const Options& options) {
  const std::string& path = *options.coeff;
  const io::CoeffImportResult imported = io::ImportCoefficientFile(path);
  if (!imported.Ok()) {
    PrintError(path, imported.reason);
    return kExitFailed;
  }
  std::string text;
  for (const double v : imported.taps) text += io::FormatCoefficient(v) + "\n";
  return Emit(text, options.textOutput,
              [&](const std::string& out) { return io::WriteCoefficientFile(out, imported.taps); });
}

// The taps quantised as quantize prints them, in a form for hardware.
int ExportForHardware(const Options& options, io::HardwareFormat format) {
  // The fixed-point options are parsed before the file is opened, so a bad one exits with 2 even
  // when the file is missing too.
  const auto parsed = ParseFixedArgs(options.fixed);
  if (const auto* problem = std::get_if<std::string>(&parsed)) return UsageFailure(*problem);
  const FixedChoice& choice = std::get<FixedChoice>(parsed);
  Workspace ws;
  if (!LoadCoefficients(ws, *options.coeff)) return kExitFailed;
  // The length is `m_tapCount`, not the size of `m_coeff`. The span borrows the view's storage, so
  // `ws` must outlive it and load nothing more meanwhile.
  const std::span<const double> taps(ws.view.m_coeff.data(),
                                     static_cast<std::size_t>(ws.view.m_tapCount));
  if (taps.empty()) {
    PrintError(*options.coeff, "係数が 0 個なので書き出せません。");
    return kExitFailed;
  }
  const dsp::QuantizedTaps quantized = dsp::QuantizeTaps(taps, choice.format);
  const io::QuantizedWords words{quantized.q, choice.format.bits, choice.format.frac};
  return Emit(io::HardwareText(format, words), options.textOutput,
              [&](const std::string& out) { return io::WriteHardwareFile(out, format, words); });
}

int RunExport(const Options& options) {
  // Hardware names are tried first. A name that is not one of them must be known to
  // `ExportFormatNamed`, whose result is dereferenced below without a test.
  if (const auto hardware = io::HardwareFormatNamed(*options.exportFormat)) {
    return ExportForHardware(options, *hardware);
  }
  Workspace ws;
  if (!LoadCoefficients(ws, *options.coeff)) return kExitFailed;
  const std::span<const double> taps(ws.view.m_coeff.data(),
                                     static_cast<std::size_t>(ws.view.m_tapCount));
  const io::ExportFormat format = *io::ExportFormatNamed(*options.exportFormat);
  // Refused before Emit, so an existing output file is not touched when there are no taps.
  if (taps.empty()) {
    PrintError(*options.coeff, "係数が 0 個なので書き出せません。");
    return kExitFailed;
  }
  return Emit(io::ExportText(format, taps), options.textOutput,
              [&](const std::string& out) { return io::WriteExportFile(out, format, taps); });
}

}  // namespace cli
