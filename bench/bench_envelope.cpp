// The wave window zoomed out over the 30-minute 16-bit stereo file at
// 44100 Hz with 400 taps, read where it is shown: one zoom step (the span
// set, the envelope of the input and of the output computed through the
// file's reader, the wave screen painted) for each span from 1000 samples
// to the whole signal, the window standing in the middle of the file.
// The goal: the envelope of a zoom step drawn within 50 ms.
#include <benchmark/benchmark.h>

#include <random>

#include "LongWavFile.h"
#include "fw/scripted/RecordingSurface.h"
#include "fw/scripted/ScriptedHost.h"
#include "res/Resources.h"
#include "view/TapwrightView.h"

namespace {

const bench::LongWavFile& File() {
  static const bench::LongWavFile scratch("tapwright-bench-envelope");
  return scratch;
}

struct Window {
  Window() {
    std::mt19937 random(7);
    std::uniform_real_distribution<double> tap(-0.1, 0.1);
    for (int n = 0; n < 400; ++n) view.m_coeff[n] = static_cast<float>(tap(random));
    view.m_tapCount = 400;
    view.m_coeffLoaded = 1;
    view.m_displayMode = 2;
    host.AnswerFile(File().input);
    view.OnWaveRead();
    fw::scripted::RecordingSurface surface;
    view.OnDraw(surface);
  }
  fw::scripted::ScriptedHost host{res::HostResourceTable()};
  CTapwrightView view{host};
};

void BM_ZoomStep(benchmark::State& state) {
  static Window w;
  if (!w.view.m_waveLoaded || !w.view.m_signal.reader) {
    state.SkipWithError("the file was not read where it is shown");
    return;
  }
  const int span = state.range(0) == 0 ? w.view.m_frameCount : static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    w.view.SetWaveSpan(500);
    w.view.SetWaveStart(w.view.m_frameCount / 2);
    fw::scripted::RecordingSurface surface;
    w.view.OnDraw(surface);
    state.ResumeTiming();
    w.view.SetWaveSpan(span, 250);
    w.view.OnDraw(surface);
  }
  state.counters["span"] = w.view.m_waveSpan;
}

}  // namespace

BENCHMARK(BM_ZoomStep)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Arg(10000000)
    ->Arg(0)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
