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
  ScriptedSource source(std::move(read));
  return io::ParseCoefficients(source);
}

// Feeds the text `chunk` bytes at a time: the scan must not depend on where
// the chunks end (0: the whole text at once).
io::CoeffParseResult Parse(const std::string& text, std::size_t chunk) {
  if (chunk == 0) return io::ParseCoefficients(std::string_view(text));
  std::size_t offset = 0;
  return ParseFrom([&](std::span<std::uint8_t> buffer) {
    const std::size_t n = std::min({chunk, buffer.size(), text.size() - offset});
    std::memcpy(buffer.data(), text.data() + offset, n);
    offset += n;
    return Chunk{n, false};
  });
}

void ExpectParsed(const io::CoeffParseResult& r, const ParseCase& c) {
  ASSERT_EQ(r.count, static_cast<int>(c.values.size()));
  std::array<double, io::kMaxCoefficients> expected{};
  std::copy(c.values.begin(), c.values.end(), expected.begin());
  // Bit patterns: -0.0 and the float rounding must come out exactly.
  for (std::size_t i = 0; i < expected.size(); ++i) {
    ASSERT_EQ(std::memcmp(&r.values[i], &expected[i], sizeof(double)), 0)
        << "h[" << i << "] = " << r.values[i] << ", expected " << expected[i];
  }
  EXPECT_EQ(r.stop, c.stop);
  EXPECT_EQ(r.line, c.line);
  EXPECT_EQ(r.column, c.column);
  EXPECT_FALSE(r.reason.empty());
}

class CoeffParseTest
    : public ::testing::TestWithParam<std::tuple<ParseCase, std::size_t /*chunk*/>> {};

TEST_P(CoeffParseTest, ReadsTheNumbersAndStopsWhereItShould) {
  const auto& [c, chunk] = GetParam();
  ExpectParsed(Parse(c.text, chunk), c);
}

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

INSTANTIATE_TEST_SUITE_P(Texts, CoeffParseTest,
                         ::testing::Combine(::testing::ValuesIn(kCases),
                                            ::testing::Values<std::size_t>(0, 1, 2, 7)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + "_chunk" +
                                  std::to_string(std::get<1>(info.param));
                         });

TEST(CoeffParseTest, ReadsNoFurtherThanTheNumbersGo) {
  // An endless source of numbers: the scan must stop asking after the 400th.
  int calls = 0;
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
