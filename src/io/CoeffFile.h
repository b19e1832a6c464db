// The coefficient file: plain text of at most 400 decimal numbers separated
// by white space (blanks, tabs, line breaks; any mix and amount), taken in
// order as h[0], h[1], ... There is no header, count or comment syntax.
//
// A number is an optional sign, digits with an optional point and fraction
// (at least one digit in all: "7", "7.", ".5", "0.25"), and an optional
// exponent: e or E, an optional sign and at least one digit. The number is
// the longest prefix of the text that has this form, so "1e" and "1e+" read
// as 1 and the next read meets the "e", which does not begin a number.
// Each number is rounded once to the nearest 32-bit float (the text 0.1
// becomes 0.100000001490116119384765625) and widened to double; a value
// beyond the float range becomes +-inf and a tiny one a subnormal or +-0,
// as the C library's conversion gives. The conversion is independent of the
// process locale, and exact for numbers of any length.
//
// Reading stops at the end of the text, after the 400th number (the 401st
// is not read; only whether something follows is looked at), or at the
// first text that does not begin a number ("0.5, 0.5" reads one number: the
// comma ends it); what follows is ignored.
//
// A UTF-8 byte-order mark at the very start (as Windows Notepad saves) is
// passed over; the columns of the first line count from behind it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "io/ByteSource.h"
#include "io/Outcome.h"
#include "io/StreamSource.h"

namespace io {

inline constexpr int kMaxCoefficients = 400;

enum class CoeffStop {
  EndOfText,   // the text ended
  Full,        // 400 numbers were read
  NotANumber,  // the text at line:column does not begin a number
  ReadError,   // the source failed before its end (see the reason)
  Silent,      // a pipe or device sent no number for the stream's patience
};

enum class CoeffBehind {
  Nothing,  // the text ends after the 400th number (or is not looked at)
  Number,   // a 401st number begins there
  Text,     // text that does not begin a number
};

inline constexpr std::size_t kStopTextBytes = 64;
inline constexpr std::size_t kBehindScanLimit = 1 << 20;

inline constexpr std::size_t kListedBeyondFloat = 5;

// A number beyond the float range (its magnitude rounds past FLT_MAX), which
// the reading turned into +-inf.
struct BeyondFloat {
  int index = 0;           // h[index]
  std::uint64_t line = 0;  // where the number begins, 1-based
  std::uint64_t column = 0;
  std::string text;  // as the file holds it, at most kStopTextBytes bytes
};

struct CoeffParseResult {
  std::array<double, kMaxCoefficients> values{};  // h[0..count-1], then 0.0
  int count = 0;                                  // 0..400
  CoeffStop stop = CoeffStop::EndOfText;
  // Where the text that stopped the reading begins (NotANumber), 1-based;
  // the column counts bytes. 0 for the other stops.
  std::uint64_t line = 0;
  std::uint64_t column = 0;
  std::string reason;  // one line in Japanese, for a message or the command line

  // The text found where the reading stopped (NotANumber), or found behind
  // the 400th number (behind Text): the bytes up to the next white space or
  // the end, at most kStopTextBytes of them, as the file holds them.
  std::string stopText;
  // What follows the 400th number (stop Full), behind any white space; the
  // 401st number itself is not read. Nothing also when the white space runs
  // on beyond kBehindScanLimit bytes, or the source fails within it.
  CoeffBehind behind = CoeffBehind::Nothing;
  std::uint64_t behindLine = 0;  // where the text behind begins (behind Text), 1-based
  std::uint64_t behindColumn = 0;

  // The text began with a UTF-8 byte-order mark, which was passed over.
  bool byteOrderMark = false;
  // When the lines holding the numbers read all hold the same count of
  // numbers, more than one, over at least two lines ("n<TAB>h[n]" tables),
  // that count and the number of such lines; 0 and 0 otherwise. A last line
  // in which the reading stopped (400 numbers, or text) may hold fewer.
  int columnsPerLine = 0;
  std::uint64_t columnLines = 0;
  // The numbers read that were beyond the float range: how many, and the
  // first kListedBeyondFloat of them in file order.
  int beyondFloatCount = 0;
  std::vector<BeyondFloat> beyondFloat;
};

// Parses a whole text held in memory.
CoeffParseResult ParseCoefficients(std::string_view text);

// Parses the text of a byte source from its position on, reading it in
// blocks and asking for the next block only when the scan needs it: it
// stops reading once 400 numbers are in or the stop text is met. A read
// that returns fewer bytes than asked for is not taken for the end: only a
// read that returns none is. The source's Size and Peek are not used, so a
// source of unknown length (a FIFO, a device) is read alike. `onNumber`,
// when given, is called after each number read.
CoeffParseResult ParseCoefficients(ByteSource& source, const std::function<void()>& onNumber = {});

// The value of `text` when the whole of it is one number of the form above,
// rounded once to a float as the reading rounds it; nothing otherwise.
std::optional<float> FloatFromText(std::string_view text);

// The statuses a coefficient file comes to: Ok (the coefficients hold what
// the file gave), CannotOpen (the path names no readable file, or a
// folder), ReadError (the file broke off with an error; the numbers before
// it are in the coefficients but should not be used).
struct CoeffFileResult : Outcome {  // the reason: why it could not be opened or read
  CoeffParseResult coefficients;
};

// Opens the file at `path` (a UTF-8 path) for reading (OpenForReading),
// parses it as it reads, and closes it. A huge file or one that never ends
// (a device) is read only as far as the numbers go. A FIFO or a device
// that sends no number for `patienceMs` (no writer, nothing written,
// endless blanks, one endless number) ends the read as a ReadError whose
// stop is Silent.
CoeffFileResult ReadCoefficientFile(const std::string& path, int patienceMs = kStreamPatienceMs);

}  // namespace io
