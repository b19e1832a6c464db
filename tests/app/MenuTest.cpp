// The real menu bar and accelerators of the main window, offscreen, against
// tables written out here from the resource descriptions.
#include <gtest/gtest.h>

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <vector>

#include "AppTestSupport.h"
#include "res/resource.h"
#include "view/TapwrightView.h"

namespace {

// One expected menu row. The texts hold the & of their mnemonics, and shortcut is in Qt's portable
// form, empty for none. Rows that leave out enabled expect an item that is enabled at start.
struct Item {
  int command;  // 0: separator, or a submenu with items
  QString text;
  QString shortcut;
  QString statusTip;
  bool enabled = true;  // at start, with no signal read
  std::vector<Item> submenu = {};
};

// One menu of the bar, with its rows in the order they must appear.
struct Popup {
  QString title;
  std::vector<Item> items;
};

// The table is built on the first call and shared after that. Its order is part of the test, since
// menus and rows are compared by position. A row of 0 with empty texts is a separator; a 0 with a
// title and nested rows is a submenu.
const std::vector<Popup>& ExpectedMenus() {
  static const std::vector<Popup> menus = {
      {"FIRフィルタ(&F)",
       {{ID_FIR_LOAD, "係数読み込み(&L)", "", ""},
        {ID_FIR_IMPORT, "係数のインポート(&I)...", "",
         "ほかのツールが書いた係数のファイル（CSV、MATLAB、numpy など）を読み込む"},
        {ID_FIR_FS, "サンプリング周波数(&S)", "", ""},
        {0, "", "", ""},
        {ID_FIR_DESIGN, "フィルタ設計(&D)", "", "フィルタを設計して係数にする"},
        {ID_FIR_SAVE, "係数書き込み(&W)", "", "今の係数を係数ファイルに書き込む"},
        {ID_FIR_EXPORT, "係数のエクスポート(&E)...", "",
         "今の係数をほかのツールの形式（CSV、C、MATLAB、Python、JSON）で書き出す"},
        {ID_FIR_QUANTIZE, "固定小数点化(&Q)...", "",
         "今の係数を固定小数点の整数に丸め、元の係数を比較用に保持する", false},
        {0, "", "", ""},
        {ID_FIR_REF_KEEP, "比較用に保持(&K)", "", "今の係数を比較用に保持する", false},
        {ID_FIR_REF_DROP, "比較の解除(&R)", "", "比較用に保持した係数を捨てる", false},
        {ID_FIR_REF_SWAP, "入れ替え(&X)", "", "今の係数と比較用の係数を入れ替える", false},
        {0, "", "", ""},
        {ID_EDIT_UNDO, "元に戻す(&U)", "Ctrl+Z", "直前に行った動作を元に戻す", false},
        {ID_EDIT_REDO, "やり直し(&Y)", "Ctrl+Y", "取り消した操作をやり直す", false}}},
      {"Waveファイル(&W)",
       {{ID_WAVE_READ, "Wave読み込み(&L)", "", ""},
        {ID_WAVE_WRITE, "Wave書き込み(&S)", "", ""},
        {ID_WAVE_FIXED, "固定小数点で処理(&X)", "",
         "フィルタ処理を固定小数点のハードウェアと同じ整数演算で行う", false},
        {0, "", "", ""},
        {ID_WAVE_PLAY_INPUT, "入力の再生(&I)", "Ctrl+1", "", false},
        {ID_WAVE_PLAY_OUTPUT, "出力の再生(&O)", "Ctrl+2", "", false},
        {ID_WAVE_PLAY_REFERENCE, "参照の出力を再生(&R)", "Ctrl+3",
         "比較用に保持した係数の出力を再生する", false},
        {ID_WAVE_PLAY_STOP, "再生の停止(&T)", "Esc", "", false}}},
      {"描画(&B)",
       {{ID_DRAW_SWITCH, "表示切替え(&S)", "", ""},
        {ID_DRAW_RANGE, "レンジ(&R)", "", ""},
        {ID_DRAW_CHANNEL, "チャンネル切替え(&C)", "", "", false},
        {0,
         "波形の縦軸(&W)",
         "",
         "",
         true,
         {{ID_DRAW_WAVE_SCALE_TODAY, "従来の目盛り（16 ビットで 10000）(&T)", "",
           "波形を形式ごとの従来の目盛り（16 ビットで 10000、8 ビットで 100）で描く"},
          {ID_DRAW_WAVE_SCALE_FILE, "ファイルのフルスケール（16 ビットで 32768）(&F)", "",
           "波形をファイルのフルスケール（16 ビットで 32768、浮動小数点で 1.0）で描く"}}},
        {0,
         "解析(&A)",
         "",
         "",
         true,
         {{ID_DRAW_PHASE, "位相（連続）(&P)", "", "連続した位相を表示する"},
          {ID_DRAW_DELAY, "群遅延(&G)", "", "群遅延と位相遅延を表示する"},
          {ID_DRAW_IMPULSE, "インパルス応答(&I)", "", "インパルス応答を表示する"},
          {ID_DRAW_STEP, "ステップ応答(&T)", "", "ステップ応答を表示する"},
          {ID_DRAW_ZEROS, "零点配置(&Z)", "", "零点をz平面に表示する"},
          {ID_DRAW_SPECTRUM, "スペクトル(&F)", "",
           "信号全体の入力と出力のパワースペクトルを表示する"},
          {ID_DRAW_SPECTRUM_WINDOW, "スペクトル（表示範囲）(&V)", "",
           "波形画面の表示範囲の入力と出力のパワースペクトルを表示する"}}},
        {ID_DRAW_MEASURE, "測定値(&M)...", "", "通過域と阻止域の特性を測る"},
        {ID_DRAW_LOG_FREQ, "対数周波数軸(&L)", "", "周波数軸を対数目盛にする"},
        {ID_DRAW_SAVE_VALUES, "表示中の値をCSVで保存(&V)...", "",
         "今の画面に描いている値を CSV ファイルに保存する"}}},
      {"印刷(&P)",
       {{ID_FILE_PRINT, "印刷(&P)...", "Ctrl+P", "作業中のﾌｧｲﾙを印刷"},
        {ID_FILE_PRINT_PREVIEW, "印刷ﾌﾟﾚﾋﾞｭｰ(&V)", "", "印刷ｲﾒｰｼﾞを表示"},
        {ID_FILE_PRINT_SETUP, "ﾌﾟﾘﾝﾀの設定(&R)...", "", "ﾌﾟﾘﾝﾀ/印刷ｵﾌﾟｼｮﾝの変更"},
        {ID_FILE_SAVE_PICTURE, "画像として保存(&I)...", "",
         "今の画面を画像（PNG、SVG、PDF）として保存する"},
        {0, "", "", ""},
        {ID_APP_EXIT, "ｱﾌﾟﾘｹｰｼｮﾝの終了(&X)", "", "ｱﾌﾟﾘｹｰｼｮﾝを終了し、ﾌｧｲﾙの保存を指示"}}},
      {"表示(&V)",
       {{ID_VIEW_TOOLBAR, "ﾂｰﾙ ﾊﾞｰ(&T)", "", "ﾂｰﾙ ﾊﾞｰの 表示/非表示"},
        {ID_VIEW_STATUS_BAR, "ｽﾃｰﾀｽ ﾊﾞｰ(&S)", "", "ｽﾃｰﾀｽ ﾊﾞｰの 表示/非表示"}}},
      {"ﾍﾙﾌﾟ(&H)",
       {{ID_APP_ABOUT, "Tapwright のﾊﾞｰｼﾞｮﾝ情報(&A)...", "",
         "ﾌﾟﾛｸﾞﾗﾑの情報、ﾊﾞｰｼﾞｮﾝそして著作権を表示"}}},
  };
  return menus;
}

// Checks a menu's items, and each submenu's in turn.
void ExpectItems(const QList<QAction*>& items, const std::vector<Item>& expectedItems);

using MenuBar = apptest::StartedApp;

TEST_F(MenuBar, HasTheSixMenusWithTheirItemsMnemonicsShortcutAndPromptsInOrder) {
  const QList<QAction*> bar = Frame().menuBar()->actions();
  // The sizes must agree before the loop, which uses the bar's index on the table.
  ASSERT_EQ(bar.size(), qsizetype(ExpectedMenus().size()));
  for (qsizetype m = 0; m < bar.size(); ++m) {
    const Popup& expected = ExpectedMenus()[std::size_t(m)];
    SCOPED_TRACE(expected.title.toStdString());
    EXPECT_EQ(bar[m]->text(), expected.title);
    // Fatal, because the next line dereferences the menu.
    ASSERT_NE(bar[m]->menu(), nullptr);
    ExpectItems(bar[m]->menu()->actions(), expected.items);
  }
}

// Recognises recent-file entries by the command id in the action's data: four ids from each of the
// two first ids, and the two separators that belong to the lists.
bool IsRecentFileItem(const QAction* action) {
  const int id = action->data().toInt();
  return (id >= ID_FIR_RECENT_FIRST && id < ID_FIR_RECENT_FIRST + 4) ||
         (id >= ID_WAVE_RECENT_FIRST && id < ID_WAVE_RECENT_FIRST + 4) ||
         id == ID_FIR_RECENT_SEPARATOR || id == ID_WAVE_RECENT_SEPARATOR;
}

// The items of the table; the recent-file lists, which the tests' empty
// settings leave empty, are not shown at all.
void ExpectItems(const QList<QAction*>& allItems, const std::vector<Item>& expectedItems) {
  // Filtering keeps the order, so the remaining actions still line up with the table by index.
  QList<QAction*> items;
  for (QAction* action : allItems) {
    if (!IsRecentFileItem(action)) {
      items.append(action);
    } else {
      // A recent-file entry is left out of the comparison but must be hidden; a failure prints its
      // id.
      EXPECT_FALSE(action->isVisible()) << action->data().toInt();
    }
  }
  // A fatal failure leaves only this call. When a submenu has the wrong size, its own rows are
  // skipped while the caller goes on with the rows after it.
  ASSERT_EQ(items.size(), qsizetype(expectedItems.size()));
  for (qsizetype i = 0; i < items.size(); ++i) {
    const Item& item = expectedItems[std::size_t(i)];
    SCOPED_TRACE(item.text.toStdString());
    // Command 0 alone does not mean a separator, since submenu rows carry it too; the empty
    // submenu list tells them apart.
    EXPECT_EQ(items[i]->isSeparator(), item.command == 0 && item.submenu.empty());
    // For a submenu row only the title is compared before its own rows are checked the same way.
    // Its prompt and enabled value in the table are not compared.
    if (!item.submenu.empty()) {
      EXPECT_EQ(items[i]->text(), item.text);
      ASSERT_NE(items[i]->menu(), nullptr);
      ExpectItems(items[i]->menu()->actions(), item.submenu);
      continue;
    }
    // A separator has nothing more to compare.
    if (item.command == 0) continue;
    EXPECT_EQ(items[i]->text(), item.text);
    EXPECT_EQ(items[i]->data().toInt(), item.command);
    // This covers only an action's first shortcut; further ones, such as Alt+Backspace for undo,
    // are checked by the accelerator test below. Portable text keeps the result the same on each
    // platform.
    EXPECT_EQ(items[i]->shortcut().toString(QKeySequence::PortableText), item.shortcut);
    EXPECT_EQ(items[i]->statusTip(), item.statusTip);
    // The channel item is greyed until a stereo file is read, the playback
    // items until a signal is.
    EXPECT_EQ(items[i]->isEnabled(), item.enabled);
  }
}

TEST_F(MenuBar, MenuTitlesCarryTheirMnemonicLetters) {
  const QList<QAction*> bar = Frame().menuBar()->actions();
  const std::vector<QString> letters = {"Alt+F", "Alt+W", "Alt+B", "Alt+P", "Alt+V", "Alt+H"};
  ASSERT_EQ(bar.size(), qsizetype(letters.size()));
  for (qsizetype m = 0; m < bar.size(); ++m) {
    // Qt turns the letter after & into an Alt sequence, so a title with (&F) gives Alt+F.
    EXPECT_EQ(QKeySequence::mnemonic(bar[m]->text()).toString(QKeySequence::PortableText),
              letters[std::size_t(m)]);
  }
}

// The keys are written exactly as Qt's portable text spells them, because they are looked up as
// strings.
struct AcceleratorCase {
  QString keys;
  int command;
};

// Collects the shortcuts really bound in the window and compares them with the table in both
// directions: nothing missing and nothing extra.
TEST_F(MenuBar, EveryAcceleratorOfTheTableSendsItsCommand) {
  const std::vector<AcceleratorCase> table = {
      {"Ctrl+N", ID_FILE_NEW},         {"Ctrl+O", ID_FILE_OPEN},
      {"Ctrl+S", ID_FILE_SAVE},        {"Ctrl+P", ID_FILE_PRINT},
      {"Ctrl+Z", ID_EDIT_UNDO},        {"Ctrl+X", ID_EDIT_CUT},
      {"Ctrl+C", ID_EDIT_COPY},        {"Ctrl+V", ID_EDIT_PASTE},
      {"Alt+Backspace", ID_EDIT_UNDO}, {"Ctrl+Y", ID_EDIT_REDO},
      {"Shift+Del", ID_EDIT_CUT},      {"Ctrl+Ins", ID_EDIT_COPY},
      {"Shift+Ins", ID_EDIT_PASTE},    {"F6", ID_NEXT_PANE},
      {"Shift+F6", ID_PREV_PANE},      {"Ctrl+1", ID_WAVE_PLAY_INPUT},
      {"Ctrl+2", ID_WAVE_PLAY_OUTPUT}, {"Ctrl+3", ID_WAVE_PLAY_REFERENCE},
      {"Esc", ID_WAVE_PLAY_STOP},      {"Space", ID_WAVE_PLAY_TOGGLE},
  };
  std::map<QString, int> bound;
  // findChildren also searches nested children, so accelerators without a menu item are found as
  // long as their action belongs to the frame.
  for (QAction* action : Frame().findChildren<QAction*>()) {
    // An action may hold several key sequences: Ctrl+Z and Alt+Backspace both lead to
    // ID_EDIT_UNDO.
    for (const QKeySequence& keys : action->shortcuts()) {
      const QString text = keys.toString(QKeySequence::PortableText);
      // Counted before the assignment below, which would otherwise silently replace an earlier
      // binding of the same keys.
      EXPECT_EQ(bound.count(text), 0u) << text.toStdString() << " is bound twice";
      bound[text] = action->data().toInt();
    }
  }
  // The loop below sees only keys in the table; the equal size is what catches a shortcut that the
  // table lacks.
  EXPECT_EQ(bound.size(), table.size());
  for (const AcceleratorCase& accelerator : table) {
    SCOPED_TRACE(accelerator.keys.toStdString());
    // Must come before the lookup, as operator[] would insert a missing key with the value 0.
    ASSERT_EQ(bound.count(accelerator.keys), 1u);
    EXPECT_EQ(bound[accelerator.keys], accelerator.command);
  }
}

}  // namespace

namespace {

// 固定小数点で処理 is a check item, off at start and on while the pass is
// bit-true.
TEST_F(MenuBar, TheFixedPointItemIsACheckItemThatShowsThePass) {
  CTapwrightView& view = *app.View();
  QAction* item = Action(ID_WAVE_FIXED);
  ASSERT_NE(item, nullptr);
  EXPECT_TRUE(item->isCheckable());
  EXPECT_FALSE(item->isChecked());
  const double taps[] = {0.5, 0.25};
  view.TakeCoefficients(taps, "two taps");
  // The item starts disabled, as the table says; loading two taps and quantizing them is what
  // enables it here.
  view.QuantizeCurrent({});
  // The view was called directly and not through a command, so the test asks for the refresh
  // itself before it looks at the item.
  Frame().UpdateCommandUi();
  EXPECT_TRUE(item->isEnabled());
  item->trigger();
  EXPECT_TRUE(view.m_passChoice.fixedPoint);
  EXPECT_TRUE(item->isChecked());
}

// 参照の出力を再生 is in the menu only while a reference is kept.
TEST_F(MenuBar, TheReferencePlayItemShowsOnlyWhileAReferenceIsKept) {
  CTapwrightView& view = *app.View();
  QAction* item = Action(ID_WAVE_PLAY_REFERENCE);
  ASSERT_NE(item, nullptr);
  // The menu table lists this item although it is hidden at start, because a menu's actions
  // include hidden ones and ExpectItems checks visibility only for recent-file entries.
  EXPECT_FALSE(item->isVisible());
  const double taps[] = {0.5, 0.25};
  view.TakeCoefficients(taps, "two taps");
  view.OnFirKeepReference();
  Frame().UpdateCommandUi();
  EXPECT_TRUE(item->isVisible());
  EXPECT_FALSE(item->isEnabled());  // no signal yet
  view.OnFirDropReference();
  Frame().UpdateCommandUi();
  // Dropping the reference must hide the item again, not merely leave it greyed.
  EXPECT_FALSE(item->isVisible());
}

// The undo items say what they would take back, and take it back from the
// menu's own actions.
TEST_F(MenuBar, UndoAndRedoItemsNameTheChangeTheyTakeBackOrMakeAgain) {
  CTapwrightView& view = *app.View();
  const double taps[] = {0.5, 0.5};
  // Gives the undo history its one step. Its label goes between the item's usual text and the
  // mnemonic, so the text ends in (&U) either way.
  view.TakeCoefficients(taps, "two taps");
  Frame().UpdateCommandUi();
  EXPECT_EQ(Action(ID_EDIT_UNDO)->text(), QString("元に戻す: フィルタ設計(&U)"));
  EXPECT_TRUE(Action(ID_EDIT_UNDO)->isEnabled());
  EXPECT_TRUE(Action(ID_FIR_REF_KEEP)->isEnabled());

  // No refresh is asked for after this trigger, so the checks below also require the command
  // itself to bring both items up to date. With the only step taken back, undo returns to its
  // plain text and the label moves to redo.
  Action(ID_EDIT_UNDO)->trigger();
  EXPECT_EQ(view.m_coeffLoaded, 0);
  EXPECT_EQ(Action(ID_EDIT_UNDO)->text(), QString("元に戻す(&U)"));
  EXPECT_FALSE(Action(ID_EDIT_UNDO)->isEnabled());
  EXPECT_EQ(Action(ID_EDIT_REDO)->text(), QString("やり直し: フィルタ設計(&Y)"));
  EXPECT_TRUE(Action(ID_EDIT_REDO)->isEnabled());

  // Making the change again brings back both taps and leaves nothing to redo, so the label goes
  // from that item too.
  Action(ID_EDIT_REDO)->trigger();
  EXPECT_EQ(view.m_tapCount, 2);
  EXPECT_EQ(Action(ID_EDIT_REDO)->text(), QString("やり直し(&Y)"));
}

}  // namespace
