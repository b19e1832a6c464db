#include "io/SystemError.h"

#include <cerrno>
#include <cstring>

namespace io {

std::string SystemErrorText(int error) {
  switch (error) {
    case ENOSPC:
      return "ディスクの空き容量がありません";
    case EDQUOT:
      return "ディスクの使用量が割り当ての上限に達しました";
    case EFBIG:
      return "ファイルの大きさの上限を超えます";
    case EACCES:
      return "アクセス権がありません";
    case EPERM:
      return "この操作は許可されていません";
    case EROFS:
      return "読み取り専用のファイルシステムです";
    case EISDIR:
      return "フォルダです";
    case ENOTDIR:
      return "パスの途中にフォルダでないものがあります";
    case ENOENT:
      return "ファイルまたはフォルダがありません";
    case ENXIO:
      return "読み手のいないパイプか、つながっていない装置です";
    case EPIPE:
      return "読み手がパイプを閉じました";
    case ECONNRESET:
      return "接続が相手から切られました";
    case ENOTCONN:
      return "接続されていません";
    case EIO:
      return "入出力エラーが起きました";
    case ELOOP:
      return "シンボリックリンクが多すぎるか、循環しています";
    case ENAMETOOLONG:
      return "名前が長すぎます";
    case ETXTBSY:
      return "実行中のプログラムのファイルです";
    case EBUSY:
      return "装置またはファイルが使用中です";
    case EAGAIN:
      return "ほかのプログラムが使用中です";
    case EMFILE:
    case ENFILE:
      return "開いているファイルが多すぎます";
    case ENOMEM:
      return "メモリが足りません";
    case EBADF:
      return "書き込み用に開かれていません";
    case EINVAL:
      return "この相手にはこの操作ができません";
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
  }
  return std::string(std::strerror(error)) + "、errno " + std::to_string(error);
}

std::string WithSystemError(const char* what, int error) {
  return std::string(what) + "（" + SystemErrorText(error) + "）。";
}

}  // namespace io
