/*
 * Checks the conversions between numbers and text in both directions. Doubles are written as short
 * text and read back to the same value; single doubles, ints and comma-separated lists are read
 * from text that must be a number from end to end, apart from blanks around it. Refused text
 * yields an empty optional, and the list reader also hands back the piece it stopped at. The tests
 * therefore check for a value before they read it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "fw/NumberText.h"

namespace {

struct FormatCase {
  double value;
  const char* text;
};

class FormatDoubleTest : public ::testing::TestWithParam<FormatCase> {};

// The exact text and the way back are both checked: a text with too few digits could look right
// and still read back as a neighbouring double.
TEST_P(FormatDoubleTest, GivesShortestTextThatReadsBack) {
  const auto& c = GetParam();
  const std::string text = fw::FormatDouble(c.value);
  EXPECT_EQ(text, c.text);
  const auto back = fw::ParseDouble(text);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, c.value);
}

// The last row is the float nearest to 0.1 widened to double. It needs 17 significant digits to
// differ from its neighbours, while the double 0.1 needs one.
INSTANTIATE_TEST_SUITE_P(Values, FormatDoubleTest,
                         ::testing::Values(FormatCase{22050.0, "22050"}, FormatCase{100.0, "100"},
                                           FormatCase{0.001, "0.001"}, FormatCase{1e-05, "1e-05"},
                                           FormatCase{-0.5, "-0.5"}, FormatCase{0.0, "0"},
                                           FormatCase{0.1, "0.1"},
                                           FormatCase{0.100000001490116119384765625,
                                                      "0.10000000149011612"}));

// The value counts only where ok is true; refused rows carry a 0 that is not compared.
struct ParseCase {
  const char* text;
  bool ok;
  double value;
};

class ParseDoubleTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseDoubleTest, AcceptsCompleteDecimalNumbersOnly) {
  const auto& c = GetParam();
  const auto parsed = fw::ParseDouble(c.text);
  ASSERT_EQ(parsed.has_value(), c.ok) << c.text;
  if (c.ok) {
    EXPECT_EQ(*parsed, c.value) << c.text;
  }
}

// Several refused texts are ones that the C library's strtod would take: inf, nan and 0x10 whole,
// and 12abc up to the letters. 1e999 is refused for its size instead of becoming infinity.
INSTANTIATE_TEST_SUITE_P(
    Texts, ParseDoubleTest,
    ::testing::Values(ParseCase{"44100", true, 44100.0}, ParseCase{"  -1.5e3 ", true, -1500.0},
                      ParseCase{"+.5", true, 0.5}, ParseCase{"5.", true, 5.0},
                      ParseCase{"1E-5", true, 1e-5}, ParseCase{"\t7\t", true, 7.0},
                      ParseCase{"", false, 0}, ParseCase{"   ", false, 0},
                      ParseCase{"abc", false, 0}, ParseCase{"12abc", false, 0},
                      ParseCase{"1e", false, 0}, ParseCase{".", false, 0},
                      ParseCase{"inf", false, 0}, ParseCase{"nan", false, 0},
                      ParseCase{"0x10", false, 0}, ParseCase{"1,5", false, 0},
                      ParseCase{"1e999", false, 0}, ParseCase{"+-1", false, 0},
                      ParseCase{"1 2", false, 0}));

struct IntCase {
  const char* text;
  bool ok;
  int value;
};

class ParseIntTest : public ::testing::TestWithParam<IntCase> {};

// The range ends at 2147483647, and one more is refused, not wrapped or clamped. 1e2 is refused
// although its value is whole, because an exponent is not part of an int's text.
TEST_P(ParseIntTest, AcceptsWholeNumbersInRangeOfInt) {
  const auto& c = GetParam();
  const auto parsed = fw::ParseInt(c.text);
  ASSERT_EQ(parsed.has_value(), c.ok) << c.text;
  if (c.ok) {
    EXPECT_EQ(*parsed, c.value) << c.text;
  }
}

INSTANTIATE_TEST_SUITE_P(Texts, ParseIntTest,
                         ::testing::Values(IntCase{"300", true, 300}, IntCase{" -1 ", true, -1},
                                           IntCase{"+7", true, 7},
                                           IntCase{"2147483647", true, 2147483647},
                                           IntCase{"2147483648", false, 0},
                                           IntCase{"1.5", false, 0}, IntCase{"", false, 0},
                                           IntCase{"1e2", false, 0}, IntCase{"+-3", false, 0},
                                           IntCase{"x", false, 0}));

// An empty values list marks a refused text, so badPiece matters only there.
struct ListCase {
  const char* text;
  std::vector<double> values;  // empty: refused
  const char* badPiece;        // the piece shown when refused
};

class ParseDoubleListTest : public ::testing::TestWithParam<ListCase> {};

TEST_P(ParseDoubleListTest, ReadsEveryPieceOrShowsTheFirstThatIsNoNumber) {
  const auto& c = GetParam();
  // The marker shows that a successful call leaves the output alone, and that a refusal overwrites
  // it even when the bad piece is empty.
  std::string_view bad = "untouched";
  const auto parsed = fw::ParseDoubleList(c.text, &bad);
  if (c.values.empty()) {
    EXPECT_FALSE(parsed.has_value()) << c.text;
    EXPECT_EQ(bad, c.badPiece) << c.text;
  } else {
    ASSERT_TRUE(parsed.has_value()) << c.text;
    EXPECT_EQ(*parsed, c.values) << c.text;
    EXPECT_EQ(bad, "untouched");
  }
}

// An empty piece is refused wherever it stands: after a trailing comma, before a leading one,
// between two, or as the whole text. The bad piece comes back with its blanks, as in " 2x ",
// though blanks around a good number do no harm. A semicolon does not separate, so "1;2" is one
// bad piece.
INSTANTIATE_TEST_SUITE_P(
    Texts, ParseDoubleListTest,
    ::testing::Values(ListCase{"3000", {3000.0}, ""},
                      ListCase{"1500, 2000,5000 ,5500", {1500.0, 2000.0, 5000.0, 5500.0}, ""},
                      ListCase{"-1,+2.5e1", {-1.0, 25.0}, ""}, ListCase{"", {}, ""},
                      ListCase{"3000,", {}, ""}, ListCase{",3000", {}, ""},
                      ListCase{"1, 2x ,3", {}, " 2x "}, ListCase{"1,,2", {}, ""},
                      ListCase{"1;2", {}, "1;2"}, ListCase{"1,inf", {}, "inf"}));

}  // namespace
