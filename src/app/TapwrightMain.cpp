#include "app/TapwrightMain.h"

#include <QApplication>
#include <QLocale>
#include <QTimer>
#include <clocale>
#include <cstdlib>

#include "app/TapwrightApp.h"
#include "qt/Fonts.h"
#include "qt/QtMessages.h"
#include "qt/QtTranslations.h"

int TapwrightMain(int argc, char** argv, const std::function<void()>& started) {
  // Before the application: Qt notes its environment while it starts.
  fwqt::InstallQtMessageFilter();
  QApplication application(argc, argv);
  // The plots format their labels with the C library: keep its decimal
  // point whatever the user's locale, which QApplication has just set.
  std::setlocale(LC_NUMERIC, "C");
  fwqt::InstallFontSubstitutions();
  // Qt's own dialogs (file chooser, printing) speak the menus' language
  // whatever the system's; without the catalogue they stay English.
  fwqt::InstallQtTranslations(application);
  // Their dates and sizes (the file chooser's columns) follow suit. The
  // program's own numbers are formatted by the C library and stay as they
  // are.
  QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));

  CTapwrightApp theApp(QCoreApplication::arguments());
  if (!theApp.InitInstance()) {
    theApp.ExitInstance();
    return EXIT_FAILURE;
  }
  if (started) QTimer::singleShot(0, &application, started);
  const int code = QApplication::exec();
  theApp.ExitInstance();
  return code;
}
