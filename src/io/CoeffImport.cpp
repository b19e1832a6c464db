/*
 * Turns the bytes of a coefficient file written by another tool into a list of taps and a Japanese
 * report for the user. ImportCoefficients tests the forms in a fixed order, the .npy signature,
 * Octave's "# name:" line, a bracketed list and last plain delimited numbers, and hands the
 * content to one reader. The reader returns a Draft with either the numbers or a reason for
 * refusing, and Finish turns it into the public result, so the empty check and the report text are
 * shared by all forms. ImportCoefficientFile collects a file in memory first, and
 * ReadGivenCoefficientFile tries the import only where the ordinary load stopped early.
 */
#include "io/CoeffImport.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

#include "io/CoeffFile.h"
#include "io/CoeffReport.h"
#include "io/FileKind.h"
#include "io/StreamSource.h"

namespace io {

namespace {

constexpr std::size_t kShownChars = 16;
// Marks a line break that MATLAB's "..." continues, inside the code text.
constexpr char kContinued = '\x01';

// What a recogniser made of the text: the numbers, or why it refuses.
struct Draft : Outcome {
  std::vector<float> values;
  std::string format;
  // Finish joins these entries on one line of the report, while each entry of notes gets a line of
  // its own.
  std::vector<std::string> skipped;
  std::vector<std::string> notes;
};

// Builds a fresh Draft, so numbers a reader had collected before the error are dropped with its
// own draft. A reader that succeeds never sets the status.
Draft Refused(std::string reason, Status status = Status::Malformed) {
  Draft d;
  d.status = status;
  d.reason = std::move(reason);
  return d;
}

std::string Position(std::size_t line, std::size_t column) {
  return std::to_string(line) + " 行 " + std::to_string(column) + " 桁目";
}

// 64 bytes are enough for the 16 characters shown, since a UTF-8 character takes at most 4. A
// longer text is passed on as cut off, which makes ShowableText end it with "…".
std::string Quoted(std::string_view raw) {
  return "「" + ShowableText(std::string(raw.substr(0, 64)), kShownChars, raw.size() > 64) + "」";
}

std::string NotANumberAt(std::size_t line, std::size_t column, std::string_view text) {
  return Position(line, column) + "の" + Quoted(text) + "が数値ではありません。";
}

// '\n' is not a blank here: ReadList walks over text with line breaks in it and has to see them,
// to count lines and to start MATLAB rows.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

bool EndsWith(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// The lines of the text, without their line ends ("\n", "\r\n", or "\r"
// alone in a file that has no "\n").
std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  const char end = text.find('\n') == std::string_view::npos ? '\r' : '\n';
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t stop = text.find(end, start);
    if (stop == std::string_view::npos) stop = text.size();
    std::string_view line = text.substr(start, stop - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Drops only the empty piece behind the last line end: "a\n" gives one line. Empty lines in
    // between stay, so an index plus 1 is the line number in the file that messages quote.
    if (stop < text.size() || !line.empty()) lines.push_back(line);
    start = stop + 1;
  }
  return lines;
}

// ---- numpy .npy ------------------------------------------------------------

// The value of the key in a .npy header dictionary: the text behind
// "'key':", up to the end of the dictionary.
std::optional<std::string_view> NpyField(std::string_view header, std::string_view key) {
  // With its quotes on, the key cannot match inside a longer key or an unquoted word.
  const std::string quoted = "'" + std::string(key) + "'";
  std::size_t at = header.find(quoted);
  if (at == std::string_view::npos) return std::nullopt;
  at = header.find(':', at + quoted.size());
  if (at == std::string_view::npos) return std::nullopt;
  return Trim(header.substr(at + 1));
}

// Reads the binary layout: signature, version, header length, header dictionary, then raw values.
// ImportCoefficients has already matched the first six bytes. The checks run from the outside in,
// so no byte is read before the size is known to cover it.
Draft ReadNpy(std::span<const std::uint8_t> bytes) {
  constexpr const char* kBroken = "numpy の .npy ファイルの見出しが壊れています。";
  // Ten bytes cover the signature (6), the version (2) and the two-byte header length of version
  // 1. Versions 2 and 3 have a four-byte length and need 12.
  if (bytes.size() < 10) return Refused(kBroken);
  const int major = bytes[6];
  std::size_t headerSize = 0;
  std::size_t offset = 0;
  if (major == 1) {
    headerSize = bytes[8] | (std::size_t{bytes[9]} << 8);
    offset = 10;
  } else if (major == 2 || major == 3) {
    if (bytes.size() < 12) return Refused(kBroken);
    headerSize = bytes[8] | (std::size_t{bytes[9]} << 8) | (std::size_t{bytes[10]} << 16) |
                 (std::size_t{bytes[11]} << 24);
    offset = 12;
  } else {
    return Refused("numpy の .npy ファイルの版 " + std::to_string(major) + " は読めません。",
                   Status::Unsupported);
  }
  // The size checks above keep offset within bytes.size(), so the subtraction cannot wrap.
  // headerSize comes from the file and is compared before anything is added to it.
  if (headerSize > bytes.size() - offset) return Refused(kBroken);
  const std::string_view header(reinterpret_cast<const char*>(bytes.data()) + offset, headerSize);
  offset += headerSize;

  const std::optional<std::string_view> descrField = NpyField(header, "descr");
  const std::optional<std::string_view> shapeField = NpyField(header, "shape");
  if (!descrField || !shapeField || descrField->size() < 2 || (*descrField)[0] != '\'') {
    return Refused(kBroken);
  }
  // NpyField returns everything up to the end of the header, so the value still has to be cut at
  // its closing quote: "'<f4', 'shape': (3,)}" gives "<f4".
  const std::size_t descrEnd = descrField->find('\'', 1);
  if (descrEnd == std::string_view::npos) return Refused(kBroken);
  const std::string_view descr = descrField->substr(1, descrEnd - 1);
  bool bigEndian = false;
  std::size_t itemSize = 0;
  if (descr == "<f4" || descr == ">f4" || descr == "=f4") {
    itemSize = 4;
  } else if (descr == "<f8" || descr == ">f8" || descr == "=f8") {
    itemSize = 8;
  }
  // "=" means the writer's native order and is read as little-endian here, like "<".
  bigEndian = !descr.empty() && descr[0] == '>';
  if (itemSize == 0) {
    return Refused("numpy の .npy の配列の型 " + Quoted(descr) +
                       " は読めません。float32 か float64 の配列にしてください。",
                   Status::Unsupported);
  }

  // The shape: "(N,)" for one dimension.
  const std::string_view shape = *shapeField;
  const std::size_t close = shape.find(')');
  if (shape.empty() || shape[0] != '(' || close == std::string_view::npos) return Refused(kBroken);
  std::vector<std::uint64_t> dims;
  std::string_view inside = shape.substr(1, close - 1);
  // For "(128,)" the text inside is "128,": the first pass stores 128 and removes the comma, and
  // the empty rest ends the loop. "(2, 64)" stores two dimensions and "()" none, and both are
  // refused below.
  while (!Trim(inside).empty()) {
    const std::size_t comma = inside.find(',');
    const std::string_view item = Trim(inside.substr(0, comma));
    if (item.empty()) break;
    std::uint64_t n = 0;
    for (const char c : item) {
      // The bound is tested before the multiplication, so n is at most 2^40 when it is multiplied
      // by 10 and cannot overflow 64 bits.
      if (c < '0' || c > '9' || n > (1ULL << 40)) return Refused(kBroken);
      n = n * 10 + static_cast<std::uint64_t>(c - '0');
    }
    dims.push_back(n);
    if (comma == std::string_view::npos) break;
    inside.remove_prefix(comma + 1);
  }
  if (dims.size() != 1) {
    return Refused("numpy の配列が " + std::to_string(dims.size()) +
                       " 次元です。係数は 1 次元の配列にしてください。",
                   Status::Unsupported);
  }
  const std::uint64_t count = dims[0];
  // This has to come before the length check below: a count within the limit keeps count *
  // itemSize from overflowing.
  if (count > static_cast<std::uint64_t>(kMaxCoefficients)) {
    return Refused("数値が " + std::to_string(count) + " 個あります。係数は " +
                       std::to_string(kMaxCoefficients) +
                       " 個までなので、読み込みませんでした（途中で切ることはしません）。",
                   Status::TooLarge);
  }
  // Only too few bytes are an error. Bytes behind the last value are not looked at.
  if (count * itemSize > bytes.size() - offset) {
    return Refused("numpy の .npy ファイルが途中で切れています（" + std::to_string(count) +
                   " 個の値のうち " + std::to_string((bytes.size() - offset) / itemSize) +
                   " 個しかありません）。");
  }
  Draft d;
  for (std::uint64_t i = 0; i < count; ++i) {
    std::uint8_t raw[8];
    // Big-endian items are stored back to front: with ">f4", file byte 0 goes to raw[3] and byte 3
    // to raw[0].
    for (std::size_t k = 0; k < itemSize; ++k) {
      const std::uint8_t b = bytes[offset + i * itemSize + k];
      raw[bigEndian ? itemSize - 1 - k : k] = b;
    }
    // The bytes are little-endian now, as the machine's are.
    double value = 0;
    if (itemSize == 4) {
      float f = 0;
      std::memcpy(&f, raw, 4);
      value = f;
    } else {
      std::memcpy(&value, raw, 8);
    }
    // Only NaN is refused. An infinity passes, and Finish counts it for the report.
    if (std::isnan(value)) {
      return Refused("numpy の配列の " + std::to_string(i) +
                     " 番目の値が数値ではありません（NaN）。");
    }
    d.values.push_back(static_cast<float>(value));
  }
  d.format = std::string("numpy の .npy（") + (itemSize == 4 ? "float32" : "float64") + "、" +
             (bigEndian ? "ビッグエンディアン" : "リトルエンディアン") + "）";
  return d;
}

// ---- Octave's text format --------------------------------------------------

std::optional<float> OctaveNumber(std::string_view text) {
  if (text == "Inf") return std::numeric_limits<float>::infinity();
  if (text == "-Inf") return -std::numeric_limits<float>::infinity();
  return FloatFromText(text);
}

// The blank-separated fields of a line, with their 1-based columns.
struct Field {
  std::string_view text;
  // Counted in bytes from the start of the line, so a multi-byte character before the field moves
  // it by more than one.
  std::size_t column;
};

std::vector<Field> BlankFields(std::string_view line) {
  std::vector<Field> fields;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && IsBlank(line[i])) ++i;
    const std::size_t start = i;
    while (i < line.size() && !IsBlank(line[i])) ++i;
    // Blanks at the end of the line leave start at the line's end with nothing behind it, and no
    // field is added.
    if (i > start) fields.push_back({line.substr(start, i - start), start + 1});
  }
  return fields;
}

bool IsOctave(const std::vector<std::string_view>& lines) {
  // Looks at every line, not just the first, because comment lines may stand above the first "#
  // name:" line.
  for (const std::string_view line : lines) {
    if (StartsWith(Trim(line), "# name:")) return true;
  }
  return false;
}

// Reads the first variable of the file. The lines must have passed IsOctave: the search below
// relies on a "# name:" line and indexes lines[i] without a further check.
Draft ReadOctave(const std::vector<std::string_view>& lines) {
  std::size_t i = 0;
  while (i < lines.size() && !StartsWith(Trim(lines[i]), "# name:")) ++i;
  const std::string name(Trim(Trim(lines[i]).substr(7)));
  std::string type;
  long long rows = -1;
  long long columns = -1;
  // Walks the "# key: value" lines in whatever order they come. It stops at the first line of
  // another shape and leaves i there, which is where the values begin.
  for (++i; i < lines.size(); ++i) {
    const std::string_view line = Trim(lines[i]);
    if (!StartsWith(line, "# ")) break;
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) break;
    const std::string_view key = Trim(line.substr(2, colon - 2));
    const std::string value(Trim(line.substr(colon + 1)));
    if (key == "type") type = value;
    if (key == "rows") rows = std::atoll(value.c_str());
    if (key == "columns") columns = std::atoll(value.c_str());
    if (key == "ndims") {
      return Refused(
          "Octave の変数 " + name + " は多次元の配列です。係数は 1 行か 1 列にしてください。",
          Status::Unsupported);
    }
  }
  if (type == "scalar") {
    // A scalar has no rows and columns lines, so its size is set here and the matrix path below
    // can read its single value.
    rows = 1;
    columns = 1;
  } else if (type != "matrix") {
    return Refused("Octave の変数 " + name + " の型 " + Quoted(type) +
                       " は読めません。数値の行列（matrix）にしてください。",
                   Status::Unsupported);
  }
  // -1 survives from the start when a matrix has no "# rows:" or "# columns:" line, so this
  // catches missing sizes as well as negative ones.
  if (rows < 0 || columns < 0) return Refused("Octave のテキスト形式の見出しが壊れています。");
  if (rows != 1 && columns != 1) {
    return Refused("Octave の変数 " + name + " は " + std::to_string(rows) + " 行 " +
                       std::to_string(columns) +
                       " 列の行列です。係数は 1 行か 1 列の行列にしてください。",
                   Status::Unsupported);
  }
  // One factor is 1 at this point, so the product is simply the other one and cannot overflow.
  const long long count = rows * columns;
  if (count > kMaxCoefficients) {
    return Refused("数値が " + std::to_string(count) + " 個あります。係数は " +
                       std::to_string(kMaxCoefficients) +
                       " 個までなので、読み込みませんでした（途中で切ることはしません）。",
                   Status::TooLarge);
  }
  Draft d;
  // The count is tested between lines, not within one. With "# columns: 3" and the line "1 2 3 4"
  // all four values are taken and the check below refuses the file. Once the count is reached,
  // later variables are left unread.
  for (; i < lines.size() && static_cast<long long>(d.values.size()) < count; ++i) {
    for (const Field& f : BlankFields(lines[i])) {
      const std::optional<float> v = OctaveNumber(f.text);
      if (!v) return Refused(NotANumberAt(i + 1, f.column, f.text));
      d.values.push_back(*v);
    }
  }
  if (static_cast<long long>(d.values.size()) != count) {
    return Refused("Octave の変数 " + name + " の値が " + std::to_string(count) + " 個のはずが " +
                   std::to_string(d.values.size()) + " 個です。");
  }
  d.format = "Octave のテキスト形式（変数 " + name + "）";
  return d;
}

// ---- bracketed lists: MATLAB/Octave, C, Python, JSON ------------------------

enum class ListKind { Matlab, MatlabBare, C, Python, Json };

// The text with its comments blanked out, line breaks kept: "#", "%" and
// "//" to the end of the line, "/* */", and MATLAB's "..." with the rest of
// its line, whose line break becomes kContinued.
std::string CodeOf(std::string_view text) {
  // Characters are overwritten one for one and never removed, so an offset, line or column in the
  // code is the same in the original text. ReadList's error positions depend on that.
  std::string code(text);
  std::size_t i = 0;
  while (i < code.size()) {
    const char c = code[i];
    const bool lineComment =
        c == '#' || c == '%' || (c == '/' && i + 1 < code.size() && code[i + 1] == '/');
    const bool continuation = c == '.' && code.compare(i, 3, "...") == 0;
    if (lineComment || continuation) {
      while (i < code.size() && code[i] != '\n') code[i++] = ' ';
      // The loop above stopped at the line break itself. Replacing it lets ReadList go on with the
      // same MATLAB row while still counting a new line.
      if (continuation && i < code.size()) code[i] = kContinued;
      continue;
    }
    if (c == '/' && i + 1 < code.size() && code[i + 1] == '*') {
      // Blanks the comment up to its end mark but keeps each '\n' for the line count. A comment
      // that is never closed blanks the rest of the text.
      while (i < code.size() && code.compare(i, 2, "*/") != 0) {
        if (code[i] != '\n') code[i] = ' ';
        ++i;
      }
      for (int k = 0; k < 2 && i < code.size(); ++k) code[i++] = ' ';
      continue;
    }
    ++i;
  }
  return code;
}

bool IsIdentifier(std::string_view s) {
  if (s.empty()) return false;
  for (std::size_t k = 0; k < s.size(); ++k) {
    const char c = s[k];
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
    if (!letter && !(k > 0 && c >= '0' && c <= '9')) return false;
  }
  return true;
}

struct ListStart {
  ListKind kind;
  std::size_t open;  // where the bracket stands in the code
  std::string name;  // the variable's, where one is assigned
};

// Which bracketed form the code holds, by what stands before its bracket:
// "array(" (Python), "=" before a brace (C), nothing or "name =" before a
// square bracket (MATLAB/Octave, JSON). Nothing when none: a header such as
// "n,h[n]" is no list.
std::optional<ListStart> FindList(const std::string& code) {
  // Returns the trimmed code before a bracket. Line breaks become spaces first, as Trim would stop
  // at them: for "b =", a line break and "[1 2]" the result is "b =", which still ends with the
  // sign that FindList looks for.
  const auto before = [&](std::size_t open) {
    std::string text(code.substr(0, open));
    for (char& c : text) {
      if (c == kContinued || c == '\n') c = ' ';
    }
    return std::string(Trim(text));
  };
  // Python is tried first, because what stands before its square bracket ends with "array(" and
  // not with "=", so the last test would reject it. The search goes on past calls such as
  // "array(x)" whose argument is no list.
  for (std::size_t at = code.find("array("); at != std::string::npos;
       at = code.find("array(", at + 1)) {
    const std::size_t open = code.find_first_not_of(" \t\r\n", at + 6);
    if (open != std::string::npos && code[open] == '[')
      return ListStart{ListKind::Python, open, {}};
  }
  // Braces come before square brackets: in "double h[3] = {1, 2, 3}" the first '[' belongs to the
  // declaration, and the test below would find no list there.
  const std::size_t brace = code.find('{');
  if (brace != std::string::npos) {
    const std::string b = before(brace);
    if (b.empty() || EndsWith(b, "=")) return ListStart{ListKind::C, brace, {}};
  }
  const std::size_t open = code.find('[');
  if (open == std::string::npos) return std::nullopt;
  const std::string b = before(open);
  if (b.empty()) return ListStart{ListKind::MatlabBare, open, {}};
  if (!EndsWith(b, "=")) return std::nullopt;
  const std::string_view statement = Trim(std::string_view(b).substr(0, b.size() - 1));
  // Keeps the last word before the "=": for "clc; x = 3; b = [" the statement is "clc; x = 3; b"
  // and the name is "b".
  const std::size_t cut = statement.find_last_of(" ;\t,");
  const std::string_view name =
      cut == std::string_view::npos ? statement : statement.substr(cut + 1);
  if (!IsIdentifier(name)) return std::nullopt;
  return ListStart{ListKind::Matlab, open, std::string(name)};
}

// Reads numbers from the opening bracket to its partner and ignores what follows. The code must
// come from CodeOf, as comments are not recognised here, and start.open must be the place of a '['
// or '{'.
Draft ReadList(const std::string& code, const ListStart& start) {
  const char close = code[start.open] == '{' ? '}' : ']';
  std::size_t line = 1;
  std::size_t lineStart = 0;
  // Counts the lines before the bracket, continued ones included, so that positions in messages
  // refer to the whole file and not to the list.
  for (std::size_t k = 0; k < start.open; ++k) {
    if (code[k] == '\n' || code[k] == kContinued) {
      ++line;
      lineStart = k + 1;
    }
  }
  Draft d;
  // MATLAB's rows: ";" and an unbroken line end start a new one.
  std::vector<std::size_t> rowSizes(1, 0);
  bool commasOnly = true;  // every gap between numbers holds a comma (JSON)
  // Starts as true because the first number needs no comma before it. It is cleared after each
  // number, so a second number without a separator in between clears commasOnly.
  bool sawSeparator = true;
  std::size_t i = start.open + 1;
  bool closed = false;
  while (i < code.size()) {
    const char c = code[i];
    if (c == '\n' || c == kContinued) {
      ++line;
      lineStart = i + 1;
      // A new row is opened only when the current one has numbers, so blank lines, or a ";"
      // followed by a line end, do not pile up empty rows. A continued line break stays in the
      // same row.
      if (c == '\n' && rowSizes.back() > 0) rowSizes.push_back(0);
      ++i;
      continue;
    }
    if (IsBlank(c)) {
      ++i;
      continue;
    }
    if (c == close) {
      closed = true;
      break;
    }
    // A comma only marks a gap and has no number of its own, so the trailing comma that Python
    // allows in "[1, 2,]" adds nothing.
    if (c == ',') {
      sawSeparator = true;
      ++i;
      continue;
    }
    if (c == ';') {
      commasOnly = false;
      sawSeparator = true;
      if (rowSizes.back() > 0) rowSizes.push_back(0);
      ++i;
      continue;
    }
    if (c == '[' || c == '{') {
      return Refused(Position(line, i - lineStart + 1) +
                         "から入れ子のリスト（2 次元の配列）になっています。係数は 1 "
                         "次元のリストにしてください。",
                     Status::Unsupported);
    }
    // The character at i is none of the stop characters below, since the branches above took them
    // all. The token is therefore never empty and the outer loop always moves on.
    std::size_t j = i;
    while (j < code.size() && !IsBlank(code[j]) && code[j] != ',' && code[j] != ';' &&
           code[j] != close && code[j] != '\n' && code[j] != kContinued && code[j] != '[' &&
           code[j] != '{') {
      ++j;
    }
    std::string_view token(code.data() + i, j - i);
    std::string_view number = token;
    // C's float and long double suffixes.
    if (start.kind == ListKind::C && !number.empty() &&
        (number.back() == 'f' || number.back() == 'F' || number.back() == 'l' ||
         number.back() == 'L')) {
      number.remove_suffix(1);
    }
    const std::optional<float> v = FloatFromText(number);
    // The message quotes token and not number, so the user sees the text as it stands in the file,
    // suffix included.
    if (!v) return Refused(NotANumberAt(line, i - lineStart + 1, token));
    if (!sawSeparator) commasOnly = false;
    sawSeparator = false;
    d.values.push_back(*v);
    ++rowSizes.back();
    i = j;
  }
  if (!closed) {
    return Refused(std::string("閉じる「") + close + "」がありません。");
  }
  if (start.kind == ListKind::Matlab || start.kind == ListKind::MatlabBare) {
    std::size_t rows = 0;
    std::size_t widest = 0;
    // "[1 2; 3 4]" has rows of 2 and 2 and is refused. "[1; 2; 3]" has three rows of 1, a column,
    // and passes. A last row left empty by a ";" before the bracket is not counted.
    for (const std::size_t n : rowSizes) {
      if (n == 0) continue;
      ++rows;
      widest = std::max(widest, n);
    }
    if (rows > 1 && widest > 1) {
      return Refused("MATLAB/Octave の行列が " + std::to_string(rows) +
                         " 行に分かれ、1 行に 2 個以上の数値があります。係数は 1 行か 1 列の"
                         "行列にしてください（行を続けるには ... を使います）。",
                     Status::Unsupported);
    }
  }
  switch (start.kind) {
    case ListKind::Matlab:
      d.format = "MATLAB/Octave の " + start.name + " = [ … ]";
      break;
    case ListKind::MatlabBare:
      // A bare "[ … ]" looks the same in JSON and MATLAB, so the commas decide the name: "[1, 2]"
      // is reported as JSON, "[1 2]" and "[1; 2]" as MATLAB/Octave. The values do not depend on
      // it.
      d.format = commasOnly ? "JSON のリスト [ … ]" : "MATLAB/Octave の [ … ]";
      break;
    case ListKind::C:
      d.format = "C の初期化子 { … }";
      break;
    case ListKind::Python:
      d.format = "Python の np.array([ … ])";
      break;
    case ListKind::Json:
      d.format = "JSON のリスト [ … ]";
      break;
  }
  return d;
}

// ---- numbers in lines and columns -------------------------------------------

// The fields of a line of a delimited file: separated by blanks, tabs,
// commas or semicolons; a field in double quotes may hold them.
std::vector<Field> DelimitedFields(std::string_view line, std::string& separators) {
  std::vector<Field> fields;
  std::size_t i = 0;
  // Adds each separator name once, in the order of first use, for the report. Blanks are not noted
  // here; ReadDelimited works them out from a line with several fields and no noted separator.
  const auto note = [&](const char* name) {
    if (separators.find(name) == std::string::npos) {
      if (!separators.empty()) separators += "・";
      separators += name;
    }
  };
  while (i < line.size()) {
    const char c = line[i];
    // The tab has to be tested before IsBlank, which also accepts it and would skip it without
    // noting it.
    if (c == ',' || c == ';' || c == '\t') {
      note(c == ',' ? "コンマ" : c == ';' ? "セミコロン" : "タブ");
      ++i;
      continue;
    }
    if (IsBlank(c)) {
      ++i;
      continue;
    }
    if (c == '"') {
      const std::size_t end = line.find('"', i + 1);
      const std::size_t stop = end == std::string_view::npos ? line.size() : end;
      // i is the 0-based place of the quote, so the text behind it begins at 1-based column i + 2.
      fields.push_back({line.substr(i + 1, stop - i - 1), i + 2});
      // Steps over the closing quote. Without one the field runs to the end of the line, and i
      // lands behind it and ends the loop.
      i = stop + 1;
      continue;
    }
    const std::size_t start = i;
    while (i < line.size() && !IsBlank(line[i]) && line[i] != ',' && line[i] != ';') ++i;
    fields.push_back({line.substr(start, i - start), start + 1});
  }
  return fields;
}

// Separates a header from a damaged data line: "n,h" holds no number and may be a header, while
// "h0,0.5" does and is reported as an error.
bool NoNumberIn(const std::vector<Field>& fields) {
  for (const Field& f : fields) {
    if (FloatFromText(f.text)) return false;
  }
  return true;
}

// Parses the lines into rows of numbers, then decides from the shape of the rows which numbers are
// the coefficients. A table whose coefficient column cannot be told is refused, not guessed at.
Draft ReadDelimited(const std::vector<std::string_view>& lines) {
  Draft d;
  std::string separators;
  std::size_t commentLines = 0;
  std::optional<std::size_t> headerLine;
  std::size_t headerFields = 0;
  std::vector<std::vector<float>> rows;
  bool blanksBetween = false;
  for (std::size_t n = 0; n < lines.size(); ++n) {
    std::string_view line = lines[n];
    const std::string_view trimmed = Trim(line);
    // Only a ";" at the start of a line makes a comment. Further on it is a separator, as in
    // "0.5;0.25", so this test comes before the line is split.
    if (StartsWith(trimmed, ";")) {
      ++commentLines;
      continue;
    }
    const std::size_t comment = line.find_first_of("#%");
    if (comment != std::string_view::npos) {
      // Counts lines that are nothing but a comment. A comment behind numbers is cut off without
      // being counted.
      if (Trim(line.substr(0, comment)).empty()) ++commentLines;
      line = line.substr(0, comment);
    }
    // Collected per line and merged only once the line has proved to hold numbers, so a header's
    // commas do not appear as the separator of the data.
    std::string lineSeparators;
    const std::vector<Field> fields = DelimitedFields(line, lineSeparators);
    if (fields.empty()) continue;
    std::vector<float> row;
    std::optional<Field> bad;
    for (const Field& f : fields) {
      const std::optional<float> v = FloatFromText(f.text);
      if (!v) {
        bad = f;
        break;
      }
      row.push_back(*v);
    }
    if (bad) {
      // A line of names, none of them a number, above the first numbers
      // is a header.
      if (rows.empty() && !headerLine && row.empty() && NoNumberIn(fields)) {
        // The line number is kept for the report and the field count for the two-column test
        // below. Only one header is accepted; a second line of names is an error.
        headerLine = n + 1;
        headerFields = fields.size();
        continue;
      }
      return Refused(NotANumberAt(n + 1, bad->column, bad->text));
    }
    if (fields.size() > 1 && lineSeparators.empty()) blanksBetween = true;
    for (const std::string_view name : {"コンマ", "セミコロン", "タブ"}) {
      if (lineSeparators.find(name) != std::string::npos &&
          separators.find(name) == std::string::npos) {
        if (!separators.empty()) separators += "・";
        separators += name;
      }
    }
    rows.push_back(std::move(row));
  }
  if (blanksBetween) separators += separators.empty() ? "空白" : "・空白";
  if (headerLine) d.skipped.push_back("見出しの行（" + std::to_string(*headerLine) + " 行目）");
  if (commentLines > 0) d.skipped.push_back("コメントの行 " + std::to_string(commentLines) + " 行");

  bool allOne = true;
  bool allTwo = true;
  bool same = true;
  // With no rows at all three flags stay true, so the empty case must be handled before they are
  // used.
  for (const auto& row : rows) {
    allOne = allOne && row.size() == 1;
    allTwo = allTwo && row.size() == 2;
    same = same && row.size() == rows.front().size();
  }
  const std::string by = separators.empty() ? "" : "（区切り: " + separators + "）";
  if (rows.empty()) {
    return Refused("ファイルに数値がひとつもありません。");
  }
  // The order of these cases matters. A single line "0 1" also fits allTwo, but as one row it is
  // taken as two coefficients before the index test can see it.
  if (allOne) {
    for (const auto& row : rows) d.values.push_back(row[0]);
    d.format = "1 行に 1 個の数値";
  } else if (rows.size() == 1) {
    d.values = rows[0];
    d.format = "1 行に並んだ数値" + by;
  } else if (allTwo) {
    bool index = true;
    // The first column must be exactly 0, 1, 2, … from the first row on. Rows (0, 0.5), (1, 0.25),
    // (2, 0.5) pass and give the taps 0.5, 0.25, 0.5; a column that starts at 1 does not pass.
    for (std::size_t k = 0; k < rows.size() && index; ++k) {
      index = rows[k][0] == static_cast<float>(k);
    }
    if (!index) {
      return Refused(
          "数値が 2 列の表になっていて、1 列目が 0, 1, 2, … と数える番号ではありません"
          "（周波数応答の表などのようです）。どちらの列が係数か決められないので、"
          "読み込みませんでした。係数だけを 1 列にしてください。",
          Status::Unsupported);
    }
    // Two rows such as "0 0.5" and "1 0.25" could be an index or four coefficients. A header with
    // two names settles it, as do three or more rows.
    const bool namedColumns = headerLine && headerFields == 2;
    if (rows.size() < 3 && !namedColumns) {
      return Refused(
          "数値が 2 列で " + std::to_string(rows.size()) +
              " 行しかなく、1 列目が番号かどうか決められません。係数だけを 1 列にするか、"
              "2 列の名前を書いた見出しの行を付けてください。",
          Status::Unsupported);
    }
    for (const auto& row : rows) d.values.push_back(row[1]);
    d.format = "番号と係数の 2 列" + by;
    d.notes.push_back("1 列目は 0 から数える番号なので、2 列目を係数にしました。");
  } else if (same) {
    return Refused(
        "数値が " + std::to_string(rows.size()) + " 行 " + std::to_string(rows.front().size()) +
            " 列の表になっています。どの列が係数か決められないので、読み込みませんでした。"
            "係数は 1 列か 1 行にしてください。",
        Status::Unsupported);
  } else {
    for (const auto& row : rows) d.values.insert(d.values.end(), row.begin(), row.end());
    d.format = "数値の並び" + by;
    d.notes.push_back(
        "行ごとの数値の数が揃っていないので、行ごとに左から右へ、読んだ順に並べました。");
  }
  return d;
}

// Applies the checks common to all forms and writes the report. On refusal only the Outcome part
// is filled, and taps, format and report stay empty.
CoeffImportResult Finish(Draft draft, bool byteOrderMark) {
  CoeffImportResult result;
  // The .npy and Octave readers know their count beforehand and refuse early. Lists and delimited
  // numbers are counted here, after all have been read, so the message can give the full number.
  if (draft.Ok() && draft.values.size() > static_cast<std::size_t>(kMaxCoefficients)) {
    draft = Refused("数値が " + std::to_string(draft.values.size()) + " 個あります。係数は " +
                        std::to_string(kMaxCoefficients) +
                        " 個までなので、読み込みませんでした（途中で切ることはしません）。",
                    Status::TooLarge);
  }
  if (draft.Ok() && draft.values.empty()) draft = Refused("ファイルに数値がひとつもありません。");
  if (!draft.Ok()) {
    // Copies just the status and the reason, the base that both types share.
    static_cast<Outcome&>(result) = draft;
    return result;
  }
  result.format = draft.format;
  int beyond = 0;
  for (const float v : draft.values) {
    result.taps.push_back(static_cast<double>(v));
    if (std::isinf(v)) ++beyond;
  }
  // Placed first because the mark stands at the very start of the file, before anything else that
  // was skipped.
  if (byteOrderMark) draft.skipped.insert(draft.skipped.begin(), "先頭のバイト順マーク（BOM）");
  std::string report =
      "形式: " + draft.format + "\n係数: " + std::to_string(result.taps.size()) + " 個";
  if (!draft.skipped.empty()) {
    report += "\n読み飛ばしたもの: ";
    for (std::size_t k = 0; k < draft.skipped.size(); ++k) {
      report += (k == 0 ? "" : "、") + draft.skipped[k];
    }
  }
  for (const std::string& note : draft.notes) report += "\n" + note;
  if (beyond > 0) {
    report += "\n" + std::to_string(beyond) +
              " 個の数値が 32 ビット浮動小数点数の範囲（絶対値 3.4e38 "
              "まで）を超えているので、無限大になりました。";
  }
  result.report = report;
  return result;
}

}  // namespace

// The order of the tests is part of the result. A .npy file normally holds zero bytes and would
// fail the text test, and Octave's "# name:" lines would be blanked by CodeOf or skipped as
// comments by ReadDelimited.
CoeffImportResult ImportCoefficients(std::span<const std::uint8_t> bytes) {
  static constexpr std::uint8_t kNpyMagic[] = {0x93, 'N', 'U', 'M', 'P', 'Y'};
  if (bytes.size() >= 6 && std::memcmp(bytes.data(), kNpyMagic, 6) == 0) {
    return Finish(ReadNpy(bytes), false);
  }
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  const bool byteOrderMark = StartsWith(text, "\xEF\xBB\xBF");
  if (byteOrderMark) text.remove_prefix(3);
  // UTF-16 text ends here too when it holds ASCII digits, because each of them has a zero byte
  // beside it.
  if (text.find('\0') != std::string_view::npos) {
    return Finish(Refused("テキストではないファイルです（値 0 のバイトがあります）。"), false);
  }
  const std::vector<std::string_view> lines = SplitLines(text);
  if (IsOctave(lines)) return Finish(ReadOctave(lines), byteOrderMark);
  const std::string code = CodeOf(text);
  // FindList returns nothing for a header such as "n,h[n]", so a bracket in a column name does not
  // keep a table from ReadDelimited.
  if (const std::optional<ListStart> list = FindList(code)) {
    return Finish(ReadList(code, *list), byteOrderMark);
  }
  return Finish(ReadDelimited(lines), byteOrderMark);
}

CoeffImportResult ImportCoefficients(std::string_view text) {
  return ImportCoefficients(std::span<const std::uint8_t>(
      reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// Reads in blocks of 64 KiB until Read returns 0, and parses only when the whole content is there.
// A file that is too large or fails midway gives no taps at all.
CoeffImportResult ImportCoefficientFile(const std::string& path, int patienceMs) {
  CoeffImportResult result;
  ReadOpenResult opened = OpenForReading(path, patienceMs);
  if (!opened.Ok()) {
    static_cast<Outcome&>(result) = std::move(opened);
    return result;
  }
  ByteSource& source = *opened.source;
  std::vector<std::uint8_t> bytes;
  std::vector<std::uint8_t> block(64 * 1024);
  while (true) {
    const std::size_t got = source.Read(block);
    if (got == 0) break;
    // Checked before the block is added, so the buffer never grows past kMaxImportBytes. This also
    // bounds a stream that never ends.
    if (bytes.size() + got > kMaxImportBytes) {
      result.status = Status::TooLarge;
      result.reason = "ファイルが大きすぎます（" + std::to_string(kMaxImportBytes / (1024 * 1024)) +
                      " MiB まで）。係数のファイルではないようです。";
      return result;
    }
    bytes.insert(bytes.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(got));
    if (opened.stream) opened.stream->Progress();
  }
  // A Read of 0 ends the loop both at the end of the file and after an error, so the two are told
  // apart here, before the partial bytes could be parsed.
  if (source.Failed()) {
    result.status = Status::ReadError;
    result.reason = "読み込みの途中でエラーが発生しました: " + source.FailureReason();
    return result;
  }
  return ImportCoefficients(bytes);
}

GivenCoefficientFile ReadGivenCoefficientFile(const std::string& path) {
  GivenCoefficientFile given;
  given.loaded = ReadCoefficientFile(path);
  const CoeffParseResult& parsed = given.loaded.coefficients;
  // Full with nothing behind it means the file held exactly as many numbers as fit, and the load
  // is complete. A load that failed to read is not retried here either.
  const bool stops = given.loaded.Ok() &&
                     (parsed.stop == CoeffStop::NotANumber ||
                      (parsed.stop == CoeffStop::Full && parsed.behind != CoeffBehind::Nothing));
  // The first read uses up what a FIFO delivers, so the second one is made only where CanReadAgain
  // allows it. Otherwise imported stays empty.
  if (stops && CanReadAgain(path)) given.imported = ImportCoefficientFile(path);
  return given;
}

}  // namespace io
