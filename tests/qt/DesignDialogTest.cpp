// The design panel as a real Qt dialog, offscreen: every text fits its
// control, and フィルタ設計 over the Qt host opens it beside the window,
// designs when typing pauses and marks a refused value on its field.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "dialogs/DlgDesign.h"
#include "qt/QtDialog.h"
#include "qt/QtHost.h"
#include "qt/WhenModal.h"
#include "res/Resources.h"
#include "res/resource.h"
#include "view/TapwrightView.h"

namespace {

using qttest::WhenModal;

// Null when the control is no line edit. The callers use the result unchecked, so id must name an
// edit field.
QLineEdit* Edit(fwqt::QtDialog& d, int id) { return qobject_cast<QLineEdit*>(d.Control(id)); }

// Counts the view's repaint requests and still passes them on, so a test can tell how often a
// design led to a repaint while the host behaves as usual.
class CountingHost : public fwqt::QtHost {
 public:
  CountingHost() : fwqt::QtHost(res::HostResourceTable()) {}
  int invalidations = 0;
  void InvalidateView(bool erase) override {
    ++invalidations;
    fwqt::QtHost::InvalidateView(erase);
  }
};

TEST(DesignDialogLayout, EveryTextFitsItsControl) {
  const fw::DialogTemplate* t = res::FindDialogTemplate(IDD_DESIGN);
  ASSERT_NE(t, nullptr);
  CDlgDesign dlg;
  fwqt::QtDialog d(dlg, *t);
  int checked = 0;
  for (QWidget* w : d.findChildren<QWidget*>()) {
    const auto* label = qobject_cast<QLabel*>(w);
    const auto* radio = qobject_cast<QRadioButton*>(w);
    if (!label && !radio) continue;
    ++checked;
    const QString text = label ? label->text() : radio->text();
    // sizeHint() gives the width the text needs in the current font, width() what the control has;
    // a wider text would be cut off.
    EXPECT_LE(w->sizeHint().width(), w->width()) << text.toStdString();
    EXPECT_LE(w->geometry().right(), d.width()) << text.toStdString();
  }
  // Keeps the test from passing on a loop that found no labels or radio buttons.
  EXPECT_GT(checked, 10);
}

// The panel of a view on the Qt host, beside a main window.
struct QtPanel {
  // view is built from host, so host is declared before it. Members are destroyed in reverse
  // order, so host also outlives view.
  CountingHost host;
  QWidget main;
  CTapwrightView view{host};
  QtPanel() {
    main.setGeometry(0, 0, 300, 200);
    main.show();
    host.SetMainWindow(&main);
    view.OnFirDesign();
  }
  // Null once the panel is closed. EditOf() and Text() dereference the result unchecked, so they
  // need an open panel.
  fwqt::QtDialog* Window() {
    return view.DesignPanel() ? host.ModelessWindow(*view.DesignPanel()) : nullptr;
  }
  QLineEdit* EditOf(int id) { return Edit(*Window(), id); }
  QString Text(int id) { return qobject_cast<QLabel*>(Window()->Control(id))->text(); }
};

TEST(DesignPanelOnQt, StaysOpenBesideTheWindowAndDesignsWhenTypingPauses) {
  QtPanel p;
  fwqt::QtDialog* panel = p.Window();
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->isVisible());
  EXPECT_FALSE(panel->isModal());
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  // To the right of the window, where the screen has room for it.
  ASSERT_LE(p.main.frameGeometry().right() + panel->frameGeometry().width(),
            p.main.screen()->availableGeometry().right());
  // QRect::right() is left + width - 1, so the first free column is one further.
  EXPECT_EQ(panel->frameGeometry().topLeft(),
            QPoint(p.main.frameGeometry().right() + 1, p.main.frameGeometry().top()));
  EXPECT_EQ(p.Text(IDC_STATIC_DESIGN_FS), QStringLiteral("サンプリング周波数\n22050 Hz"));

  qobject_cast<QAbstractButton*>(panel->Control(IDC_RADIO_BANDPASS))->click();
  qobject_cast<QAbstractButton*>(panel->Control(IDC_RADIO_EQUIRIPPLE))->click();
  p.EditOf(IDC_EDIT_TAPS)->selectAll();
  QTest::keyClicks(p.EditOf(IDC_EDIT_TAPS), "64");
  p.EditOf(IDC_EDIT_EDGES)->selectAll();
  QTest::keyClicks(p.EditOf(IDC_EDIT_EDGES), "1500, 2500, 5000, 6000");
  EXPECT_EQ(p.view.m_coeffLoaded, 0) << "nothing before the pause";
  // The wait runs the event loop, without which the pause could not end in a design. It returns as
  // soon as one is loaded, and gives up after 10 s.
  ASSERT_TRUE(QTest::qWaitFor([&] { return p.view.m_coeffLoaded == 1; }, 10000));
  EXPECT_EQ(p.view.m_tapCount, 64);
  EXPECT_EQ(p.view.m_coeffFacts.sourceName, "バンドパス 等リップル 64 タップ");
  // Two clicks and two retyped fields end in one design, so in one repaint.
  EXPECT_EQ(p.host.invalidations, 1);
  EXPECT_TRUE(p.Text(IDC_STATIC_DESIGN_REPORT).startsWith(QStringLiteral("taps=64\npassMaxDb=")))
      << p.Text(IDC_STATIC_DESIGN_REPORT).toStdString();
  EXPECT_TRUE(panel->isVisible());

  // Escape closes it; the command opens it again with the values designed.
  QTest::keyClick(p.EditOf(IDC_EDIT_TAPS), Qt::Key_Escape);
  // The panel is closed from here on, so the test asks Window() again instead of using the old
  // pointer.
  EXPECT_EQ(p.view.DesignPanel(), nullptr);
  p.view.OnFirDesign();
  ASSERT_NE(p.Window(), nullptr);
  EXPECT_EQ(p.EditOf(IDC_EDIT_TAPS)->text(), QStringLiteral("64"));
}

TEST(DesignPanelOnQt, ARefusedValueIsMarkedOnItsFieldWithoutAMessageBox) {
  QtPanel p;
  fwqt::QtDialog* panel = p.Window();
  ASSERT_NE(panel, nullptr);
  // A high-pass takes an odd tap count here, so the 30 typed below is refused, and the tooltip
  // must contain the word for odd, 奇数.
  qobject_cast<QAbstractButton*>(panel->Control(IDC_RADIO_HIGHPASS))->click();
  p.EditOf(IDC_EDIT_TAPS)->selectAll();
  QTest::keyClicks(p.EditOf(IDC_EDIT_TAPS), "30");
  // Enter designs at once.
  QTest::keyClick(p.EditOf(IDC_EDIT_TAPS), Qt::Key_Return);
  EXPECT_TRUE(panel->isVisible());
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_TRUE(p.EditOf(IDC_EDIT_TAPS)->toolTip().contains(QStringLiteral("奇数")))
      << p.EditOf(IDC_EDIT_TAPS)->toolTip().toStdString();
  EXPECT_EQ(p.Text(IDC_STATIC_DESIGN_PROBLEM), p.EditOf(IDC_EDIT_TAPS)->toolTip());
  // A refused value leaves the view as it was: no coefficients loaded and no repaint.
  EXPECT_EQ(p.view.m_coeffLoaded, 0);
  EXPECT_EQ(p.host.invalidations, 0);

  // Without selectAll() the key goes in after the 30 already there, and the count becomes odd.
  QTest::keyClicks(p.EditOf(IDC_EDIT_TAPS), "1");  // 301
  QTest::keyClick(p.EditOf(IDC_EDIT_TAPS), Qt::Key_Return);
  EXPECT_EQ(p.view.m_tapCount, 301);
  EXPECT_TRUE(p.EditOf(IDC_EDIT_TAPS)->toolTip().isEmpty());
  EXPECT_TRUE(p.Text(IDC_STATIC_DESIGN_PROBLEM).isEmpty());
}

TEST(DesignPanelOnQt, TheReportOfABandstopFitsUnderTheFields) {
  QtPanel p;
  fwqt::QtDialog* panel = p.Window();
  ASSERT_NE(panel, nullptr);
  // Long values are put in directly, without running a design, to fill the rows. A band-stop has
  // two edges at 3 dB and two at 6 dB, which makes those rows long.
  panel->SetControlText(IDC_STATIC_DESIGN_REPORT,
                        DesignReportRows("taps=399\nbeta=12.3456789\npassMaxDb=-0.000123456789\n"
                                         "passMinDb=-0.00123456789\nrippleDb=0.00111111111\n"
                                         "stopMaxDb=-123.456789\nattenuationDb=123.456789\n"
                                         "edge3dB=12345.678901,23456.789012\n"
                                         "edge6dB=12345.678901,23456.789012"));
  auto* label = qobject_cast<QLabel*>(panel->Control(IDC_STATIC_DESIGN_REPORT));
  EXPECT_LE(label->sizeHint().width(), label->width());
  EXPECT_LE(label->heightForWidth(label->width()), label->height());
}

TEST(BesidePosition, RightOfTheWindowElseLeftElseAtTheScreensEdge) {
  // The panel is 500 wide. Beside 10 + 640 = 650 it ends at 1150 and fits. From 1200 it would not,
  // so it goes left to 700 - 500 = 200. With room on neither side it sits at 1280 - 500 = 780,
  // over the window. In the last case it moves up to 1024 - 600 = 424.
  const QRect screen(0, 0, 1280, 1024);
  EXPECT_EQ(fwqt::BesidePosition(QRect(10, 20, 640, 520), QSize(500, 600), screen),
            QPoint(650, 20));
  EXPECT_EQ(fwqt::BesidePosition(QRect(700, 20, 500, 520), QSize(500, 600), screen),
            QPoint(200, 20));
  EXPECT_EQ(fwqt::BesidePosition(QRect(100, 20, 1000, 520), QSize(500, 600), screen),
            QPoint(780, 20));
  EXPECT_EQ(fwqt::BesidePosition(QRect(10, 900, 640, 100), QSize(500, 600), screen),
            QPoint(650, 424))
      << "kept on the screen";
}

}  // namespace
