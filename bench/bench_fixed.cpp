// The fixed-point pass of tapwright-cli filter --fixed against the float
// pass on the same 30-minute stereo file (in the page cache), into a sink
// that drops the bytes, on every core, for files of 8, 16, 24 and 32 bits.
// Where no partial sum can pass 2^53 (the sum of the taps' magnitudes
// times the samples' full scale stays below it) the pass runs on the float
// kernels, which round and hold the exact sums as they store them; an
// accumulator that wraps below that width runs them through a second
// finishing loop; larger sums, or a narrow saturating accumulator, take the
// 128-bit loop.
// Set threads to 1 (the last argument) for one core.
#include <benchmark/benchmark.h>

#include <map>
#include <vector>

#include "StreamRun.h"
#include "dsp/FixedPoint.h"

namespace {

const bench::LongWavFile& File(int bits) {
  static std::map<int, bench::LongWavFile> files;
  auto it = files.find(bits);
  if (it == files.end()) {
    it = files.try_emplace(bits, "tapwright-bench-fixed-" + std::to_string(bits), bits).first;
  }
  return it->second;
}

// file: the bits of the file's samples; bits 0: the float pass, else a
// fixed pass of `bits` bits (bits - 1 fraction bits) with an accumulator
// of acc bits (0: never overflows), on `threads` threads (0: every core).
void BM_FixedAgainstFloat(benchmark::State& state) {
  const int fileBits = static_cast<int>(state.range(0));
  const int taps = static_cast<int>(state.range(1));
  const int bits = static_cast<int>(state.range(2));
  const int accBits = static_cast<int>(state.range(3));
  const std::vector<double> h = bench::RandomTaps(taps);
  pass::FixedPass fixed;
  pass::StreamOptions options;
  options.threads = static_cast<unsigned>(state.range(4));
  if (bits > 0) {
    dsp::FixedFormat format;
    format.bits = bits;
    format.frac = bits - 1;
    fixed.q = dsp::QuantizeTaps(h, format).q;
    fixed.frac = format.frac;
    fixed.accBits = accBits;
    options.fixed = &fixed;
  }
  bench::RunStream(state, File(fileBits), h.data(), taps, options);
}

}  // namespace

BENCHMARK(BM_FixedAgainstFloat)
    ->ArgNames({"file", "taps", "bits", "acc", "threads"})
    ->Args({16, 31, 0, 0, 0})
    ->Args({16, 31, 16, 0, 0})
    ->Args({16, 31, 12, 0, 0})
    ->Args({16, 31, 16, 24, 0})
    ->Args({16, 31, 32, 0, 0})
    ->Args({16, 400, 0, 0, 0})
    ->Args({16, 400, 16, 0, 0})
    ->Args({16, 400, 16, 48, 0})
    ->Args({16, 31, 0, 0, 1})
    ->Args({16, 31, 16, 0, 1})
    ->Args({16, 400, 0, 0, 1})
    ->Args({16, 400, 16, 0, 1})
    ->Args({8, 31, 0, 0, 0})
    ->Args({8, 31, 8, 0, 0})
    ->Args({8, 400, 0, 0, 0})
    ->Args({8, 400, 16, 0, 0})
    ->Args({24, 31, 0, 0, 0})
    ->Args({24, 31, 16, 0, 0})
    ->Args({24, 400, 0, 0, 0})
    ->Args({24, 400, 16, 0, 0})
    ->Args({24, 400, 24, 0, 0})
    ->Args({32, 31, 0, 0, 0})
    ->Args({32, 31, 16, 0, 0})
    ->Args({32, 400, 0, 0, 0})
    ->Args({32, 400, 16, 0, 0})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
