// The fixed-point pass of tapwright-cli filter --fixed against the float
// pass on the same 30-minute 16-bit stereo file (in the page cache), into a
// sink that drops the bytes, on every core. Taps of B <= 16 bits keep every
// sum below 2^53 and run on the float kernel; 32-bit taps, or a narrow
// saturating accumulator, take the 128-bit loop.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "LongWavFile.h"
#include "dsp/FixedPoint.h"
#include "io/ByteSink.h"
#include "io/WavOpen.h"
#include "pass/StreamPass.h"

namespace {

constexpr std::size_t kFrames = bench::kLongFrames;

const bench::LongWavFile& File() {
  static const bench::LongWavFile scratch("tapwright-bench-fixed");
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

// kind 0: the float pass; else a fixed pass of `kind` bits (kind - 1
// fraction bits), with an accumulator of accBits (0: never overflows).
void BM_FixedAgainstFloat(benchmark::State& state) {
  if (!File().written) state.SkipWithError("the 30-minute file could not be written");
  const int taps = static_cast<int>(state.range(0));
  const int bits = static_cast<int>(state.range(1));
  const int accBits = static_cast<int>(state.range(2));
  std::vector<double> h(static_cast<std::size_t>(taps));
  std::mt19937 random(7);
  std::uniform_real_distribution<double> tap(-0.1, 0.1);
  for (double& v : h) v = static_cast<float>(tap(random));
  pass::FixedPass fixed;
  pass::StreamOptions options;
  if (bits > 0) {
    dsp::FixedFormat format;
    format.bits = bits;
    format.frac = bits - 1;
    fixed.q = dsp::QuantizeTaps(h, format).q;
    fixed.frac = format.frac;
    fixed.accBits = accBits;
    options.fixed = &fixed;
  }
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

BENCHMARK(BM_FixedAgainstFloat)
    ->ArgNames({"taps", "bits", "acc"})
    ->Args({31, 0, 0})
    ->Args({31, 16, 0})
    ->Args({31, 12, 0})
    ->Args({31, 16, 24})
    ->Args({31, 32, 0})
    ->Args({400, 0, 0})
    ->Args({400, 16, 0})
    ->Args({400, 16, 48})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
