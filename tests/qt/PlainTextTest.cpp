// File names and reasons are shown as they are: a name that reads as
// markup (`<h1><font color=red>VIRUS DETECTED.txt`) must not turn a message
// box or a dialog's label into a red headline and cut off the real text.
#include <gtest/gtest.h>

#include <QLabel>
#include <QMessageBox>
#include <ostream>
#include <string>
#include <vector>

#include "fw/Dialog.h"
#include "qt/QtDialog.h"
#include "qt/QtHost.h"
#include "qt/QtText.h"
#include "qt/WhenModal.h"
#include "res/Resources.h"

namespace fw {
// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stand in the namespace of
// DialogTemplate.
void PrintTo(const DialogTemplate& t, std::ostream* os) { *os << "template " << t.id; }
}  // namespace fw

namespace {

constexpr const char* kMarkupName = "<h1><font color=red>VIRUS DETECTED.txt";

TEST(PlainText, AMessageBoxShowsAMarkupFileNameAndTheTextAfterItAsTheyAre) {
  fwqt::QtHost host{res::HostResourceTable()};
  const std::string text = std::string("「") + kMarkupName +
                           "」を読み込めませんでした。\nRIFF/WAVE のファイルではありません。";
  // Both formats start as the wrong answer, so the expectations fail if the handler never runs or
  // finds no label.
  Qt::TextFormat boxFormat = Qt::RichText;
  Qt::TextFormat labelFormat = Qt::RichText;
  QString shown;
  // Armed before MessageBox is called, because that call returns only once the box is closed; the
  // captured locals are read after it.
  qttest::WhenModal<QMessageBox>([&](QMessageBox& box) {
    boxFormat = box.textFormat();
    // This is the object name Qt gives the label inside a message box. Checking it shows what is
    // really drawn, not just the property of the box.
    if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
      labelFormat = label->textFormat();
      shown = label->text();
    }
    box.accept();
  });
  host.MessageBox(text, fw::MB_ICONEXCLAMATION, 0);
  EXPECT_EQ(boxFormat, Qt::PlainText);
  EXPECT_EQ(labelFormat, Qt::PlainText);
  EXPECT_EQ(shown, fwqt::FromUtf8(text));
}

// The templates with a label among their controls.
std::vector<fw::DialogTemplate> TemplatesWithLabels() {
  std::vector<fw::DialogTemplate> found;
  for (const fw::DialogTemplate& t : res::DialogTemplates()) {
    for (const fw::ControlTemplate& control : t.controls) {
      if (control.kind == fw::ControlKind::Label) {
        found.push_back(t);
        // One label is enough: a template listed twice would also give two tests the same name,
        // which GoogleTest rejects.
        break;
      }
    }
  }
  return found;
}

class DialogLabels : public ::testing::TestWithParam<fw::DialogTemplate> {};

TEST_P(DialogLabels, EveryLabelShowsItsTextAsPlainTextAlsoWhenTheProgramSetsIt) {
  const fw::DialogTemplate& dialogTemplate = GetParam();
  fw::Dialog dialog(dialogTemplate.id);
  fwqt::QtDialog window(dialog, dialogTemplate, nullptr);
  for (const fw::ControlTemplate& control : dialogTemplate.controls) {
    // IDC_STATIC does not single out one control, so labels with that id keep their template text.
    // The loop over the QLabel children still checks their format.
    if (control.kind != fw::ControlKind::Label || control.id == fw::IDC_STATIC) continue;
    window.SetControlText(control.id, kMarkupName);
  }
  const QList<QLabel*> labels = window.findChildren<QLabel*>();
  for (const QLabel* label : labels) {
    EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
  }
  for (const fw::ControlTemplate& control : dialogTemplate.controls) {
    if (control.kind != fw::ControlKind::Label || control.id == fw::IDC_STATIC) continue;
    // The text must also read back unchanged, with no tag stripped or escaped on the way in.
    EXPECT_EQ(window.GetControlText(control.id), kMarkupName) << control.id;
  }
}

INSTANTIATE_TEST_SUITE_P(Templates, DialogLabels, ::testing::ValuesIn(TemplatesWithLabels()),
                         [](const ::testing::TestParamInfo<fw::DialogTemplate>& info) {
                           // Test names may hold only letters, digits and underscores and must be
                           // unique, so they are built from the template's id, not its caption.
                           return "IDD_" + std::to_string(info.param.id);
                         });

}  // namespace
