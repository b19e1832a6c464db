// Labels of template dialogs, measured in the dialog font: every text shows
// whole, on one line where the label is one line tall, and no label runs
// over another control.
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <algorithm>
#include <climits>
#include <ostream>
#include <string>
#include <vector>

#include "fw/DataExchange.h"
#include "fw/Dialog.h"
#include "qt/Fonts.h"
#include "qt/QtDialog.h"
#include "res/Resources.h"

namespace {

using fw::ControlKind;

// The text a label shows: a single & marks the mnemonic, && is an &.
QString Shown(const fw::ControlTemplate& c) {
  QString text = QString::fromStdString(c.text);
  if ((c.style & fw::SS_NOPREFIX) != 0) return text;
  QString shown;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == QLatin1Char('&') && i + 1 < text.size()) ++i;
    shown += text[i];
  }
  return shown;
}

QRect TemplateRect(const fw::ControlTemplate& c, const QFontMetrics& metrics) {
  return fwqt::DialogUnitsToPixels(c.x, c.y, c.cx, c.cy, metrics);
}

// Checks every label of `t` in the dialog built from it: in its template
// place or wider, inside the dialog and its group box, over no other
// control, and with `textFits` showing its whole text.
void ExpectLabelsFit(const fw::DialogTemplate& t, bool textFits = true) {
  fw::Dialog probe(t.id);
  fwqt::QtDialog dialog(probe, t);
  const QFontMetrics metrics(fwqt::DialogFont(t.fontName, t.fontPoints));
  const QList<QWidget*> children = dialog.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
  ASSERT_EQ(children.size(), qsizetype(t.controls.size()));
  for (std::size_t i = 0; i < t.controls.size(); ++i) {
    const fw::ControlTemplate& c = t.controls[i];
    if (c.kind != ControlKind::Label) continue;
    SCOPED_TRACE(c.text);
    auto* label = qobject_cast<QLabel*>(children[qsizetype(i)]);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(QFontInfo(label->font()).family(),
              QFontInfo(fwqt::DialogFont(t.fontName, t.fontPoints)).family());

    // The template's place, at most wider.
    const QRect home = TemplateRect(c, metrics);
    const QRect got = label->geometry();
    EXPECT_EQ(got.topLeft(), home.topLeft());
    EXPECT_EQ(got.height(), home.height());
    EXPECT_GE(got.width(), home.width());

    const QString text = Shown(c);
    if (home.height() < 2 * metrics.lineSpacing()) {
      EXPECT_FALSE(label->wordWrap());
      if (textFits) {
        EXPECT_GE(got.width(), metrics.horizontalAdvance(text))
            << "needs " << metrics.horizontalAdvance(text) << " px, has " << got.width();
      }
    } else if (textFits) {
      const QRect laid = metrics.boundingRect(QRect(0, 0, got.width(), INT_MAX),
                                              Qt::TextWordWrap | Qt::AlignLeft, text);
      EXPECT_LE(laid.height(), got.height());
    }

    EXPECT_TRUE(dialog.rect().contains(got));
    for (std::size_t j = 0; j < t.controls.size(); ++j) {
      if (j == i) continue;
      const QWidget* other = children[qsizetype(j)];
      const bool container =
          qobject_cast<const QGroupBox*>(other) != nullptr && other->geometry().contains(home);
      if (container) {
        EXPECT_TRUE(other->geometry().contains(got)) << "leaves its group " << t.controls[j].text;
      } else {
        EXPECT_FALSE(got.intersects(other->geometry())) << "runs over " << t.controls[j].text;
      }
    }
  }
}

TEST(LabelFit, EveryLabelOfEveryTemplateShowsItsWholeTextInTheDialogFont) {
  ASSERT_FALSE(res::DialogTemplates().empty());
  for (const fw::DialogTemplate& t : res::DialogTemplates()) {
    SCOPED_TRACE(t.caption);
    ExpectLabelsFit(t);
  }
}

struct GrowCase {
  const char* name;
  int editX;  // dialog units; 0: no edit beside the label
  int boxCx;  // width of a group box round the label; 0: none
  int dialogCx;
};

void PrintTo(const GrowCase& g, std::ostream* os) { *os << g.name; }

class LabelGrowth : public ::testing::TestWithParam<GrowCase> {};

// A label far too narrow for its text grows to the right up to the first
// thing in the way: the control beside it, its group box's edge, or the
// dialog's; with room enough it takes just its text's width.
TEST_P(LabelGrowth, StopsAtTheFirstThingInTheWay) {
  const GrowCase& g = GetParam();
  fw::DialogTemplate t = {
      903,
      "Grow",
      g.dialogCx,
      60,
      res::kDialogFontName,
      res::kDialogFontPoints,
      0,
      {{ControlKind::Label, fw::IDC_STATIC, "A label that is much too long", 10, 20, 20, 10}}};
  if (g.editX > 0) {
    t.controls.push_back(
        {ControlKind::Edit, 1000, "", g.editX, 18, 30, 12, fw::WS_TABSTOP | fw::WS_BORDER});
  }
  if (g.boxCx > 0)
    t.controls.push_back({ControlKind::GroupBox, fw::IDC_STATIC, "", 5, 5, g.boxCx, 40});
  // An edit above the label's line is no obstacle.
  t.controls.push_back({ControlKind::Edit, 1001, "", 40, 2, 30, 12, fw::WS_TABSTOP});
  ExpectLabelsFit(t, false);

  fw::Dialog probe(t.id);
  fwqt::QtDialog dialog(probe, t);
  const QFontMetrics metrics(fwqt::DialogFont(t.fontName, t.fontPoints));
  const auto* label = dialog.findChildren<QLabel*>(Qt::FindDirectChildrenOnly).front();
  const int left = label->x();
  const int text = metrics.horizontalAdvance(QStringLiteral("A label that is much too long"));
  int limit = dialog.width();
  if (g.editX > 0) limit = std::min(limit, dialog.Control(1000)->x());
  for (const fw::ControlTemplate& c : t.controls) {
    if (c.kind == ControlKind::GroupBox) limit = std::min(limit, TemplateRect(c, metrics).right());
  }
  EXPECT_EQ(label->width(), std::min(limit - left, label->sizeHint().width()));
  EXPECT_GE(label->sizeHint().width(), text);
}

INSTANTIATE_TEST_SUITE_P(Obstacles, LabelGrowth,
                         ::testing::Values(GrowCase{"edit", 50, 0, 200},
                                           GrowCase{"groupbox", 0, 60, 200},
                                           GrowCase{"dialog", 0, 0, 70},
                                           GrowCase{"room", 0, 0, 300}),
                         [](const auto& info) { return std::string(info.param.name); });

// A label whose text changes while the dialog is open fits the new text.
TEST(LabelFit, ANewTextRefitsTheLabel) {
  fw::DialogTemplate t = {904,
                          "Refit",
                          200,
                          60,
                          res::kDialogFontName,
                          res::kDialogFontPoints,
                          0,
                          {{ControlKind::Label, 1005, "x", 10, 20, 20, 10},
                           {ControlKind::Edit, 1000, "", 120, 18, 30, 12, fw::WS_TABSTOP}}};
  fw::Dialog probe(t.id);
  fwqt::QtDialog dialog(probe, t);
  const int narrow = dialog.Control(1005)->width();
  dialog.SetControlText(1005, "a longer text than before");
  const QFontMetrics metrics(fwqt::DialogFont(t.fontName, t.fontPoints));
  EXPECT_GE(dialog.Control(1005)->width(),
            metrics.horizontalAdvance(QStringLiteral("a longer text than before")));
  dialog.SetControlText(1005, "x");
  EXPECT_EQ(dialog.Control(1005)->width(), narrow);
}

}  // namespace
