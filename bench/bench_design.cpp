// Speed of the filter designs at the largest size, 400 taps (399 where the
// band needs an odd count): the window method with a Kaiser window, and the
// equiripple exchange with equal weights and with a ripple and an
// attenuation to meet (which adds the check on the dense grid). The goal is
// well under 50 ms for each.
#include <benchmark/benchmark.h>

#include "dsp/FirDesign.h"

namespace {

dsp::FirDesignSpec Spec(dsp::FirBand band, dsp::FirMethod method, int taps) {
  dsp::FirDesignSpec spec;
  spec.band = band;
  spec.method = method;
  spec.taps = taps;
  spec.fs = 22050.0;
  return spec;
}

void Run(benchmark::State& state, const dsp::FirDesignSpec& spec) {
  for (auto _ : state) {
    dsp::FirDesignResult r = dsp::DesignFir(spec);
    if (!r.Ok()) state.SkipWithError(r.reason.c_str());
    benchmark::DoNotOptimize(r.taps.data());
  }
}

void BM_WindowKaiser400(benchmark::State& state) {
  dsp::FirDesignSpec spec = Spec(dsp::FirBand::Bandpass, dsp::FirMethod::Window, 400);
  spec.window = dsp::FirWindow::Kaiser;
  spec.beta = 8.0;
  spec.edges = {2000.0, 4000.0};
  Run(state, spec);
}
BENCHMARK(BM_WindowKaiser400)->Unit(benchmark::kMillisecond);

void BM_EquirippleLowpass400(benchmark::State& state) {
  dsp::FirDesignSpec spec = Spec(dsp::FirBand::Lowpass, dsp::FirMethod::Equiripple, 400);
  spec.edges = {5000.0, 5200.0};
  Run(state, spec);
}
BENCHMARK(BM_EquirippleLowpass400)->Unit(benchmark::kMillisecond);

void BM_EquirippleBandstop399Targets(benchmark::State& state) {
  dsp::FirDesignSpec spec = Spec(dsp::FirBand::Bandstop, dsp::FirMethod::Equiripple, 399);
  spec.edges = {2000.0, 2200.0, 6000.0, 6200.0};
  spec.rippleDb = 0.1;
  spec.attenDb = 60.0;
  Run(state, spec);
}
BENCHMARK(BM_EquirippleBandstop399Targets)->Unit(benchmark::kMillisecond);

}  // namespace
