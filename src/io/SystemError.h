// The system's reasons for a failed open, read or write, said in Japanese:
// the texts the user sees after "ファイルを開けませんでした" and the like,
// so that a message never mixes the C library's English into Japanese.
#pragma once

#include <string>

namespace io {

// The reason of the error number `error` (errno) in Japanese, without a
// final 。: "そのようなファイルやフォルダはありません" for ENOENT. An error
// that has no text of its own gets the C library's text and its number.
std::string SystemErrorText(int error);

// "`what`（reason）。", the shape of every reason that names the system's.
std::string WithSystemError(const char* what, int error);

// The one wording of a file that cannot be opened for reading, whatever
// reads it: "ファイルを開けませんでした（" reason "）。".
std::string CannotOpenReason(int error);

// A read that failed after the open: "ファイルの読み込み中にエラーが発生
// しました（" reason "）。".
std::string ReadErrorReason(int error);

}  // namespace io
