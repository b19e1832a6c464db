// What one input costs the WAV fuzzer's check (read from memory and from a
// file, the JUNK-shifted reads for one input in four, filter, write, read
// again), over the seed inputs; without the fuzzer's instrumentation, so
// the figures are relative: compare them before and after a change.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "WavRoundTrip.h"

namespace {

std::vector<std::vector<std::uint8_t>> Seeds() {
  std::vector<std::vector<std::uint8_t>> seeds;
  const std::filesystem::path dir = std::string(TAPWRIGHT_SOURCE_DIR) + "/fuzz/corpus/wav";
  std::vector<std::filesystem::path> paths;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) paths.push_back(entry.path());
  std::sort(paths.begin(), paths.end());
  for (const auto& path : paths) {
    std::ifstream in(path, std::ios::binary);
    seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return seeds;
}

void BM_WavRoundTripPerSeedInput(benchmark::State& state) {
  const auto seeds = Seeds();
  std::size_t failures = 0;
  for (auto _ : state) {
    for (const auto& seed : seeds) {
      failures += fuzzcheck::CheckWavRoundTrip(seed.data(), seed.size()).empty() ? 0 : 1;
    }
  }
  if (failures != 0) state.SkipWithError("a seed input fails the check");
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * seeds.size()));
}
BENCHMARK(BM_WavRoundTripPerSeedInput)->Unit(benchmark::kMicrosecond);

}  // namespace
