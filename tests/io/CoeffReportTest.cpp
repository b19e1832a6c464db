/*
 * Checks what the user is told about a coefficient file that was not read cleanly to its end.
 * Texts go through the parser, and its result through the report function, which gives nothing for
 * a clean file and otherwise a message matched by parts. Further tests look at what the parser
 * finds behind the 400th number, including sources that never end or that break there. The last
 * ones cover the quoted stop text and how raw bytes are made printable.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "io/ByteSource.h"
#include "io/CoeffFile.h"
#include "io/CoeffReport.h"

namespace {

using io::CoeffBehind;
using io::CoeffStop;

// A byte source that hands out what `read` gives on each call (the size
// put into the buffer, or nothing for a failure), as a pipe does.
class PipeSource final : public io::ByteSource {
 public:
  explicit PipeSource(std::function<std::optional<std::size_t>(std::span<std::uint8_t>)> read)
      : m_read(std::move(read)) {}
  std::uint64_t Size() const override { return UINT64_MAX; }
  std::uint64_t Position() const override { return m_pos; }
  std::size_t Read(std::span<std::uint8_t> buffer) override {
    if (m_failed) return 0;
    const std::optional<std::size_t> n = m_read(buffer);
    // An empty optional is the failure, whereas a size of 0 is the normal end; value_or keeps the
    // position unchanged in both cases.
    m_failed = !n;
    m_pos += n.value_or(0);
    return n.value_or(0);
  }
  std::size_t Peek(std::span<std::uint8_t>) override { return 0; }
  void Skip(std::uint64_t) override {}
  bool Failed() const override { return m_failed; }
  std::string FailureReason() const override { return "Input/output error"; }

 private:
  std::function<std::optional<std::size_t>(std::span<std::uint8_t>)> m_read;
  std::uint64_t m_pos = 0;
  bool m_failed = false;
};

std::string Numbers(int n, const char* sep = "\n") {
  std::string text;
  for (int i = 1; i <= n; ++i) text += std::to_string(i) + sep;
  return text;
}

// Row 12 reads "12", a tab and "0.012". The parser takes both columns as taps, so 51 rows give
// 102.
std::string TwoColumns(int rows) {
  std::string text;
  for (int i = 0; i < rows; ++i) text += std::to_string(i) + "\t0.0" + std::to_string(i) + "\n";
  return text;
}

// Files a Python user writes, and what the report must say about each. An
// empty `parts` means no report at all.
struct ReportCase {
  const char* name;
  std::string text;
  int count;
  std::vector<std::string> parts;  // each must appear in the report
};

const ReportCase kReports[] = {
    {"CleanEnd", "0.5\n0.5\n0.25\n", 3, {}},
    {"Exactly400", Numbers(400), 400, {}},
    {"Exactly400WithTrailingBlankLines", Numbers(400) + "\n\n  \n", 400, {}},
    {"SavetxtHeader",
     "# design\n0.5\n0.5\n",
     0,
     {"数値をひとつも読み込めませんでした", "係数は 0 個", "1 行 1 桁目", "「#」", "無視しました"}},
    {"CommaRow",
     "0.25,0.5,0.25\n",
     1,
     {"係数を 1 個読み込みました", "1 行 5 桁目", "「,0.5,0.25」", "無視しました"}},
    {"TextOnLaterLine", "1\n2\n  3 x 4", 3, {"係数を 3 個", "3 行 5 桁目", "「x」"}},
    {"MoreThan400",
     Numbers(511),
     400,
     {"係数を 400 個読み込みました", "400 個より多くの数値", "401 個目から後ろは無視しました"}},
    {"TextBehind400",
     Numbers(400) + "  end",
     400,
     {"係数を 400 個読み込みました", "401 行 3 桁目", "「end」", "無視しました"}},
    {"EmptyFile", "", 0, {"数値がひとつもありませんでした", "係数は 0 個"}},
    {"OnlyWhiteSpace", " \n\t\n", 0, {"数値がひとつもありませんでした"}},
    {"NotepadByteOrderMark",
     "\xEF\xBB\xBF"
     "0.5\r\n0.25\r\n",
     2,
     {}},
    {"IndexAndValueColumns",
     TwoColumns(51),
     102,
     {"係数を 102 個読み込みました", "1 行に 2 個ずつ、51 行", "列に分かれた表"}},
    {"ColumnsAndAStop",
     "0 0.5\n1 0.5\n# end\n",
     4,
     {"係数を 4 個読み込みました", "3 行 1 桁目", "「#」", "1 行に 2 個ずつ、2 行"}},
    {"BeyondFloat",
     "0.5\n1e39\n",
     2,
     {"係数を 2 個読み込みました", "1 個の数値", "範囲", "無限大", "h[1] 2 行 1 桁目の「1e39」"}},
    {"ManyBeyondFloat",
     Numbers(3) + "1e39 1e39 1e39 1e39 1e39 -1e39 -1e39",
     10,
     {"7 個の数値", "h[7] 4 行 21 桁目の「1e39」", "ほかに 2 個あります"}},
};

class CoeffStopReport : public ::testing::TestWithParam<ReportCase> {};

TEST_P(CoeffStopReport, SaysWhatTheFileGave) {
  const ReportCase& c = GetParam();
  const io::CoeffParseResult parsed = io::ParseCoefficients(std::string_view(c.text));
  EXPECT_EQ(parsed.count, c.count);
  const std::optional<std::string> report = io::CoeffStopReport(parsed);
  if (c.parts.empty()) {
    // The message is built only when the check fails, so an empty optional is not dereferenced
    // here.
    EXPECT_FALSE(report) << *report;
    return;
  }
  ASSERT_TRUE(report);
  for (const std::string& part : c.parts) {
    EXPECT_NE(report->find(part), std::string::npos) << "missing " << part << " in\n" << *report;
  }
}

INSTANTIATE_TEST_SUITE_P(Files, CoeffStopReport, ::testing::ValuesIn(kReports),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CoeffParseBehind, TellsWhatFollowsThe400thWithoutReadingIt) {
  io::CoeffParseResult r = io::ParseCoefficients(std::string_view(Numbers(401)));
  EXPECT_EQ(r.stop, CoeffStop::Full);
  EXPECT_EQ(r.count, 400);
  EXPECT_EQ(r.behind, CoeffBehind::Number);
  EXPECT_EQ(r.values[399], 400.0);
  EXPECT_EQ(r.line, 0u);  // the stop itself has no position

  r = io::ParseCoefficients(std::string_view(Numbers(400, " ") + "\n# tail"));
  EXPECT_EQ(r.behind, CoeffBehind::Text);
  EXPECT_EQ(r.behindLine, 2u);
  EXPECT_EQ(r.behindColumn, 1u);
  EXPECT_EQ(r.stopText, "#");

  r = io::ParseCoefficients(std::string_view(Numbers(400)));
  EXPECT_EQ(r.behind, CoeffBehind::Nothing);
}

// That this test returns at all is part of the check: the parser must give up looking after a
// bounded stretch of white space and treat it as nothing behind.
TEST(CoeffParseBehind, EndlessWhiteSpaceIsNotFollowedForever) {
  std::string text = Numbers(400, " ");
  const std::size_t numbers = text.size();
  std::size_t offset = 0;
  long long served = 0;
  // The offset runs on across calls, so the 1492 bytes of numbers come first, however the reads
  // are cut, and blanks follow forever.
  PipeSource endless([&](std::span<std::uint8_t> buffer) -> std::optional<std::size_t> {
    std::size_t n = 0;
    for (; n < buffer.size(); ++n, ++offset) {
      buffer[n] = static_cast<std::uint8_t>(offset < numbers ? text[offset] : ' ');
    }
    served += static_cast<long long>(n);
    return n;
  });
  const io::CoeffParseResult r = io::ParseCoefficients(endless);
  EXPECT_EQ(r.count, 400);
  EXPECT_EQ(r.behind, CoeffBehind::Nothing);
  EXPECT_FALSE(io::CoeffStopReport(r));
}

TEST(CoeffParseBehind, AFailureWhileLookingChangesNothingThatWasRead) {
  // The 400 numbers and their white space arrive; then the source breaks.
  const std::string text = Numbers(400, " ");
  bool given = false;
  PipeSource breaking([&](std::span<std::uint8_t> buffer) -> std::optional<std::size_t> {
    // The first call delivers everything; each later one would report the failure.
    if (given) return std::nullopt;
    given = true;
    std::memcpy(buffer.data(), text.data(), text.size());
    return text.size();
  });
  const io::CoeffParseResult r = io::ParseCoefficients(breaking);
  EXPECT_EQ(r.count, 400);
  // The stop stays Full and not ReadError: all 400 numbers were complete before the source broke,
  // so the failure casts no doubt on them.
  EXPECT_EQ(r.stop, CoeffStop::Full);
  EXPECT_EQ(r.behind, CoeffBehind::Nothing);
}

TEST(CoeffStopText, StopsAtWhiteSpaceAndIsBounded) {
  io::CoeffParseResult r = io::ParseCoefficients(std::string_view("1 abc def"));
  EXPECT_EQ(r.stopText, "abc");
  const std::string longText(1000, 'x');
  r = io::ParseCoefficients(std::string_view(longText));
  // The parser bounds the stop text in bytes; the report then shortens it for display and marks
  // the cut with an ellipsis.
  EXPECT_EQ(r.stopText.size(), io::kStopTextBytes);
  const std::optional<std::string> report = io::CoeffStopReport(r);
  ASSERT_TRUE(report);
  EXPECT_NE(report->find("「xxxxxxxxxxxxxxxx…」"), std::string::npos) << *report;
}

struct ShowCase {
  const char* name;
  std::string raw;
  // Tells that the raw bytes were already cut at a limit, so a broken sequence at their end is a
  // result of the cut and not bad input.
  bool cutOff;
  std::string shown;
};

// Bytes that are no valid UTF-8 and control characters appear as \x escapes. 26 letters are cut to
// 16 and an ellipsis. E4 BF starts a three-byte character; being cut off, it is replaced by the
// ellipsis and not escaped. The literal with "a" is split because a is a hex digit and would join
// the escape before it, and its length is given because it starts with a zero byte.
const ShowCase kShows[] = {
    {"Ascii", "abc", false, "abc"},
    {"Japanese", "係数", false, "係数"},
    {"ControlBytes",
     std::string("\x00\x01"
                 "a",
                 3),
     false, "\\x00\\x01a"},
    {"InvalidUtf8", "\xff\xfe", false, "\\xFF\\xFE"},
    {"Overlong", "\xc0\xaf", false, "\\xC0\\xAF"},
    {"TooManyCharacters", "abcdefghijklmnopqrstuvwxyz", false, "abcdefghijklmnop…"},
    {"CutSequenceAtTheEnd", "ab\xe4\xbf", true, "ab…"},
    {"Delete", "\x7f", false, "\\x7F"},
};

class ShowableText : public ::testing::TestWithParam<ShowCase> {};

TEST_P(ShowableText, MakesBytesSafeToShow) {
  const ShowCase& c = GetParam();
  // The limit of 16 counts characters of the text.
  EXPECT_EQ(io::ShowableText(c.raw, 16, c.cutOff), c.shown);
}

INSTANTIATE_TEST_SUITE_P(Bytes, ShowableText, ::testing::ValuesIn(kShows),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
