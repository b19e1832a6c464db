/*
 * Checks the import of coefficient files written by other tools: plain columns and rows, CSV,
 * MATLAB/Octave, C, Python, JSON and binary .npy. Accepted texts must give exact taps, the name of
 * the recognised format and a report; refused ones must give a status, a reason and no taps. The
 * .npy tests build their files in memory with two helpers, one for the header and one for the data
 * bytes. Messages are matched by parts, so their wording may change around those parts.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "io/CoeffImport.h"

namespace {

// Rounds to float and widens again, because imported taps carry float precision: 0.1 becomes
// 0.100000001490116..., and a comparison with plain 0.1 would fail.
double F(double v) { return static_cast<double>(static_cast<float>(v)); }

// A file another tool writes, and the taps the import must give.
struct ImportCase {
  const char* name;
  std::string text;
  std::vector<double> taps;
  // Looked up as a substring, so a case can pin just the telling part, such as the separator or
  // the variable's name.
  std::string format;                 // a part of the format's name
  std::vector<std::string> report{};  // parts of the report
};

std::string IndexColumns(int rows, const char* sep) {
  std::string text;
  for (int i = 0; i < rows; ++i)
    text += std::to_string(i) + sep + "0." + std::to_string(i + 1) + "\n";
  return text;
}

// Goes through the same text as IndexColumns instead of dividing by ten: the tenth entry would be
// "0.10", which is 0.1 and not 1.
std::vector<double> Tenths(int n) {
  std::vector<double> v;
  for (int i = 1; i <= n; ++i) v.push_back(F(std::stod("0." + std::to_string(i))));
  return v;
}

// Where a text could be read in more than one way, the cases pin the choice. Two columns count as
// index and value when there are five rows, or just two under a header; uneven rows are read in
// order as one sequence. The length in "h[3]" is not a tap, and the words behind MATLAB's "..."
// are dropped. Only lines that are wholly comment are counted, so "0.5  # centre" does not add to
// the 2. A number beyond the float range is accepted as infinity and mentioned in the report.
const ImportCase kImports[] = {
    {"OnePerLine", "0.5\n-0.25\n0.125\n", {0.5, -0.25, 0.125}, "1 行に 1 個"},
    {"NumpySavetxt",
     "1.000000000000000056e-01\n2.000000000000000111e-01\n",
     {F(0.1), F(0.2)},
     "1 行に 1 個"},
    {"WindowsLineEndsAndBom",
     "\xEF\xBB\xBF"
     "0.1\r\n0.2\r\n",
     {F(0.1), F(0.2)},
     "1 行に 1 個",
     {"バイト順マーク"}},
    {"CommaRow", "0.25,0.5,0.25\n", {0.25, 0.5, 0.25}, "区切り: コンマ"},
    {"SemicolonRow", "0.25; 0.5; 0.25", {0.25, 0.5, 0.25}, "セミコロン"},
    {"TabRow", "0.25\t0.5\t0.25\n", {0.25, 0.5, 0.25}, "タブ"},
    {"BlankRow", "0.25 0.5 0.25\n", {0.25, 0.5, 0.25}, "空白"},
    {"HeaderLine", "h\n0.5\n0.25\n", {0.5, 0.25}, "1 行に 1 個", {"見出しの行（1 行目）"}},
    {"QuotedCsv", "\"coefficient\"\r\n\"0.5\"\r\n\"0.25\"\r\n", {0.5, 0.25}, "1 行に 1 個"},
    {"SoxComments",
     "; Sample Rate 8000\n; Channels 1\n0.5\n0.25\n",
     {0.5, 0.25},
     "1 行に 1 個",
     {"コメントの行 2 行"}},
    {"HashAndPercentComments",
     "# designed with scipy\n0.5  # centre\n% matlab\n0.25\n",
     {0.5, 0.25},
     "1 行に 1 個",
     {"コメントの行 2 行"}},
    {"IndexAndValue", IndexColumns(5, "\t"), Tenths(5), "番号と係数の 2 列", {"2 列目を係数"}},
    {"IndexAndValueCsvUnderHeader", "n,h\n0,0.1\n1,0.2\n", Tenths(2), "番号と係数の 2 列"},
    {"MixedRowsInOrder", "0.1 0.2 0.3\n0.4\n", Tenths(4), "数値の並び", {"読んだ順"}},
    {"MatlabRow", "b = [0.1 0.2 0.3];\n", Tenths(3), "MATLAB/Octave の b = [ … ]"},
    {"MatlabColumn", "b = [0.1; 0.2; 0.3];", Tenths(3), "MATLAB/Octave"},
    {"MatlabContinued", "% lowpass\nb = [0.1, 0.2, ... first half\n     0.3, 0.4];\n", Tenths(4),
     "MATLAB/Octave"},
    {"MatlabBareNewlines", "[0.1\n0.2\n0.3]\n", Tenths(3), "MATLAB/Octave の [ … ]"},
    {"OctaveText",
     "# Created by Octave 7.3.0, Fri Dec 25 12:00:00 2026 UTC <u@h>\n# name: b\n# type: "
     "matrix\n# rows: 1\n# columns: 3\n 0.1 0.2 0.3\n\n\n",
     Tenths(3), "Octave のテキスト形式（変数 b）"},
    {"OctaveColumn", "# name: h\n# type: matrix\n# rows: 2\n# columns: 1\n 0.1\n 0.2\n", Tenths(2),
     "Octave"},
    {"OctaveScalar", "# name: g\n# type: scalar\n0.5\n", {0.5}, "Octave"},
    {"CHeader",
     "#pragma once\n/* 3 taps */\nstatic const double h[3] = {\n    0.1, // first\n    0.2,\n    "
     "0.3,\n};\n",
     Tenths(3), "C の初期化子"},
    {"CFloat", "static const float h[2] = {0.1f, 0.2F};\n", Tenths(2), "C の初期化子"},
    {"PythonArray",
     "import numpy as np\n\nh = np.array([\n    0.1,\n    0.2,\n], dtype=np.float64)\n", Tenths(2),
     "Python"},
    {"Json", "[0.1, 0.2, 0.3]", Tenths(3), "JSON"},
    {"JsonLines", "[\n  0.1,\n  0.2\n]\n", Tenths(2), "JSON"},
    {"BeyondFloat",
     "1e39\n0.5\n",
     {std::numeric_limits<double>::infinity(), 0.5},
     "1 行に 1 個",
     {"無限大"}},
};

class CoeffImport : public ::testing::TestWithParam<ImportCase> {};

TEST_P(CoeffImport, ReadsWhatTheOtherToolWrote) {
  const ImportCase& c = GetParam();
  const io::CoeffImportResult r = io::ImportCoefficients(std::string_view(c.text));
  ASSERT_TRUE(r.Ok()) << r.reason;
  // Asserted, not just expected, because the loop below indexes both vectors up to the expected
  // size.
  ASSERT_EQ(r.taps.size(), c.taps.size());
  for (std::size_t i = 0; i < c.taps.size(); ++i) {
    // Comparing the bytes also tells -0.0 from 0.0, which == would take as equal.
    EXPECT_EQ(std::memcmp(&r.taps[i], &c.taps[i], sizeof(double)), 0)
        << "h[" << i << "] = " << r.taps[i] << ", expected " << c.taps[i];
  }
  EXPECT_NE(r.format.find(c.format), std::string::npos) << r.format;
  EXPECT_NE(r.report.find("係数: " + std::to_string(c.taps.size()) + " 個"), std::string::npos)
      << r.report;
  // The report has to repeat the format name in full, so the two strings cannot drift apart.
  EXPECT_NE(r.report.find(r.format), std::string::npos) << r.report;
  for (const std::string& part : c.report) {
    EXPECT_NE(r.report.find(part), std::string::npos) << "missing " << part << " in\n" << r.report;
  }
}

INSTANTIATE_TEST_SUITE_P(Files, CoeffImport, ::testing::ValuesIn(kImports),
                         [](const auto& info) { return std::string(info.param.name); });

// Files the import refuses, and what the reason must say.
struct RefusalCase {
  const char* name;
  std::string text;
  // The status sorts the refusals: Malformed for broken or empty input, TooLarge for more than 400
  // taps, Unsupported for readable data that is no single list of taps.
  io::Status status;
  std::vector<std::string> reason;
};

// The separator also follows the last number, so the bracketed list of 500 ends in ",]" and must
// still be refused for its length.
std::string Many(int n, const char* sep) {
  std::string text;
  for (int i = 0; i < n; ++i) text += "0.5" + std::string(sep);
  return text;
}

// Two columns are refused when the first is no index from 0: it runs 0, 0.01, 0.02 in one case and
// starts at 1 in another. With only two rows and no header, even 0 and 1 are too little evidence.
// The reason for a list that is too long names the full count, 500, so counting goes on past the
// limit. In "[0.1, nan]" the word starts at column 7. The binary case passes its length of 12,
// since a string built from the bare literal would end at the first zero byte.
const RefusalCase kRefusals[] = {
    {"Empty", "", io::Status::Malformed, {"数値がひとつもありません"}},
    {"OnlyComments", "# nothing\n; here\n", io::Status::Malformed, {"数値がひとつもありません"}},
    {"MoreThan400Lines", Many(401, "\n"), io::Status::TooLarge, {"401 個", "400 個まで"}},
    {"MoreThan400InAList", "[" + Many(500, ",") + "]", io::Status::TooLarge, {"500 個"}},
    {"FrequencyResponse",
     "0\t0.0\n0.01\t-0.5\n0.02\t-2.0\n",
     io::Status::Unsupported,
     {"2 列", "番号ではありません", "周波数応答"}},
    {"IndexFromOne", "1 0.1\n2 0.2\n3 0.3\n", io::Status::Unsupported, {"番号ではありません"}},
    {"TwoShortColumnsWithoutHeader", "0 0.5\n1 0.25\n", io::Status::Unsupported, {"2 行しかなく"}},
    {"TableOfThreeColumns", "1,2,3\n4,5,6\n", io::Status::Unsupported, {"2 行 3 列の表"}},
    {"TextAmongNumbers", "0.5\n0.25\nabc\n", io::Status::Malformed, {"3 行 1 桁目", "「abc」"}},
    {"MatlabMatrix", "b = [1 2; 3 4];", io::Status::Unsupported, {"2 行に分かれ"}},
    {"NestedList", "np.array([[0.1, 0.2]])", io::Status::Unsupported, {"入れ子"}},
    {"UnclosedList", "b = [0.1 0.2", io::Status::Malformed, {"閉じる「]」"}},
    {"WordInList", "[0.1, nan]", io::Status::Malformed, {"1 行 7 桁目", "「nan」"}},
    {"OctaveMatrix",
     "# name: m\n# type: matrix\n# rows: 2\n# columns: 2\n 1 2\n 3 4\n",
     io::Status::Unsupported,
     {"2 行 2 列"}},
    {"OctaveString",
     "# name: s\n# type: string\n# elements: 1\n",
     io::Status::Unsupported,
     {"「string」"}},
    {"BinaryFile",
     std::string("RIFF\0\0\0\0WAVE", 12),
     io::Status::Malformed,
     {"テキストではない"}},
};

class CoeffImportRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(CoeffImportRefusal, SaysWhy) {
  const RefusalCase& c = GetParam();
  const io::CoeffImportResult r = io::ImportCoefficients(std::string_view(c.text));
  ASSERT_FALSE(r.Ok());
  EXPECT_EQ(r.status, c.status);
  // A refusal hands out no taps, not even those read before the fault was found.
  EXPECT_TRUE(r.taps.empty());
  for (const std::string& part : c.reason) {
    EXPECT_NE(r.reason.find(part), std::string::npos) << "missing " << part << " in\n" << r.reason;
  }
}

INSTANTIATE_TEST_SUITE_P(Files, CoeffImportRefusal, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

// A .npy file as numpy.save writes it: magic, version 1.0, a header padded
// with blanks to a multiple of 64 bytes and ending in "\n", the data.
std::vector<std::uint8_t> Npy(const std::string& descr, const std::string& shape,
                              const std::vector<std::uint8_t>& data) {
  // The loop pads until the 10 bytes in front (6 magic, 2 version, 2 length), the header and its
  // line break fill a multiple of 64. For "<f8" and "(3,)" the dictionary has 57 characters, so 60
  // blanks and the break make 118, and 10 + 118 = 128.
  std::string header =
      "{'descr': '" + descr + "', 'fortran_order': False, 'shape': " + shape + ", }";
  while ((10 + header.size() + 1) % 64 != 0) header += ' ';
  header += '\n';
  std::string file = "\x93NUMPY";
  file += '\x01';
  // Appended as a single char; a string literal holding just a zero byte would append nothing.
  file += '\x00';
  // The length goes in low byte first: 118 is stored as 0x76, 0x00.
  file += static_cast<char>(header.size() & 0xFF);
  file += static_cast<char>(header.size() >> 8);
  file += header;
  for (const std::uint8_t b : data) file += static_cast<char>(b);
  std::vector<std::uint8_t> bytes;
  for (const char c : file) bytes.push_back(static_cast<std::uint8_t>(c));
  return bytes;
}

// Copies each value as it lies in memory and reverses its bytes for big-endian, so the flag
// matches the byte order only on a little-endian host.
template <typename T>
std::vector<std::uint8_t> Bytes(const std::vector<T>& values, bool bigEndian) {
  std::vector<std::uint8_t> out;
  for (const T v : values) {
    std::uint8_t raw[sizeof(T)];
    std::memcpy(raw, &v, sizeof(T));
    for (std::size_t k = 0; k < sizeof(T); ++k)
      out.push_back(raw[bigEndian ? sizeof(T) - 1 - k : k]);
  }
  return out;
}

TEST(CoeffImportNpy, ReadsFloat32AndFloat64InEitherByteOrder) {
  const std::vector<double> d = {0.1, -0.2, 1e-3};
  const std::vector<float> f = {0.1f, -0.2f, 1e-3f};
  struct Case {
    std::vector<std::uint8_t> file;
    const char* format;
  } cases[] = {
      {Npy("<f8", "(3,)", Bytes(d, false)), "float64、リトルエンディアン"},
      {Npy(">f8", "(3,)", Bytes(d, true)), "float64、ビッグエンディアン"},
      {Npy("<f4", "(3,)", Bytes(f, false)), "float32、リトルエンディアン"},
      {Npy(">f4", "(3,)", Bytes(f, true)), "float32、ビッグエンディアン"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    const io::CoeffImportResult r = io::ImportCoefficients(std::span<const std::uint8_t>(c.file));
    ASSERT_TRUE(r.Ok()) << r.reason;
    ASSERT_EQ(r.taps.size(), 3u);
    // All four files are held to the float values: 0.1 stored as float64 must come out rounded to
    // float, the same tap the float32 file gives.
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(r.taps[i], static_cast<double>(f[i]));
    EXPECT_NE(r.format.find(c.format), std::string::npos) << r.format;
  }
}

// The data are four doubles, 32 bytes, so each header is wrong in one way: two dimensions, an
// integer type of the same width, or a shape of 5 that needs 40 bytes. The last two cases bring
// their own data, one value over the limit and a NaN.
TEST(CoeffImportNpy, RefusesWhatIsNoVectorOfFloats) {
  const std::vector<double> d(4, 0.5);
  struct Case {
    std::vector<std::uint8_t> file;
    io::Status status;
    const char* part;
  } cases[] = {
      {Npy("<f8", "(2, 2)", Bytes(d, false)), io::Status::Unsupported, "2 次元"},
      {Npy("<i8", "(4,)", Bytes(d, false)), io::Status::Unsupported, "「<i8」"},
      {Npy("<f8", "(5,)", Bytes(d, false)), io::Status::Malformed, "途中で切れて"},
      {Npy("<f8", "(401,)", Bytes(std::vector<double>(401, 0.5), false)), io::Status::TooLarge,
       "401 個"},
      {Npy("<f8", "(1,)", Bytes(std::vector<double>{std::nan("")}, false)), io::Status::Malformed,
       "NaN"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.part);
    const io::CoeffImportResult r = io::ImportCoefficients(std::span<const std::uint8_t>(c.file));
    ASSERT_FALSE(r.Ok());
    EXPECT_EQ(r.status, c.status);
    EXPECT_NE(r.reason.find(c.part), std::string::npos) << r.reason;
  }
  // The header claims 200 bytes, but the file ends right behind the length field.
  const std::vector<std::uint8_t> cut = {0x93, 'N', 'U', 'M', 'P', 'Y', 1, 0, 200, 0};
  EXPECT_EQ(io::ImportCoefficients(std::span<const std::uint8_t>(cut)).status,
            io::Status::Malformed);
}

}  // namespace
