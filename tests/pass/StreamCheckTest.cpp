// The seeds of the WAV fuzzers run through the checks of the pipe reader's
// and the streamed pass's fuzzers (fuzz/StreamCheck.h), in the ordinary
// suite: each agrees with the read of the same bytes as a file, and the
// checks compare signals, not only refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../../fuzz/StreamCheck.h"

namespace {

namespace fs = std::filesystem;

// Both the parameterised suite and the count test below call this, so they work on the same list.
std::vector<fs::path> Seeds() {
  std::vector<fs::path> files;
  const fs::path fuzz = fs::path(TAPWRIGHT_SOURCE_DIR) / "fuzz";
  for (const char* folder : {"corpus/wav", "regressions/wav"}) {
    // directory_iterator throws on a folder that does not exist, so an absent one is passed over.
    if (!fs::is_directory(fuzz / folder)) continue;
    for (const fs::directory_entry& e : fs::directory_iterator(fuzz / folder)) {
      if (e.is_regular_file()) files.push_back(e.path());
    }
  }
  // Directory order is unspecified; sorting keeps the order of the tests the same from run to run.
  std::sort(files.begin(), files.end());
  return files;
}

std::vector<std::uint8_t> Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
}

class StreamCheck : public ::testing::TestWithParam<fs::path> {};

TEST_P(StreamCheck, ThePipeAndTheStreamedPassAgreeWithTheFile) {
  const std::vector<std::uint8_t> bytes = Bytes(GetParam());
  // An empty string means agreement; otherwise the failure prints the text the check returned.
  EXPECT_EQ(fuzzcheck::CheckPipeRead(bytes.data(), bytes.size()), "");
  EXPECT_EQ(fuzzcheck::CheckStreamPass(bytes.data(), bytes.size()), "");
  EXPECT_EQ(fuzzcheck::CheckAnyLengthPass(bytes.data(), bytes.size()), "");
}

INSTANTIATE_TEST_SUITE_P(Seeds, StreamCheck, ::testing::ValuesIn(Seeds()),
                         [](const ::testing::TestParamInfo<fs::path>& info) {
                           // gtest takes only letters, digits and underscores here, and each name
                           // once: seeds a-b.wav and a_b.wav would both become a_b, as would equal
                           // stems in the two folders.
                           std::string name = info.param.stem().string();
                           // The cast matters because isalnum is undefined for negative char
                           // values, which bytes of non-ASCII names can be.
                           std::replace_if(
                               name.begin(), name.end(),
                               [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); },
                               '_');
                           return name;
                         });

// The returned texts are dropped, as the suite above tests them; only the compared flags count
// here.
TEST(StreamCheckSeeds, MostSeedsAreComparedSignalForSignal) {
  int pipe = 0;
  int pass = 0;
  int anyLength = 0;
  const std::vector<fs::path> seeds = Seeds();
  for (const fs::path& seed : seeds) {
    const std::vector<std::uint8_t> bytes = Bytes(seed);
    bool compared = false;
    fuzzcheck::CheckPipeRead(bytes.data(), bytes.size(), &compared);
    pipe += compared ? 1 : 0;
    // Cleared before each check so that a true left by the previous one is not counted again.
    compared = false;
    fuzzcheck::CheckStreamPass(bytes.data(), bytes.size(), &compared);
    pass += compared ? 1 : 0;
    compared = false;
    fuzzcheck::CheckAnyLengthPass(bytes.data(), bytes.size(), &compared);
    anyLength += compared ? 1 : 0;
  }
  // Integer division rounds down: of 7 seeds, 3 suffice.
  EXPECT_GE(pipe, static_cast<int>(seeds.size()) / 2);
  EXPECT_GE(pass, static_cast<int>(seeds.size()) / 2);
  EXPECT_GE(anyLength, static_cast<int>(seeds.size()) / 2);
}

}  // namespace
