// The streamed filter pass of tapwright-cli filter without its file
// output: a 30-minute 16-bit stereo file at 44100 Hz (in the page cache)
// read, filtered and encoded into a sink that drops the bytes, by block
// size (frames) and tap count, on every core. Also the reading alone (the
// pass with no taps is nearly that) to tell the stages apart.
#include <benchmark/benchmark.h>

#include <vector>

#include "StreamRun.h"

namespace {

const bench::LongWavFile& File() {
  static const bench::LongWavFile scratch("tapwright-bench-stream");
  return scratch;
}

void BM_StreamToNowhere(benchmark::State& state) {
  const int taps = static_cast<int>(state.range(1));
  const std::vector<double> h = bench::RandomTaps(taps);
  pass::StreamOptions options;
  options.blockFrames = static_cast<std::size_t>(state.range(0));
  bench::RunStream(state, File(), h.data(), taps, options);
}

}  // namespace

BENCHMARK(BM_StreamToNowhere)
    ->ArgNames({"block", "taps"})
    ->ArgsProduct({{16384, 65536, 131072, 262144}, {0, 31, 400}})
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
