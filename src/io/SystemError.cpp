#include "io/SystemError.h"

#include <cerrno>
#include <cstring>

#include "fw/Format.h"

namespace io {

std::string SystemErrorText(int error) {
  switch (error) {
    case ENOENT:
      return "そのようなファイルやフォルダはありません";
    case EACCES:
    case EPERM:
      return "アクセスが許可されていません";
    case EISDIR:
      return "フォルダです";
    case ENOTDIR:
      return "パスの途中にフォルダではないものがあります";
    case ELOOP:
      return "シンボリックリンクの段数が多すぎます";
    case ENAMETOOLONG:
      return "名前が長すぎます";
    case EMFILE:
    case ENFILE:
      return "開いているファイルが多すぎます";
    case ENXIO:
    case ENODEV:
      return "デバイスがありません";
    case EIO:
      return "入出力エラーが発生しました";
    case ENOSPC:
      return "ディスクの空き容量がありません";
    case EDQUOT:
      return "ディスクの使用量の制限を超えました";
    case EFBIG:
      return "ファイルが大きすぎます";
    case EROFS:
      return "読み込み専用のファイルシステムです";
    case EPIPE:
      return "パイプの読み手がいません";
    case EBUSY:
    case ETXTBSY:
      return "使用中です";
    case ENOMEM:
      return "メモリが足りません";
    case EOVERFLOW:
      return "値が大きすぎます";
    default:
      return fw::Format("%s、エラー番号 %d", std::strerror(error), error);
  }
}

std::string CannotOpenReason(int error) {
  return "ファイルを開けませんでした（" + SystemErrorText(error) + "）。";
}

std::string ReadErrorReason(int error) {
  return "ファイルの読み込み中にエラーが発生しました（" + SystemErrorText(error) + "）。";
}

}  // namespace io
