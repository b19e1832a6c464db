// Every input the fuzzers were seeded with and every reproducer of a past
// finding, run through the same checks as the fuzzers, in the ordinary
// suite: the round trip read - filter - write - read for WAV files, and the
// comparison with the documented grammar for coefficient texts. Under the
// sanitizer build these also catch the memory errors the fuzzers found.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../../fuzz/CoeffCheck.h"
#include "../../fuzz/WavRoundTrip.h"

namespace {

namespace fs = std::filesystem;

struct Input {
  std::string kind;  // "wav" or "coeff": the fuzzer the file belongs to
  fs::path path;
};

// The seeds and the reproducers of both fuzzers, in a fixed order.
std::vector<Input> Inputs() {
  std::vector<Input> inputs;
  const fs::path fuzz = fs::path(TAPWRIGHT_SOURCE_DIR) / "fuzz";
  for (const char* kind : {"wav", "coeff"}) {
    for (const char* folder : {"corpus", "regressions"}) {
      const fs::path dir = fuzz / folder / kind;
      if (!fs::is_directory(dir)) continue;
      std::vector<fs::path> files;
      for (const fs::directory_entry& e : fs::directory_iterator(dir)) {
        if (e.is_regular_file()) files.push_back(e.path());
      }
      std::sort(files.begin(), files.end());
      for (const fs::path& p : files) inputs.push_back({kind, p});
    }
  }
  return inputs;
}

std::vector<std::uint8_t> ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class FuzzInputTest : public ::testing::TestWithParam<Input> {};

TEST_P(FuzzInputTest, PassesTheChecksOfItsFuzzer) {
  const Input& input = GetParam();
  const std::vector<std::uint8_t> bytes = ReadAll(input.path);
  ASSERT_TRUE(fs::file_size(input.path) == bytes.size()) << input.path;
  const std::string failure = input.kind == "wav"
                                  ? fuzzcheck::CheckWavRoundTrip(bytes.data(), bytes.size())
                                  : fuzzcheck::CheckCoefficients(bytes.data(), bytes.size());
  EXPECT_EQ(failure, "") << input.path;
}

std::string InputName(const ::testing::TestParamInfo<Input>& info) {
  const fs::path& p = info.param.path;
  std::string name = info.param.kind + "_" + p.parent_path().filename().string() + "_" + p.filename().string();
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(SeedsAndReproducers, FuzzInputTest, ::testing::ValuesIn(Inputs()), InputName);

TEST(FuzzInputs, TheSeedCorporaAreThere) {
  // Without them the suite above would pass on nothing.
  const std::vector<Input> inputs = Inputs();
  EXPECT_TRUE(std::any_of(inputs.begin(), inputs.end(), [](const Input& i) { return i.kind == "wav"; }));
  EXPECT_TRUE(std::any_of(inputs.begin(), inputs.end(), [](const Input& i) { return i.kind == "coeff"; }));
}

}  // namespace
