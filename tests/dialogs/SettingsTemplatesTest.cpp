// The templates of the three settings dialogs, control for control, and the
// layout rules they share.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "res/Resources.h"
#include "res/resource.h"

namespace {

using fw::ControlKind;

// The text, position and size are literals, so a moved or reworded control fails by itself. Style
// bits have no field here; the tests further down check those.
struct ExpectedControl {
  ControlKind kind;
  int id;
  std::string text;
  int x, y, cx, cy;
};

struct ExpectedDialog {
  int id;
  std::string caption;
  int cx, cy;
  std::vector<ExpectedControl> controls;  // in tab order
};

// Labels and group boxes share this one id, so a control cannot be looked up by id alone. The
// tests therefore address controls by their position in the list.
constexpr int kStatic = fw::IDC_STATIC;

// The order of each list matters, because the controls are compared index by index. Ids are unique
// only within one dialog: 1002 is an edit in IDD_FS and IDD_RANGE but a radio button in IDD_DISP.
// Moving an entry of IDD_RANGE also breaks the fixed indices used by
// EachGroupBoxHoldsItsEditsAndLabels.
std::vector<ExpectedDialog> Expected() {
  return {
      {IDD_FS,
       "サンプリング周波数",
       187,
       89,
       {{ControlKind::DefPushButton, 1, "OK", 38, 57, 50, 14},
        {ControlKind::PushButton, 2, "ｷｬﾝｾﾙ", 107, 58, 50, 14},
        {ControlKind::Label, kStatic, "サンプリング周波数 fs =", 13, 22, 79, 13},
        {ControlKind::Edit, 1002, "", 101, 20, 28, 13},
        {ControlKind::Label, kStatic, "[Hz]", 138, 22, 22, 13}}},
      {IDD_DISP,
       "表示",
       174,
       82,
       {{ControlKind::DefPushButton, 1, "OK", 107, 21, 50, 14},
        {ControlKind::PushButton, 2, "ｷｬﾝｾﾙ", 107, 47, 50, 14},
        {ControlKind::RadioButton, 1001, "周波数特性", 22, 13, 59, 16},
        {ControlKind::RadioButton, 1002, "係数", 22, 34, 59, 16},
        {ControlKind::RadioButton, 1003, "入出力特性", 22, 55, 59, 16}}},
      {IDD_RANGE,
       "レンジ",
       191,
       155,
       {{ControlKind::DefPushButton, 1, "OK", 127, 54, 50, 14},
        {ControlKind::PushButton, 2, "ｷｬﾝｾﾙ", 127, 85, 50, 14},
        {ControlKind::GroupBox, kStatic, "周波数特性のレンジ", 13, 7, 103, 64},
        {ControlKind::Label, kStatic, "Y軸 max =", 18, 27, 41, 14},
        {ControlKind::Edit, 1000, "", 66, 24, 31, 14},
        {ControlKind::GroupBox, kStatic, "係数のレンジ", 13, 79, 103, 63},
        {ControlKind::Label, kStatic, "Y軸 max =", 18, 97, 41, 14},
        {ControlKind::Edit, 1001, "", 66, 94, 31, 14},
        {ControlKind::Label, kStatic, "Y軸 offset =", 18, 49, 41, 14},
        {ControlKind::Edit, 1002, "", 66, 46, 31, 14},
        {ControlKind::Label, kStatic, "X軸 offset =", 18, 120, 45, 14},
        {ControlKind::Edit, 1003, "", 66, 116, 31, 14}}},
  };
}

class SettingsTemplate : public ::testing::TestWithParam<ExpectedDialog> {};

TEST_P(SettingsTemplate, MatchesItsLayoutControlForControl) {
  const ExpectedDialog& e = GetParam();
  // A dialog that is not found must end the test at the assertion below, since every later check
  // reads through this pointer.
  const fw::DialogTemplate* t = res::FindDialogTemplate(e.id);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->caption, e.caption);
  EXPECT_EQ(t->cx, e.cx);
  EXPECT_EQ(t->cy, e.cy);
  EXPECT_EQ(t->fontName, "ＭＳ Ｐゴシック");
  EXPECT_EQ(t->fontPoints, 9);
  // Masking with the three flags first lets the template carry other style bits without failing.
  EXPECT_EQ(t->style & (fw::DS_MODALFRAME | fw::WS_CAPTION | fw::WS_SYSMENU),
            fw::DS_MODALFRAME | fw::WS_CAPTION | fw::WS_SYSMENU);
  // This has to be an ASSERT: the loop indexes both lists by the same i, and a template with fewer
  // controls would be read past its end.
  ASSERT_EQ(t->controls.size(), e.controls.size());
  for (std::size_t i = 0; i < e.controls.size(); ++i) {
    const auto& got = t->controls[i];
    const auto& want = e.controls[i];
    // Several controls share the static id and even the same text, such as the two "Y軸 max ="
    // labels, so the index is what tells them apart in a failure message.
    SCOPED_TRACE("control " + std::to_string(i) + " " + want.text);
    EXPECT_EQ(got.kind, want.kind);
    EXPECT_EQ(got.id, want.id);
    EXPECT_EQ(got.text, want.text);
    EXPECT_EQ(got.x, want.x);
    EXPECT_EQ(got.y, want.y);
    EXPECT_EQ(got.cx, want.cx);
    EXPECT_EQ(got.cy, want.cy);
  }
}

// Edits have a border, scroll and are tab stops; OK and Cancel are tab
// stops; labels and group boxes are not.
TEST_P(SettingsTemplate, TabStopsAndEditStyles) {
  const fw::DialogTemplate* t = res::FindDialogTemplate(GetParam().id);
  ASSERT_NE(t, nullptr);
  for (const auto& c : t->controls) {
    SCOPED_TRACE(c.text + " " + std::to_string(c.id));
    const bool tabStop = (c.style & fw::WS_TABSTOP) != 0;
    switch (c.kind) {
      case ControlKind::Edit:
        EXPECT_EQ(c.style & (fw::WS_BORDER | fw::WS_TABSTOP | fw::ES_AUTOHSCROLL),
                  fw::WS_BORDER | fw::WS_TABSTOP | fw::ES_AUTOHSCROLL);
        break;
      case ControlKind::DefPushButton:
      case ControlKind::PushButton:
        EXPECT_TRUE(tabStop);
        break;
      case ControlKind::Label:
      case ControlKind::GroupBox:
        EXPECT_FALSE(tabStop);
        break;
      // Radio buttons land here, because whether one is a tab stop depends on its place in the
      // group; the DisplayTemplate test covers that.
      default:
        break;
    }
  }
}

// The dialog id serves as the test name because GoogleTest accepts only letters, digits and
// underscores there, which rules out the Japanese captions. The ids must differ, as names have to
// be unique.
INSTANTIATE_TEST_SUITE_P(Dialogs, SettingsTemplate, ::testing::ValuesIn(Expected()),
                         [](const auto& info) { return std::to_string(info.param.id); });

// One radio group from 1001 to the end; only the last button is a tab stop,
// and no later control starts a new group that would cut it short.
TEST(DisplayTemplate, RadioGroupStartsAt1001AndOnly1003IsATabStop) {
  const fw::DialogTemplate* t = res::FindDialogTemplate(IDD_DISP);
  ASSERT_NE(t, nullptr);
  std::vector<unsigned> radioStyles;
  for (const auto& c : t->controls) {
    if (c.kind == ControlKind::RadioButton)
      radioStyles.push_back(c.style & (fw::WS_GROUP | fw::WS_TABSTOP));
  }
  // The vector compares count, order and bits at once: button 1001 carries WS_GROUP, 1002 neither
  // flag, and 1003 WS_TABSTOP. A fourth radio button would fail as well.
  EXPECT_EQ(radioStyles, (std::vector<unsigned>{fw::WS_GROUP, 0u, fw::WS_TABSTOP}));
}

// Touching edges count as inside. Edit 1000 spans x 66 to 97 and y 24 to 38, which lies within the
// frequency group's 13 to 116 and 7 to 71; the coefficient group starts at y 79, so it does not
// hold that edit.
bool Inside(const fw::ControlTemplate& inner, const fw::ControlTemplate& outer) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.cx <= outer.x + outer.cx &&
         inner.y + inner.cy <= outer.y + outer.cy;
}

// The frequency-response group holds 1000 and 1002, the coefficient group
// 1001 and 1003, each with the label on its left.
TEST(RangeTemplate, EachGroupBoxHoldsItsEditsAndLabels) {
  const fw::DialogTemplate* t = res::FindDialogTemplate(IDD_RANGE);
  ASSERT_NE(t, nullptr);
  const auto& c = t->controls;
  // Both boxes are found by position in the template, and the two kind assertions stop the test if
  // a reordering puts something else there.
  const auto& freqGroup = c[2];
  const auto& coeffGroup = c[5];
  ASSERT_EQ(freqGroup.kind, ControlKind::GroupBox);
  ASSERT_EQ(coeffGroup.kind, ControlKind::GroupBox);
  // These are the label and edit of 1000, then those of 1002. The second pair comes after the
  // coefficient box in the list, so list order does not show which group a control belongs to; the
  // rectangles do.
  for (std::size_t i : {3u, 4u, 8u, 9u}) {
    EXPECT_TRUE(Inside(c[i], freqGroup)) << c[i].text << c[i].id;
    EXPECT_FALSE(Inside(c[i], coeffGroup)) << c[i].text << c[i].id;
  }
  for (std::size_t i : {6u, 7u, 10u, 11u}) {
    EXPECT_TRUE(Inside(c[i], coeffGroup)) << c[i].text << c[i].id;
    EXPECT_FALSE(Inside(c[i], freqGroup)) << c[i].text << c[i].id;
  }
}

}  // namespace
