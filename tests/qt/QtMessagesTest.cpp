// Qt's routine notes stay off stderr; every other message gets through.
#include <gtest/gtest.h>

#include <QString>
#include <vector>

#include "qt/QtMessages.h"

namespace {

struct NoteCase {
  QtMsgType type;
  const char* text;
  bool routine;
};
// GoogleTest finds this by argument type and uses it to show a failing case as type and text
// instead of raw bytes.
void PrintTo(const NoteCase& c, std::ostream* os) { *os << c.type << " " << c.text; }

class RoutineNotes : public ::testing::TestWithParam<NoteCase> {};

TEST_P(RoutineNotes, OnlyTheKnownWarningsAreRoutine) {
  EXPECT_EQ(fwqt::IsRoutineQtNote(GetParam().type, QString::fromUtf8(GetParam().text)),
            GetParam().routine);
}

// Both the type and the text count: the XDG_RUNTIME_DIR note is routine as a warning but not as a
// critical message. Several entries are near misses, such as raise() beside propagateSizeHints(),
// and guard against matching too much.
INSTANTIATE_TEST_SUITE_P(
    Notes, RoutineNotes,
    ::testing::Values(
        NoteCase{QtWarningMsg,
                 "QStandardPaths: XDG_RUNTIME_DIR not set, defaulting to '/tmp/runtime-root'",
                 true},
        NoteCase{QtWarningMsg, "QPageSetupDialog: Cannot be used on non-native printers", true},
        NoteCase{QtWarningMsg, "This plugin does not support propagateSizeHints()", true},
        NoteCase{QtWarningMsg, "This plugin does not support raise()", false},
        // The playback's own message tells that no sound server answers.
        NoteCase{QtWarningMsg, "PulseAudioService: pa_context_connect() failed", true},
        NoteCase{QtWarningMsg, "PulseAudioService: pa_context_new() failed", false},
        // Other notes about the same folder are real: a folder with wrong
        // owner or permissions.
        NoteCase{QtWarningMsg,
                 "QStandardPaths: wrong permissions on runtime directory /tmp/r, 0755 instead of "
                 "0700",
                 false},
        NoteCase{QtWarningMsg, "QPrintDialog: Cannot be used on non-native printers", false},
        NoteCase{QtCriticalMsg,
                 "QStandardPaths: XDG_RUNTIME_DIR not set, defaulting to '/tmp/runtime-root'",
                 false},
        NoteCase{QtWarningMsg, "QFont::setPointSize: Point size <= 0 (0), must be greater than 0",
                 false},
        NoteCase{QtDebugMsg, "Failed to create status bar\n", false}));

// A Qt message handler is a plain function and cannot capture anything, so the list it fills is
// reached through this pointer.
std::vector<QString>* g_seen = nullptr;

void Collect(QtMsgType, const QMessageLogContext&, const QString& text) {
  if (g_seen != nullptr) g_seen->push_back(text);
}

TEST(QtMessageFilter, DropsRoutineNotesAndPassesTheRestWithItsPrefix) {
  std::vector<QString> seen;
  g_seen = &seen;
  // Collect has to be installed before the filter, because the filter passes messages on to the
  // handler it finds in place.
  const QtMessageHandler original = qInstallMessageHandler(Collect);
  fwqt::InstallQtMessageFilter(QStringLiteral("tool: Qt: "));
  // The folder differs from the one in the table above, so the match must not depend on the path.
  qWarning("QStandardPaths: XDG_RUNTIME_DIR not set, defaulting to '/tmp/runtime-x'");
  qWarning("QPageSetupDialog: Cannot be used on non-native printers");
  qWarning("QFile::remove: Empty or null file name");
  qCritical("a critical message");
  // The handler goes back and the pointer is cleared before seen is destroyed, so no later message
  // is written into a dead list.
  qInstallMessageHandler(original);
  g_seen = nullptr;
  // Two of the four messages are dropped; the other two arrive in order, each with the prefix in
  // front.
  EXPECT_EQ(seen, (std::vector<QString>{
                      QStringLiteral("tool: Qt: QFile::remove: Empty or null file name"),
                      QStringLiteral("tool: Qt: a critical message")}));
}

}  // namespace
