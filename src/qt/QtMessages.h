// Qt's messages on stderr: the routine notes that a normal start or command
// makes on an ordinary Linux system are no faults and are dropped; every
// other message (warnings that something went wrong, criticals, fatals)
// still reaches stderr.
//
// Routine notes:
//   "QStandardPaths: XDG_RUNTIME_DIR not set, defaulting to ..." when the
//     program runs without a login session (as root from a shell, in CI);
//     Qt then uses a private folder of its own, which is what it should do;
//   "QPageSetupDialog: Cannot be used on non-native printers" when no
//     system printer exists and the printer prints to PDF; on Linux the page
//     set-up dialog serves PDF printers as well;
//   "This plugin does not support propagateSizeHints()" from the platforms
//     without a window manager (offscreen), which have no use for a fixed
//     size's hints;
//   "PulseAudioService: pa_context_connect() failed" when no sound server
//     answers: the playback then fails with a message of its own that says
//     what to check ("音声出力装置が見つかりません。"), and Qt's line before it
//     would only say the same twice.
#pragma once

#include <QString>
#include <QtGlobal>

namespace fwqt {

// Whether Qt's message is one of the routine notes above.
bool IsRoutineQtNote(QtMsgType type, const QString& message);

// Installs the filter as Qt's message handler. Messages that pass go on to
// the handler installed before (Qt's own, which writes them to stderr),
// with `prefix` in front of their text when it is not empty.
void InstallQtMessageFilter(const QString& prefix = QString());

}  // namespace fwqt
