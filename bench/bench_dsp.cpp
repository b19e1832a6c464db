// Speed of the signal processing: the fast exact FIR filter against the
// literal loop it must equal, on three minutes of 44.1 kHz stereo with 400
// taps, and the frequency response of 400 taps.
//
// Every filter benchmark reports frames per second (items_per_second), so
// the speed-ups are ratios of those figures within one run. The literal loop
// runs the whole signal once (it takes seconds).
#include <benchmark/benchmark.h>

#include <array>
#include <random>
#include <thread>
#include <vector>

#include "../tests/dsp/LiteralLoops.h"
#include "dsp/FirFilter.h"
#include "dsp/FreqResponse.h"
#include "fw/scripted/ScriptedHost.h"
#include "res/Resources.h"
#include "view/TapwrightView.h"

namespace {

constexpr std::size_t kFrames = 7'938'000;  // 180 s at 44100 Hz
constexpr int kTaps = 400;

struct Workload {
  std::vector<double> left;
  std::vector<double> right;
  std::vector<double> h;
};

const Workload& GetWorkload() {
  static const Workload w = [] {
    Workload r{std::vector<double>(kFrames), std::vector<double>(kFrames),
               std::vector<double>(kTaps)};
    std::mt19937_64 rng(42);
    std::uniform_int_distribution<int> sample(-32768, 32767);
    for (std::size_t j = 0; j < kFrames; ++j) {
      r.left[j] = sample(rng);
      r.right[j] = sample(rng);
    }
    std::uniform_real_distribution<float> tap(-0.05f, 0.05f);
    for (double& v : r.h) v = tap(rng);
    return r;
  }();
  return w;
}

// kernel: 0 the best the processor has, 2 AVX2, 3 AVX-512 (dsp::FirKernel).
void BM_FilterFast(benchmark::State& state) {
  const Workload& w = GetWorkload();
  std::vector<double> outL(kFrames);
  std::vector<double> outR(kFrames);
  const std::array<dsp::FirChannel, 2> channels{
      {{w.left.data(), outL.data()}, {w.right.data(), outR.data()}}};
  const auto kernel = static_cast<dsp::FirKernel>(state.range(1));
  if (!dsp::HasKernel(kernel)) state.SkipWithError("the processor lacks this kernel");
  const dsp::FirOptions options{static_cast<unsigned>(state.range(0)), kernel};
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        dsp::FilterAndClip(w.h.data(), kTaps, 32767.0, channels, kFrames, options));
    benchmark::ClobberMemory();
  }
  state.counters["threads"] =
      dsp::FilterThreadCount(kFrames, kTaps, channels.size(), options.threads);
  state.counters["madds"] = benchmark::Counter(
      static_cast<double>(kFrames) * kTaps * 2.0 * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate);
  state.SetItemsProcessed(static_cast<long long>(kFrames) * state.iterations());
}

// What one core can do at most, to put the kernel's multiply-adds per
// second against: the clock (a chain of dependent integer adds, one a
// cycle) and the arithmetic alone (independent multiplies and adds of 4 or
// 8 doubles in registers, no loads). 12 chains of each keep two multiply
// and two add units busy through a latency of 3 cycles. One multiply and
// one add count as one multiply-add, as in the filter: 2 of each a cycle
// give madds = 8 x clock with 4 doubles, 16 x clock with 8.
void BM_CoreClock(benchmark::State& state) {
  constexpr long kAdds = 50 * 1000 * 1000;
  for (auto _ : state) {
    long x = 0;
    for (long i = 0; i < kAdds / 50; ++i) {
      __asm__ volatile(".rept 50\n add $1, %0\n .endr" : "+r"(x));
    }
    benchmark::DoNotOptimize(x);
  }
  state.counters["Hz"] =
      benchmark::Counter(static_cast<double>(kAdds) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
}

#if defined(__x86_64__)
constexpr int kChains = 12;

typedef double Vec4 __attribute__((vector_size(4 * sizeof(double))));
typedef double Vec8 __attribute__((vector_size(8 * sizeof(double))));

template <class V>
[[gnu::always_inline]] inline double PeakLoopOf(long turns, double m, double c) {
  constexpr int kLanes = sizeof(V) / sizeof(double);
  V mul[kChains], add[kChains];
  for (int r = 0; r < kChains; ++r) {
    for (int i = 0; i < kLanes; ++i) mul[r][i] = add[r][i] = 1.0 + r + i;
  }
  V vm, vc;
  for (int i = 0; i < kLanes; ++i) {
    vm[i] = m;
    vc[i] = c;
  }
  for (long i = 0; i < turns; ++i) {
#pragma GCC unroll 12
    for (int r = 0; r < kChains; ++r) {
      mul[r] = mul[r] * vm;
      add[r] = add[r] + vc;
    }
  }
  V sum{};
  for (int r = 0; r < kChains; ++r) sum += mul[r] + add[r];
  double total = 0.0;
  for (int i = 0; i < kLanes; ++i) total += sum[i];
  return total;
}

__attribute__((target("avx512f,avx512vl"))) double PeakLoop4(long turns, double m, double c) {
  return PeakLoopOf<Vec4>(turns, m, c);
}

__attribute__((target("avx512f"))) double PeakLoop8(long turns, double m, double c) {
  return PeakLoopOf<Vec8>(turns, m, c);
}

// lanes: 4 (AVX2) or 8 (AVX-512).
void BM_PeakMultiplyAdd(benchmark::State& state) {
  const long lanes = state.range(0);
  if (!dsp::HasKernel(lanes == 8 ? dsp::FirKernel::Avx512 : dsp::FirKernel::Avx2)) {
    state.SkipWithError("the processor lacks these vectors");
  }
  constexpr long kTurns = 20 * 1000 * 1000;
  volatile double m = 1.0000001;
  volatile double c = -1e-7;
  for (auto _ : state) {
    benchmark::DoNotOptimize(lanes == 8 ? PeakLoop8(kTurns, m, c) : PeakLoop4(kTurns, m, c));
  }
  state.counters["madds"] =
      benchmark::Counter(static_cast<double>(kTurns) * kChains * static_cast<double>(lanes) *
                             static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PeakMultiplyAdd)->ArgName("lanes")->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);
#endif
BENCHMARK(BM_CoreClock)->Unit(benchmark::kMillisecond);

void BM_FilterFastBaselineKernel(benchmark::State& state) {
  const Workload& w = GetWorkload();
  std::vector<double> outL(kFrames);
  std::vector<double> outR(kFrames);
  const std::array<dsp::FirChannel, 2> channels{
      {{w.left.data(), outL.data()}, {w.right.data(), outR.data()}}};
  const dsp::FirOptions options{1, dsp::FirKernel::Baseline};
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        dsp::FilterAndClip(w.h.data(), kTaps, 32767.0, channels, kFrames, options));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<long long>(kFrames) * state.iterations());
}

void BM_FilterLiteral(benchmark::State& state) {
  const Workload& w = GetWorkload();
  std::vector<double> outL(kFrames);
  std::vector<double> outR(kFrames);
  for (auto _ : state) {
    benchmark::DoNotOptimize(literal::FilterStereo(w.left.data(), w.right.data(), outL.data(),
                                                   outR.data(), kFrames, w.h.data(), kTaps, 16));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<long long>(kFrames) * state.iterations());
}

// The whole pass of the view: output allocation, zero fill, filter on every core.
void BM_ViewFilterWave(benchmark::State& state) {
  const Workload& w = GetWorkload();
  fw::scripted::ScriptedHost host{res::HostResourceTable()};
  CTapwrightView view(host);
  view.m_frameCount = static_cast<int>(kFrames);
  view.m_bitsPerSample = 16;
  if (!view.AllocInputBuffers()) {
    state.SkipWithError("no memory for the input");
    return;
  }
  std::copy(w.left.begin(), w.left.end(), view.m_inL.get());
  std::copy(w.right.begin(), w.right.end(), view.m_inR.get());
  std::copy(w.h.begin(), w.h.end(), view.m_coeff.begin());
  view.m_tapCount = kTaps;
  for (auto _ : state) {
    view.m_filtered = 0;
    view.FilterWave();
    benchmark::DoNotOptimize(view.m_outL.get());
  }
  state.SetItemsProcessed(static_cast<long long>(kFrames) * state.iterations());
}

void BM_FreqResponse(benchmark::State& state) {
  const Workload& w = GetWorkload();
  std::array<double, 400> gain{};
  std::array<double, 400> phase{};
  for (auto _ : state) {
    dsp::FrequencyResponse(w.h.data(), kTaps, 3.14159, gain.data(), phase.data());
    benchmark::DoNotOptimize(gain.data());
    benchmark::DoNotOptimize(phase.data());
  }
}

void BM_FreqResponseLiteral(benchmark::State& state) {
  const Workload& w = GetWorkload();
  std::array<double, 400> gain{};
  std::array<double, 400> phase{};
  for (auto _ : state) {
    literal::FrequencyResponse(w.h.data(), kTaps, 3.14159, gain.data(), phase.data());
    benchmark::DoNotOptimize(gain.data());
    benchmark::DoNotOptimize(phase.data());
  }
}

const long long kAllThreads = std::max(1u, std::thread::hardware_concurrency());

}  // namespace

BENCHMARK(BM_FilterLiteral)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FilterFast)
    ->ArgNames({"threads", "kernel"})
    ->Args({1, static_cast<long long>(dsp::FirKernel::Avx512)})
    ->Args({1, static_cast<long long>(dsp::FirKernel::Avx2)})
    ->Args({kAllThreads, static_cast<long long>(dsp::FirKernel::Best)})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);
BENCHMARK(BM_FilterFastBaselineKernel)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ViewFilterWave)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_FreqResponse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FreqResponseLiteral)->Unit(benchmark::kMillisecond);
