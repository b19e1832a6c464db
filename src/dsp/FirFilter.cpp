#include "dsp/FirFilter.h"

#include <sched.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <exception>
#include <thread>

namespace dsp {

namespace {

// Multiply-adds from which a pass shows the wait cursor: a few milliseconds.
constexpr std::size_t kLongPassWork = std::size_t{1} << 24;
constexpr unsigned kMaxThreads = 256;
constexpr std::size_t kPiecesPerThread = 8;

// The cores this process may run on: a CPU mask (taskset, a container's
// cpuset) can allow fewer than the machine has, and more threads than cores
// only take turns.
unsigned UsableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    const int count = CPU_COUNT(&set);
    if (count > 0) return static_cast<unsigned>(count);
  }
  return std::max(1u, std::thread::hardware_concurrency());
}

std::size_t PassWork(std::size_t frames, int tapCount, std::size_t channels) {
  return frames * static_cast<std::size_t>(std::max(tapCount, 1)) * channels;
}

// The clip in the order of the definition; true when it changed y.
inline bool ClipSample(double& y, double limit) {
  bool changed = false;
  if (y > limit) {
    y = limit;
    changed = true;
  }
  if (y < -limit) {
    y = -limit;
    changed = true;
  }
  return changed;
}

// One output by the definition: x[j - k] for every tap, 0.0 where the tap
// reaches before the first readable sample x[-before].
inline double DirectSum(const double* x, std::ptrdiff_t j, std::ptrdiff_t before, const double* h,
                        int tapCount) {
  double y = 0.0;
  for (int k = 0; k < tapCount; ++k) {
    const std::ptrdiff_t i = j - k;
    const double xv = i >= -before ? x[i] : 0.0;
    y = xv * h[k] + y;
  }
  return y;
}

typedef double Vec2 __attribute__((vector_size(2 * sizeof(double))));
typedef double Vec4 __attribute__((vector_size(4 * sizeof(double))));
typedef double Vec8 __attribute__((vector_size(8 * sizeof(double))));

// What becomes of each sum before it is stored, written without branches
// (a pick by ?: for every step) so that the loop over a block of sums
// vectorises in each kernel's instruction set. Apply returns true where it
// changed or held y.
//
// The clip of the filter, as ClipSample does it...
struct ClipFinish {
  double limit;
  [[gnu::always_inline]] bool Apply(double& y) const {
    const bool over = y > limit;
    y = over ? limit : y;
    const bool under = y < -limit;
    y = under ? -limit : y;
    return over | under;
  }
};

// ... or the rounding of an exact integer sum y to y / 2^shift (`scale` is
// 2^-shift, so x = y * scale is exact) and the hold to [lo, hi]. Every step
// is exact: floor, the rest x - floor(x) in [0, 1), and the integers
// beside it. A tie (rest 0.5) lies between down = floor(x) and down + 1:
// away from zero is down + 1 for a positive x and down for a negative
// one; to even is whichever of the two is even. Every value is computed
// before it is picked, so that a loop of them vectorises.
template <Rounding R>
struct RoundFinish {
  double scale, lo, hi;
  [[gnu::always_inline]] bool Apply(double& y) const {
    const double x = y * scale;
    double r;
    if constexpr (R == Rounding::Floor) {
      r = std::floor(x);
    } else if constexpr (R == Rounding::Zero) {
      r = std::trunc(x);
    } else {
      const double down = std::floor(x);
      const double rest = x - down;
      const double up = down + 1.0;
      bool goUp;
      if constexpr (R == Rounding::NearestAway) {
        goUp = (rest > 0.5) | ((rest == 0.5) & (x > 0.0));
      } else {
        const double half = down * 0.5;
        const bool odd = half != std::floor(half);
        goUp = (rest > 0.5) | ((rest == 0.5) & odd);
      }
      r = goUp ? up : down;
    }
    // + 0.0: a negative x rounded to zero gives +0.0, as an integer does.
    r = r + 0.0;
    const bool over = r > hi;
    r = over ? hi : r;
    const bool under = r < lo;
    y = under ? lo : r;
    return over | under;
  }
};

// The longest filter the staged kernels take; longer ones run the sum of
// the definition, one output at a time.
constexpr std::size_t kMaxStagedTaps = 512;

// The outputs are computed a stretch at a time from staged copies of the
// input that the stretch needs. With L doubles to a vector there are L
// copies, copy p shifted by p samples and aligned to the vector size, so
// that tap k = L * a + p reads copy p at vector boundaries: no load is
// unaligned or split across cache lines, and the loads that remain (one per
// vector of outputs and tap, one broadcast per tap) keep up with the
// multiplies and adds. A block of R vectors of outputs accumulates side by
// side in registers, each output summing its taps in ascending order.
// Samples before the first readable one and behind the last stage as 0.0,
// so the outputs at the start of the signal need no case of their own: a
// tap that reaches before sample 0 multiplies 0.0, as the definition does.
template <class V, int R>
struct Staged {
  static constexpr std::size_t kLanes = sizeof(V) / sizeof(double);
  static constexpr std::size_t kBlock = kLanes * R;
  static constexpr std::size_t kStretch = kBlock * (3072 / kBlock);
  static constexpr std::size_t kMaxPad = kMaxStagedTaps;
  // A line more than the copy needs: so the copies do not start 4 KiB apart
  // and fall on the same cache sets, where they would evict one another.
  static constexpr std::size_t kCopyLength = kMaxPad + kStretch + 8;

  // copy[p][t] = x[first + t - p], 0.0 outside [lo, hi).
  alignas(64) double copy[kLanes][kCopyLength];
  alignas(64) double out[kBlock];  // the last block of a pass, when it is not whole
};

// acc[r] = x[r-th vector] * hk + acc[r]: one tap for R vectors of outputs.
template <class V, int R>
[[gnu::always_inline]] inline void Accumulate(V* acc, const double* xs, double hk) {
  constexpr std::size_t L = sizeof(V) / sizeof(double);
#pragma GCC unroll 32
  for (int r = 0; r < R; ++r) {
    V xv;
    std::memcpy(&xv, xs + L * static_cast<std::size_t>(r), sizeof xv);
    acc[r] = xv * hk + acc[r];
  }
}

// dst[t] = x[first + t] for t in [0, count), 0.0 where first + t is outside
// [lo, hi).
[[gnu::always_inline]] inline void StageCopy(double* dst, std::ptrdiff_t count, const double* x,
                                             std::ptrdiff_t first, std::ptrdiff_t lo,
                                             std::ptrdiff_t hi) {
  const std::ptrdiff_t a = std::clamp<std::ptrdiff_t>(lo - first, 0, count);
  const std::ptrdiff_t b = std::clamp<std::ptrdiff_t>(hi - first, a, count);
  std::fill(dst, dst + a, 0.0);
  if (b > a) std::memcpy(dst + a, x + first + a, static_cast<std::size_t>(b - a) * sizeof(double));
  std::fill(dst + b, dst + count, 0.0);
}

// Outputs begin..end-1 of one channel whose samples x[-before..frames-1]
// are readable, finished into y; returns the count the finish gives.
// Inlined into each kernel so that it is compiled for that kernel's
// instruction set.
template <class V, int R, class Finish>
[[gnu::always_inline]] inline long long FilterStaged(const double* x, double* y, std::size_t begin,
                                                     std::size_t end, std::size_t frames,
                                                     std::size_t before, const double* h,
                                                     int tapCount, const Finish& finish) {
  using S = Staged<V, R>;
  constexpr std::size_t L = S::kLanes;
  S s;  // on the stack: uninitialised, nothing to set up per call
  const std::size_t taps = static_cast<std::size_t>(tapCount);
  const std::size_t pad = (taps + L - 1) / L * L;
  long long counted = 0;
  for (std::size_t j0 = begin; j0 < end; j0 += S::kStretch) {
    const std::size_t n = std::min(S::kStretch, end - j0);
    const std::size_t count = (n + S::kBlock - 1) / S::kBlock * S::kBlock;
    for (std::size_t p = 0; p < L; ++p) {
      StageCopy(s.copy[p], static_cast<std::ptrdiff_t>(pad + count), x,
                static_cast<std::ptrdiff_t>(j0) - static_cast<std::ptrdiff_t>(pad + p),
                -static_cast<std::ptrdiff_t>(before), static_cast<std::ptrdiff_t>(frames));
    }
    for (std::size_t i0 = 0; i0 < count; i0 += S::kBlock) {
      V acc[R];
#pragma GCC unroll 32
      for (int r = 0; r < R; ++r) acc[r] = V{};
      // Tap k reads copy k % L at pad + i0 - (k - k % L), a multiple of L.
      const double* base = &s.copy[0][pad + i0];
      if constexpr (L == 2) {
        // Two taps a turn for the SSE2 baseline, one from each copy.
        std::size_t k = 0;
        for (; k + 2 <= taps; k += 2) {
          Accumulate<V, R>(acc, base - k, h[k]);
          __asm__ volatile("" ::: "memory");  // keeps the second tap's loads below the first
          Accumulate<V, R>(acc, base + S::kCopyLength - k, h[k + 1]);
        }
        if (k < taps) Accumulate<V, R>(acc, base - k, h[k]);
      } else {
        for (std::size_t k = 0; k < taps; ++k) {
          const std::size_t p = k % L;
          Accumulate<V, R>(acc, base + p * S::kCopyLength - (k - p), h[k]);
        }
      }
      // The block's sums finished as they are stored; the last block of a
      // pass may be cut short.
#pragma GCC unroll 32
      for (int r = 0; r < R; ++r) {
        std::memcpy(s.out + L * static_cast<std::size_t>(r), &acc[r], sizeof(V));
      }
      double* out = y + j0 + i0;
      if (i0 + S::kBlock <= n) {
        for (std::size_t i = 0; i < S::kBlock; ++i) {
          double v = s.out[i];
          counted += finish.Apply(v);
          out[i] = v;
        }
      } else {
        for (std::size_t i = 0; i < n - i0; ++i) {
          double v = s.out[i];
          counted += finish.Apply(v);
          out[i] = v;
        }
      }
    }
  }
  return counted;
}

// The baseline keeps 6 vectors of 2 (12 outputs) in the 16 SSE registers.
template <class Finish>
long long FilterBaseline(const double* x, double* y, std::size_t begin, std::size_t end,
                         std::size_t frames, std::size_t before, const double* h, int tapCount,
                         const Finish& finish) {
  return FilterStaged<Vec2, 6>(x, y, begin, end, frames, before, h, tapCount, finish);
}

#if defined(__x86_64__) || defined(__i386__)
// AVX2 keeps 12 vectors of 4 (48 outputs) in the 16 YMM registers, beside
// the broadcast tap and one product.
template <class Finish>
__attribute__((target("avx2"))) long long FilterAvx2(const double* x, double* y, std::size_t begin,
                                                     std::size_t end, std::size_t frames,
                                                     std::size_t before, const double* h,
                                                     int tapCount, const Finish& finish) {
  return FilterStaged<Vec4, 12>(x, y, begin, end, frames, before, h, tapCount, finish);
}

// AVX-512 keeps 20 vectors of 8 (160 outputs) in the 32 ZMM registers,
// beside the broadcast tap and the products, from 8 copies of the input
// (from 12 to 28 vectors run within a few per cent of one another here).
constexpr int kAvx512Vectors = 20;

template <class Finish>
__attribute__((target("avx512f"))) long long FilterAvx512(const double* x, double* y,
                                                          std::size_t begin, std::size_t end,
                                                          std::size_t frames, std::size_t before,
                                                          const double* h, int tapCount,
                                                          const Finish& finish) {
  return FilterStaged<Vec8, kAvx512Vectors>(x, y, begin, end, frames, before, h, tapCount, finish);
}
#endif

template <class Finish>
using StretchKernel = long long (*)(const double*, double*, std::size_t, std::size_t, std::size_t,
                                    std::size_t, const double*, int, const Finish&);

FirKernel KernelToRun(FirKernel kernel) {
  return kernel == FirKernel::Best || !HasKernel(kernel) ? BestKernel() : kernel;
}

template <class Finish>
StretchKernel<Finish> ChooseKernel(FirKernel kernel) {
  switch (KernelToRun(kernel)) {
#if defined(__x86_64__) || defined(__i386__)
    case FirKernel::Avx512:
      return &FilterAvx512<Finish>;
    case FirKernel::Avx2:
      return &FilterAvx2<Finish>;
#endif
    default:
      return &FilterBaseline<Finish>;
  }
}

// Outputs begin..end-1 of one channel, finished; returns the count.
template <class Finish>
long long FilterRange(const FirChannel& channel, std::size_t begin, std::size_t end,
                      std::size_t frames, std::size_t before, const double* h, int tapCount,
                      const Finish& finish, StretchKernel<Finish> kernel) {
  if (static_cast<std::size_t>(tapCount) <= kMaxStagedTaps) {
    return kernel(channel.input, channel.output, begin, end, frames, before, h, tapCount, finish);
  }
  long long counted = 0;
  for (std::size_t j = begin; j < end; ++j) {
    double v = DirectSum(channel.input, static_cast<std::ptrdiff_t>(j),
                         static_cast<std::ptrdiff_t>(before), h, tapCount);
    counted += finish.Apply(v);
    channel.output[j] = v;
  }
  return counted;
}

template <class Finish>
long long FilterChunk(std::span<const FirChannel> channels, std::size_t begin, std::size_t end,
                      std::size_t frames, std::size_t before, const double* h, int tapCount,
                      const Finish& finish, StretchKernel<Finish> kernel) {
  long long counted = 0;
  for (const FirChannel& channel : channels) {
    counted += FilterRange(channel, begin, end, frames, before, h, tapCount, finish, kernel);
  }
  return counted;
}

template <class Finish>
long long FilterAndFinish(const double* h, int tapCount, const Finish& finish,
                          std::span<const FirChannel> channels, std::size_t frames,
                          const FirOptions& options) {
  tapCount = std::max(tapCount, 0);
  const StretchKernel<Finish> kernel = ChooseKernel<Finish>(options.kernel);
  const std::size_t before = options.history;
  const unsigned threads = FilterThreadCount(frames, tapCount, channels.size(), options.threads,
                                             options.minWorkPerThread);
  if (threads <= 1) {
    return FilterChunk(channels, 0, frames, frames, before, h, tapCount, finish, kernel);
  }

  // The outputs are cut into stretches, several per thread, which the
  // threads take in turn until none is left, so that a core slowed by other
  // work does not hold up the pass. Each output depends only on the input:
  // the stretches need no exchange with one another. The calling thread
  // works too.
  const std::size_t pieces = std::size_t{threads} * kPiecesPerThread;
  const auto pieceBegin = [&](std::size_t p) {
    return frames / pieces * p + frames % pieces * p / pieces;
  };
  std::atomic<std::size_t> nextPiece{0};
  std::array<long long, kMaxThreads> counted{};
  const auto work = [&](unsigned slot) {
    for (std::size_t p = nextPiece++; p < pieces; p = nextPiece++) {
      counted[slot] += FilterChunk(channels, pieceBegin(p), pieceBegin(p + 1), frames, before, h,
                                   tapCount, finish, kernel);
    }
  };
  std::array<std::thread, kMaxThreads> workers;
  for (unsigned t = 1; t < threads; ++t) {
    try {
      workers[t] = std::thread(work, t);
    } catch (const std::exception&) {
      // The system has no thread to give: the threads there are take its share.
    }
  }
  work(0);
  for (unsigned t = 1; t < threads; ++t) {
    if (workers[t].joinable()) workers[t].join();
  }
  long long total = 0;
  for (unsigned t = 0; t < threads; ++t) total += counted[t];
  return total;
}

template <Rounding R>
long long FilterRounded(const double* h, int tapCount, const IntegerOutputs& outputs,
                        std::span<const FirChannel> channels, std::size_t frames,
                        const FirOptions& options) {
  const RoundFinish<R> finish{std::ldexp(1.0, -outputs.shift), outputs.lo, outputs.hi};
  return FilterAndFinish(h, tapCount, finish, channels, frames, options);
}

}  // namespace

double OutputLimit(int bitsPerSample) {
  double limit = 1.0;
  for (int i = 1; i < bitsPerSample; ++i) limit = limit * 2.0;
  return limit - 1.0;
}

bool HasKernel(FirKernel kernel) {
  switch (kernel) {
#if defined(__x86_64__) || defined(__i386__)
    case FirKernel::Avx2:
      return __builtin_cpu_supports("avx2");
    case FirKernel::Avx512:
      return __builtin_cpu_supports("avx512f");
#else
    case FirKernel::Avx2:
    case FirKernel::Avx512:
      return false;
#endif
    case FirKernel::Best:
    case FirKernel::Baseline:
      break;
  }
  return true;
}

FirKernel BestKernel() {
  if (HasKernel(FirKernel::Avx512)) return FirKernel::Avx512;
  if (HasKernel(FirKernel::Avx2)) return FirKernel::Avx2;
  return FirKernel::Baseline;
}

unsigned FilterThreadCount(std::size_t frames, int tapCount, std::size_t channels,
                           unsigned requested, std::size_t minWorkPerThread) {
  unsigned threads = requested;
  if (threads == 0) threads = UsableCores();
  threads = std::min(threads, kMaxThreads);
  const std::size_t byWork =
      PassWork(frames, tapCount, channels) / std::max<std::size_t>(minWorkPerThread, 1);
  if (byWork < threads) threads = static_cast<unsigned>(std::max<std::size_t>(byWork, 1));
  return threads;
}

bool IsLongFilterPass(std::size_t frames, int tapCount, std::size_t channels) {
  return PassWork(frames, tapCount, channels) >= kLongPassWork;
}

long long FilterAndClip(const double* h, int tapCount, double limit,
                        std::span<const FirChannel> channels, std::size_t frames,
                        const FirOptions& options) {
  return FilterAndFinish(h, tapCount, ClipFinish{limit}, channels, frames, options);
}

long long FilterAndRound(const double* h, int tapCount, const IntegerOutputs& outputs,
                         std::span<const FirChannel> channels, std::size_t frames,
                         const FirOptions& options) {
  switch (outputs.rounding) {
    case Rounding::NearestEven:
      return FilterRounded<Rounding::NearestEven>(h, tapCount, outputs, channels, frames, options);
    case Rounding::Floor:
      return FilterRounded<Rounding::Floor>(h, tapCount, outputs, channels, frames, options);
    case Rounding::Zero:
      return FilterRounded<Rounding::Zero>(h, tapCount, outputs, channels, frames, options);
    case Rounding::NearestAway:
      break;
  }
  return FilterRounded<Rounding::NearestAway>(h, tapCount, outputs, channels, frames, options);
}

}  // namespace dsp
