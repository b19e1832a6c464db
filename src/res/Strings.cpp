// The string table: status-bar prompts ("prompt\ntooltip") and the texts
// the framework shows.
#include <map>

#include "res/Resources.h"
#include "res/resource.h"

namespace res {

namespace {

// Built on the first call and then kept, so a caller that runs during static initialisation still
// finds it filled. The language makes that construction happen once even if threads call together.
// The IDR_MAINFRAME row has seven fields split by six '\n', some of them empty; their places
// count, so an empty one can't be dropped.
const std::map<int, std::string_view>& Table() {
  // Rows may stand in any order, as the map sorts them by id, but an id may appear only once: of
  // two rows with the same id the map keeps one and reports nothing. Some ids stand as plain
  // numbers though resource.h names them, such as 57600 (ID_FILE_NEW) and 57644 (ID_EDIT_REDO), so
  // look for both forms before adding a row. The indicators and rows 57616 to 57631 have no '\n'
  // and so no tooltip part; code that splits a text must accept that.
  static const std::map<int, std::string_view> table = {
      {IDR_MAINFRAME, "Tapwright\n\nTapwri\n\n\nTapwright.Document\nTapwri Document"},
      {AFX_IDS_APP_TITLE, "Tapwright"},
      {AFX_IDS_IDLEMESSAGE, "ﾚﾃﾞｨ"},
      {57600, "新規にﾌｧｲﾙを作成\n新規ﾌｧｲﾙ"},
      {57601, "既存のﾌｧｲﾙを開く\n開く"},
      {57602, "作業中のﾌｧｲﾙを閉じる\n閉じる"},
      {57603, "作業中のﾌｧｲﾙを保存\n保存"},
      {57604, "作業中のﾌｧｲﾙを新しい名前で保存\n名前を付けて保存"},
      {57605, "印刷ｵﾌﾟｼｮﾝの変更\nﾍﾟｰｼﾞ ﾚｲｱｳﾄ"},
      {ID_FILE_PRINT_SETUP, "ﾌﾟﾘﾝﾀ/印刷ｵﾌﾟｼｮﾝの変更\n印刷設定"},
      {ID_FILE_PRINT, "作業中のﾌｧｲﾙを印刷\n印刷"},
      {ID_FILE_PRINT_PREVIEW, "印刷ｲﾒｰｼﾞを表示\n印刷ﾌﾟﾚﾋﾞｭｰ"},
      {57616, "指定のﾌｧｲﾙを開く"},
      {57617, "指定のﾌｧｲﾙを開く"},
      {57618, "指定のﾌｧｲﾙを開く"},
      {57619, "指定のﾌｧｲﾙを開く"},
      {57620, "指定のﾌｧｲﾙを開く"},
      {57621, "指定のﾌｧｲﾙを開く"},
      {57622, "指定のﾌｧｲﾙを開く"},
      {57623, "指定のﾌｧｲﾙを開く"},
      {57624, "指定のﾌｧｲﾙを開く"},
      {57625, "指定のﾌｧｲﾙを開く"},
      {57626, "指定のﾌｧｲﾙを開く"},
      {57627, "指定のﾌｧｲﾙを開く"},
      {57628, "指定のﾌｧｲﾙを開く"},
      {57629, "指定のﾌｧｲﾙを開く"},
      {57630, "指定のﾌｧｲﾙを開く"},
      {57631, "指定のﾌｧｲﾙを開く"},
      {57632, "選択範囲を消去\n消去"},
      {57633, "すべて消去\nすべて消去"},
      {ID_EDIT_COPY, "選択範囲をｺﾋﾟｰしてｸﾘｯﾌﾟﾎﾞｰﾄﾞに保存\nｺﾋﾟｰ"},
      {ID_EDIT_CUT, "選択範囲を切り取ってｸﾘｯﾌﾟﾎﾞｰﾄﾞに保存\n切り取り"},
      {57636, "指定した文字列の検索\n検索"},
      {ID_EDIT_PASTE, "ｸﾘｯﾌﾟﾎﾞｰﾄﾞの内容を貼り付け\n貼り付け"},
      {57640, "直前に行った動作を繰り返す\n繰り返し"},
      {57641, "指定した文字列を他の文字列で置換\n置換"},
      {57642, "ﾌｧｲﾙ内のすべてを選択\nすべて選択"},
      {ID_EDIT_UNDO, "直前に行った動作を元に戻す\n元に戻す"},
      {57644, "取り消した操作をやり直す\nやり直し"},
      {57653, "作業中のｳｨﾝﾄﾞｳを複数のﾍﾟｲﾝに分割\n分割"},
      {ID_APP_ABOUT, "ﾌﾟﾛｸﾞﾗﾑの情報、ﾊﾞｰｼﾞｮﾝそして著作権を表示\nﾊﾞｰｼﾞｮﾝ情報"},
      {ID_APP_EXIT, "ｱﾌﾟﾘｹｰｼｮﾝを終了し、ﾌｧｲﾙの保存を指示\n終了"},
      {ID_NEXT_PANE, "次のｳｨﾝﾄﾞｳ ﾍﾟｲﾝに切り替え\n次のﾍﾟｲﾝ"},
      {ID_PREV_PANE, "前のｳｨﾝﾄﾞｳ ﾍﾟｲﾝに切り替え\n前のﾍﾟｲﾝ"},
      {ID_INDICATOR_EXT, "EXT"},
      {ID_INDICATOR_CAPS, "CAP"},
      {ID_INDICATOR_NUM, "NUM"},
      {ID_INDICATOR_SCRL, "SCRL"},
      {ID_INDICATOR_OVR, "上書"},
      {ID_INDICATOR_REC, "記録"},
      {ID_INDICATOR_KANA, "ｶﾅ"},
      {ID_VIEW_TOOLBAR, "ﾂｰﾙ ﾊﾞｰの 表示/非表示\nﾂｰﾙ ﾊﾞｰの表示切り替え"},
      {ID_VIEW_STATUS_BAR, "ｽﾃｰﾀｽ ﾊﾞｰの 表示/非表示\nｽﾃｰﾀｽ ﾊﾞｰの表示切り替え"},
      {61184, "ｳｨﾝﾄﾞｳのｻｲｽﾞを変更"},
      {61185, "ｳｨﾝﾄﾞｳの位置を変更"},
      {61186, "ｳｨﾝﾄﾞｳをｱｲｺﾝ化"},
      {61187, "ｳｨﾝﾄﾞｳを最大表示"},
      {61188, "次のｳｨﾝﾄﾞｳに切り替え"},
      {61189, "前のｳｨﾝﾄﾞｳに切り替え"},
      {61190, "作業中のｳｨﾝﾄﾞｳを閉じ、変更したﾌｧｲﾙの保存を指示"},
      {61202, "ｳｨﾝﾄﾞｳを通常のｻｲｽﾞに戻す"},
      {61203, "ﾀｽｸ一覧をｱｸﾃｨﾌﾞにする"},
      {ID_FIR_DESIGN, "フィルタを設計して係数にする\nフィルタ設計"},
      {ID_FIR_SAVE, "今の係数を係数ファイルに書き込む\n係数書き込み"},
      {ID_FILE_SAVE_PICTURE, "今の画面を画像（PNG、SVG、PDF）として保存する\n画像として保存"},
      {ID_FIR_IMPORT,
       "ほかのツールが書いた係数のファイル（CSV、MATLAB、numpy など）を読み込む\n係数のインポート"},
      {ID_FIR_EXPORT,
       "今の係数をほかのツールの形式（CSV、C、MATLAB、Python、JSON）で書き出す\n係数のエクスポー"
       "ト"},
      {ID_DRAW_PHASE, "連続した位相を表示する\n位相（連続）"},
      {ID_DRAW_DELAY, "群遅延と位相遅延を表示する\n群遅延"},
      {ID_DRAW_IMPULSE, "インパルス応答を表示する\nインパルス応答"},
      {ID_DRAW_STEP, "ステップ応答を表示する\nステップ応答"},
      {ID_DRAW_ZEROS, "零点をz平面に表示する\n零点配置"},
      {ID_DRAW_SPECTRUM, "信号全体の入力と出力のパワースペクトルを表示する\nスペクトル"},
      {ID_DRAW_SPECTRUM_WINDOW,
       "波形画面の表示範囲の入力と出力のパワースペクトルを表示する\nスペクトル（表示範囲）"},
      {ID_DRAW_MEASURE, "通過域と阻止域の特性を測る\n測定値"},
      {ID_DRAW_WAVE_SCALE_TODAY,
       "波形を形式ごとの従来の目盛り（16 ビットで 10000、8 ビットで 100）で描く\n従来の目盛り"},
      {ID_DRAW_WAVE_SCALE_FILE,
       "波形をファイルのフルスケール（16 ビットで 32768、浮動小数点で 1.0）で描く\nファイルのフルス"
       "ケール"},
      {ID_FIR_RECENT_FIRST, "この係数ファイルを読み込む\n最近の係数ファイル"},
      {ID_FIR_RECENT_FIRST + 1, "この係数ファイルを読み込む\n最近の係数ファイル"},
      {ID_FIR_RECENT_FIRST + 2, "この係数ファイルを読み込む\n最近の係数ファイル"},
      {ID_FIR_RECENT_FIRST + 3, "この係数ファイルを読み込む\n最近の係数ファイル"},
      {ID_WAVE_RECENT_FIRST, "このWaveファイルを読み込む\n最近のWaveファイル"},
      {ID_WAVE_RECENT_FIRST + 1, "このWaveファイルを読み込む\n最近のWaveファイル"},
      {ID_WAVE_RECENT_FIRST + 2, "このWaveファイルを読み込む\n最近のWaveファイル"},
      {ID_WAVE_RECENT_FIRST + 3, "このWaveファイルを読み込む\n最近のWaveファイル"},
      {ID_DRAW_SAVE_VALUES, "今の画面に描いている値を CSV ファイルに保存する\n表示中の値を保存"},
      {ID_DRAW_LOG_FREQ, "周波数軸を対数目盛にする\n対数周波数軸"},
      {ID_FIR_REF_KEEP, "今の係数を比較用に保持する\n比較用に保持"},
      {ID_FIR_REF_DROP, "比較用に保持した係数を捨てる\n比較の解除"},
      {ID_FIR_REF_SWAP, "今の係数と比較用の係数を入れ替える\n入れ替え"},
      {ID_FIR_QUANTIZE,
       "今の係数を固定小数点の整数に丸め、元の係数を比較用に保持する\n固定小数点化"},
      {ID_WAVE_FIXED,
       "フィルタ処理を固定小数点のハードウェアと同じ整数演算で行う\n固定小数点で処理"},
      {ID_WAVE_PLAY_REFERENCE, "比較用に保持した係数の出力を再生する\n参照の出力を再生"},
      {AFX_IDS_PREVIEW_CLOSE, "印刷ﾌﾟﾚﾋﾞｭｰ ﾓｰﾄﾞの終わり\nﾌﾟﾚﾋﾞｭｰのｷｬﾝｾﾙ"},
  };
  return table;
}

}  // namespace

// The view refers to a string literal, not to the map's own storage, so callers may keep it. Not
// every command has a row: String(ID_FIR_LOAD) looks for 32771, finds none and gives an empty
// view.
std::string_view String(int id) {
  const auto& table = Table();
  auto it = table.find(id);
  // A default view has a null data() as well as size 0, so callers should test empty() before they
  // hand data() to a C function. No row has an empty text, so an empty result does mean that the
  // id is absent.
  return it == table.end() ? std::string_view() : it->second;
}

}  // namespace res
