// The shared dialog contract on real Qt dialogs, offscreen: the steps are
// played from the dialog's own modal event loop, and every refusal's
// message box is answered from its nested loop.
#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <memory>

#include "res/Resources.h"
#include "contract/DialogContract.h"
#include "qt/QtDialog.h"

namespace {

// Type argument of the DialogContract suite: opens a real window for a dialog, plays the steps on
// it and returns what it saw as an Outcome.
class QtDriver {
 public:
  contract::Outcome Run(fw::Dialog& dialog, const std::vector<contract::Step>& steps) {
    contract::Outcome outcome;
    const fw::DialogTemplate* dialogTemplate = res::FindDialogTemplate(dialog.TemplateId());
    if (dialogTemplate == nullptr) {
      ADD_FAILURE() << "no template " << dialog.TemplateId();
      return outcome;
    }
    fwqt::QtDialog window(dialog, *dialogTemplate);
    // DoModal blocks, so the steps are queued first and run once its event loop turns. The locals
    // captured by reference outlive them, since Run is still waiting in DoModal.
    QTimer::singleShot(0, &window, [&]() {
      RecordOpening(window, *dialogTemplate, outcome);
      for (const contract::Step& step : steps) {
        // A step that closes the window ends the play; steps after it are skipped.
        if (!window.isVisible()) break;
        Play(window, step, outcome);
      }
      // Steps may leave the dialog open, and DoModal would then never return.
      if (window.isVisible()) window.close();
    });
    outcome.result = window.DoModal();
    return outcome;
  }

 private:
  static void RecordOpening(fwqt::QtDialog& window, const fw::DialogTemplate& dialogTemplate,
                            contract::Outcome& outcome) {
    for (const fw::ControlTemplate& control : dialogTemplate.controls) {
      if (control.kind == fw::ControlKind::Edit) {
        outcome.textsOnOpen[control.id] = window.GetControlText(control.id);
      }
      if (!window.RadioGroup(control.id).empty()) {
        outcome.radiosOnOpen[control.id] = window.GetRadioGroupIndex(control.id);
      }
    }
  }

  static void Play(fwqt::QtDialog& window, const contract::Step& step, contract::Outcome& outcome) {
    switch (step.kind) {
      case contract::Step::Type: {
        auto* edit = qobject_cast<QLineEdit*>(window.Control(step.id));
        // A fatal assertion leaves only Play; the loop in Run goes on to the next step.
        ASSERT_NE(edit, nullptr);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromStdString(step.text));
        // Typing replaces the selected text, but an empty string sends no keys, so Delete has to
        // clear the field.
        if (step.text.empty()) QTest::keyClick(edit, Qt::Key_Delete);
        break;
      }
      case contract::Step::Click: {
        const auto buttons = window.RadioGroup(step.id);
        // The cast turns a negative index into a huge number, so this one check refuses both ends.
        ASSERT_LT(std::size_t(step.index), buttons.size());
        QTest::mouseClick(buttons[std::size_t(step.index)], Qt::LeftButton);
        break;
      }
      case contract::Step::Ok:
        PressOk(window, outcome);
        break;
      case contract::Step::Cancel:
        QTest::mouseClick(window.Control(fw::IDCANCEL), Qt::LeftButton);
        break;
    }
  }

  // Clicks OK; a refusal's message box is read and closed from its own loop,
  // and the focus it leaves behind is recorded.
  static void PressOk(fwqt::QtDialog& window, contract::Outcome& outcome) {
    // When OK is accepted no box opens, and the timer may fire after this function has returned.
    // The shared pointers keep the flags alive until then, and armed, false by that time, stops it
    // from closing a later box.
    auto armed = std::make_shared<bool>(true);
    auto message = std::make_shared<QString>();
    auto shown = std::make_shared<bool>(false);
    QTimer::singleShot(0, [armed, message, shown]() {
      if (!*armed) return;
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr) return;
      *shown = true;
      *message = box->text();
      box->button(QMessageBox::Ok)->click();
    });
    // On a refusal this click returns only after the timer has closed the box, so the focus read
    // below is the one the refusal left.
    QTest::mouseClick(window.Control(fw::IDOK), Qt::LeftButton);
    *armed = false;
    if (*shown) {
      outcome.failures.push_back(
          contract::Failure{window.ControlId(window.focusWidget()), message->toStdString()});
    }
  }
};

}  // namespace

INSTANTIATE_TYPED_TEST_SUITE_P(Qt, DialogContract, QtDriver);
