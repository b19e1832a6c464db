#include "io/CoeffFile.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

#include "io/StreamSource.h"

namespace io {

namespace {

constexpr std::size_t kChunkSize = 64 * 1024;

bool IsDigit(int c) { return c >= '0' && c <= '9'; }

// The white space that formatted input skips in the C locale.
bool IsSpace(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// A window on a byte source with a look-ahead of a few bytes, and the line
// and column of the next byte.
class Scanner {
 public:
  explicit Scanner(ByteSource& source, std::size_t chunkSize = kChunkSize)
      : m_source(source), m_buffer(std::max<std::size_t>(chunkSize, 4)) {}

  // The byte `ahead` positions after the next one (ahead: 0..2, all that the
  // grammar looks ahead), or -1 when the source ends (or fails) before it.
  int Peek(std::size_t ahead) {
    while (m_pos + ahead >= m_end && !m_done) Refill();
    if (m_pos + ahead >= m_end) return -1;
    return static_cast<unsigned char>(m_buffer[m_pos + ahead]);
  }

  // Consumes the next byte, which Peek(0) has shown to exist.
  void Advance() {
    if (m_buffer[m_pos] == '\n') {
      ++m_line;
      m_column = 1;
    } else {
      ++m_column;
    }
    ++m_pos;
  }

  // Consumes `n` bytes, which Peek has shown to exist, without counting
  // them as columns (a byte-order mark, which an editor does not show).
  void SkipUncounted(std::size_t n) { m_pos += n; }

  std::uint64_t Line() const { return m_line; }
  std::uint64_t Column() const { return m_column; }
  bool Failed() const { return m_failed; }
  const std::string& FailureReason() const { return m_failureReason; }

 private:
  void Refill() {
    // Keep the unread bytes (fewer than the look-ahead) at the front.
    std::memmove(m_buffer.data(), m_buffer.data() + m_pos, m_end - m_pos);
    m_end -= m_pos;
    m_pos = 0;
    const std::span<std::uint8_t> free(reinterpret_cast<std::uint8_t*>(m_buffer.data()) + m_end,
                                       m_buffer.size() - m_end);
    const std::size_t got = m_source.ReadSome(free);
    if (got == 0) {
      if (m_source.Failed()) {
        m_failed = true;
        m_failureReason = m_source.FailureReason();
      }
      m_done = true;
      return;
    }
    m_end += std::min(got, free.size());
  }

  ByteSource& m_source;
  std::vector<char> m_buffer;
  std::size_t m_pos = 0;
  std::size_t m_end = 0;
  bool m_done = false;
  bool m_failed = false;
  std::string m_failureReason;
  std::uint64_t m_line = 1;
  std::uint64_t m_column = 1;
};

// The value of a decimal number of any length as a float, rounded once.
// It keeps the first kKeptDigits significant digits and a sticky digit for
// any nonzero digit behind them: that decides every rounding of a float
// (whose halfway points have at most about 110 significant digits) exactly
// as the full text would, with bounded memory.
class DecimalNumber {
 public:
  void SetNegative() { m_negative = true; }

  void IntegerDigit(char d) {
    if (m_digits.empty() && d == '0') return;
    Keep(d);
    ++m_pointShift;
  }

  void FractionDigit(char d) {
    if (m_digits.empty() && d == '0') {
      --m_pointShift;
      return;
    }
    Keep(d);
  }

  void ExponentDigit(char d) {
    if (m_exponent < kExponentCap) m_exponent = m_exponent * 10 + (d - '0');
  }
  void SetExponentNegative() { m_exponentNegative = true; }

  // The number as an integer of digits times a power of ten, converted by
  // strtof: the text has no decimal point, so the process locale has no
  // say in it. strtof rounds correctly, gives +-inf on overflow and
  // subnormals or +-0 on underflow.
  float ToFloat() const {
    std::string text;
    if (m_negative) text += '-';
    if (m_digits.empty()) {
      text += '0';
    } else {
      text += m_digits;
      long long scale = static_cast<long long>(m_digits.size());
      if (m_sticky) {
        text += '1';
        ++scale;
      }
      // value = 0.digits * 10^(pointShift + exponent) = digits * 10^(that - scale)
      long long exponent = m_exponentNegative ? -m_exponent : m_exponent;
      exponent = std::clamp(exponent + m_pointShift - scale, -kExponentLimit, kExponentLimit);
      text += 'e';
      text += std::to_string(exponent);
    }
    return std::strtof(text.c_str(), nullptr);
  }

 private:
  static constexpr std::size_t kKeptDigits = 800;
  // Exponents this far out give inf or 0 whatever the digits.
  static constexpr long long kExponentCap = 1'000'000'000'000LL;
  static constexpr long long kExponentLimit = 999'999;

  void Keep(char d) {
    if (m_digits.size() < kKeptDigits) {
      m_digits += d;
    } else if (d != '0') {
      m_sticky = true;
    }
  }

  bool m_negative = false;
  std::string m_digits;        // significant digits, no leading zeros
  bool m_sticky = false;       // a nonzero digit was dropped behind them
  long long m_pointShift = 0;  // value = 0.digits * 10^(pointShift + exponent)
  long long m_exponent = 0;
  bool m_exponentNegative = false;
};

// True when the text at the scanner begins a number: an optional sign, then
// a digit, or a point and a digit.
bool BeginsNumber(Scanner& in) {
  std::size_t i = 0;
  const int first = in.Peek(0);
  if (first == '+' || first == '-') i = 1;
  const int c = in.Peek(i);
  if (IsDigit(c)) return true;
  return c == '.' && IsDigit(in.Peek(i + 1));
}

// The bytes of one number as read, kept up to kStopTextBytes for a report.
class NumberText {
 public:
  void Add(int c) {
    if (m_size < kStopTextBytes) m_bytes[m_size++] = static_cast<char>(c);
  }
  std::string Text() const { return std::string(m_bytes.data(), m_size); }

 private:
  std::array<char, kStopTextBytes> m_bytes{};
  std::size_t m_size = 0;
};

// Reads the number that BeginsNumber found, the longest prefix of the form.
float ReadNumber(Scanner& in, NumberText& text) {
  DecimalNumber number;
  const auto take = [&] {
    text.Add(in.Peek(0));
    in.Advance();
  };
  const int first = in.Peek(0);
  if (first == '+' || first == '-') {
    if (first == '-') number.SetNegative();
    take();
  }
  while (IsDigit(in.Peek(0))) {
    number.IntegerDigit(static_cast<char>(in.Peek(0)));
    take();
  }
  if (in.Peek(0) == '.') {
    take();
    while (IsDigit(in.Peek(0))) {
      number.FractionDigit(static_cast<char>(in.Peek(0)));
      take();
    }
  }
  const int e = in.Peek(0);
  if (e == 'e' || e == 'E') {
    const int sign = in.Peek(1);
    const bool hasSign = sign == '+' || sign == '-';
    if (IsDigit(in.Peek(hasSign ? 2 : 1))) {
      take();
      if (hasSign) {
        if (sign == '-') number.SetExponentNegative();
        take();
      }
      while (IsDigit(in.Peek(0))) {
        number.ExponentDigit(static_cast<char>(in.Peek(0)));
        take();
      }
    }
  }
  return number.ToFloat();
}

// How the numbers read stand on their lines: whether every line that holds
// numbers holds the same count of them, as the rows of a table do.
class LineShape {
 public:
  void Number(std::uint64_t line) {
    if (line != m_line) {
      CloseLine();
      m_line = line;
    }
    ++m_onLine;
  }

  std::uint64_t LastLine() const { return m_line; }

  // `lastMayBeCut`: the reading stopped inside the last line, whose numbers
  // behind the stop were not read.
  void Finish(bool lastMayBeCut, CoeffParseResult& result) {
    const bool cut = lastMayBeCut && m_perLine > 1 && m_onLine > 0 && m_onLine < m_perLine;
    if (!cut) CloseLine();
    if (m_perLine > 1 && m_lines >= 2) {
      result.columnsPerLine = m_perLine;
      result.columnLines = m_lines;
    }
  }

 private:
  void CloseLine() {
    if (m_onLine == 0) return;
    if (m_perLine == 0) {
      m_perLine = m_onLine;
    } else if (m_perLine != m_onLine) {
      m_perLine = -1;
    }
    ++m_lines;
    m_onLine = 0;
  }

  std::uint64_t m_line = 0;
  int m_onLine = 0;
  int m_perLine = 0;  // 0: no line closed yet; -1: lines differ
  std::uint64_t m_lines = 0;
};

// The bytes at the scanner up to the next white space or the end of the
// source, at most kStopTextBytes.
std::string TextAt(Scanner& in) {
  std::string text;
  while (text.size() < kStopTextBytes) {
    const int c = in.Peek(0);
    if (c < 0 || IsSpace(c)) break;
    text += static_cast<char>(c);
    in.Advance();
  }
  return text;
}

// What follows the 400th number: the white space behind it is skipped (up
// to a limit, for a source that never ends), then a number or other text.
void LookBehind(Scanner& in, CoeffParseResult& result) {
  for (std::size_t skipped = 0; IsSpace(in.Peek(0)); ++skipped) {
    if (skipped == kBehindScanLimit) return;
    in.Advance();
  }
  if (in.Peek(0) < 0) return;
  if (BeginsNumber(in)) {
    result.behind = CoeffBehind::Number;
    return;
  }
  result.behind = CoeffBehind::Text;
  result.behindLine = in.Line();
  result.behindColumn = in.Column();
  result.stopText = TextAt(in);
}

}  // namespace

CoeffParseResult ParseCoefficients(ByteSource& source, const std::function<void()>& onNumber) {
  CoeffParseResult result;
  Scanner in(source);
  if (in.Peek(0) == 0xEF && in.Peek(1) == 0xBB && in.Peek(2) == 0xBF) {
    in.SkipUncounted(3);
    result.byteOrderMark = true;
  }
  LineShape shape;
  while (true) {
    if (result.count == kMaxCoefficients) {
      result.stop = CoeffStop::Full;
      result.reason = "400 個の数値を読みました。それより後ろは読みません。";
      break;
    }
    while (IsSpace(in.Peek(0))) in.Advance();
    if (in.Peek(0) < 0) {
      if (in.Failed()) {
        result.stop = CoeffStop::ReadError;
        result.reason = "読み込みの途中でエラーが発生しました: " + in.FailureReason();
      } else {
        result.stop = CoeffStop::EndOfText;
        result.reason =
            "ファイルの終わりまでに " + std::to_string(result.count) + " 個の数値を読みました。";
      }
      break;
    }
    if (!BeginsNumber(in)) {
      result.stop = CoeffStop::NotANumber;
      result.line = in.Line();
      result.column = in.Column();
      result.reason = std::to_string(result.line) + " 行 " + std::to_string(result.column) +
                      " 桁目が数値ではないので、そこで読み込みを終えました（" +
                      std::to_string(result.count) + " 個の数値）。";
      break;
    }
    const std::uint64_t line = in.Line();
    const std::uint64_t column = in.Column();
    NumberText text;
    const float value = ReadNumber(in, text);
    if (std::isinf(value)) {
      if (result.beyondFloat.size() < kListedBeyondFloat) {
        result.beyondFloat.push_back({result.count, line, column, text.Text()});
      }
      ++result.beyondFloatCount;
    }
    shape.Number(line);
    result.values[static_cast<std::size_t>(result.count)] = static_cast<double>(value);
    ++result.count;
    if (onNumber) onNumber();
  }
  // A source that fails in the middle of a number or of white space also
  // ends the scan above; report the failure rather than what it cut off.
  if (in.Failed() && result.stop != CoeffStop::ReadError) {
    result.stop = CoeffStop::ReadError;
    result.line = 0;
    result.column = 0;
    result.reason = "読み込みの途中でエラーが発生しました: " + in.FailureReason();
  }
  shape.Finish(result.stop == CoeffStop::Full ||
                   (result.stop == CoeffStop::NotANumber && result.line == shape.LastLine()),
               result);
  // The look past the stop comes last: a failure of the source while it
  // looks changes neither the numbers nor where the reading stopped.
  if (result.stop == CoeffStop::NotANumber) result.stopText = TextAt(in);
  if (result.stop == CoeffStop::Full) LookBehind(in, result);
  return result;
}

CoeffParseResult ParseCoefficients(std::string_view text) {
  // An empty view may hold a null pointer; the source then reads nothing.
  MemorySource source(std::span<const std::uint8_t>(
      reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  return ParseCoefficients(source);
}

std::optional<float> FloatFromText(std::string_view text) {
  MemorySource source(std::span<const std::uint8_t>(
      reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  Scanner in(source, text.size() + 1);
  if (!BeginsNumber(in)) return std::nullopt;
  NumberText ignored;
  const float value = ReadNumber(in, ignored);
  if (in.Peek(0) >= 0) return std::nullopt;
  return value;
}

CoeffFileResult ReadCoefficientFile(const std::string& path, int patienceMs) {
  CoeffFileResult result;
  ReadOpenResult opened = OpenForReading(path, patienceMs);
  if (!opened.Ok()) {
    static_cast<Outcome&>(result) = std::move(opened);
    return result;
  }
  StreamSource* stream = opened.stream;
  // Blanks or an endless number are no progress: only numbers are.
  if (stream) stream->JudgeProgress();
  result.coefficients = ParseCoefficients(*opened.source, [stream] {
    if (stream) stream->Progress();
  });
  if (result.coefficients.stop == CoeffStop::ReadError && stream && stream->OutOfPatience()) {
    result.coefficients.stop = CoeffStop::Silent;
    result.coefficients.reason = std::to_string((stream->PatienceMs() + 999) / 1000) +
                                 " 秒のあいだ数値が届かないため、読み込みをやめました（" +
                                 std::to_string(result.coefficients.count) + " 個の数値）。";
  }
  if (result.coefficients.stop == CoeffStop::ReadError ||
      result.coefficients.stop == CoeffStop::Silent) {
    result.status = Status::ReadError;
    result.reason = result.coefficients.reason;
  }
  return result;
}

}  // namespace io
