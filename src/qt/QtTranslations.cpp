#include "qt/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace fwqt {

QTranslator* InstallQtTranslations(QCoreApplication& app) {
  // "qt" is the catalogue that pulls in the catalogues of every Qt module
  // (qtbase holds the dialogs); the translator lives as long as the app.
  const QLocale japanese(QLocale::Japanese, QLocale::Japan);
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  auto* translator = new QTranslator(&app);
  if (!translator->load(japanese, QStringLiteral("qt"), QStringLiteral("_"), folder) &&
      !translator->load(japanese, QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
    delete translator;
    return nullptr;
  }
  QCoreApplication::installTranslator(translator);
  return translator;
}

}  // namespace fwqt
