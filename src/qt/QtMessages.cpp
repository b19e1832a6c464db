/*
 * Sits in Qt's message chain: Filter drops what IsRoutineQtNote recognises by type and text, and
 * passes the rest, prefixed, to the handler InstallQtMessageFilter found before it. Qt takes a
 * plain function without user data, so the prefix and next handler are globals.
 */
#include "qt/QtMessages.h"

#include <QLatin1StringView>

namespace fwqt {

namespace {

QtMessageHandler g_next = nullptr;
QString* g_prefix = nullptr;

void Filter(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (IsRoutineQtNote(type, message)) return;
  const QString text = g_prefix != nullptr ? *g_prefix + message : message;
  if (g_next != nullptr) g_next(type, context, text);
}

}  // namespace

bool IsRoutineQtNote(QtMsgType type, const QString& message) {
  if (type != QtWarningMsg) return false;
  return message.startsWith(QLatin1StringView("QStandardPaths: XDG_RUNTIME_DIR not set,")) ||
         message == QLatin1StringView("QPageSetupDialog: Cannot be used on non-native printers") ||
         message == QLatin1StringView("This plugin does not support propagateSizeHints()") ||
         message == QLatin1StringView("PulseAudioService: pa_context_connect() failed");
}

void InstallQtMessageFilter(const QString& prefix) {
  // The prefix lives as long as the handler: the rest of the process.
  static QString installedPrefix;
  installedPrefix = prefix;
  g_prefix = prefix.isEmpty() ? nullptr : &installedPrefix;
  const QtMessageHandler previous = qInstallMessageHandler(Filter);
  // On a second install Filter itself comes back as the previous handler; storing it would make it
  // call itself endlessly.
  if (previous != Filter) g_next = previous;
}

}  // namespace fwqt
