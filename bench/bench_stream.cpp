// The streamed filter pass of tapwright-cli filter without its file
// output: a 30-minute 16-bit stereo file at 44100 Hz (in the page cache)
// read, filtered and encoded into a sink that drops the bytes, by block
// size (frames) and tap count, on every core. Also the reading alone (the
// pass with no taps is nearly that) to tell the stages apart.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "LongWavFile.h"
#include "io/ByteSink.h"
#include "io/WavOpen.h"
#include "io/WavWriter.h"
#include "pass/StreamPass.h"

namespace {

constexpr std::size_t kFrames = bench::kLongFrames;

const bench::LongWavFile& File() {
  static const bench::LongWavFile scratch("tapwright-bench-stream");
  return scratch;
}

class DropSink final : public io::ByteSink {
 public:
  bool Write(std::span<const std::uint8_t> bytes) override {
    total += bytes.size();
    return true;
  }
  bool Failed() const override { return false; }
  std::uint64_t total = 0;
};

void BM_StreamToNowhere(benchmark::State& state) {
  if (!File().written) state.SkipWithError("the 30-minute file could not be written");
  const int taps = static_cast<int>(state.range(1));
  std::vector<double> h(static_cast<std::size_t>(std::max(taps, 1)));
  std::mt19937 random(7);
  std::uniform_real_distribution<double> tap(-0.1, 0.1);
  for (double& v : h) v = static_cast<float>(tap(random));
  pass::StreamOptions options;
  options.blockFrames = static_cast<std::size_t>(state.range(0));
  for (auto _ : state) {
    io::WavInput input = io::OpenWav(File().input);
    if (!input.Ok()) {
      state.SkipWithError("the file could not be read");
      break;
    }
    DropSink sink;
    const pass::StreamResult r = pass::FilterStream(input, h.data(), taps, sink, options);
    if (!r.Ok()) state.SkipWithError(r.reason.c_str());
    benchmark::DoNotOptimize(sink.total);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(kFrames * 4));
}

}  // namespace

BENCHMARK(BM_StreamToNowhere)
    ->ArgNames({"block", "taps"})
    ->ArgsProduct({{16384, 65536, 131072, 262144}, {0, 31, 400}})
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
