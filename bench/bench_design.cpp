// Speed of the filter designs at the largest size, 400 taps (399 where the
// band needs an odd count): the window method with a Kaiser window, and the
// equiripple exchange with equal weights and with a ripple and an
// attenuation to meet (which adds the check on the dense grid). The goal is
// well under 50 ms for each.
#include <benchmark/benchmark.h>

#include "dsp/FirDesign.h"

namespace {

dsp::FirDesignParams Params(dsp::FirBand band, dsp::FirMethod method, int taps) {
  dsp::FirDesignParams params;
  params.band = band;
  params.method = method;
  params.taps = taps;
  params.fs = 22050.0;
  return params;
}

void Run(benchmark::State& state, const dsp::FirDesignParams& params) {
  for (auto _ : state) {
    dsp::FirDesignResult r = dsp::DesignFir(params);
    if (!r.Ok()) state.SkipWithError(r.reason.c_str());
    benchmark::DoNotOptimize(r.taps.data());
  }
}

void BM_WindowKaiser400(benchmark::State& state) {
  dsp::FirDesignParams params = Params(dsp::FirBand::Bandpass, dsp::FirMethod::Window, 400);
  params.window = dsp::FirWindow::Kaiser;
  params.beta = 8.0;
  params.edges = {2000.0, 4000.0};
  Run(state, params);
}
BENCHMARK(BM_WindowKaiser400)->Unit(benchmark::kMillisecond);

void BM_EquirippleLowpass400(benchmark::State& state) {
  dsp::FirDesignParams params = Params(dsp::FirBand::Lowpass, dsp::FirMethod::Equiripple, 400);
  params.edges = {5000.0, 5200.0};
  Run(state, params);
}
BENCHMARK(BM_EquirippleLowpass400)->Unit(benchmark::kMillisecond);

void BM_EquirippleBandstop399Targets(benchmark::State& state) {
  dsp::FirDesignParams params = Params(dsp::FirBand::Bandstop, dsp::FirMethod::Equiripple, 399);
  params.edges = {2000.0, 2200.0, 6000.0, 6200.0};
  params.rippleDb = 0.1;
  params.attenDb = 60.0;
  Run(state, params);
}
BENCHMARK(BM_EquirippleBandstop399Targets)->Unit(benchmark::kMillisecond);

}  // namespace
