// The coefficient file writer: the text of each number, and that the reader
// gives back the same float bits.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "io/ByteSink.h"
#include "io/CoeffFile.h"
#include "io/CoeffWriter.h"
#include "io/WavBuilder.h"

namespace {

// Formats h through the writer into memory and returns the text. A failure is noted with EXPECT,
// as ASSERT cannot be used in a function that returns a value, so the caller still gets whatever
// was written.
std::string Text(const std::vector<double>& h) {
  io::MemorySink sink;
  const io::Outcome r = io::WriteCoefficients(sink, h);
  EXPECT_TRUE(r.Ok()) << r.reason;
  return std::string(sink.Bytes().begin(), sink.Bytes().end());
}

// Narrows to float first, so two doubles that round to the same float count as equal. Comparing
// bits tells -0 from 0, which == would not.
std::uint32_t Bits(double v) { return std::bit_cast<std::uint32_t>(static_cast<float>(v)); }

struct TextCase {
  double value;
  const char* text;
};

class CoeffText : public ::testing::TestWithParam<TextCase> {};

TEST_P(CoeffText, IsNineSignificantDigitsOfTheFloat) {
  EXPECT_EQ(io::FormatCoefficient(GetParam().value), GetParam().text);
}

// The expected digits are those of the nearest float, not of the double: floats near 123456789 lie
// 8 apart, so it becomes 123456792. Infinity is written as 1e+39, a plain number past the largest
// float, which narrows to infinity again.
INSTANTIATE_TEST_SUITE_P(
    Values, CoeffText,
    ::testing::Values(TextCase{0.5, "0.5"}, TextCase{0.1, "0.100000001"},
                      TextCase{-0.00123456789, "-0.00123456784"}, TextCase{1e-5, "9.99999975e-06"},
                      TextCase{22050.0, "22050"}, TextCase{123456789.0, "123456792"},
                      TextCase{-0.0, "-0"}, TextCase{0.0, "0"}, TextCase{1.0e-45, "1.40129846e-45"},
                      TextCase{std::numeric_limits<float>::max(), "3.40282347e+38"},
                      TextCase{HUGE_VAL, "1e+39"}, TextCase{-HUGE_VAL, "-1e+39"}));

TEST(CoeffWriter, WritesOneNumberPerLineInOrder) {
  // The repeated 0.5 must stay, and the last number also ends in a newline.
  EXPECT_EQ(Text({0.5, 0.5, 0.25}), "0.5\n0.5\n0.25\n");
  // An empty list is a success that writes nothing.
  EXPECT_EQ(Text({}), "");
}

TEST(CoeffWriter, ReadingBackGivesTheSameFloatBits) {
  // Floats of every exponent, subnormals and both zeros and infinities
  // among them, in files of 400.
  std::vector<double> all;
  // The bound is the bit pattern of infinity, so every pattern here is finite. The step of 39515
  // fits about 212 times into the 8388608 patterns of one exponent, so none is skipped.
  for (std::uint32_t bits = 0; bits < 0x7F800000u; bits += 0x00009A5Bu) {
    for (std::uint32_t sign : {0u, 0x80000000u}) {
      all.push_back(std::bit_cast<float>(bits | sign));
    }
  }
  all.push_back(HUGE_VAL);
  all.push_back(-HUGE_VAL);
  all.push_back(-0.0);
  // Guards against a changed loop that leaves too little to compare.
  ASSERT_GT(all.size(), 20000u);
  for (std::size_t first = 0; first < all.size(); first += io::kMaxCoefficients) {
    const std::size_t count = std::min<std::size_t>(io::kMaxCoefficients, all.size() - first);
    const std::vector<double> h(all.begin() + static_cast<std::ptrdiff_t>(first),
                                all.begin() + static_cast<std::ptrdiff_t>(first + count));
    const io::CoeffParseResult back = io::ParseCoefficients(Text(h));
    // Must stop the test on a mismatch, since the loop below indexes by count.
    ASSERT_EQ(back.count, static_cast<int>(count));
    for (std::size_t i = 0; i < count; ++i) {
      ASSERT_EQ(Bits(back.values[i]), Bits(h[i])) << io::FormatCoefficient(h[i]);
      // Infinities are left out because printf gives "inf" where the writer gives 1e+39.
      if (std::isfinite(h[i])) {
        char printed[32];
        std::snprintf(printed, sizeof printed, "%.9g",
                      static_cast<double>(static_cast<float>(h[i])));
        ASSERT_EQ(io::FormatCoefficient(h[i]), printed);
      }
    }
  }
}

TEST(CoeffWriter, RoundsADoubleOnceToItsFloat) {
  // 1/3 as a double is written as its float, which reads back as that float.
  const io::CoeffParseResult back = io::ParseCoefficients(Text({1.0 / 3.0}));
  ASSERT_EQ(back.count, 1);
  // Both sides are compared as doubles, so a value that kept the extra digits of 1.0 / 3.0 would
  // fail.
  EXPECT_EQ(back.values[0], static_cast<double>(1.0f / 3.0f));
}

TEST(CoeffWriter, ANaNIsRefusedBeforeAnythingIsWritten) {
  io::MemorySink sink;
  // The NaN comes second: a writer that checked each number only as it wrote it would already have
  // sent the 1.
  const io::Outcome r = io::WriteCoefficients(sink, std::vector<double>{1.0, std::nan("")});
  EXPECT_EQ(r.status, io::Status::Unsupported);
  EXPECT_FALSE(r.reason.empty());
  EXPECT_TRUE(sink.Bytes().empty());

  wavtest::TempDir dir;
  // The refusal must also come before an existing file is touched, so its old bytes have to
  // survive.
  const std::string path = dir / "kept.txt";
  wavtest::WriteBytes(path, {'1', '\n'});
  EXPECT_EQ(io::WriteCoefficientFile(path, std::vector<double>{std::nan("")}).status,
            io::Status::Unsupported);
  EXPECT_EQ(wavtest::ReadBytes(path), (wavtest::Bytes{'1', '\n'}));
}

// Accepts nothing, as a full disk does.
class FullSink final : public io::ByteSink {
 public:
  // The assignment yields true and the negation returns false, so one expression both records the
  // failure and reports it.
  bool Write(std::span<const std::uint8_t>) override { return !(m_failed = true); }
  bool Failed() const override { return m_failed; }
  std::string FailureReason() const override { return "いっぱいです（テスト）"; }

 private:
  bool m_failed = false;
};

TEST(CoeffWriter, ASinkThatFailsIsReportedWithItsReason) {
  FullSink sink;
  const io::Outcome r = io::WriteCoefficients(sink, std::vector<double>{0.5});
  EXPECT_EQ(r.status, io::Status::WriteFailed);
  EXPECT_EQ(r.reason, "いっぱいです（テスト）");
}

TEST(CoeffWriterFile, ReplacesAFileAndReadsBackTheSameBits) {
  wavtest::TempDir dir;
  const std::string path = dir / "coeff.txt";
  // The old file is far longer than the new text, so any tail left behind would show up when it is
  // read back.
  wavtest::WriteBytes(path, wavtest::Bytes(5000, 'x'));
  // 0.1 and 1e-30 are not exact floats, hence the comparison by float bits below.
  const std::vector<double> h{0.1, -0.25, 1e-30, 3.0};
  const io::Outcome r = io::WriteCoefficientFile(path, h);
  ASSERT_TRUE(r.Ok()) << r.reason;
  const io::CoeffFileResult back = io::ReadCoefficientFile(path);
  ASSERT_EQ(back.status, io::Status::Ok);
  ASSERT_EQ(back.coefficients.count, 4);
  for (std::size_t i = 0; i < h.size(); ++i)
    EXPECT_EQ(Bits(back.coefficients.values[i]), Bits(h[i]));
  // Only the file is left in the folder: no temporary file behind.
  EXPECT_EQ(wavtest::Listing(dir.Path()), std::vector<std::string>{"coeff.txt"});
}

TEST(CoeffWriterFile, AFolderThatDoesNotExistCannotBeOpened) {
  wavtest::TempDir dir;
  const io::Outcome r =
      io::WriteCoefficientFile(dir / "missing/coeff.txt", std::vector<double>{0.5});
  EXPECT_EQ(r.status, io::Status::CannotOpen);
  EXPECT_FALSE(r.reason.empty());
}

}  // namespace
