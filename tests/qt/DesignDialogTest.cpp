// The design dialog as a real Qt dialog, offscreen: every text fits its
// control, and フィルタ設計 over the Qt host designs on OK and keeps the
// dialog open on a refusal.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>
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

QLineEdit* Edit(fwqt::QtDialog& d, int id) { return qobject_cast<QLineEdit*>(d.Control(id)); }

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
    EXPECT_LE(w->sizeHint().width(), w->width()) << text.toStdString();
    EXPECT_LE(w->geometry().right(), d.width()) << text.toStdString();
  }
  EXPECT_GT(checked, 10);
}

TEST(DesignCommandOnQt, OkDesignsAndCommits) {
  CountingHost host;
  CTapwrightView view(host);
  view.m_filtered = 1;
  WhenModal<fwqt::QtDialog>([](fwqt::QtDialog& d) {
    qobject_cast<QAbstractButton*>(d.Control(IDC_RADIO_BANDPASS))->click();
    qobject_cast<QAbstractButton*>(d.Control(IDC_RADIO_EQUIRIPPLE))->click();
    Edit(d, IDC_EDIT_TAPS)->setText("64");
    Edit(d, IDC_EDIT_EDGES)->setText("1500, 2500, 5000, 6000");
    QTest::keyClick(Edit(d, IDC_EDIT_EDGES), Qt::Key_Return);
  });
  view.OnFirDesign();
  EXPECT_EQ(view.m_tapCount, 64);
  EXPECT_EQ(view.m_coeffLoaded, 1);
  EXPECT_EQ(view.m_filtered, 0);
  EXPECT_EQ(view.m_coeffFacts.sourceName, "バンドパス 等リップル 64 タップ");
  EXPECT_EQ(host.invalidations, 1);
}

TEST(DesignCommandOnQt, AnEvenHighpassIsRefusedOnTheTapCount) {
  CountingHost host;
  CTapwrightView view(host);
  QString message;
  bool focusOnTaps = false;
  WhenModal<fwqt::QtDialog>([&](fwqt::QtDialog& d) {
    qobject_cast<QAbstractButton*>(d.Control(IDC_RADIO_HIGHPASS))->click();
    Edit(d, IDC_EDIT_TAPS)->setText("30");
    WhenModal<QMessageBox>([&, dialog = &d](QMessageBox& box) {
      message = box.text();
      QTest::keyClick(&box, Qt::Key_Return);
      QTimer::singleShot(0, [&, dialog] {
        focusOnTaps = dialog->focusWidget() == dialog->Control(IDC_EDIT_TAPS);
        dialog->reject();
      });
    });
    QTest::keyClick(Edit(d, IDC_EDIT_TAPS), Qt::Key_Return);
  });
  view.OnFirDesign();
  EXPECT_TRUE(message.contains(QStringLiteral("奇数"))) << message.toStdString();
  EXPECT_TRUE(focusOnTaps);
  EXPECT_EQ(view.m_coeffLoaded, 0);
  EXPECT_EQ(host.invalidations, 0);
}

}  // namespace
