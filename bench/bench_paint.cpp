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
#include "PaintWorkspace.h"

namespace {

CTapwrightView& Workspace() { return bench::PaintWorkspace(); }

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
