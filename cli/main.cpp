// tapwright-cli: the Tapwright window's commands without the window, for
// scripts and for checking every result of the window without a display.
#include <clocale>
#include <cstdio>
#include <variant>

#include "cli/Commands.h"
#include "cli/Fixed.h"
#include "cli/Options.h"
#include "qt/QtAudioOutput.h"

int main(int argc, char** argv) {
  // Labels and the printed numbers use the C library's formatting: keep its
  // decimal point whatever the user's locale.
  std::setlocale(LC_NUMERIC, "C");

  auto parsed = cli::ParseOptions(argc, argv);
  if (const auto* error = std::get_if<cli::UsageError>(&parsed)) {
    return cli::UsageFailure(error->message);
  }
  const cli::Options& options = std::get<cli::Options>(parsed);
  switch (options.command) {
    case cli::Command::Help:
      std::fputs(cli::UsageText(), stdout);
      return std::fflush(stdout) == 0 ? cli::kExitOk : cli::kExitFailed;
    case cli::Command::Version:
      std::printf("tapwright-cli %s\n", TAPWRIGHT_VERSION);
      return std::fflush(stdout) == 0 ? cli::kExitOk : cli::kExitFailed;
    case cli::Command::Filter:
      return cli::RunFilter(options);
    case cli::Command::Response:
      return cli::RunResponse(options);
    case cli::Command::Info:
      return cli::RunInfo(options);
    case cli::Command::Readout:
      return cli::RunReadout(options);
    case cli::Command::Design:
      return cli::RunDesign(options);
    case cli::Command::Import:
      return cli::RunImport(options);
    case cli::Command::Export:
      return cli::RunExport(options);
    case cli::Command::Analyze:
      return cli::RunAnalyze(options);
    case cli::Command::Quantize:
      return cli::RunQuantize(options);
    case cli::Command::Spectrum:
      return cli::RunSpectrum(options);
    case cli::Command::Render:
      return cli::RunRender(options, argc, argv);
    case cli::Command::Play:
      // Everything of play has been released when RunPlay returns.
      return fwqt::EndProcessAfterSound(cli::RunPlay(options, argc, argv));
  }
  return cli::kExitUsage;
}
