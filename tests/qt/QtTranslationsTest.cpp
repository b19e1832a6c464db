// Qt's own dialogs in Japanese, whatever the locale the tests run under.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QTranslator>

#include "qt/QtTranslations.h"

namespace {

// Kana or kanji: a text English does not have.
bool HasJapanese(const QString& text) {
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    if ((u >= 0x3040 && u <= 0x30ff) || (u >= 0x4e00 && u <= 0x9fff)) return true;
  }
  return false;
}

// Installs the catalogue for one test and takes it out again, so that the
// other tests of the run see Qt's English.
class QtTranslations : public ::testing::Test {
 protected:
  void SetUp() override {
    translator = fwqt::InstallQtTranslations(*QCoreApplication::instance());
    ASSERT_NE(translator, nullptr) << "Qt's Japanese catalogue (qt6-translations-l10n) is missing";
  }
  void TearDown() override {
    if (translator == nullptr) return;
    QCoreApplication::removeTranslator(translator);
    delete translator;
  }
  QTranslator* translator = nullptr;
};

TEST_F(QtTranslations, TheFileChooserSpeaksJapanese) {
  QFileDialog chooser;
  chooser.setOption(QFileDialog::DontUseNativeDialog);
  const QString lookIn = QCoreApplication::translate("QFileDialog", "Look in:");
  EXPECT_TRUE(HasJapanese(lookIn)) << lookIn.toStdString();
  bool shown = false;
  for (const QLabel* label : chooser.findChildren<QLabel*>())
    shown = shown || label->text() == lookIn;
  EXPECT_TRUE(shown);
}

TEST_F(QtTranslations, ThePrintDialogAndThePageSetUpSpeakJapanese) {
  QPrinter printer;
  printer.setOutputFormat(QPrinter::PdfFormat);
  QPrintDialog print(&printer);
  EXPECT_TRUE(HasJapanese(print.windowTitle())) << print.windowTitle().toStdString();
  QPageSetupDialog setup(&printer);
  EXPECT_TRUE(HasJapanese(setup.windowTitle())) << setup.windowTitle().toStdString();
}

}  // namespace
