/*
 * Words the messages a user sees when a coefficient file was read only in part or its numbers look
 * doubtful. CoeffStopReport combines one text on where and why the reading stopped with notes on
 * table-like columns and on numbers beyond the float range, and returns nothing when there is
 * nothing to tell. File text quoted in these messages passes through ShowableText, which replaces
 * control characters and broken UTF-8 with visible codes and limits the length.
 */
#include "io/CoeffReport.h"

#include <cstdio>

namespace io {

namespace {

constexpr std::size_t kShownChars = 16;
constexpr const char* kRestIgnored = "それより後ろは無視しました。";
constexpr const char* kWhatToWrite =
    "係数ファイルには、空白か改行で区切った数値だけを書いてください"
    "（見出しやコメントの行、コンマは書けません）。";

// The length of the UTF-8 sequence that begins at `i`, or 0 when none does.
std::size_t SequenceAt(const std::string& s, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = byte(i);
  std::size_t n = 0;
  // The smallest code point that needs this many bytes. It rejects overlong forms: E0 80 80
  // decodes to 0, below 0x800.
  unsigned int min = 0;
  unsigned int code = 0;
  if (c < 0x80) return 1;
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2, min = 0x80, code = c & 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3, min = 0x800, code = c & 0x0F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4, min = 0x10000, code = c & 0x07;
  } else {
    return 0;
  }
  if (i + n > s.size()) return 0;
  for (std::size_t k = 1; k < n; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    // Each following byte adds six bits: for C3 A9, code starts as 3 and becomes 3 * 64 + 0x29 =
    // 0xE9.
    code = (code << 6) | (byte(i + k) & 0x3F);
  }
  // Surrogates and values above 0x10FFFF are no characters even when their bytes are well formed:
  // ED A0 80 gives 0xD800 and returns 0.
  if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return n;
}

// A text that reaches kStopTextBytes is treated as clipped, so it ends with "…" even when all of
// it is shown.
std::string Quoted(const std::string& raw) {
  return "「" + ShowableText(raw, kShownChars, raw.size() >= kStopTextBytes) + "」";
}

std::string Position(std::uint64_t line, std::uint64_t column) {
  return std::to_string(line) + " 行 " + std::to_string(column) + " 桁目";
}

// The numbers stand in rows of the same length, as a table's columns do.
std::string ColumnsNote(const CoeffParseResult& parsed) {
  if (parsed.columnsPerLine == 0) return {};
  return "数値が 1 行に " + std::to_string(parsed.columnsPerLine) + " 個ずつ、" +
         std::to_string(parsed.columnLines) +
         " 行にわたって並んでいて、列に分かれた表のように見えます。"
         "係数は列に分けず、読んだ順（行ごとに左から右）に並べてあります。\n"
         "係数の列だけのファイルにしてから読み込んでください。";
}

std::string BeyondFloatNote(const CoeffParseResult& parsed) {
  if (parsed.beyondFloatCount == 0) return {};
  std::string text = std::to_string(parsed.beyondFloatCount) +
                     " 個の数値が 32 ビット浮動小数点数の範囲（絶対値 3.4e38 まで）を"
                     "超えているので、無限大になりました:";
  // The list may hold fewer entries than beyondFloatCount. With 12 counted and 10 listed, the line
  // after the loop says that 2 more exist.
  for (const BeyondFloat& b : parsed.beyondFloat) {
    text += "\nh[" + std::to_string(b.index) + "] " + Position(b.line, b.column) + "の" +
            Quoted(b.text);
  }
  const std::size_t listed = parsed.beyondFloat.size();
  if (static_cast<std::size_t>(parsed.beyondFloatCount) > listed) {
    text += "\nほかに " + std::to_string(parsed.beyondFloatCount - static_cast<int>(listed)) +
            " 個あります。";
  }
  return text + "\nこのままではフィルタの出力が無限大や非数になります。";
}

// Where the reading stopped, when it left something behind or read nothing.
std::optional<std::string> StopPart(const CoeffParseResult& parsed) {
  const std::string count = std::to_string(parsed.count);
  switch (parsed.stop) {
    case CoeffStop::ReadError:
    case CoeffStop::Silent:
      return std::nullopt;
    case CoeffStop::EndOfText:
      // Reaching the end with at least one number is the normal case and needs no message.
      if (parsed.count > 0) return std::nullopt;
      return std::string("係数ファイルに数値がひとつもありませんでした。係数は 0 個です。\n") +
             kWhatToWrite;
    case CoeffStop::NotANumber: {
      std::string text =
          parsed.count == 0
              ? std::string(
                    "係数ファイルから数値をひとつも読み込めませんでした。係数は 0 個です。\n")
              : "係数を " + count + " 個読み込みました。\n";
      text += Position(parsed.line, parsed.column) + "の" + Quoted(parsed.stopText) +
              "が数値ではないので、そこで読み込みを止めました。" + kRestIgnored + "\n" +
              kWhatToWrite;
      return text;
    }
    case CoeffStop::Full:
      switch (parsed.behind) {
        case CoeffBehind::Nothing:
          return std::nullopt;
        case CoeffBehind::Number:
          return "係数を " + count +
                 " 個読み込みました。\n"
                 "ファイルには 400 個より多くの数値があります。係数は 400 個までなので、"
                 "401 個目から後ろは無視しました。";
        case CoeffBehind::Text:
          return "係数を " + count +
                 " 個読み込みました。\n係数は 400 個までなので、400 個目の後ろの " +
                 Position(parsed.behindLine, parsed.behindColumn) + "にある" +
                 Quoted(parsed.stopText) + "から後ろは無視しました。";
      }
      break;
  }
  return std::nullopt;
}

}  // namespace

// Counts characters, not bytes, and an escape such as "\x1B" counts as one. At most maxChars are
// written, followed by "…" when raw has more or cutOff says that its source had.
std::string ShowableText(const std::string& raw, std::size_t maxChars, bool cutOff) {
  std::string out;
  std::size_t chars = 0;
  std::size_t i = 0;
  while (i < raw.size() && chars < maxChars) {
    const std::size_t n = SequenceAt(raw, i);
    // A sequence cut by the end of a clipped text is part of what was left off.
    if (n == 0 && cutOff && raw.size() - i < 4) break;
    const unsigned char c = static_cast<unsigned char>(raw[i]);
    if (n == 0 || c < 0x20 || c == 0x7F) {
      // An escape takes four characters and the closing zero, so 8 bytes are enough.
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
      // Moves on by a single byte, so a valid character right after a broken one is still found.
      i += 1;
    } else {
      out.append(raw, i, n);
      i += n;
    }
    ++chars;
  }
  if (i < raw.size() || cutOff) out += "…";
  return out;
}

// Returns nothing for a complete and unremarkable read, so a caller can use the presence of a text
// as the sign that something should be shown.
std::optional<std::string> CoeffStopReport(const CoeffParseResult& parsed) {
  // A failed read has its own message, and its numbers are not used.
  if (parsed.stop == CoeffStop::ReadError || parsed.stop == CoeffStop::Silent) return std::nullopt;
  std::optional<std::string> text = StopPart(parsed);
  std::string notes;
  // Each note brings its own line break in front, so the notes can be appended to the first
  // sentence as they are.
  for (const std::string& note : {ColumnsNote(parsed), BeyondFloatNote(parsed)}) {
    if (!note.empty()) notes += "\n" + note;
  }
  if (notes.empty()) return text;
  // A file can be read to its end and still need a note, for instance when one number became
  // infinite. StopPart gives no text then, and the count serves as the opening sentence.
  if (!text) text = "係数を " + std::to_string(parsed.count) + " 個読み込みました。";
  return *text + notes;
}

}  // namespace io
