// The window's own read and first paint of a 30-minute 16-bit stereo file
// at 44100 Hz (317.5 MB of samples, 2.5 GB of sample buffers): Wave読み込み,
// then the paint of the wave screen, which filters. With 400 and 31 taps.
//
// BM_ReadAndFirstPaint is the whole of it, as the user waits for it. The
// others split the same work into its parts, each on its own:
//   Reading     the read command: parsing and decoding into the input
//               buffers (the first touch of their pages included)
//   FilterWave  the view's pass as the paint runs it: fresh zeroed output
//               buffers, whose pages the filter threads touch first, and
//               the filter
//   Filtering   the filter alone, into output buffers already touched; so
//               FilterWave - Filtering is the zero-fill of the pass
//   ZeroFill    the output buffers allocated and each page touched once by
//               one thread: the kernel's page zeroing without the filter
//   Painting    the paint with the output up to date: the response and the
//               wave plot
// Reading + FilterWave + Painting comes to about the whole. Each holds the
// signal whole, as every window did before long files were read where
// they are shown; BM_ReadAndFirstPaint/TAPS/1 reads this file so (what
// the window does with it now): the header and the stretch drawn.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "LongWavFile.h"
#include "dsp/FirFilter.h"
#include "fw/scripted/RecordingSurface.h"
#include "fw/scripted/ScriptedHost.h"
#include "io/ByteSink.h"
#include "io/WavWriter.h"
#include "res/Resources.h"
#include "view/TapwrightView.h"

namespace {

constexpr std::size_t kFrames = bench::kLongFrames;

const bench::LongWavFile& File() {
  static const bench::LongWavFile scratch("tapwright-bench-window");
  return scratch;
}

void LoadTaps(CTapwrightView& v, int taps) {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> tap(-0.1, 0.1);
  v.m_coeff.fill(0.0);
  for (int n = 0; n < taps; ++n) v.m_coeff[n] = static_cast<float>(tap(random));
  v.m_tapCount = taps;
  v.m_coeffLoaded = 1;
  v.m_filtered = 0;
  v.m_displayMode = 2;
}

bool Read(fw::scripted::ScriptedHost& host, CTapwrightView& view, benchmark::State& state) {
  host.AnswerFile(File().input);
  view.OnWaveRead();
  if (!host.messages.empty() || !view.m_waveLoaded) {
    state.SkipWithError("the file was not read");
    return false;
  }
  return true;
}

void Paint(CTapwrightView& view) {
  fw::scripted::RecordingSurface surface;
  view.OnDraw(surface);
  benchmark::DoNotOptimize(surface.Log().size());
}

void SetUp(benchmark::State& state) {
  if (!File().written) state.SkipWithError("the 30-minute file could not be written");
  state.counters["taps"] = static_cast<double>(state.range(0));
}

void BM_ReadAndFirstPaint(benchmark::State& state) {
  SetUp(state);
  for (auto _ : state) {
    state.PauseTiming();
    {
      fw::scripted::ScriptedHost host{res::HostResourceTable()};
      CTapwrightView view(host);
      if (state.range(1) == 0) view.m_signal.wholeSignalBytes = UINT64_MAX;
      LoadTaps(view, static_cast<int>(state.range(0)));
      state.ResumeTiming();
      if (!Read(host, view, state)) break;
      Paint(view);
      state.PauseTiming();
      if (!view.m_filtered) state.SkipWithError("the paint did not filter");
    }  // the buffers are released outside the timing
    state.ResumeTiming();
  }
}

void BM_Reading(benchmark::State& state) {
  SetUp(state);
  for (auto _ : state) {
    state.PauseTiming();
    {
      fw::scripted::ScriptedHost host{res::HostResourceTable()};
      CTapwrightView view(host);
      view.m_signal.wholeSignalBytes = UINT64_MAX;
      state.ResumeTiming();
      if (!Read(host, view, state)) break;
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
}

// A read workspace with the taps loaded, for the parts after the read.
struct ReadWorkspace {
  ReadWorkspace() { view.m_signal.wholeSignalBytes = UINT64_MAX; }
  fw::scripted::ScriptedHost host{res::HostResourceTable()};
  CTapwrightView view{host};
};

ReadWorkspace& Workspace(benchmark::State& state) {
  static ReadWorkspace ws;
  static const bool read = Read(ws.host, ws.view, state);
  (void)read;
  LoadTaps(ws.view, static_cast<int>(state.range(0)));
  return ws;
}

void TouchPages(double* block, std::size_t count) {
  constexpr std::size_t kStep = 4096 / sizeof(double);
  for (std::size_t i = 0; i < count; i += kStep) block[i] = 0.0;
  benchmark::ClobberMemory();
}

void BM_ZeroFill(benchmark::State& state) {
  SetUp(state);
  CTapwrightView& v = Workspace(state).view;
  const std::size_t count = kFrames + pass::kOutputMargin;
  for (auto _ : state) {
    if (!v.AllocOutputBuffers()) state.SkipWithError("no memory for the output");
    TouchPages(v.m_outL.get(), count);
    TouchPages(v.m_outR.get(), count);
  }
}

// The pass as the first paint runs it: fresh output buffers, whose pages
// the filter threads touch first (so the kernel zeroes them in parallel),
// and the filter. FilterWave - Filtering is the zero-fill of the real pass.
void BM_FilterWave(benchmark::State& state) {
  SetUp(state);
  CTapwrightView& v = Workspace(state).view;
  for (auto _ : state) {
    state.PauseTiming();
    v.m_outL.reset();
    v.m_outR.reset();
    v.m_filtered = 0;
    state.ResumeTiming();
    v.FilterWave();
    if (!v.m_filtered) state.SkipWithError("no memory for the output");
  }
}

void BM_Filtering(benchmark::State& state) {
  SetUp(state);
  CTapwrightView& v = Workspace(state).view;
  if (!v.AllocOutputBuffers()) state.SkipWithError("no memory for the output");
  const std::size_t count = kFrames + pass::kOutputMargin;
  TouchPages(v.m_outL.get(), count);
  TouchPages(v.m_outR.get(), count);
  const std::array<dsp::FirChannel, 2> channels{{
      {v.m_inL.get(), v.m_outL.get()},
      {v.m_inR.get(), v.m_outR.get()},
  }};
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        dsp::FilterAndClip(v.m_coeff.data(), v.m_tapCount, 32767.0, channels, kFrames));
    benchmark::ClobberMemory();
  }
  state.counters["threads"] = dsp::FilterThreadCount(kFrames, v.m_tapCount, 2, 0);
}

void BM_Painting(benchmark::State& state) {
  SetUp(state);
  CTapwrightView& v = Workspace(state).view;
  v.FilterWave();
  for (auto _ : state) Paint(v);
}

}  // namespace

BENCHMARK(BM_ReadAndFirstPaint)
    ->Args({400, 0})
    ->Args({31, 0})
    ->Args({400, 1})
    ->Args({31, 1})
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Reading)->Arg(400)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ZeroFill)->Arg(400)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FilterWave)
    ->Arg(400)
    ->Arg(31)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Filtering)
    ->Arg(400)
    ->Arg(31)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Painting)
    ->Arg(400)
    ->Arg(31)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
