// Template dialogs on Qt, offscreen: where the controls go, what each kind
// becomes, radio groups, tab order, the keys and a refused exchange. Modal
// runs are driven from their own event loops.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>

#include "fw/DataExchange.h"
#include "qt/Fonts.h"
#include "qt/QtDialog.h"
#include "qt/QtText.h"
#include "res/Resources.h"
#include "res/resource.h"

namespace {

using fw::ControlKind;

// A dialog that counts OnOK and exchanges one int edit with a range check.
class CountDialog : public fw::Dialog {
 public:
  // An editId of 0 marks a dialog that exchanges nothing, which suits templates that have no
  // number edit.
  explicit CountDialog(int templateId, int editId = 0) : fw::Dialog(templateId), m_editId(editId) {}
  int value = 5;
  int okCalls = 0;
  void DoDataExchange(fw::DataExchange* pDX) override {
    if (m_editId == 0) return;
    // The exchange comes before the check, so on the way out of the dialog the range test sees the
    // number just read. With 301 in the edit, it is 301 that is compared with 0 to 300.
    fw::DDX_Text(pDX, m_editId, value);
    fw::DDV_MinMaxInt(pDX, value, 0, 300);
  }
  bool OnOK(fw::DialogControls& controls) override {
    // Counted before the base class runs the exchange, so an OK that the range check refuses
    // counts as well.
    ++okCalls;
    return fw::Dialog::OnOK(controls);
  }

 private:
  int m_editId;
};

// Plays `step` in the open dialog, from its modal loop.
int RunWith(fwqt::QtDialog& dialog, std::function<void()> step) {
  // The timer is queued before the modal loop exists and fires once DoModal starts handling
  // events. The step has to close the dialog, or DoModal does not return. With the dialog as
  // context object, Qt drops the step if the dialog is destroyed first.
  QTimer::singleShot(0, &dialog, std::move(step));
  return dialog.DoModal();
}

// Rounds to the nearest pixel, halves away from zero: 7.5 becomes 8, where a plain conversion to
// int would give 7.
int Round(double value) { return int(std::lround(value)); }

class TemplateLayout : public ::testing::TestWithParam<int> {};

TEST_P(TemplateLayout, EveryControlAndTheDialogSitWhereTheirDialogUnitsSay) {
  const fw::DialogTemplate* t = res::FindDialogTemplate(GetParam());
  ASSERT_NE(t, nullptr);
  CountDialog probe(GetParam());
  fwqt::QtDialog dialog(probe, *t);
  // Dialog units are measured in this font: 4 units across are one average character width, 8
  // units down are one line height. With a width of 6 and a height of 13, x = 5 lands at 5 * 6 / 4
  // = 7.5, so pixel 8, and 8 units of height make 13 pixels. The metrics are held as double so
  // that the division keeps its fraction until Round.
  const QFontMetrics metrics(fwqt::DialogFont(res::kDialogFontName, res::kDialogFontPoints));
  const double w = metrics.averageCharWidth();
  const double h = metrics.height();
  EXPECT_EQ(dialog.windowTitle(), QString::fromStdString(t->caption));
  EXPECT_EQ(dialog.size(), QSize(Round(t->cx * w / 4), Round(t->cy * h / 8)));
  // Equal minimum and maximum sizes mean the user cannot resize the dialog.
  EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
  // Child i is paired with template entry i below, so this relies on the dialog creating one
  // direct child per control, in template order. The count is asserted first because the loop
  // indexes by it.
  const QList<QWidget*> children = dialog.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
  ASSERT_EQ(children.size(), qsizetype(t->controls.size()));
  for (std::size_t i = 0; i < t->controls.size(); ++i) {
    const fw::ControlTemplate& c = t->controls[i];
    // Names the control in a failure message, since all controls of a template go through the same
    // checks.
    SCOPED_TRACE(c.text);
    const QRect expected(Round(c.x * w / 4), Round(c.y * h / 8), Round(c.cx * w / 4),
                         Round(c.cy * h / 8));
    const QRect got = children[qsizetype(i)]->geometry();
    if (c.kind == ControlKind::Label) {
      // A label may grow to the right to fit its text (LabelFitTest).
      EXPECT_EQ(got.topLeft(), expected.topLeft());
      EXPECT_EQ(got.height(), expected.height());
      EXPECT_GE(got.width(), expected.width());
    } else {
      // Every other kind must match to the pixel, width included.
      EXPECT_EQ(got, expected);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(AllTemplates, TemplateLayout,
                         ::testing::Values(IDD_ABOUTBOX, IDD_RANGE, IDD_DISP, IDD_FS, IDD_WRERR));

// The write-error dialog shows the reason a save met under its fixed text,
// whole: the label is below that text and tall enough for the reason's
// wrapped lines.
TEST(WriteErrorDialog, ShowsTheReasonWholeUnderItsText) {
  const fw::DialogTemplate* t = res::FindDialogTemplate(IDD_WRERR);
  ASSERT_NE(t, nullptr);
  const std::string reason = "ファイルに書き込めませんでした（ディスクの空き容量がありません）。";
  class Reason : public fw::Dialog {
   public:
    explicit Reason(std::string text) : fw::Dialog(IDD_WRERR), m_text(std::move(text)) {}
    // The reason is known only at run time, so it goes in through the control's id and not through
    // the template.
    void OnInitDialog(fw::DialogControls& controls) override {
      controls.SetControlText(IDC_STATIC_WRERR_REASON, m_text);
    }

   private:
    std::string m_text;
  } probe(reason);
  fwqt::QtDialog dialog(probe, *t);
  RunWith(dialog, [&] {
    // Setting the variable to a folder keeps a picture of the open dialog there. It is taken
    // inside the step because the dialog is still on screen then.
    if (const char* keep = std::getenv("TAPWRIGHT_SAVE_PICTURES")) {
      dialog.grab().save(QString::fromLocal8Bit(keep) + "/write-error.png");
    }
    // Ends the modal run. The labels keep their text and geometry after the dialog closes, so the
    // checks can follow outside the loop.
    dialog.accept();
  });
  auto* shown = qobject_cast<QLabel*>(dialog.Control(IDC_STATIC_WRERR_REASON));
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->text(), fwqt::FromUtf8(reason));
  // Plain text keeps a reason that contains characters such as < from being read as markup.
  EXPECT_EQ(shown->textFormat(), Qt::PlainText);
  QLabel* fixed = nullptr;
  for (QLabel* label : dialog.findChildren<QLabel*>()) {
    // The fixed label is found by how its text begins, and the reason label is left out of the
    // search.
    if (label != shown && label->text().startsWith(QStringLiteral("書き込みに失敗しました")))
      fixed = label;
  }
  ASSERT_NE(fixed, nullptr);
  // QRect::bottom() is the last row inside the rectangle, so a strictly greater top means that the
  // two labels share no row of pixels.
  EXPECT_GT(shown->geometry().top(), fixed->geometry().bottom());
  // heightForWidth gives the height the wrapped text needs at the label's present width. If that
  // is more than the label has, the last lines are cut off.
  EXPECT_LE(shown->heightForWidth(shown->width()), shown->height()) << "the reason is cut";
  EXPECT_LE(shown->geometry().right(), dialog.width());
  EXPECT_LE(shown->geometry().bottom(), dialog.height());
}

// The test below picks children by position (0 and 1 the labels, 4 the group box, 5 the icon), so
// moving or inserting an entry here means changing those indexes too.
fw::DialogTemplate KindsTemplate() {
  return {900,
          "Kinds",
          200,
          120,
          res::kDialogFontName,
          res::kDialogFontPoints,
          0,
          {
              {ControlKind::Label, fw::IDC_STATIC, "A&B literally", 5, 5, 60, 8, fw::SS_NOPREFIX},
              {ControlKind::Label, fw::IDC_STATIC, "&Name", 5, 20, 30, 8},
              {ControlKind::Edit, 1000, "", 40, 18, 40, 12, fw::WS_TABSTOP | fw::WS_BORDER},
              {ControlKind::Edit, 1001, "", 40, 34, 40, 12, fw::WS_TABSTOP},
              {ControlKind::GroupBox, fw::IDC_STATIC, "Group", 90, 5, 100, 50},
              {ControlKind::Icon, fw::IDC_STATIC, "", 100, 60, 20, 20, 0, IDR_MAINFRAME},
              {ControlKind::DefPushButton, fw::IDOK, "OK", 5, 90, 50, 14, fw::WS_TABSTOP},
              {ControlKind::PushButton, fw::IDCANCEL, "Cancel", 60, 90, 50, 14, fw::WS_TABSTOP},
          }};
}

TEST(QtDialogKinds, EachKindBecomesTheWidgetItStandsFor) {
  const fw::DialogTemplate t = KindsTemplate();
  CountDialog probe(900);
  const QIcon previousIcon = QApplication::windowIcon();
  QPixmap red(32, 32);
  red.fill(Qt::red);
  // A solid red application icon is in place only while the dialog is built. It is put back
  // straight afterwards, so finding red later shows that the icon control took its picture during
  // construction.
  QApplication::setWindowIcon(QIcon(red));
  fwqt::QtDialog dialog(probe, t);
  QApplication::setWindowIcon(previousIcon);
  const QList<QWidget*> children = dialog.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
  // Guards the fixed indexes used below.
  ASSERT_EQ(children.size(), 8);

  auto* literal = qobject_cast<QLabel*>(children[0]);
  ASSERT_NE(literal, nullptr);
  EXPECT_EQ(literal->text(), QStringLiteral("A&B literally"));
  // SS_NOPREFIX makes the ampersand an ordinary character, so the label offers no shortcut and
  // needs no buddy to pass the focus to.
  EXPECT_EQ(literal->buddy(), nullptr);
  EXPECT_EQ(literal->textFormat(), Qt::PlainText);

  auto* mnemonic = qobject_cast<QLabel*>(children[1]);
  ASSERT_NE(mnemonic, nullptr);
  // Without SS_NOPREFIX, "&Name" defines a shortcut key. The label itself takes no input, so the
  // focus goes to its buddy, here the edit listed right after it.
  EXPECT_EQ(mnemonic->buddy(), dialog.Control(1000));

  auto* framed = qobject_cast<QLineEdit*>(dialog.Control(1000));
  auto* bare = qobject_cast<QLineEdit*>(dialog.Control(1001));
  ASSERT_NE(framed, nullptr);
  ASSERT_NE(bare, nullptr);
  // The two edits differ in WS_BORDER alone, which is what decides the frame.
  EXPECT_TRUE(framed->hasFrame());
  EXPECT_FALSE(bare->hasFrame());

  auto* group = qobject_cast<QGroupBox*>(children[4]);
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->title(), QStringLiteral("Group"));
  // The group box is decoration: neither Tab nor a click may leave the focus on it.
  EXPECT_EQ(group->focusPolicy(), Qt::NoFocus);

  auto* icon = qobject_cast<QLabel*>(children[5]);
  ASSERT_NE(icon, nullptr);
  // The icon control shows the application's icon.
  ASSERT_FALSE(icon->pixmap().isNull());
  // The centre pixel is sampled because it stays red however the icon is scaled.
  EXPECT_EQ(
      icon->pixmap().toImage().pixelColor(icon->pixmap().width() / 2, icon->pixmap().height() / 2),
      QColor(Qt::red));

  auto* ok = qobject_cast<QPushButton*>(dialog.Control(fw::IDOK));
  auto* cancel = qobject_cast<QPushButton*>(dialog.Control(fw::IDCANCEL));
  ASSERT_NE(ok, nullptr);
  ASSERT_NE(cancel, nullptr);
  EXPECT_TRUE(ok->isDefault());
  EXPECT_FALSE(cancel->isDefault());
}

TEST(QtDialogRadio, GroupsRunFromAWsGroupButtonToTheNextGroupOrAnotherKindOfControl) {
  const fw::DialogTemplate t = {
      901,
      "Radios",
      200,
      120,
      res::kDialogFontName,
      res::kDialogFontPoints,
      0,
      {
          {ControlKind::RadioButton, 10, "a", 5, 5, 40, 10, fw::WS_GROUP | fw::WS_TABSTOP},
          {ControlKind::RadioButton, 11, "b", 5, 15, 40, 10},
          {ControlKind::RadioButton, 20, "c", 5, 25, 40, 10, fw::WS_GROUP},
          {ControlKind::RadioButton, 21, "d", 5, 35, 40, 10},
          {ControlKind::PushButton, fw::IDOK, "OK", 60, 5, 50, 14, fw::WS_TABSTOP},
          {ControlKind::RadioButton, 30, "e", 5, 45, 40, 10},
      }};
  CountDialog probe(901);
  fwqt::QtDialog dialog(probe, t);
  // Button 10 starts a group and 11 joins it; 20 carries WS_GROUP and starts the next, which 21
  // joins. The push button ends that run, so 30 stands alone although it has no WS_GROUP. A group
  // is looked up by its first button, hence the empty result for 11.
  ASSERT_EQ(dialog.RadioGroup(10).size(), 2u);
  ASSERT_EQ(dialog.RadioGroup(20).size(), 2u);
  ASSERT_EQ(dialog.RadioGroup(30).size(), 1u);
  EXPECT_TRUE(dialog.RadioGroup(11).empty());

  dialog.SetRadioGroupIndex(10, 0);
  // The index counts within the group, so 1 in the group of 20 is button 21.
  dialog.SetRadioGroupIndex(20, 1);
  EXPECT_EQ(dialog.GetRadioGroupIndex(10), 0);
  EXPECT_EQ(dialog.GetRadioGroupIndex(20), 1);
  EXPECT_TRUE(qobject_cast<QRadioButton*>(dialog.Control(21))->isChecked());

  // Clicking in one group leaves the other alone.
  dialog.show();
  // Qt by default makes all radio buttons of one parent exclude each other, so a click on 11 would
  // also clear 21 if the groups were not kept apart.
  QTest::mouseClick(dialog.Control(11), Qt::LeftButton);
  EXPECT_EQ(dialog.GetRadioGroupIndex(10), 1);
  EXPECT_EQ(dialog.GetRadioGroupIndex(20), 1);

  // -1 means that no button is chosen. Qt does not let the checked button of an exclusive group
  // simply be unchecked, so the buttons themselves are looked at as well as the index.
  dialog.SetRadioGroupIndex(20, -1);
  EXPECT_EQ(dialog.GetRadioGroupIndex(20), -1);
  EXPECT_FALSE(qobject_cast<QRadioButton*>(dialog.Control(20))->isChecked());
  EXPECT_FALSE(qobject_cast<QRadioButton*>(dialog.Control(21))->isChecked());
}

TEST(QtDialogTab, OpensOnTheFirstTabStopAndTabFollowsTheTemplateNotThePositions) {
  // Listed bottom to top, so the template order is not the reading order.
  const fw::DialogTemplate t = {
      902,
      "Tabs",
      200,
      120,
      res::kDialogFontName,
      res::kDialogFontPoints,
      0,
      {
          {ControlKind::Label, fw::IDC_STATIC, "x", 5, 100, 40, 8},
          {ControlKind::Edit, 1003, "", 5, 80, 40, 12, fw::WS_TABSTOP | fw::WS_BORDER},
          {ControlKind::Edit, 1002, "", 5, 60, 40, 12, fw::WS_BORDER},
          {ControlKind::Edit, 1001, "", 5, 40, 40, 12, fw::WS_TABSTOP | fw::WS_BORDER},
          {ControlKind::DefPushButton, fw::IDOK, "OK", 5, 20, 50, 14, fw::WS_TABSTOP},
          {ControlKind::PushButton, fw::IDCANCEL, "Cancel", 5, 2, 50, 14, fw::WS_TABSTOP},
      }};
  CountDialog probe(902);
  fwqt::QtDialog dialog(probe, t);
  std::vector<int> visited;
  RunWith(dialog, [&]() {
    // Each round notes the focused control before pressing Tab, so the first entry is where the
    // dialog opened. Four rounds cover the four tab stops and the fifth shows the wrap.
    for (int i = 0; i < 5; ++i) {
      visited.push_back(dialog.ControlId(dialog.focusWidget()));
      QTest::keyClick(dialog.focusWidget(), Qt::Key_Tab);
    }
    dialog.reject();
  });
  // 1002 is no tab stop; the chain wraps round to 1003.
  EXPECT_EQ(visited, (std::vector<int>{1003, 1001, fw::IDOK, fw::IDCANCEL, 1003}));
}

enum class Close { Enter, Escape, CloseBox };

struct CloseCase {
  Close how;
  int result;
  // How often OnOK is expected to run: cancelling must not reach it.
  int okCalls;
};

class QtDialogKeys : public ::testing::TestWithParam<CloseCase> {};

TEST_P(QtDialogKeys, EnterPressesOkFromAnEditEscapeAndTheCloseBoxCancel) {
  CountDialog probe(IDD_FS, IDC_EDIT_FS);
  fwqt::QtDialog dialog(probe, *res::FindDialogTemplate(IDD_FS));
  const int result = RunWith(dialog, [&]() {
    auto* edit = qobject_cast<QLineEdit*>(dialog.Control(IDC_EDIT_FS));
    edit->setFocus();
    // 42 lies within 0 to 300 and differs from the starting value 5, so the value left in the
    // probe tells whether the exchange took place.
    edit->setText(QStringLiteral("42"));
    switch (GetParam().how) {
      case Close::Enter:
        // The key goes to the edit, not to the OK button, so the dialog has to turn it into a
        // press of its default button.
        QTest::keyClick(edit, Qt::Key_Return);
        break;
      case Close::Escape:
        QTest::keyClick(edit, Qt::Key_Escape);
        break;
      case Close::CloseBox:
        dialog.close();
        break;
    }
    // Whatever happened, the run must end.
    if (dialog.isVisible()) dialog.done(-1);
  });
  EXPECT_EQ(result, GetParam().result);
  EXPECT_EQ(probe.okCalls, GetParam().okCalls);
  // Only an accepted dialog reads its edit back; after a cancel the typed 42 is dropped and the 5
  // remains.
  EXPECT_EQ(probe.value, GetParam().result == fw::IDOK ? 42 : 5);
}

INSTANTIATE_TEST_SUITE_P(Ways, QtDialogKeys,
                         ::testing::Values(CloseCase{Close::Enter, fw::IDOK, 1},
                                           CloseCase{Close::Escape, fw::IDCANCEL, 0},
                                           CloseCase{Close::CloseBox, fw::IDCANCEL, 0}));

TEST(QtDialogRefusal, WarnsUnderTapwrightThenFocusesTheEditWithItsTextSelectedAndStaysOpen) {
  CountDialog probe(IDD_FS, IDC_EDIT_FS);
  fwqt::QtDialog dialog(probe, *res::FindDialogTemplate(IDD_FS));
  // The host hands each dialog the caption of its message boxes.
  dialog.SetMessageTitle(fwqt::FromUtf8(res::HostResourceTable().AppTitle()));
  QString title;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  bool stillOpen = false;
  QWidget* focus = nullptr;
  QString selected;
  const int result = RunWith(dialog, [&]() {
    auto* edit = qobject_cast<QLineEdit*>(dialog.Control(IDC_EDIT_FS));
    edit->setFocus();
    // With everything selected, the typed digits replace the old text and the edit holds exactly
    // 301.
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("301"));
    // The focus is moved away from the edit first, so that finding it there later shows the
    // refusal brought it back.
    dialog.Control(fw::IDOK)->setFocus();
    // This has to be queued before Enter is pressed: the warning runs its own modal loop inside
    // that key press, and nothing after keyClick runs until the box is closed.
    QTimer::singleShot(0, [&]() {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr) return;
      title = box->windowTitle();
      text = box->text();
      icon = box->icon();
      box->button(QMessageBox::Ok)->click();
    });
    QTest::keyClick(dialog.Control(fw::IDOK), Qt::Key_Return);
    // Lets events still queued after the box closed take effect before the state is read.
    QCoreApplication::processEvents();
    stillOpen = dialog.isVisible();
    focus = dialog.focusWidget();
    selected = edit->selectedText();
    // The dialog is still open after the refusal, so it needs this Escape to end the run, which is
    // why the result is IDCANCEL.
    QTest::keyClick(dialog.focusWidget(), Qt::Key_Escape);
  });
  EXPECT_EQ(result, fw::IDCANCEL);
  EXPECT_EQ(title, QStringLiteral("Tapwright"));
  EXPECT_EQ(text, QString::fromStdString(fw::MsgIntegerRange(0, 300)));
  EXPECT_EQ(icon, QMessageBox::Warning);
  EXPECT_TRUE(stillOpen);
  EXPECT_EQ(focus, dialog.Control(IDC_EDIT_FS));
  // The refused text is selected, so that the next typing replaces it.
  EXPECT_EQ(selected, QStringLiteral("301"));
}

}  // namespace
