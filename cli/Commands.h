// The commands of tapwright-cli. Each runs the window's own handlers on one
// workspace in the window's order: load the coefficients, read the WAV file,
// apply the settings as their dialogs would, paint; and returns the exit
// status: 0 done, 1 a file could not be read or written, 2 a usage error.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/CliHost.h"
#include "cli/Options.h"
#include "view/TapwrightDoc.h"
#include "view/TapwrightView.h"

namespace cli {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

// One window's worth of program, without the window.
struct Workspace {
  CliHost host;
  CTapwrightDoc document;
  CTapwrightView view{host};
  Workspace() { view.SetDocument(&document); }
};

// Prints "tapwright-cli: WHAT: REASON" on stderr.
void PrintError(std::string_view what, std::string_view reason);
// Prints "tapwright-cli: WHAT: warning: TEXT" on stderr, the text on one line.
void PrintWarning(std::string_view what, std::string_view text);
// Writes `bytes` to standard output and flushes it; on failure prints the
// reason in Japanese and returns false.
bool WriteStdout(std::string_view bytes);
// Prints "tapwright-cli: MESSAGE" and the usage on stderr; returns kExitUsage.
int UsageFailure(std::string_view message);

// The file choosers of the window hand back full paths.
std::string FullPath(const std::string& path);
// Prints the first thing the window would have shown while working on
// `path`; false when there was something.
bool ReportProblems(const Workspace& ws, const std::string& path, bool warn = true);

// The steps shared by the commands. Each returns false after printing the
// one error line.
// A report of what the file gave is printed as a warning when `warn`; it
// does not stop the command.
bool LoadCoefficients(Workspace& ws, const std::string& path, bool warn = true);
bool ReadWave(Workspace& ws, const std::string& path);
// A refused value is a usage error: its message is returned.
std::optional<std::string> ApplySettings(Workspace& ws, const Settings& settings);
// Sets the wave screen's channel and window start, after the WAV read and
// the settings; a channel the file does not have is a usage error.
std::optional<std::string> ApplyWaveView(Workspace& ws, const WaveView& waveView);
// Checks the settings by the dialogs' rules before any file is touched.
std::optional<std::string> CheckSettings(const Settings& settings);
// Brings the derived data up to date as the window's next paint would:
// computes the response and filters. A message that shows (the signal too
// long for memory) is printed as the error of `subject`, and false returned.
bool UpdateDerived(Workspace& ws, const std::string& subject);
// Checks the settings, then loads the coefficients and reads the WAV file
// the options name, and applies the settings and the wave view, all in the
// window's order. std::nullopt when the workspace is ready, else the exit
// status after the one error line. `warnCoeff` as for LoadCoefficients.
std::optional<int> PrepareWorkspace(Workspace& ws, const Options& options, bool warnCoeff = true);
// The input a paint's message is about: the WAV file, else the coefficients.
std::string PaintSubject(const Options& options);

int RunFilter(const Options& options);
int RunResponse(const Options& options);
int RunInfo(const Options& options);
int RunReadout(const Options& options);
// Designs a filter and prints or writes its coefficient file: 1 when the
// design cannot meet its bands.
int RunDesign(const Options& options);
// import FILE [-o OUT] and export --coeff FILE --format F [-o OUT].
int RunImport(const Options& options);
int RunExport(const Options& options);
// Prints a textbook view of the taps the coefficient file gives.
int RunAnalyze(const Options& options);
// Prints the power spectra of the WAV file and of its filtered output.
int RunSpectrum(const Options& options);
// Needs Qt: starts its own application object from argc and argv.
int RunRender(const Options& options, int argc, char** argv);
// Needs Qt too: plays through the sound server until the signal ends.
int RunPlay(const Options& options, int argc, char** argv);

}  // namespace cli
