// The set-up the benchmarks of the streamed pass share: taps as a
// coefficient file gives them, a sink that drops the output bytes, and one
// timed run of pass::FilterStream over a long file (in the page cache) per
// iteration, which also reports the processor time of the whole process
// (every thread of the pass) per iteration: on a shared machine the wall
// time moves with the load, the processor time much less.
#pragma once

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdint>
#include <random>
#include <vector>

#include "LongWavFile.h"
#include "io/ByteSink.h"
#include "io/WavOpen.h"
#include "pass/StreamPass.h"

namespace bench {

class DropSink final : public io::ByteSink {
 public:
  bool Write(std::span<const std::uint8_t> bytes) override {
    total += bytes.size();
    return true;
  }
  bool Failed() const override { return false; }
  std::uint64_t total = 0;
};

// `taps` random taps in [-0.1, 0.1), rounded to float as a load rounds
// them; at least one (a pass of no taps still reads h[0]).
inline std::vector<double> RandomTaps(int taps) {
  std::vector<double> h(static_cast<std::size_t>(std::max(taps, 1)));
  std::mt19937 random(7);
  std::uniform_real_distribution<double> tap(-0.1, 0.1);
  for (double& v : h) v = static_cast<float>(tap(random));
  return h;
}

inline double ProcessSeconds() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + 1e-6 * static_cast<double>(t.tv_usec);
  };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Filters `file` through h[0..taps-1] with `options` once per iteration;
// the counters: bytes of input per second and cpu_s, the processor seconds
// of an iteration.
inline void RunStream(benchmark::State& state, const LongWavFile& file, const double* h, int taps,
                      const pass::StreamOptions& options) {
  if (!file.written) state.SkipWithError("the long file could not be written");
  const double cpuBefore = ProcessSeconds();
  for (auto _ : state) {
    io::WavInput input = io::OpenWav(file.input);
    if (!input.Ok()) {
      state.SkipWithError("the file could not be read");
      break;
    }
    DropSink sink;
    const pass::StreamResult r = pass::FilterStream(input, h, taps, sink, options);
    if (!r.Ok()) state.SkipWithError(r.reason.c_str());
    benchmark::DoNotOptimize(sink.total);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(kLongFrames) * 2 * (file.bits / 8));
  state.counters["cpu_s"] = benchmark::Counter(
      (ProcessSeconds() - cpuBefore) /
      static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1)));
}

}  // namespace bench
