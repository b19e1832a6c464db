// Menu 128 and accelerator table 128.
#include "res/Menu.h"

#include "res/resource.h"

namespace res {

namespace {

// The four recent-file rows take consecutive ids from ID_FIR_RECENT_FIRST, 32884 to 32887. A fifth
// would be 32888, which is ID_WAVE_RECENT_FIRST, so the list can't grow without new numbers. The
// separator above them has a command of its own, unlike the {0, ""} rows, so that it can be found
// and hidden.
constexpr MenuItem kFirMenu[] = {
    {ID_FIR_LOAD, "係数読み込み(&L)"},
    {ID_FIR_IMPORT, "係数のインポート(&I)..."},
    {ID_FIR_FS, "サンプリング周波数(&S)"},
    {0, ""},
    {ID_FIR_DESIGN, "フィルタ設計(&D)"},
    {ID_FIR_SAVE, "係数書き込み(&W)"},
    {ID_FIR_EXPORT, "係数のエクスポート(&E)..."},
    {ID_FIR_QUANTIZE, "固定小数点化(&Q)..."},
    {0, ""},
    {ID_FIR_REF_KEEP, "比較用に保持(&K)"},
    {ID_FIR_REF_DROP, "比較の解除(&R)"},
    {ID_FIR_REF_SWAP, "入れ替え(&X)"},
    {0, ""},
    {ID_EDIT_UNDO, "元に戻す(&U)\tCtrl+Z"},
    {ID_EDIT_REDO, "やり直し(&Y)\tCtrl+Y"},
    {ID_FIR_RECENT_SEPARATOR, "-"},
    {ID_FIR_RECENT_FIRST, "&1"},
    {ID_FIR_RECENT_FIRST + 1, "&2"},
    {ID_FIR_RECENT_FIRST + 2, "&3"},
    {ID_FIR_RECENT_FIRST + 3, "&4"},
};

// The text after "\t" is a hint for the user; the key itself is bound in kAccelerators, so a
// change to Ctrl+1 here needs the same change there.
constexpr MenuItem kWaveMenu[] = {
    {ID_WAVE_READ, "Wave読み込み(&L)"},
    {ID_WAVE_WRITE, "Wave書き込み(&S)"},
    {ID_WAVE_FIXED, "固定小数点で処理(&X)"},
    {0, ""},
    {ID_WAVE_PLAY_INPUT, "入力の再生(&I)\tCtrl+1"},
    {ID_WAVE_PLAY_OUTPUT, "出力の再生(&O)\tCtrl+2"},
    {ID_WAVE_PLAY_REFERENCE, "参照の出力を再生(&R)\tCtrl+3"},
    {ID_WAVE_PLAY_STOP, "再生の停止(&T)\tEsc"},
    {ID_WAVE_RECENT_SEPARATOR, "-"},
    {ID_WAVE_RECENT_FIRST, "&1"},
    {ID_WAVE_RECENT_FIRST + 1, "&2"},
    {ID_WAVE_RECENT_FIRST + 2, "&3"},
    {ID_WAVE_RECENT_FIRST + 3, "&4"},
};

// The rows follow display modes 3 to 9, but the ids have a gap: 32814 is followed by 32816, as
// 32815 is ID_DRAW_MEASURE. A mode can't be had by subtracting one constant from the id.
constexpr MenuItem kAnalysisMenu[] = {
    {ID_DRAW_PHASE, "位相（連続）(&P)"},
    {ID_DRAW_DELAY, "群遅延(&G)"},
    {ID_DRAW_IMPULSE, "インパルス応答(&I)"},
    {ID_DRAW_STEP, "ステップ応答(&T)"},
    {ID_DRAW_ZEROS, "零点配置(&Z)"},
    {ID_DRAW_SPECTRUM, "スペクトル(&F)"},
    {ID_DRAW_SPECTRUM_WINDOW, "スペクトル（表示範囲）(&V)"},
};

constexpr MenuItem kWaveScaleMenu[] = {
    {ID_DRAW_WAVE_SCALE_TODAY, "従来の目盛り（16 ビットで 10000）(&T)"},
    {ID_DRAW_WAVE_SCALE_FILE, "ファイルのフルスケール（16 ビットで 32768）(&F)"},
};

// Two rows have command 0 and a submenu, which is what tells them from separators. Their spans
// point at the arrays above, so those must be defined first.
constexpr MenuItem kDrawMenu[] = {
    {ID_DRAW_SWITCH, "表示切替え(&S)"},
    {ID_DRAW_RANGE, "レンジ(&R)"},
    {ID_DRAW_CHANNEL, "チャンネル切替え(&C)"},
    {0, "波形の縦軸(&W)", kWaveScaleMenu},
    {0, "解析(&A)", kAnalysisMenu},
    {ID_DRAW_MEASURE, "測定値(&M)..."},
    {ID_DRAW_LOG_FREQ, "対数周波数軸(&L)"},
    {ID_DRAW_SAVE_VALUES, "表示中の値をCSVで保存(&V)..."},
};

constexpr MenuItem kPrintMenu[] = {
    {ID_FILE_PRINT, "印刷(&P)...\tCtrl+P"},
    {ID_FILE_PRINT_PREVIEW, "印刷ﾌﾟﾚﾋﾞｭｰ(&V)"},
    {ID_FILE_PRINT_SETUP, "ﾌﾟﾘﾝﾀの設定(&R)..."},
    {ID_FILE_SAVE_PICTURE, "画像として保存(&I)..."},
    {0, ""},
    {ID_APP_EXIT, "ｱﾌﾟﾘｹｰｼｮﾝの終了(&X)"},
};

constexpr MenuItem kViewMenu[] = {
    {ID_VIEW_TOOLBAR, "ﾂｰﾙ ﾊﾞｰ(&T)"},
    {ID_VIEW_STATUS_BAR, "ｽﾃｰﾀｽ ﾊﾞｰ(&S)"},
};

constexpr MenuItem kHelpMenu[] = {
    {ID_APP_ABOUT, "Tapwright のﾊﾞｰｼﾞｮﾝ情報(&A)..."},
};

constexpr PopupMenu kMainMenu[] = {
    {"FIRフィルタ(&F)", kFirMenu}, {"Waveファイル(&W)", kWaveMenu}, {"描画(&B)", kDrawMenu},
    {"印刷(&P)", kPrintMenu},      {"表示(&V)", kViewMenu},         {"ﾍﾙﾌﾟ(&H)", kHelpMenu},
};

constexpr unsigned kVirtCtrl = kAccelVirtKey | kAccelControl;
constexpr unsigned kVirtShift = kAccelVirtKey | kAccelShift;

// Key and flags must be matched together: VK_INSERT with 0x09 (Ctrl) copies, with 0x05 (Shift)
// pastes. Undo, cut, copy and paste have two rows each. ID_WAVE_PLAY_TOGGLE and the pane commands
// have keys but no menu row.
constexpr Accelerator kAccelerators[] = {
    {'N', kVirtCtrl, ID_FILE_NEW},
    {'O', kVirtCtrl, ID_FILE_OPEN},
    {'S', kVirtCtrl, ID_FILE_SAVE},
    {'P', kVirtCtrl, ID_FILE_PRINT},
    {'Z', kVirtCtrl, ID_EDIT_UNDO},
    {'Y', kVirtCtrl, ID_EDIT_REDO},
    {'X', kVirtCtrl, ID_EDIT_CUT},
    {'C', kVirtCtrl, ID_EDIT_COPY},
    {'V', kVirtCtrl, ID_EDIT_PASTE},
    {VK_BACK, kAccelVirtKey | kAccelAlt, ID_EDIT_UNDO},
    {VK_DELETE, kVirtShift, ID_EDIT_CUT},
    {VK_INSERT, kVirtCtrl, ID_EDIT_COPY},
    {VK_INSERT, kVirtShift, ID_EDIT_PASTE},
    {VK_F6, kAccelVirtKey, ID_NEXT_PANE},
    {VK_F6, kVirtShift, ID_PREV_PANE},
    {'1', kVirtCtrl, ID_WAVE_PLAY_INPUT},
    {'2', kVirtCtrl, ID_WAVE_PLAY_OUTPUT},
    {'3', kVirtCtrl, ID_WAVE_PLAY_REFERENCE},
    {VK_ESCAPE, kAccelVirtKey, ID_WAVE_PLAY_STOP},
    {VK_SPACE, kAccelVirtKey, ID_WAVE_PLAY_TOGGLE},
};

}  // namespace

// The span points into a table of static storage, so it stays valid for the whole run.
std::span<const PopupMenu> MainMenu() { return kMainMenu; }

std::span<const Accelerator> Accelerators() { return kAccelerators; }

}  // namespace res
