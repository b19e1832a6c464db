// The system's reasons for a failed call, said in Japanese.
//
// The C library names an errno in the language of the locale, English in
// the C locale the command line runs in; the messages the user sees are
// Japanese, so the reasons a file operation meets are named here.
#pragma once

#include <string>

namespace io {

// The reason behind `error` (an errno value), without a final "。": for
// ENOSPC 「ディスクの空き容量がありません」. An errno not named here gives
// the C library's text with its number.
std::string SystemErrorText(int error);

// "`what`（reason）。", the shape of every reason that names the system's.
std::string WithSystemError(const char* what, int error);

}  // namespace io
