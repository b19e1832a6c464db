// Tapwright: a desktop tool for studying FIR filters.
#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <clocale>
#include <cstdlib>

#include "app/TapwrightApp.h"
#include "qt/Fonts.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  // The plots format their labels with the C library: keep its decimal
  // point whatever the user's locale, which QApplication has just set.
  std::setlocale(LC_NUMERIC, "C");
  fwqt::InstallFontSubstitutions();
  // Qt's own dialogs (file chooser, printing) speak the user's language.
  QTranslator qtTranslator;
  if (qtTranslator.load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QApplication::installTranslator(&qtTranslator);
  }

  CTapwrightApp theApp(QCoreApplication::arguments());
  if (!theApp.InitInstance()) {
    theApp.ExitInstance();
    return EXIT_FAILURE;
  }
  const int code = QApplication::exec();
  theApp.ExitInstance();
  return code;
}
