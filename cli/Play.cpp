// play: the input, the filtered output that "Wave書き込み" would write, or
// the output of the reference filter,
// through the sound server's default output, from a given second to the
// end; the same playback as the window's.
#include <unistd.h>

#include <QCoreApplication>
#include <cmath>
#include <cstdio>

#include "cli/Commands.h"
#include "cli/Progress.h"
#include "qt/QtAudioOutput.h"
#include "qt/QtMessages.h"
#include "view/Playback.h"

namespace cli {

namespace {

// A larger buffer than the window's: nothing is switched here, and a busy
// machine must not make the server play silence.
constexpr int kBufferMs = 250;

}  // namespace

int RunPlay(const Options& options, int argc, char** argv) {
  fwqt::InstallQtMessageFilter(QStringLiteral("tapwright-cli: Qt: "));
  QCoreApplication app(argc, argv);
  Workspace ws;
  const bool reference = options.playReference;
  const bool output = !reference && options.playOutput.value_or(options.coeff || options.refCoeff);
  // The reference is loaded and kept first, as render keeps it; without
  // --coeff it is also the current filter.
  if (options.refCoeff) {
    if (!LoadCoefficients(ws, *options.refCoeff)) return kExitFailed;
    ws.view.OnFirKeepReference();
  }
  if (options.coeff && !LoadCoefficients(ws, *options.coeff)) return kExitFailed;
  if (!ReadWave(ws, *options.wave)) return kExitFailed;
  if (reference) {
    ws.host.ClearProblems();
    ws.view.SyncReferenceOutput(true);
    if (!ws.view.m_refOutput.valid) {
      PrintError(*options.wave, "the signal could not be filtered with the reference");
      return kExitFailed;
    }
  }
  if (output) {
    ws.host.ClearProblems();
    ws.view.UpdateDerivedData();
    if (!ws.host.Problems().empty() || !ws.view.m_filtered) {
      PrintError(*options.wave, ws.host.Problems().empty() ? "the signal could not be filtered"
                                                           : ws.host.Problems().front().text);
      return kExitFailed;
    }
  }

  const io::PlaybackSignal signal = ws.view.PlaybackSignalOf();
  const double firstFrame = std::floor(options.from * static_cast<double>(ws.view.m_sampleRate));
  if (!(firstFrame < static_cast<double>(signal.frameCount))) {
    char reason[96];
    std::snprintf(
        reason, sizeof reason, "--from %.17g lies behind the end of the signal (%s)", options.from,
        PlaybackTimeText(static_cast<std::int64_t>(signal.frameCount), ws.view.m_sampleRate)
            .c_str());
    PrintError(*options.wave, reason);
    return kExitFailed;
  }

  fwqt::QtAudioOutput device(kBufferMs);
  ws.host.SetAudio(&device);
  Playback playback(ws.host);
  Progress progress(::isatty(STDERR_FILENO) == 1);
  playback.onChange = [&](Playback::Change change) {
    if (change == Playback::Change::Progress) {
      progress.Step(playback.StatusText());
    } else {
      app.quit();
    }
  };
  if (auto refused = playback.Start(signal,
                                    reference ? io::PlaybackSide::Reference
                                    : output  ? io::PlaybackSide::Output
                                              : io::PlaybackSide::Input,
                                    static_cast<std::size_t>(firstFrame))) {
    PrintError("play", refused->empty() ? "nothing to play" : *refused);
    return kExitFailed;
  }
  app.exec();
  progress.Done();
  if (!playback.FailureReason().empty()) {
    PrintError("play", playback.FailureReason());
    return kExitFailed;
  }
  return kExitOk;
}

}  // namespace cli
