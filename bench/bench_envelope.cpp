// The wave window zoomed out over the 30-minute 16-bit stereo file at
// 44100 Hz with 400 taps, read where it is shown: one zoom step (the span
// set, the envelope of the input and of the output computed through the
// file's reader, the wave screen painted) for each span from 1000 samples
// to the whole signal, the window standing in the middle of the file.
// The goal: the envelope of a zoom step drawn within 50 ms.
//
// BM_ZoomStep computes every column from every sample in the paint (as a
// window without a thread of its own, the command line, does);
// BM_ZoomStepSummarised is the window with its thread, once the block
// summaries of the input and of the output are there; BM_BuildSummary
// times the building of each summary over the whole file and gives the
// memory it holds.
#include <benchmark/benchmark.h>

#include <chrono>
#include <random>

#include "LongWavFile.h"
#include "fw/scripted/RecordingSurface.h"
#include "fw/scripted/ScriptedHost.h"
#include "pass/PassEnvelope.h"
#include "res/Resources.h"
#include "view/TapwrightView.h"

namespace {

const bench::LongWavFile& File() {
  static const bench::LongWavFile scratch("tapwright-bench-envelope");
  return scratch;
}

struct Window {
  explicit Window(bool thread = false) {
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
    if (!thread) return;
    // The summaries computed off the window's thread, as the window does
    // when it is zoomed out to the whole signal.
    host.windowThread = true;
    view.SetWaveSpan(view.m_frameCount);
    for (int i = 0; i < 4 && !view.m_envelopeSummaries.output; ++i) {
      view.OnDraw(surface);
      host.tasks->RunUntil([&] { return !view.m_envelopeSummaries.slot.Running(); },
                           std::chrono::minutes(5));
    }
  }
  fw::scripted::ScriptedHost host{res::HostResourceTable()};
  CTapwrightView view{host};
};

void ZoomSteps(benchmark::State& state, Window& w) {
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

void BM_ZoomStep(benchmark::State& state) {
  static Window w;
  ZoomSteps(state, w);
}

void BM_ZoomStepSummarised(benchmark::State& state) {
  static Window w(true);
  if (!w.view.m_envelopeSummaries.output) {
    state.SkipWithError("the summaries were not computed");
    return;
  }
  ZoomSteps(state, w);
  // Each step drew from the summaries: none was computed again.
  if (w.view.m_envelopeSummaries.slot.Running())
    state.SkipWithError("a summary was computed again");
}

// Arg 0: the input's summary; 1: the output's through the 400 taps.
void BM_BuildSummary(benchmark::State& state) {
  static Window w;
  if (!w.view.m_signal.reader) {
    state.SkipWithError("the file was not read where it is shown");
    return;
  }
  const view::FileFilter filter = w.view.FileFilterOf();
  const pass::PassTaps taps = filter.Taps();
  pass::SummaryRequest request;
  if (state.range(0) == 1) request.taps = &taps;
  std::size_t bytes = 0;
  for (auto _ : state) {
    const pass::SummaryResult result = pass::SummariseSignal(*w.view.m_signal.reader, request);
    if (!result.Ok()) state.SkipWithError(result.reason.c_str());
    bytes = result.summary.Bytes();
  }
  state.counters["summaryMB"] = static_cast<double>(bytes) / 1e6;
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
BENCHMARK(BM_ZoomStepSummarised)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Arg(10000000)
    ->Arg(0)
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_BuildSummary)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
