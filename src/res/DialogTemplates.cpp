// Dialog templates, control for control in tab order.
#include "res/Resources.h"
#include "res/resource.h"

namespace res {

namespace {

using fw::ControlKind;
using fw::ControlTemplate;
using fw::DialogTemplate;

// Shared by all the templates below, so a flag added or removed here changes the frame of every
// dialog at once.
constexpr unsigned kDialogStyle = fw::DS_MODALFRAME | fw::WS_CAPTION | fw::WS_SYSMENU;
// Shared by all edit fields. ES_AUTOHSCROLL, in its Win32 meaning, lets the text scroll sideways
// once it is wider than the box. That matters for narrow fields such as IDC_EDIT_FS, only 28 units
// wide, and for the lists of frequencies typed into IDC_EDIT_EDGES.
constexpr unsigned kEditStyle = fw::WS_BORDER | fw::WS_TABSTOP | fw::ES_AUTOHSCROLL;
// Push buttons take part in tabbing through this style. Radio buttons don't use it; they carry
// WS_GROUP and WS_TABSTOP one by one, because only some members of a group have them.
constexpr unsigned kButtonStyle = fw::WS_TABSTOP;
// Many controls of one dialog share this id, so it can't single one out. A label that code has to
// reach needs an id of its own, as IDC_STATIC_WRERR_REASON and IDC_STATIC_DESIGN_REPORT have.
constexpr int kStatic = fw::IDC_STATIC;

// The table is built on the first call and then kept, so it doesn't depend on the order in which
// static objects of different source files are initialised. It is const and never grows
// afterwards, which is what lets the functions below hand out pointers and spans into it.
const std::vector<DialogTemplate>& Templates() {
  // A row gives id, title, width, height, font, style and controls; a control gives kind, id,
  // text, x, y, width, height and optionally a style and an icon id. The icon in IDD_ABOUTBOX
  // spells out a style of 0 just to reach that last field. Positions count from the dialog's own
  // corner, so controls must fit its size: the last label of IDD_DESIGN ends at 310 + 30 = 340 of
  // 346, and another line below it needs a taller dialog. Limits quoted in labels, such as 1 to
  // 400 taps, are only text; this table enforces none of them.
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
      {IDD_DESIGN,
       "フィルタ設計",
       316,
       346,
       kDialogFontName,
       kDialogFontPoints,
       kDialogStyle,
       {
           {ControlKind::PushButton, fw::IDCANCEL, "閉じる", 256, 10, 50, 14, kButtonStyle},
           {ControlKind::GroupBox, kStatic, "帯域", 8, 6, 82, 70},
           {ControlKind::RadioButton, IDC_RADIO_LOWPASS, "ローパス", 16, 19, 68, 12,
            fw::WS_GROUP | fw::WS_TABSTOP},
           {ControlKind::RadioButton, IDC_RADIO_HIGHPASS, "ハイパス", 16, 33, 68, 12},
           {ControlKind::RadioButton, IDC_RADIO_BANDPASS, "バンドパス", 16, 47, 68, 12},
           {ControlKind::RadioButton, IDC_RADIO_BANDSTOP, "バンドストップ", 16, 61, 68, 12},
           {ControlKind::Label, IDC_STATIC_DESIGN_FS, "", 8, 84, 84, 24},
           {ControlKind::GroupBox, kStatic, "設計法", 96, 6, 152, 126},
           {ControlKind::RadioButton, IDC_RADIO_RECTANGULAR, "窓関数法（矩形窓）", 104, 19, 140, 12,
            fw::WS_GROUP | fw::WS_TABSTOP},
           {ControlKind::RadioButton, IDC_RADIO_HANN, "窓関数法（Hann窓）", 104, 33, 140, 12},
           {ControlKind::RadioButton, IDC_RADIO_HAMMING, "窓関数法（Hamming窓）", 104, 47, 140, 12},
           {ControlKind::RadioButton, IDC_RADIO_BLACKMAN, "窓関数法（Blackman窓）", 104, 61, 140,
            12},
           {ControlKind::RadioButton, IDC_RADIO_KAISER, "窓関数法（Kaiser窓、β指定）", 104, 75, 140,
            12},
           {ControlKind::RadioButton, IDC_RADIO_KAISER_EST, "Kaiser窓（減衰量と遷移幅から）", 104,
            89, 140, 12},
           {ControlKind::RadioButton, IDC_RADIO_EQUIRIPPLE, "等リップル（Parks-McClellan）", 104,
            103, 140, 12},
           {ControlKind::RadioButton, IDC_RADIO_LEASTSQ, "最小二乗法", 104, 117, 140, 12},
           {ControlKind::Label, kStatic, "タップ数 =", 8, 142, 80, 12},
           {ControlKind::Edit, IDC_EDIT_TAPS, "", 90, 140, 36, 13, kEditStyle},
           {ControlKind::Label, kStatic, "1～400、ハイパスとバンドストップは奇数", 134, 142, 176,
            12},
           {ControlKind::Label, kStatic, "周波数 [Hz] =", 8, 160, 80, 12},
           {ControlKind::Edit, IDC_EDIT_EDGES, "", 90, 158, 158, 13, kEditStyle},
           {ControlKind::Label, kStatic,
            "窓関数法は遮断周波数を1つか2つ、ほかは遷移帯の両端を2つか4つ", 8, 176, 302, 12},
           {ControlKind::Label, kStatic, "Kaiser β =", 8, 194, 80, 12},
           {ControlKind::Edit, IDC_EDIT_BETA, "", 90, 192, 36, 13, kEditStyle},
           {ControlKind::Label, kStatic, "遷移幅 [Hz] =", 150, 194, 80, 12},
           {ControlKind::Edit, IDC_EDIT_TRANSITION, "", 232, 192, 36, 13, kEditStyle},
           {ControlKind::Label, kStatic, "通過域リップル [dB] =", 8, 212, 80, 12},
           {ControlKind::Edit, IDC_EDIT_RIPPLE, "", 90, 210, 36, 13, kEditStyle},
           {ControlKind::Label, kStatic, "阻止域減衰 [dB] =", 150, 212, 80, 12},
           {ControlKind::Edit, IDC_EDIT_ATTEN, "", 232, 210, 36, 13, kEditStyle},
           {ControlKind::Label, kStatic,
            "等リップルと最小二乗法はリップルと減衰を0にすると重みが等しくなります", 8, 230, 302,
            12},
           {ControlKind::Label, IDC_STATIC_DESIGN_REPORT, "", 8, 248, 302, 58, fw::SS_NOPREFIX},
           {ControlKind::Label, IDC_STATIC_DESIGN_PROBLEM, "", 8, 310, 302, 30, fw::SS_NOPREFIX},
       }},
      {IDD_MEASURE,
       "測定値",
       222,
       100,
       kDialogFontName,
       kDialogFontPoints,
       kDialogStyle,
       {
           {ControlKind::DefPushButton, fw::IDOK, "OK", 164, 10, 50, 14, kButtonStyle},
           {ControlKind::PushButton, fw::IDCANCEL, "ｷｬﾝｾﾙ", 164, 30, 50, 14, kButtonStyle},
           {ControlKind::GroupBox, kStatic, "帯域", 8, 6, 82, 70},
           {ControlKind::RadioButton, IDC_RADIO_MEASURE_LOWPASS, "ローパス", 16, 19, 68, 12,
            fw::WS_GROUP | fw::WS_TABSTOP},
           {ControlKind::RadioButton, IDC_RADIO_MEASURE_HIGHPASS, "ハイパス", 16, 33, 68, 12},
           {ControlKind::RadioButton, IDC_RADIO_MEASURE_BANDPASS, "バンドパス", 16, 47, 68, 12},
           {ControlKind::RadioButton, IDC_RADIO_MEASURE_BANDSTOP, "バンドストップ", 16, 61, 68, 12},
           {ControlKind::Label, kStatic, "遷移帯の両端 [Hz] =", 8, 82, 70, 12},
           {ControlKind::Edit, IDC_EDIT_MEASURE_EDGES, "", 80, 80, 134, 13, kEditStyle},
       }},
      {IDD_QUANTIZE,
       "固定小数点化",
       222,
       150,
       kDialogFontName,
       kDialogFontPoints,
       kDialogStyle,
       {
           {ControlKind::DefPushButton, fw::IDOK, "OK", 164, 10, 50, 14, kButtonStyle},
           {ControlKind::PushButton, fw::IDCANCEL, "ｷｬﾝｾﾙ", 164, 30, 50, 14, kButtonStyle},
           {ControlKind::Label, kStatic, "語長 B [ビット] =", 8, 10, 76, 12},
           {ControlKind::Edit, IDC_EDIT_QUANT_BITS, "", 88, 8, 30, 13, kEditStyle},
           {ControlKind::Label, kStatic, "小数部 F [ビット] =", 8, 28, 76, 12},
           {ControlKind::Edit, IDC_EDIT_QUANT_FRAC, "", 88, 26, 30, 13, kEditStyle},
           {ControlKind::Label, kStatic, "B は 2～32、F は 0～B-1", 8, 44, 150, 12},
           {ControlKind::GroupBox, kStatic, "丸め", 8, 60, 100, 70},
           {ControlKind::RadioButton, IDC_RADIO_QUANT_NEAREST, "最近接（0から遠い側）", 14, 73, 92,
            12, fw::WS_GROUP | fw::WS_TABSTOP},
           {ControlKind::RadioButton, IDC_RADIO_QUANT_EVEN, "最近接（偶数側）", 14, 87, 92, 12},
           {ControlKind::RadioButton, IDC_RADIO_QUANT_FLOOR, "−∞方向", 14, 101, 92, 12},
           {ControlKind::RadioButton, IDC_RADIO_QUANT_ZERO, "0方向（切り捨て）", 14, 115, 92, 12},
           {ControlKind::GroupBox, kStatic, "オーバーフロー", 114, 60, 100, 42},
           {ControlKind::RadioButton, IDC_RADIO_QUANT_SATURATE, "飽和", 120, 73, 88, 12,
            fw::WS_GROUP | fw::WS_TABSTOP},
           {ControlKind::RadioButton, IDC_RADIO_QUANT_WRAP, "ラップアラウンド", 120, 87, 88, 12},
       }},
      {IDD_WRERR,
       "書き込みエラー",
       187,
       84,
       kDialogFontName,
       kDialogFontPoints,
       kDialogStyle,
       {
           {ControlKind::Label, kStatic,
            "書き込みに失敗しました。他のアプリケーションで使用中の可能性があります。", 12, 13, 106,
            32},
           {ControlKind::DefPushButton, fw::IDOK, "OK", 130, 21, 50, 14, kButtonStyle},
           // The system's reason, under the fixed text; filled by the dialog.
           {ControlKind::Label, IDC_STATIC_WRERR_REASON, "", 12, 50, 168, 28, fw::SS_NOPREFIX},
       }},
  };
  // WS_GROUP, as in Win32, opens a radio group that runs on in list order until the next control
  // with that flag. In IDD_QUANTIZE the four rounding choices start at IDC_RADIO_QUANT_NEAREST and
  // the two overflow choices at IDC_RADIO_QUANT_SATURATE; without the second flag all six would
  // exclude one another. List order also sets the tab order, whatever the positions: the edits of
  // IDD_RANGE lie at y = 24, 94, 46 and 116 in that order. Moving a row can therefore change both
  // grouping and tabbing.
  return templates;
}

}  // namespace

// The span views the static table without copying it, so it stays valid after the call, until
// static objects are destroyed at exit. Its order is that of the rows above.
std::span<const fw::DialogTemplate> DialogTemplates() { return Templates(); }

// Searches the rows from the top and returns the first match: IDD_FS passes three rows and stops
// at the fourth. Ids must therefore be unique, since a second row with the same id would never be
// found here. The caller gets a pointer into the static table and must not delete it.
const fw::DialogTemplate* FindDialogTemplate(int id) {
  // The loop variable has to be a reference: with a copy, the address returned below would point
  // to a local that is gone after the return.
  for (const auto& t : Templates()) {
    if (t.id == id) return &t;
  }
  // An unknown id is an ordinary outcome, not an error raised here, so callers must test for null
  // before using the result.
  return nullptr;
}

namespace {

// Offers this namespace's templates and strings through the fw::HostResources interface, so that
// code holding only that interface can look them up. It has no data of its own; both answers come
// from the tables of res.
class HostTable final : public fw::HostResources {
 public:
  const fw::DialogTemplate* FindDialogTemplate(int id) const override {
    // The res:: prefix is needed: inside the class the bare name finds this member first, and the
    // call would recurse without end.
    return res::FindDialogTemplate(id);
  }
  // The result is a view, not a copy, so it is good only as long as the text that res::String
  // refers to.
  std::string_view AppTitle() const override { return res::String(AFX_IDS_APP_TITLE); }
};

}  // namespace

// Returns the same object on each call, created on the first one. Callers may keep the reference
// but don't own it, and since the object is const they can only read through it.
const fw::HostResources& HostResourceTable() {
  static const HostTable table;
  return table;
}

}  // namespace res
