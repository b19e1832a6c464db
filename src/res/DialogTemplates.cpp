// Dialog templates, control for control in tab order.
#include "res/Resources.h"
#include "res/resource.h"

namespace res {

namespace {

using fw::ControlKind;
using fw::ControlTemplate;
using fw::DialogTemplate;

constexpr unsigned kDialogStyle = fw::DS_MODALFRAME | fw::WS_CAPTION | fw::WS_SYSMENU;
constexpr unsigned kEditStyle = fw::WS_BORDER | fw::WS_TABSTOP | fw::ES_AUTOHSCROLL;
constexpr unsigned kButtonStyle = fw::WS_TABSTOP;
constexpr int kStatic = fw::IDC_STATIC;

const std::vector<DialogTemplate>& Templates() {
  static const std::vector<DialogTemplate> templates = {
      {IDD_ABOUTBOX,
       "Tapwrightのﾊﾞｰｼﾞｮﾝ情報",
       235,
       55,
       kDialogFontName,
       kDialogFontPoints,
       kDialogStyle,
       {
           {ControlKind::Icon, kStatic, "", 11, 17, 20, 20, 0, IDR_MAINFRAME},
           {ControlKind::Label, kStatic, "Tapwright Version 1.0", 40, 10, 119, 8, fw::SS_NOPREFIX},
           {ControlKind::Label, kStatic, "© 2026 Tapwright の開発者", 40, 25, 119, 8},
           {ControlKind::DefPushButton, fw::IDOK, "OK", 178, 7, 50, 14,
            fw::WS_GROUP | kButtonStyle},
       }},
      {IDD_RANGE,
       "レンジ",
       191,
       155,
       kDialogFontName,
       kDialogFontPoints,
       kDialogStyle,
       {
           {ControlKind::DefPushButton, fw::IDOK, "OK", 127, 54, 50, 14, kButtonStyle},
           {ControlKind::PushButton, fw::IDCANCEL, "ｷｬﾝｾﾙ", 127, 85, 50, 14, kButtonStyle},
           {ControlKind::GroupBox, kStatic, "周波数特性のレンジ", 13, 7, 103, 64},
           {ControlKind::Label, kStatic, "Y軸 max =", 18, 27, 41, 14},
           {ControlKind::Edit, IDC_EDIT_FREQ_YMAX, "", 66, 24, 31, 14, kEditStyle},
           {ControlKind::GroupBox, kStatic, "係数のレンジ", 13, 79, 103, 63},
           {ControlKind::Label, kStatic, "Y軸 max =", 18, 97, 41, 14},
           {ControlKind::Edit, IDC_EDIT_COEFF_YMAX, "", 66, 94, 31, 14, kEditStyle},
           {ControlKind::Label, kStatic, "Y軸 offset =", 18, 49, 41, 14},
           {ControlKind::Edit, IDC_EDIT_FREQ_YOFFSET, "", 66, 46, 31, 14, kEditStyle},
           {ControlKind::Label, kStatic, "X軸 offset =", 18, 120, 45, 14},
           {ControlKind::Edit, IDC_EDIT_COEFF_XOFFSET, "", 66, 116, 31, 14, kEditStyle},
       }},
      {IDD_DISP,
       "表示",
       174,
       82,
       kDialogFontName,
       kDialogFontPoints,
       kDialogStyle,
       {
           {ControlKind::DefPushButton, fw::IDOK, "OK", 107, 21, 50, 14, kButtonStyle},
           {ControlKind::PushButton, fw::IDCANCEL, "ｷｬﾝｾﾙ", 107, 47, 50, 14, kButtonStyle},
           {ControlKind::RadioButton, IDC_RADIO_FREQ, "周波数特性", 22, 13, 59, 16, fw::WS_GROUP},
           {ControlKind::RadioButton, IDC_RADIO_COEFF, "係数", 22, 34, 59, 16},
           {ControlKind::RadioButton, IDC_RADIO_WAVE, "入出力特性", 22, 55, 59, 16, fw::WS_TABSTOP},
       }},
      {IDD_FS,
       "サンプリング周波数",
       187,
       89,
       kDialogFontName,
       kDialogFontPoints,
       kDialogStyle,
       {
           {ControlKind::DefPushButton, fw::IDOK, "OK", 38, 57, 50, 14, kButtonStyle},
           {ControlKind::PushButton, fw::IDCANCEL, "ｷｬﾝｾﾙ", 107, 58, 50, 14, kButtonStyle},
           {ControlKind::Label, kStatic, "サンプリング周波数 fs =", 13, 22, 79, 13},
           {ControlKind::Edit, IDC_EDIT_FS, "", 101, 20, 28, 13, kEditStyle},
           {ControlKind::Label, kStatic, "[Hz]", 138, 22, 22, 13},
       }},
      {IDD_WRERR,
       "書き込みエラー",
       187,
       54,
       kDialogFontName,
       kDialogFontPoints,
       kDialogStyle,
       {
           {ControlKind::Label, kStatic,
            "書き込みに失敗しました。他のアプリケーションで使用中の可能性があります。", 12, 13, 106,
            32},
           {ControlKind::DefPushButton, fw::IDOK, "OK", 130, 21, 50, 14, kButtonStyle},
       }},
  };
  return templates;
}

}  // namespace

std::span<const fw::DialogTemplate> DialogTemplates() { return Templates(); }

const fw::DialogTemplate* FindDialogTemplate(int id) {
  for (const auto& t : Templates()) {
    if (t.id == id) return &t;
  }
  return nullptr;
}

namespace {

class HostTable final : public fw::HostResources {
 public:
  const fw::DialogTemplate* FindDialogTemplate(int id) const override {
    return res::FindDialogTemplate(id);
  }
  std::string_view AppTitle() const override { return res::String(AFX_IDS_APP_TITLE); }
};

}  // namespace

const fw::HostResources& HostResourceTable() {
  static const HostTable table;
  return table;
}

}  // namespace res
