// The three settings dialogs as real Qt dialogs, offscreen: where their
// controls are, what they show on opening, the keys, and a refused value.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "dialogs/DlgDisp.h"
#include "dialogs/DlgFs.h"
#include "dialogs/DlgRng.h"
#include "fw/DataExchange.h"
#include "qt/QtDialog.h"
#include "qt/QtHost.h"
#include "qt/QtText.h"
#include "qt/WhenModal.h"
#include "res/Resources.h"
#include "res/resource.h"
#include "view/TapwrightView.h"

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

using qttest::WhenModal;

bool IsSettingsDialog(QWidget* w) { return qobject_cast<fwqt::QtDialog*>(w) != nullptr; }
bool IsMessageBox(QWidget* w) { return qobject_cast<QMessageBox*>(w) != nullptr; }

// The first thing a dialog does once it runs: `step` with the dialog.
void WhenDialogOpen(std::function<void(fwqt::QtDialog&)> step) {
  WhenModal(IsSettingsDialog, [step](QWidget* w) { step(*qobject_cast<fwqt::QtDialog*>(w)); });
}

// The message box shown while `action` runs, closed with its OK button.
struct ShownMessage {
  bool shown = false;
  QString title, text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
};

ShownMessage ExpectMessageWhile(const std::function<void()>& action) {
  auto shown = std::make_shared<ShownMessage>();
  auto waiting = WhenModal(IsMessageBox, [shown](QWidget* w) {
    auto* box = qobject_cast<QMessageBox*>(w);
    shown->shown = true;
    shown->title = box->windowTitle();
    shown->text = box->text();
    shown->icon = box->icon();
    QTest::keyClick(box, Qt::Key_Return);
  });
  action();
  // A message that did not come must not be waited for in later runs.
  *waiting = false;
  return *shown;
}

QLineEdit* Edit(fwqt::QtDialog& d, int id) { return qobject_cast<QLineEdit*>(d.Control(id)); }

// --- Layout ----------------------------------------------------------------------------------

// A fresh, not yet running dialog for each template.
std::unique_ptr<fw::Dialog> DialogFor(int templateId) {
  switch (templateId) {
    case IDD_FS:
      return std::make_unique<CDlgFs>();
    case IDD_DISP:
      return std::make_unique<CDlgDisp>();
    default:
      return std::make_unique<CDlgRng>();
  }
}

class SettingsDialogLayout : public ::testing::TestWithParam<int> {};

// Dialog units become pixels as x * width / 4 and y * height / 8 of the
// dialog font's average character, rounded.
TEST_P(SettingsDialogLayout, EveryControlSitsWhereItsDialogUnitsPutIt) {
  const fw::DialogTemplate* t = res::FindDialogTemplate(GetParam());
  ASSERT_NE(t, nullptr);
  auto dialog = DialogFor(GetParam());
  fwqt::QtDialog d(*dialog, *t);
  const QFontMetrics metrics(d.font());
  const double w = metrics.averageCharWidth();
  const double h = metrics.height();
  const auto px = [&](int x, int y, int cx, int cy) {
    return QRect(int(std::lround(x * w / 4)), int(std::lround(y * h / 8)),
                 int(std::lround(cx * w / 4)), int(std::lround(cy * h / 8)));
  };

  EXPECT_EQ(d.windowTitle(), Q(t->caption));
  EXPECT_EQ(d.size(), px(0, 0, t->cx, t->cy).size());

  // Labels and group boxes have no id of their own: find them by text and
  // position, one widget for each template row.
  const QList<QWidget*> children = d.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
  for (const fw::ControlTemplate& c : t->controls) {
    SCOPED_TRACE(c.text + " " + std::to_string(c.id));
    const QRect want = px(c.x, c.y, c.cx, c.cy);
    if (c.id != fw::IDC_STATIC) {
      QWidget* widget = d.Control(c.id);
      ASSERT_NE(widget, nullptr);
      EXPECT_EQ(widget->geometry(), want);
      EXPECT_EQ(d.ControlId(widget), c.id);
      continue;
    }
    int found = 0;
    for (QWidget* child : children) {
      const auto* label = qobject_cast<QLabel*>(child);
      const auto* box = qobject_cast<QGroupBox*>(child);
      const QString text = label ? label->text() : box ? box->title() : QString();
      // A label may grow to the right to fit its text (LabelFitTest).
      const QRect got = child->geometry();
      const bool placed = label ? got.topLeft() == want.topLeft() &&
                                      got.height() == want.height() && got.width() >= want.width()
                                : got == want;
      if ((label || box) && text == Q(c.text) && placed) ++found;
    }
    EXPECT_EQ(found, 1);
  }
}

TEST_P(SettingsDialogLayout, ButtonsAreOkAndCancelWithOkTheDefault) {
  const fw::DialogTemplate* t = res::FindDialogTemplate(GetParam());
  auto dialog = DialogFor(GetParam());
  fwqt::QtDialog d(*dialog, *t);
  auto* ok = qobject_cast<QPushButton*>(d.Control(fw::IDOK));
  auto* cancel = qobject_cast<QPushButton*>(d.Control(fw::IDCANCEL));
  ASSERT_NE(ok, nullptr);
  ASSERT_NE(cancel, nullptr);
  EXPECT_EQ(ok->text(), QStringLiteral("OK"));
  EXPECT_EQ(cancel->text(), QStringLiteral("ｷｬﾝｾﾙ"));
  EXPECT_TRUE(ok->isDefault());
  EXPECT_FALSE(cancel->isDefault());
}

INSTANTIATE_TEST_SUITE_P(Templates, SettingsDialogLayout,
                         ::testing::Values(IDD_FS, IDD_DISP, IDD_RANGE),
                         [](const auto& info) { return std::to_string(info.param); });

// The tab key visits the tab stops in template order and wraps around.
TEST(SettingsDialogTab, RangeDialogVisitsOkCancelAndTheEditsInTemplateOrder) {
  CDlgRng dlg;
  std::vector<int> visited;
  WhenDialogOpen([&](fwqt::QtDialog& d) {
    for (int i = 0; i < 7; ++i) {
      visited.push_back(d.ControlId(d.focusWidget()));
      QTest::keyClick(d.focusWidget(), Qt::Key_Tab);
    }
    d.reject();
  });
  fwqt::QtDialog d(dlg, *res::FindDialogTemplate(IDD_RANGE));
  EXPECT_EQ(d.DoModal(), fw::IDCANCEL);
  EXPECT_EQ(visited,
            (std::vector<int>{fw::IDOK, fw::IDCANCEL, IDC_EDIT_FREQ_YMAX, IDC_EDIT_COEFF_YMAX,
                              IDC_EDIT_FREQ_YOFFSET, IDC_EDIT_COEFF_XOFFSET, fw::IDOK}));
}

// --- Opening ------------------------------------------------------------------------------

TEST(SettingsDialogOpen, EditsShowTheShortestTextOfTheirValues) {
  CDlgRng dlg;
  dlg.m_editCoeffYMax = 1e-05;
  dlg.m_editFreqYMax = 100.0;
  dlg.m_editFreqYOffset = 0.001;
  dlg.m_editCoeffXOffset = 300;
  std::vector<QString> shown;
  WhenDialogOpen([&](fwqt::QtDialog& d) {
    for (int id :
         {IDC_EDIT_COEFF_YMAX, IDC_EDIT_FREQ_YMAX, IDC_EDIT_FREQ_YOFFSET, IDC_EDIT_COEFF_XOFFSET}) {
      shown.push_back(Edit(d, id)->text());
    }
    d.reject();
  });
  fwqt::QtDialog d(dlg, *res::FindDialogTemplate(IDD_RANGE));
  EXPECT_EQ(d.DoModal(), fw::IDCANCEL);
  EXPECT_EQ(shown, (std::vector<QString>{"1e-05", "100", "0.001", "300"}));
}

struct RadioCase {
  int mode;
  int checked;  // -1: none
};
void PrintTo(const RadioCase& c, std::ostream* os) { *os << "mode " << c.mode; }

class DisplayDialogRadio : public ::testing::TestWithParam<RadioCase> {};

TEST_P(DisplayDialogRadio, OpensWithTheButtonOfTheModeChecked) {
  CDlgDisp dlg;
  dlg.m_mode = GetParam().mode;
  std::vector<bool> checked;
  WhenDialogOpen([&](fwqt::QtDialog& d) {
    for (QAbstractButton* b : d.RadioGroup(IDC_RADIO_FREQ)) checked.push_back(b->isChecked());
    QTest::keyClick(&d, Qt::Key_Return);
  });
  fwqt::QtDialog d(dlg, *res::FindDialogTemplate(IDD_DISP));
  EXPECT_EQ(d.DoModal(), fw::IDOK);
  ASSERT_EQ(checked.size(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(checked[i], i == GetParam().checked) << i;
  // OK without a click reads back the same button, or none.
  EXPECT_EQ(dlg.m_mode, GetParam().checked);
}

INSTANTIATE_TEST_SUITE_P(Modes, DisplayDialogRadio,
                         ::testing::Values(RadioCase{0, 0}, RadioCase{1, 1}, RadioCase{2, 2},
                                           RadioCase{-1, -1}, RadioCase{3, -1}, RadioCase{-7, -1}));

struct TabCase {
  int mode;
  int tabbedTo;        // the button Tab lands on in the group
  int focusAfterDown;  // where Down then moves the focus
  int afterDown;       // and the mode that it checks
};
void PrintTo(const TabCase& c, std::ostream* os) { *os << "mode " << c.mode; }

class DisplayDialogTab : public ::testing::TestWithParam<TabCase> {};

// The group is one tab stop, entered on its checked button, as in native
// dialogs: from OK, Tab goes to Cancel, then to the checked mode's button,
// then round to OK; Shift+Tab comes back to it, and Down picks the next mode.
TEST_P(DisplayDialogTab, TabEntersTheGroupOnTheCheckedButtonAndDownPicksTheNextMode) {
  CDlgDisp dlg;
  dlg.m_mode = GetParam().mode;
  std::vector<int> visited;
  int backTo = 0;
  int downTo = 0;
  WhenDialogOpen([&](fwqt::QtDialog& d) {
    // The arrow keys act in the active window, as the user's dialog is.
    d.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    visited.push_back(d.ControlId(d.focusWidget()));
    for (int i = 0; i < 3; ++i) {
      QTest::keyClick(d.focusWidget(), Qt::Key_Tab);
      visited.push_back(d.ControlId(d.focusWidget()));
    }
    QTest::keyClick(d.focusWidget(), Qt::Key_Backtab);
    backTo = d.ControlId(d.focusWidget());
    QTest::keyClick(d.focusWidget(), Qt::Key_Down);
    downTo = d.ControlId(d.focusWidget());
    QTest::keyClick(&d, Qt::Key_Return);
  });
  fwqt::QtDialog d(dlg, *res::FindDialogTemplate(IDD_DISP));
  EXPECT_EQ(d.DoModal(), fw::IDOK);
  EXPECT_EQ(visited, (std::vector<int>{fw::IDOK, fw::IDCANCEL, GetParam().tabbedTo, fw::IDOK}));
  EXPECT_EQ(backTo, GetParam().tabbedTo);
  EXPECT_EQ(downTo, GetParam().focusAfterDown);
  EXPECT_EQ(dlg.m_mode, GetParam().afterDown);
}

// With no mode's button checked the group is entered on its first button;
// Down from an unchecked button moves the focus without checking.
INSTANTIATE_TEST_SUITE_P(Modes, DisplayDialogTab,
                         ::testing::Values(TabCase{0, IDC_RADIO_FREQ, IDC_RADIO_COEFF, 1},
                                           TabCase{1, IDC_RADIO_COEFF, IDC_RADIO_WAVE, 2},
                                           TabCase{2, IDC_RADIO_WAVE, IDC_RADIO_WAVE, 2},
                                           TabCase{-1, IDC_RADIO_FREQ, IDC_RADIO_COEFF, -1}));

TEST(DisplayDialog, ClickingAButtonChecksOnlyItAndOkReturnsItsIndex) {
  CDlgDisp dlg;
  dlg.m_mode = 0;
  std::vector<bool> checked;
  WhenDialogOpen([&](fwqt::QtDialog& d) {
    auto* wave = qobject_cast<QRadioButton*>(d.Control(IDC_RADIO_WAVE));
    EXPECT_EQ(wave->text(), QStringLiteral("入出力特性"));
    QTest::mouseClick(wave, Qt::LeftButton);
    for (QAbstractButton* b : d.RadioGroup(IDC_RADIO_FREQ)) checked.push_back(b->isChecked());
    QTest::mouseClick(d.Control(fw::IDOK), Qt::LeftButton);
  });
  fwqt::QtDialog d(dlg, *res::FindDialogTemplate(IDD_DISP));
  EXPECT_EQ(d.DoModal(), fw::IDOK);
  EXPECT_EQ(checked, (std::vector<bool>{false, false, true}));
  EXPECT_EQ(dlg.m_mode, 2);
}

// --- Keys ------------------------------------------------------------------------------

enum class Key { Enter, Escape, CloseBox, CancelButton };

struct KeyCase {
  Key key;
  int result;
};
void PrintTo(const KeyCase& c, std::ostream* os) { *os << "result " << c.result; }

class FsDialogKeys : public ::testing::TestWithParam<KeyCase> {};

// Enter in the edit presses the default button; Escape, the close box and
// Cancel close without exchanging.
TEST_P(FsDialogKeys, CloseTheDialogTheStandardWay) {
  CDlgFs dlg;
  dlg.m_editFs = 22050.0;
  WhenDialogOpen([&](fwqt::QtDialog& d) {
    QLineEdit* edit = Edit(d, IDC_EDIT_FS);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, "44100");
    switch (GetParam().key) {
      case Key::Enter:
        QTest::keyClick(edit, Qt::Key_Return);
        break;
      case Key::Escape:
        QTest::keyClick(edit, Qt::Key_Escape);
        break;
      case Key::CloseBox:
        d.close();
        break;
      case Key::CancelButton:
        QTest::mouseClick(d.Control(fw::IDCANCEL), Qt::LeftButton);
        break;
    }
  });
  fwqt::QtDialog d(dlg, *res::FindDialogTemplate(IDD_FS));
  EXPECT_EQ(d.DoModal(), GetParam().result);
  EXPECT_EQ(dlg.m_editFs, GetParam().result == fw::IDOK ? 44100.0 : 22050.0);
}

INSTANTIATE_TEST_SUITE_P(Keys, FsDialogKeys,
                         ::testing::Values(KeyCase{Key::Enter, fw::IDOK},
                                           KeyCase{Key::Escape, fw::IDCANCEL},
                                           KeyCase{Key::CloseBox, fw::IDCANCEL},
                                           KeyCase{Key::CancelButton, fw::IDCANCEL}),
                         [](const auto& info) {
                           switch (info.param.key) {
                             case Key::Enter:
                               return std::string("Enter");
                             case Key::Escape:
                               return std::string("Escape");
                             case Key::CloseBox:
                               return std::string("CloseBox");
                             case Key::CancelButton:
                               return std::string("CancelButton");
                           }
                           return std::string();
                         });

// --- A refused value ----------------------------------------------------------------------------

struct RefusalCase {
  int id;
  const char* text;
  std::string message;
};
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.id << " \"" << c.text << '"'; }

class RangeDialogRefusal : public ::testing::TestWithParam<RefusalCase> {};

// Enter with a bad text shows the message, keeps the dialog open and puts
// the focus on that edit with all of its text selected; fixing the text and
// pressing Enter again closes it with the new values.
TEST_P(RangeDialogRefusal, KeepsTheDialogOpenWithTheFocusOnTheEdit) {
  CDlgRng dlg;
  dlg.m_editCoeffYMax = 1.0;
  dlg.m_editFreqYMax = 100.0;
  dlg.m_editFreqYOffset = 0.0;
  dlg.m_editCoeffXOffset = 0;
  ShownMessage message;
  bool openAfterRefusal = false;
  QWidget* focusAfterRefusal = nullptr;
  QString selectedAfterRefusal;
  WhenDialogOpen([&](fwqt::QtDialog& d) {
    QLineEdit* bad = Edit(d, GetParam().id);
    bad->setText(QString::fromUtf8(GetParam().text));
    // The focus stays on another control, so that the failure has to move it.
    Edit(d, IDC_EDIT_FREQ_YMAX)->setText("60");
    d.Control(fw::IDOK)->setFocus();
    message = ExpectMessageWhile([&] { QTest::keyClick(d.focusWidget(), Qt::Key_Return); });
    openAfterRefusal = d.isVisible();
    focusAfterRefusal = d.focusWidget();
    selectedAfterRefusal = bad->selectedText();
    if (GetParam().id == IDC_EDIT_COEFF_XOFFSET) {
      bad->setText("12");
    } else {
      bad->setText("-3.5");
    }
    QTest::keyClick(bad, Qt::Key_Return);
  });
  fwqt::QtDialog d(dlg, *res::FindDialogTemplate(IDD_RANGE));
  d.SetMessageTitle(fwqt::FromUtf8(res::HostResourceTable().AppTitle()));
  EXPECT_EQ(d.DoModal(), fw::IDOK);

  EXPECT_TRUE(message.shown);
  EXPECT_EQ(message.title, QStringLiteral("Tapwright"));
  EXPECT_EQ(message.text, Q(GetParam().message));
  EXPECT_EQ(message.icon, QMessageBox::Warning);
  EXPECT_TRUE(openAfterRefusal);
  EXPECT_EQ(focusAfterRefusal, d.Control(GetParam().id));
  EXPECT_EQ(selectedAfterRefusal, QString::fromUtf8(GetParam().text));
  EXPECT_EQ(dlg.m_editFreqYMax, 60.0);
  if (GetParam().id == IDC_EDIT_COEFF_XOFFSET) {
    EXPECT_EQ(dlg.m_editCoeffXOffset, 12);
  } else if (GetParam().id == IDC_EDIT_COEFF_YMAX) {
    EXPECT_EQ(dlg.m_editCoeffYMax, -3.5);
  } else {
    EXPECT_EQ(dlg.m_editFreqYOffset, -3.5);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, RangeDialogRefusal,
    ::testing::Values(RefusalCase{IDC_EDIT_COEFF_YMAX, "abc", fw::kMsgEnterNumber},
                      RefusalCase{IDC_EDIT_FREQ_YOFFSET, "inf", fw::kMsgEnterNumber},
                      RefusalCase{IDC_EDIT_COEFF_XOFFSET, "301", fw::MsgIntegerRange(0, 300)},
                      RefusalCase{IDC_EDIT_COEFF_XOFFSET, "-1", fw::MsgIntegerRange(0, 300)},
                      RefusalCase{IDC_EDIT_COEFF_XOFFSET, "1.5", fw::kMsgEnterInteger}));

// --- The handlers over the Qt host ---------------------------------------------------------------

class CountingHost : public fwqt::QtHost {
 public:
  CountingHost() : fwqt::QtHost(res::HostResourceTable()) {}
  int invalidations = 0;
  void InvalidateView(bool erase) override {
    ++invalidations;
    fwqt::QtHost::InvalidateView(erase);
  }
};

TEST(SettingsCommandsOnQt, SamplingFrequencyDialogShowsTheRateAndOkCommitsIt) {
  CountingHost host;
  CTapwrightView view(host);
  view.m_filtered = 1;
  QString shown;
  WhenDialogOpen([&](fwqt::QtDialog& d) {
    QLineEdit* edit = Edit(d, IDC_EDIT_FS);
    shown = edit->text();
    edit->setText("44100");
    QTest::keyClick(edit, Qt::Key_Return);
  });
  view.OnFirFs();
  EXPECT_EQ(shown, QStringLiteral("22050"));
  EXPECT_EQ(view.m_fs, 44100.0);
  EXPECT_EQ(view.m_nyquist, 22050.0);
  EXPECT_EQ(view.m_filtered, 1);
  EXPECT_EQ(host.invalidations, 1);
}

TEST(SettingsCommandsOnQt, RefusedOffsetThenEscapeLeavesTheWorkspaceAlone) {
  CountingHost host;
  CTapwrightView view(host);
  view.m_coeffXOffset = 5;
  view.m_freqYMax = 80.0;
  WhenDialogOpen([&](fwqt::QtDialog& d) {
    Edit(d, IDC_EDIT_FREQ_YMAX)->setText("40");
    Edit(d, IDC_EDIT_COEFF_XOFFSET)->setText("301");
    ExpectMessageWhile([&] { QTest::keyClick(&d, Qt::Key_Return); });
    EXPECT_EQ(view.m_freqYMax, 80.0) << "changed while the dialog was open";
    QTest::keyClick(d.focusWidget(), Qt::Key_Escape);
  });
  view.OnDrawRange();
  EXPECT_EQ(view.m_coeffXOffset, 5);
  EXPECT_EQ(view.m_freqYMax, 80.0);
  EXPECT_EQ(host.invalidations, 0);
}

TEST(SettingsCommandsOnQt, DisplayModeOutsideTheButtonsOpensWithNoneChecked) {
  CountingHost host;
  CTapwrightView view(host);
  view.m_displayMode = 5;
  int checked = 0;
  WhenDialogOpen([&](fwqt::QtDialog& d) {
    for (QAbstractButton* b : d.RadioGroup(IDC_RADIO_FREQ)) checked += b->isChecked() ? 1 : 0;
    QTest::mouseClick(d.Control(IDC_RADIO_COEFF), Qt::LeftButton);
    QTest::keyClick(&d, Qt::Key_Return);
  });
  view.OnDrawSwitch();
  EXPECT_EQ(checked, 0);
  EXPECT_EQ(view.m_displayMode, 1);
  EXPECT_EQ(host.invalidations, 1);
}

}  // namespace
