// Painting speed on the recording surface: a whole paint (OnDraw) of each
// screen with 400 taps and a three-minute stereo signal at 44100 Hz whose
// filter output is already up to date, and the parts of a paint on their
// own: the response computation and each plot without it.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>

#include "fw/scripted/RecordingSurface.h"
#include "fw/scripted/ScriptedHost.h"
#include "view/TapwrightView.h"

namespace {

constexpr int kFrames = 180 * 44100;

// One workspace for every benchmark: filtering three minutes once is the
// expensive part of the set-up, and no paint changes the workspace.
CTapwrightView& Workspace() {
  static fw::scripted::ScriptedHost host;
  static CTapwrightView* view = [] {
    auto* v = new CTapwrightView(host);
    std::mt19937 random(7);
    std::uniform_real_distribution<double> tap(-0.1, 0.1);
    for (int n = 0; n < CTapwrightView::kMaxTaps; ++n) v->m_coeff[n] = tap(random);
    v->m_tapCount = CTapwrightView::kMaxTaps;
    v->m_coeffLoaded = 1;
    v->m_frameCount = kFrames;
    v->m_bitsPerSample = 16;
    v->m_channels = 2;
    v->m_ampFullScale = 10000;
    v->m_fs = 44100.0;
    v->m_nyquist = v->m_fs / 2.0;
    if (!v->AllocInputBuffers()) std::abort();
    std::uniform_int_distribution<int> sample(-32768, 32767);
    for (int j = 0; j < kFrames; ++j) {
      v->m_inL[j] = sample(random);
      v->m_inR[j] = sample(random);
    }
    v->m_waveLoaded = 1;
    v->FilterWave();
    if (!v->m_filtered) std::abort();
    v->CalcFreqResponse(v->m_gainDb.data(), v->m_phase.data());
    return v;
  }();
  return *view;
}

void BM_OnDraw(benchmark::State& state) {
  CTapwrightView& view = Workspace();
  view.m_displayMode = static_cast<int>(state.range(0));
  for (auto _ : state) {
    fw::scripted::RecordingSurface surface;
    view.OnDraw(surface);
    benchmark::DoNotOptimize(surface.Log().size());
  }
  state.SetLabel(view.m_displayMode == 0   ? "response"
                 : view.m_displayMode == 1 ? "coefficients"
                                           : "waves");
}
BENCHMARK(BM_OnDraw)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_CalcFreqResponse(benchmark::State& state) {
  CTapwrightView& view = Workspace();
  for (auto _ : state) {
    view.CalcFreqResponse(view.m_gainDb.data(), view.m_phase.data());
    benchmark::DoNotOptimize(view.m_gainDb[0]);
  }
}
BENCHMARK(BM_CalcFreqResponse)->Unit(benchmark::kMillisecond);

void BM_DrawFreqResponse(benchmark::State& state) {
  CTapwrightView& view = Workspace();
  for (auto _ : state) {
    fw::scripted::RecordingSurface surface;
    view.DrawFreqResponse(surface, 100, 60, view.m_gainDb.data(), view.m_phase.data());
    benchmark::DoNotOptimize(surface.Log().size());
  }
}
BENCHMARK(BM_DrawFreqResponse)->Unit(benchmark::kMicrosecond);

void BM_DrawCoeff(benchmark::State& state) {
  CTapwrightView& view = Workspace();
  for (auto _ : state) {
    fw::scripted::RecordingSurface surface;
    view.DrawCoeff(surface, 100, 160);
    benchmark::DoNotOptimize(surface.Log().size());
  }
}
BENCHMARK(BM_DrawCoeff)->Unit(benchmark::kMicrosecond);

void BM_DrawWaves(benchmark::State& state) {
  CTapwrightView& view = Workspace();
  for (auto _ : state) {
    fw::scripted::RecordingSurface surface;
    view.DrawWave(surface, 80, 120, view.m_inL.get());
    view.DrawWave(surface, 80, 370, view.m_outL.get());
    benchmark::DoNotOptimize(surface.Log().size());
  }
}
BENCHMARK(BM_DrawWaves)->Unit(benchmark::kMicrosecond);

}  // namespace
