/*
 * Checks how the coefficient parser turns text into taps: which numbers it accepts, how they round
 * to float, and where and why it stops. Tables of cases are crossed with chunk sizes; a scripted
 * source deals each text out in pieces, so a number, line break or byte-order mark may be split
 * between two reads, and the result must stay the same. Further tests cover numbers beyond the
 * float range, sources that never end and a source that fails midway.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "io/CoeffFile.h"

namespace {

using io::CoeffStop;

constexpr double kInf = std::numeric_limits<double>::infinity();

struct ParseCase {
  const char* name;
  std::string text;
  std::vector<double> values;  // expected h[0..count-1]
  CoeffStop stop;
  // Line and column count from 1; both stay 0 when the stop has no position, as at the end of the
  // text or after the 400th number.
  std::uint64_t line = 0;
  std::uint64_t column = 0;
};

// One read of a scripted source: `size` bytes were put into the buffer; 0
// is the end, or a failure when `failed` is set.
struct Chunk {
  std::size_t size = 0;
  bool failed = false;
};

// A byte source that hands out what `read` gives on each call, as a pipe
// hands out what has arrived; a failure carries the reason "Input/output
// error".
class ScriptedSource final : public io::ByteSource {
 public:
  explicit ScriptedSource(std::function<Chunk(std::span<std::uint8_t>)> read)
      : m_read(std::move(read)) {}
  std::uint64_t Size() const override { return UINT64_MAX; }
  std::uint64_t Position() const override { return m_pos; }
  std::size_t Read(std::span<std::uint8_t> buffer) override {
    // Once a read has failed the script is not called again, and each later read gives 0 bytes;
    // Failed() is what tells this from a normal end.
    if (m_failed) return 0;
    const Chunk chunk = m_read(buffer);
    m_failed = chunk.failed;
    m_pos += chunk.size;
    return chunk.size;
  }
  std::size_t Peek(std::span<std::uint8_t>) override { return 0; }
  void Skip(std::uint64_t) override {}
  bool Failed() const override { return m_failed; }
  std::string FailureReason() const override { return "Input/output error"; }

 private:
  std::function<Chunk(std::span<std::uint8_t>)> m_read;
  std::uint64_t m_pos = 0;
  bool m_failed = false;
};

io::CoeffParseResult ParseFrom(std::function<Chunk(std::span<std::uint8_t>)> read) {
  // The source lives only for this call, so the callback may capture the caller's locals by
  // reference, as the lambda in Parse does.
  ScriptedSource source(std::move(read));
  return io::ParseCoefficients(source);
}

// Feeds the text `chunk` bytes at a time: the scan must not depend on where
// the chunks end (0: the whole text at once).
io::CoeffParseResult Parse(const std::string& text, std::size_t chunk) {
  // Size 0 goes through the string_view overload, so the in-memory reader is tested beside the
  // streaming one.
  if (chunk == 0) return io::ParseCoefficients(std::string_view(text));
  std::size_t offset = 0;
  return ParseFrom([&](std::span<std::uint8_t> buffer) {
    // The smallest of the three wins: five bytes of text at chunk 2 come as 2, 2, 1 and then 0,
    // which is the end. As offset never passes the text's size, the subtraction cannot wrap.
    const std::size_t n = std::min({chunk, buffer.size(), text.size() - offset});
    std::memcpy(buffer.data(), text.data() + offset, n);
    offset += n;
    return Chunk{n, false};
  });
}

void ExpectParsed(const io::CoeffParseResult& r, const ParseCase& c) {
  ASSERT_EQ(r.count, static_cast<int>(c.values.size()));
  // Slots behind the expected values stay 0.0, and the loop below compares the whole array, so the
  // parser must also leave its unused taps at positive zero. A case may list at most kMaxTaps
  // values, or the copy would run past the array.
  std::array<double, fw::kMaxTaps> expected{};
  std::copy(c.values.begin(), c.values.end(), expected.begin());
  // Bit patterns: -0.0 and the float rounding must come out exactly.
  for (std::size_t i = 0; i < expected.size(); ++i) {
    ASSERT_EQ(std::memcmp(&r.values[i], &expected[i], sizeof(double)), 0)
        << "h[" << i << "] = " << r.values[i] << ", expected " << expected[i];
  }
  EXPECT_EQ(r.stop, c.stop);
  EXPECT_EQ(r.line, c.line);
  EXPECT_EQ(r.column, c.column);
  // A reason is due for every stop, even the ordinary end of the text.
  EXPECT_FALSE(r.reason.empty());
}

// The parameter pairs one case with one chunk size, so a failure names both.
class CoeffParseTest
    : public ::testing::TestWithParam<std::tuple<ParseCase, std::size_t /*chunk*/>> {};

TEST_P(CoeffParseTest, ReadsTheNumbersAndStopsWhereItShould) {
  const auto& [c, chunk] = GetParam();
  ExpectParsed(Parse(c.text, chunk), c);
}

// Widens a float literal to the double a tap must hold: F(0.2f) differs from 0.2, since the parser
// rounds to float first. Values such as 0.5 or 7 are exact in both types and need no F.
double F(float v) { return static_cast<double>(v); }

std::string Numbers(int n) {
  std::string text;
  for (int i = 1; i <= n; ++i) text += std::to_string(i) + (i % 10 == 0 ? "\n" : " ");
  return text;
}

std::vector<double> Counting(int n) {
  std::vector<double> v;
  for (int i = 1; i <= n; ++i) v.push_back(i);
  return v;
}

// A number takes the longest valid prefix, and scanning goes on right behind it: "1..2" gives "1."
// and ".2", while "1e+ 2" gives 1 and stops at the e in column 2, because an exponent without
// digits is not part of the number. "1e1e1" reads 10 and stops at column 4. In ManyLeadingZeros,
// 5000 zeros and a 1 behind the point make 10^-5001, which e5002 lifts to 10. The mark's literals
// are split because a following digit would be taken into the hex escape.
const ParseCase kCases[] = {
    {"ThreeLines", "0.5\n0.5\n0.25\n", {0.5, 0.5, 0.25}, CoeffStop::EndOfText},
    {"OneLineNoFinalBreak", "0.5 0.5 0.25", {0.5, 0.5, 0.25}, CoeffStop::EndOfText},
    {"MixedWhiteSpace",
     "\t  0.5\r\n\v\f0.5 \t\n\n 0.25  \r\n",
     {0.5, 0.5, 0.25},
     CoeffStop::EndOfText},
    {"Empty", "", {}, CoeffStop::EndOfText},
    {"OnlyWhiteSpace", " \n\t\r\n  ", {}, CoeffStop::EndOfText},
    {"CommaStops", "0.5, 0.5", {0.5}, CoeffStop::NotANumber, 1, 4},
    {"TextFirst", "abc 1", {}, CoeffStop::NotANumber, 1, 1},
    {"StopPositionOnLaterLine", "1\n2\n  3 x 4", {1, 2, 3}, CoeffStop::NotANumber, 3, 5},
    {"Exactly400", Numbers(400), Counting(400), CoeffStop::Full},
    {"401TakesTheFirst400", Numbers(401), Counting(400), CoeffStop::Full},
    {"Full400IgnoresTextBehind", Numbers(400) + "junk", Counting(400), CoeffStop::Full},
    {"FloatRounding", "0.1", {0.100000001490116119384765625}, CoeffStop::EndOfText},
    {"Forms",
     "7 7. .5 +.5 -1.5e-3 2E2 1e+1 -0 +3",
     {7, 7, 0.5, 0.5, F(-1.5e-3f), 200, 10, -0.0, 3},
     CoeffStop::EndOfText},
    {"ExponentWithoutDigitsEndsTheNumber", "1e 2", {1}, CoeffStop::NotANumber, 1, 2},
    {"ExponentSignWithoutDigits", "1e+ 2", {1}, CoeffStop::NotANumber, 1, 2},
    {"ExponentAtEndOfText", "2.5e", {2.5}, CoeffStop::NotANumber, 1, 4},
    {"SecondExponentStops", "1e1e1", {10}, CoeffStop::NotANumber, 1, 4},
    {"TwoPointsMakeTwoNumbers", "1..2", {1, F(0.2f)}, CoeffStop::EndOfText},
    {"TrailingLettersStop", "1.5abc", {1.5}, CoeffStop::NotANumber, 1, 4},
    {"HexIsNotANumber", "0x10", {0}, CoeffStop::NotANumber, 1, 2},
    {"InfIsNotANumber", "inf", {}, CoeffStop::NotANumber, 1, 1},
    {"LoneSign", "- 1", {}, CoeffStop::NotANumber, 1, 1},
    {"LonePoint", ". 1", {}, CoeffStop::NotANumber, 1, 1},
    {"SignAndPoint", "-.", {}, CoeffStop::NotANumber, 1, 1},
    {"DoubleSign", "+-1", {}, CoeffStop::NotANumber, 1, 1},
    {"OverflowIsInfinity",
     "1e39 -3.5e38 3.4028234e38",
     {kInf, -kInf, F(3.4028234e38f)},
     CoeffStop::EndOfText},
    // Windows Notepad's UTF-8 files begin with a byte-order mark; the columns
    // count from behind it, and only a mark at the very start is passed over.
    {"ByteOrderMarkIsPassedOver",
     "\xEF\xBB\xBF"
     "0.5\r\n0.25\r\n",
     {0.5, 0.25},
     CoeffStop::EndOfText},
    {"TextBehindByteOrderMark",
     "\xEF\xBB\xBF"
     "x",
     {},
     CoeffStop::NotANumber,
     1,
     1},
    {"ByteOrderMarkAlone", "\xEF\xBB\xBF", {}, CoeffStop::EndOfText},
    {"PartOfAByteOrderMark",
     "\xEF\xBB"
     "1",
     {},
     CoeffStop::NotANumber,
     1,
     1},
    {"ByteOrderMarkLaterIsText",
     "1 \xEF\xBB\xBF"
     "2",
     {1},
     CoeffStop::NotANumber,
     1,
     3},
    {"UnderflowIsSubnormalOrZero",
     "1e-45 1e-50 -1e-50",
     {F(1e-45f), 0.0, -0.0},
     CoeffStop::EndOfText},
    {"HugeExponents",
     "1e" + std::string(60, '9') + " 1e-" + std::string(60, '9'),
     {kInf, 0.0},
     CoeffStop::EndOfText},
    {"ManyLeadingZeros",
     std::string(5000, '0') + "1.25 0." + std::string(5000, '0') + "1e5002",
     {1.25, 10},
     CoeffStop::EndOfText},
    // 1 + 2^-24 lies halfway between two floats: it rounds to even (1.0),
    // and any nonzero digit however far behind tips it up.
    {"HalfwayRoundsToEven", "1.000000059604644775390625", {1.0}, CoeffStop::EndOfText},
    {"DigitFarBehindHalfwayRoundsUp",
     "1.000000059604644775390625" + std::string(2000, '0') + "1",
     {F(1.00000011920928955078125f)},
     CoeffStop::EndOfText},
    {"ZerosFarBehindHalfwayKeepEven",
     "1.000000059604644775390625" + std::string(2000, '0'),
     {1.0},
     CoeffStop::EndOfText},
    {"LongIntegerPart",
     "1" + std::string(30, '0') + "." + std::string(900, '5'),
     {F(1e30f)},
     CoeffStop::EndOfText},
};

// Each text runs four times: whole, then in pieces of 1, 2 and 7 bytes. One byte at a time puts a
// chunk end inside each number longer than one character and inside the three-byte mark.
INSTANTIATE_TEST_SUITE_P(Texts, CoeffParseTest,
                         ::testing::Combine(::testing::ValuesIn(kCases),
                                            ::testing::Values<std::size_t>(0, 1, 2, 7)),
                         [](const auto& info) {
                           // The chunk size is part of the name because names must be unique
                           // within the suite.
                           return std::string(std::get<0>(info.param).name) + "_chunk" +
                                  std::to_string(std::get<1>(info.param));
                         });

// How the numbers stand on their lines, and which were beyond the float
// range; the chunk size must not matter for either.
struct ShapeCase {
  const char* name;
  std::string text;
  // 0 when the numbers form no table: one number per line, a single row, or rows of different
  // length.
  int columnsPerLine;
  // Counts full rows only; a row cut by the 400 limit or by stop text is left out.
  std::uint64_t columnLines;
};

// Cells count up from 0 across the rows, so Rows(2, 2) is "0 1" and "2 3" with tabs between; the
// last cell of a row takes a line break instead of the separator.
std::string Rows(int rows, int perRow, const char* sep = "\t") {
  std::string text;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < perRow; ++c)
      text += std::to_string(r * perRow + c) + (c + 1 < perRow ? sep : "\n");
  }
  return text;
}

// 120 rows of four are cut at 400 numbers, which is exactly 100 rows; 140 rows of three leave 133
// full rows and one number of the next. A short last row spoils the table when the text simply
// ends there ("5"), but not when a stop cut it ("5 x"), since the rest of that row is unknown.
const ShapeCase kShapes[] = {
    {"OnePerLine", "0.5\n0.5\n0.25\n", 0, 0},
    {"OneRow", "0.5 0.5 0.25\n", 0, 0},
    {"IndexAndValue", Rows(51, 2), 2, 51},
    {"TwoRowsOfThree", "1 2 3\n4 5 6", 3, 2},
    {"BlankLinesBetweenRows", "1 2\n\n\n3 4\n", 2, 2},
    {"RowsDiffer", "1 2\n3 4 5\n", 0, 0},
    {"LastRowShort", "1 2\n3 4\n5\n", 0, 0},
    {"RowsOfFourCutAt400", Rows(120, 4), 4, 100},
    {"RowsOfThreeCutInsideTheLast", Rows(140, 3), 3, 133},
    {"StopInsideTheLastRow", "1 2\n3 4\n5 x\n", 2, 2},
    {"StopOnALineOfItsOwn", "1 2\n3 4\n#\n", 2, 2},
};

class CoeffShapeTest
    : public ::testing::TestWithParam<std::tuple<ShapeCase, std::size_t /*chunk*/>> {};

TEST_P(CoeffShapeTest, TellsRowsOfEqualLength) {
  const auto& [c, chunk] = GetParam();
  const io::CoeffParseResult r = Parse(c.text, chunk);
  EXPECT_EQ(r.columnsPerLine, c.columnsPerLine);
  EXPECT_EQ(r.columnLines, c.columnLines);
}

INSTANTIATE_TEST_SUITE_P(Texts, CoeffShapeTest,
                         ::testing::Combine(::testing::ValuesIn(kShapes),
                                            ::testing::Values<std::size_t>(0, 1, 3)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + "_chunk" +
                                  std::to_string(std::get<1>(info.param));
                         });

// The index counts taps from 0, line and column from 1. 3.4028234e38 shares a line with 1e39 but
// still fits a float, so the list goes from tap 1 straight to tap 3.
TEST(CoeffParseTest, NamesTheNumbersBeyondTheFloatRange) {
  for (const std::size_t chunk : {0, 1, 5}) {
    const io::CoeffParseResult r =
        Parse("0.5\n1e39 3.4028234e38\n  -3.5e38\n" + std::string(100, '9') + "\n", chunk);
    ASSERT_EQ(r.count, 5);
    EXPECT_EQ(r.values[1], kInf);  // the taps stay what the reading gives
    EXPECT_EQ(r.values[3], -kInf);
    ASSERT_EQ(r.beyondFloatCount, 3);
    // The size is asserted before the entries are indexed, since a failed EXPECT would let the
    // test run on into missing elements.
    ASSERT_EQ(r.beyondFloat.size(), 3u);
    EXPECT_EQ(r.beyondFloat[0].index, 1);
    EXPECT_EQ(r.beyondFloat[0].line, 2u);
    EXPECT_EQ(r.beyondFloat[0].column, 1u);
    EXPECT_EQ(r.beyondFloat[0].text, "1e39");
    EXPECT_EQ(r.beyondFloat[1].index, 3);
    EXPECT_EQ(r.beyondFloat[1].line, 3u);
    EXPECT_EQ(r.beyondFloat[1].column, 3u);
    EXPECT_EQ(r.beyondFloat[1].text, "-3.5e38");
    // A long number is kept only as far as a report shows it.
    EXPECT_EQ(r.beyondFloat[2].text, std::string(io::kStopTextBytes, '9'));
  }
  // Nine numbers are out of range: the count tells all nine, while the list of details ends at its
  // limit.
  std::string many;
  for (int i = 0; i < 9; ++i) many += "-1e40 ";
  const io::CoeffParseResult r = io::ParseCoefficients(std::string_view(many));
  EXPECT_EQ(r.beyondFloatCount, 9);
  EXPECT_EQ(r.beyondFloat.size(), io::kListedBeyondFloat);
  // Underflow is not reported: 1e-60 becomes zero and does not count as beyond the range.
  EXPECT_EQ(io::ParseCoefficients(std::string_view("1e38 1e-60")).beyondFloatCount, 0);
}

TEST(CoeffParseTest, ReadsNoFurtherThanTheNumbersGo) {
  // An endless source of numbers: the scan must stop asking after the 400th.
  int calls = 0;
  // Serves "1 1 1 ..." without end. Each number takes two bytes, so the 400 fit in about 800; the
  // single call expected below relies on the parser asking for at least that much at once.
  const auto endless = [&](std::span<std::uint8_t> buffer) {
    ++calls;
    for (std::size_t i = 0; i < buffer.size(); ++i) buffer[i] = i % 2 == 0 ? '1' : ' ';
    return Chunk{buffer.size(), false};
  };
  const io::CoeffParseResult r = ParseFrom(endless);
  EXPECT_EQ(r.count, 400);
  EXPECT_EQ(r.stop, CoeffStop::Full);
  EXPECT_EQ(calls, 1);

  // Nor after the stop text.
  calls = 0;
  // This text has no white space, so a scan for the end of the stop text would never finish; it
  // has to give up within the first buffer.
  const auto endlessText = [&](std::span<std::uint8_t> buffer) {
    ++calls;
    std::memset(buffer.data(), 'x', buffer.size());
    return Chunk{buffer.size(), false};
  };
  EXPECT_EQ(ParseFrom(endlessText).stop, CoeffStop::NotANumber);
  EXPECT_EQ(calls, 1);
}

TEST(CoeffParseTest, SourceFailureIsAReadErrorNotAnEnd) {
  // "0.5 0.1" and then the source breaks: the last number may be cut short,
  // so the result must not pass as a complete file.
  int calls = 0;
  // The seven bytes come from a successful read and the failure only from the next call, so the
  // parser has reached the end of "0.1" and is asking whether more digits follow.
  const auto failing = [&](std::span<std::uint8_t> buffer) {
    if (calls++ == 0) {
      std::memcpy(buffer.data(), "0.5 0.1", 7);
      return Chunk{7, false};
    }
    return Chunk{0, true};
  };
  const io::CoeffParseResult r = ParseFrom(failing);
  EXPECT_EQ(r.stop, CoeffStop::ReadError);
  EXPECT_NE(r.reason.find("Input/output error"), std::string::npos);
}

}  // namespace
