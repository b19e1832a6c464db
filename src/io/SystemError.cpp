/*
 * Turns error numbers into Japanese text for the user. A switch picks a phrase without a final
 * stop, WithSystemError sets it in full-width brackets behind a lead text and adds the stop, and
 * the last two functions supply the lead text for opens and reads. Nothing here reads errno
 * itself, so a caller must pass the number on before another call changes it.
 */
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
      // What a named pipe without a reader answers a non-blocking open.
      return "読み手のいないパイプか、つながっていない装置です";
    case ENODEV:
      return "デバイスがありません";
    case EIO:
      return "入出力エラーが発生しました";
    case ENOSPC:
      return "ディスクの空き容量がありません";
    case EDQUOT:
      return "ディスクの使用量の制限を超えました";
    case EFBIG:
      return "ファイルの大きさの上限を超えます";
    case EROFS:
      return "読み込み専用のファイルシステムです";
    case EPIPE:
      return "パイプの読み手がいません";
    case ECONNRESET:
      return "接続が相手から切られました";
    case ENOTCONN:
      return "接続されていません";
    case EBUSY:
    case ETXTBSY:
      return "使用中です";
    // On Linux EWOULDBLOCK has the same value, so a case of its own would not compile.
    case EAGAIN:
      return "ほかのプログラムが使用中です";
    case ENOMEM:
      return "メモリが足りません";
    case EOVERFLOW:
      return "値が大きすぎます";
    case EBADF:
      return "書き込み用に開かれていません";
    case EOPNOTSUPP:
      return "このファイルシステムはこの操作に対応していません";
    case EXDEV:
      return "別のファイルシステムをまたいでいます";
    case ESTALE:
      return "ネットワーク上のファイルが無効になりました";
    case ETIMEDOUT:
      return "時間内に応答がありませんでした";
    case EEXIST:
      return "同じ名前のものがすでにあります";
    case EINTR:
      return "シグナルで中断されました";
    default:
      // The number still identifies the error when strerror's text is not in the user's language.
      return fw::Format("%s、エラー番号 %d", std::strerror(error), error);
  }
}

std::string WithSystemError(const char* what, int error) {
  // `what` must not be null, as a std::string is built from it.
  return std::string(what) + "（" + SystemErrorText(error) + "）。";
}

std::string CannotOpenReason(int error) {
  return WithSystemError("ファイルを開けませんでした", error);
}

std::string ReadErrorReason(int error) {
  return WithSystemError("ファイルの読み込み中にエラーが発生しました", error);
}

}  // namespace io
