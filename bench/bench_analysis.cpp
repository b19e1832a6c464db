// Speed of the analysis: what tapwright-cli analyze computes for 400 taps
// on 65536 intervals (the response with its derivative sum, the continuous
// phase, the delays), the zeros of 400 taps, and what one paint of the
// phase screen computes. Each is single-threaded, so the figure is that of
// one core.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "dsp/Analysis.h"

namespace {

// A windowed sinc of 400 taps, as a lowpass design gives.
const std::vector<double>& Taps() {
  static const std::vector<double> h = [] {
    std::vector<double> v(400);
    for (int n = 0; n < 400; ++n) {
      const double x = n - 199.5;
      v[n] = std::sin(0.3 * x) / (M_PI * x) * (0.54 - 0.46 * std::cos(2 * M_PI * n / 399));
    }
    return v;
  }();
  return h;
}

void BM_AnalyzeGrid65536(benchmark::State& state) {
  for (auto _ : state) {
    const auto r = dsp::ResponseOnGrid(Taps(), 65536);
    const auto cont = dsp::ContinuousPhase(r);
    double sum = 0.0;
    for (std::size_t k = 0; k < r.size(); ++k) {
      sum += dsp::GainDb(r[k]) + dsp::GroupDelay(r[k]) + dsp::PhaseDelay(cont[k], r[k].omega);
    }
    benchmark::DoNotOptimize(sum);
  }
}

void BM_Zeros400(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(dsp::Zeros(Taps()));
}

void BM_PhaseScreen(benchmark::State& state) {
  std::vector<double> f(180);
  for (int i = 0; i < 180; ++i) f[i] = 11025.0 * i / 180;
  for (auto _ : state) benchmark::DoNotOptimize(dsp::ContinuousPhaseAt(Taps(), 22050.0, f));
}

}  // namespace

BENCHMARK(BM_AnalyzeGrid65536)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Zeros400)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PhaseScreen)->Unit(benchmark::kMillisecond);
