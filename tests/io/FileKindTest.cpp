#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "io/FileKind.h"

namespace {

using io::FileKind;

struct SniffCase {
  const char* name;
  std::string head;
  FileKind kind;
};

const SniffCase kSniffs[] = {
    {"Riff", std::string("RIFF\x24\0\0\0WAVE", 12), FileKind::Wave},
    {"RiffAlone", "RIFF", FileKind::Wave},
    {"Text", "0.5\n0.5\n", FileKind::Coefficients},
    // The WAV reader takes its tags in any letter case.
    {"LowerCaseRiff", "riff", FileKind::Wave},
    {"MixedCaseRiff", "RiFf", FileKind::Wave},
    {"ShortRif", "RIF", FileKind::Coefficients},
    {"Empty", "", FileKind::Coefficients},
    {"RifxIsNotRiff", "RIFX", FileKind::Coefficients},
    // RF64, as the WAV reader takes a file's (ds64) in any letter case.
    {"Rf64", std::string("RF64\xFF\xFF\xFF\xFFWAVEds64", 16), FileKind::Wave},
    {"LowerCaseRf64", "rf64", FileKind::Wave},
};

class SniffFileKind : public ::testing::TestWithParam<SniffCase> {};

TEST_P(SniffFileKind, ByContent) {
  const SniffCase& c = GetParam();
  EXPECT_EQ(io::SniffFileKind(std::span<const char>(c.head.data(), c.head.size())), c.kind);
}

INSTANTIATE_TEST_SUITE_P(Heads, SniffFileKind, ::testing::ValuesIn(kSniffs),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SniffFile, JudgesTheContentNotTheName) {
  char pattern[] = "/tmp/tapwright-kind-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::filesystem::path dir(pattern);
  std::ofstream(dir / "sound.txt", std::ios::binary) << std::string("RIFF\0\0\0\0WAVE", 12);
  std::ofstream(dir / "coeff.wav", std::ios::binary) << "0.5 0.5\n";
  EXPECT_EQ(io::SniffFile((dir / "sound.txt").string()), FileKind::Wave);
  EXPECT_EQ(io::SniffFile((dir / "coeff.wav").string()), FileKind::Coefficients);
  // What cannot be opened or read goes to the coefficient loader, which
  // passes it over as the menu command does.
  EXPECT_EQ(io::SniffFile((dir / "missing").string()), FileKind::Coefficients);
  EXPECT_EQ(io::SniffFile(dir.string()), FileKind::Coefficients);
  std::filesystem::remove_all(dir);
}

// A pipe is not opened to be sniffed: one without a writer would wait, and
// what one sends would be lost to the reader. Its name decides.
TEST(SniffFile, APipeIsJudgedByItsNameWithoutBeingOpened) {
  char pattern[] = "/tmp/tapwright-kind-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::filesystem::path dir(pattern);
  ASSERT_EQ(::mkfifo((dir / "sound.WAV").c_str(), 0644), 0);
  ASSERT_EQ(::mkfifo((dir / "h.txt").c_str(), 0644), 0);
  EXPECT_EQ(io::SniffFile((dir / "sound.WAV").string()), FileKind::Wave);
  EXPECT_EQ(io::SniffFile((dir / "h.txt").string()), FileKind::Coefficients);
  std::filesystem::remove_all(dir);
}

}  // namespace
