// What a coefficient file really gave, for the user: the loader takes the
// numbers up to the first text that is not a number, or the first 400, and
// ignores the rest. When that rest is not empty, or the file held no number
// at all, the report says how many coefficients were read, where reading
// stopped and what was found there, and that the rest was ignored. It also
// says when the numbers stand in rows of equal length, as the columns of a
// table do, and which numbers were beyond the float range. The coefficients
// themselves are those the loader read; the report changes nothing.
#pragma once

#include <optional>
#include <string>

#include "io/CoeffFile.h"

namespace io {

// The report, in Japanese, possibly of several lines; empty for a read error
// (which has its own message), and for a file of plain numbers read to its
// end with at least one number or of exactly 400 numbers with nothing behind
// them.
std::optional<std::string> CoeffStopReport(const CoeffParseResult& parsed);

// The bytes `raw` as a short text that a message can show: at most
// `maxChars` characters of valid UTF-8, a control character or a byte that
// is not UTF-8 as \xNN, and "…" when anything was left off.
std::string ShowableText(const std::string& raw, std::size_t maxChars, bool cutOff);

}  // namespace io
