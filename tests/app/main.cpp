// Runs the tests with a QApplication; the tests set QT_QPA_PLATFORM=offscreen.
//
// Started as `test_app --run-tapwright [--warn]`, the executable is the
// window program instead (QuietStartTest runs it so): the real start-up,
// ended from the message loop once the window is up, and with --warn a
// warning of the program's own written from there.
#include <gtest/gtest.h>

#include <QApplication>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <clocale>
#include <cstring>

#include "app/TapwrightMain.h"
#include "qt/Fonts.h"

namespace {

int RunTapwright(int argc, char** argv) {
  const bool warn = argc > 2 && std::strcmp(argv[2], "--warn") == 0;
  int appArgc = 1;
  return TapwrightMain(appArgc, argv, [warn] {
    if (warn) qWarning("tapwright: a warning that must be seen");
    QCoreApplication::quit();
  });
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--run-tapwright") == 0) return RunTapwright(argc, argv);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Settings go to a folder of this process, never to the user's own nor to
  // another test's that runs at the same time.
  QStandardPaths::setTestModeEnabled(true);
  QApplication app(argc, argv);
  const QTemporaryDir settingsDir;
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
  // Labels and number texts use the C library's formatting: keep its
  // decimal point whatever the user's locale.
  std::setlocale(LC_NUMERIC, "C");
  fwqt::InstallFontSubstitutions();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
