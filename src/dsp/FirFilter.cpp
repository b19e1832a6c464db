#include "dsp/FirFilter.h"

#include <sched.h>

#include <algorithm>
#include <array>
#include <atomic>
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
  alignas(32) double copy[kLanes][kCopyLength];
  alignas(32) double out[kStretch];
};

// acc[r] = x[r-th vector] * hk + acc[r]: one tap for R vectors of outputs.
template <class V, int R>
[[gnu::always_inline]] inline void Accumulate(V* acc, const double* xs, double hk) {
  constexpr std::size_t L = sizeof(V) / sizeof(double);
#pragma GCC unroll 16
  for (int r = 0; r < R; ++r) {
    V xv;
    std::memcpy(&xv, xs + L * static_cast<std::size_t>(r), sizeof xv);
    acc[r] = xv * hk + acc[r];
  }
}

// dst[t] = x[first + t] for t in [0, count), 0.0 where first + t is outside
// [lo, hi).
inline void StageCopy(double* dst, std::ptrdiff_t count, const double* x, std::ptrdiff_t first,
                      std::ptrdiff_t lo, std::ptrdiff_t hi) {
  const std::ptrdiff_t a = std::clamp<std::ptrdiff_t>(lo - first, 0, count);
  const std::ptrdiff_t b = std::clamp<std::ptrdiff_t>(hi - first, a, count);
  std::fill(dst, dst + a, 0.0);
  if (b > a) std::memcpy(dst + a, x + first + a, static_cast<std::size_t>(b - a) * sizeof(double));
  std::fill(dst + b, dst + count, 0.0);
}

// Outputs begin..end-1 of one channel whose samples x[-before..frames-1]
// are readable, clipped into y; returns the clip count. Inlined into each
// kernel so that it is compiled for that kernel's instruction set.
template <class V, int R>
[[gnu::always_inline]] inline long long FilterStaged(const double* x, double* y, std::size_t begin,
                                                     std::size_t end, std::size_t frames,
                                                     std::size_t before, const double* h,
                                                     int tapCount, double limit) {
  using S = Staged<V, R>;
  constexpr std::size_t L = S::kLanes;
  S s;  // on the stack: uninitialised, nothing to set up per call
  const std::size_t taps = static_cast<std::size_t>(tapCount);
  const std::size_t pad = (taps + L - 1) / L * L;
  long long clipped = 0;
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
#pragma GCC unroll 16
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
#pragma GCC unroll 16
      for (int r = 0; r < R; ++r) {
        std::memcpy(s.out + i0 + L * static_cast<std::size_t>(r), &acc[r], sizeof(V));
      }
    }
    for (std::size_t i = 0; i < n; ++i) {
      double v = s.out[i];
      clipped += ClipSample(v, limit);
      y[j0 + i] = v;
    }
  }
  return clipped;
}

// The baseline keeps 6 vectors of 2 (12 outputs) in the 16 SSE registers.
long long FilterBaseline(const double* x, double* y, std::size_t begin, std::size_t end,
                         std::size_t frames, std::size_t before, const double* h, int tapCount,
                         double limit) {
  return FilterStaged<Vec2, 6>(x, y, begin, end, frames, before, h, tapCount, limit);
}

#if defined(__x86_64__) || defined(__i386__)
// AVX2 keeps 12 vectors of 4 (48 outputs) in the 16 YMM registers, beside
// the broadcast tap and one product.
__attribute__((target("avx2"))) long long FilterAvx2(const double* x, double* y, std::size_t begin,
                                                     std::size_t end, std::size_t frames,
                                                     std::size_t before, const double* h,
                                                     int tapCount, double limit) {
  return FilterStaged<Vec4, 12>(x, y, begin, end, frames, before, h, tapCount, limit);
}
#endif

using StretchKernel = long long (*)(const double*, double*, std::size_t, std::size_t, std::size_t,
                                    std::size_t, const double*, int, double);

StretchKernel ChooseKernel(FirKernel kernel) {
#if defined(__x86_64__) || defined(__i386__)
  if (kernel == FirKernel::Best && HasAvx2Kernel()) return &FilterAvx2;
#else
  (void)kernel;
#endif
  return &FilterBaseline;
}

// Outputs begin..end-1 of one channel, clipped; returns the clip count.
long long FilterRange(const FirChannel& channel, std::size_t begin, std::size_t end,
                      std::size_t frames, std::size_t before, const double* h, int tapCount,
                      double limit, StretchKernel kernel) {
  if (static_cast<std::size_t>(tapCount) <= kMaxStagedTaps) {
    return kernel(channel.input, channel.output, begin, end, frames, before, h, tapCount, limit);
  }
  long long clipped = 0;
  for (std::size_t j = begin; j < end; ++j) {
    double v = DirectSum(channel.input, static_cast<std::ptrdiff_t>(j),
                         static_cast<std::ptrdiff_t>(before), h, tapCount);
    clipped += ClipSample(v, limit);
    channel.output[j] = v;
  }
  return clipped;
}

long long FilterChunk(std::span<const FirChannel> channels, std::size_t begin, std::size_t end,
                      std::size_t frames, std::size_t before, const double* h, int tapCount,
                      double limit, StretchKernel kernel) {
  long long clipped = 0;
  for (const FirChannel& channel : channels) {
    clipped += FilterRange(channel, begin, end, frames, before, h, tapCount, limit, kernel);
  }
  return clipped;
}

}  // namespace

double OutputLimit(int bitsPerSample) {
  double limit = 1.0;
  for (int i = 1; i < bitsPerSample; ++i) limit = limit * 2.0;
  return limit - 1.0;
}

bool HasAvx2Kernel() {
#if defined(__x86_64__) || defined(__i386__)
  return __builtin_cpu_supports("avx2");
#else
  return false;
#endif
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
  tapCount = std::max(tapCount, 0);
  const StretchKernel kernel = ChooseKernel(options.kernel);
  const std::size_t before = options.history;
  const unsigned threads = FilterThreadCount(frames, tapCount, channels.size(), options.threads,
                                             options.minWorkPerThread);
  if (threads <= 1) {
    return FilterChunk(channels, 0, frames, frames, before, h, tapCount, limit, kernel);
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
  std::array<long long, kMaxThreads> clipped{};
  const auto work = [&](unsigned slot) {
    for (std::size_t p = nextPiece++; p < pieces; p = nextPiece++) {
      clipped[slot] += FilterChunk(channels, pieceBegin(p), pieceBegin(p + 1), frames, before, h,
                                   tapCount, limit, kernel);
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
  for (unsigned t = 0; t < threads; ++t) total += clipped[t];
  return total;
}

}  // namespace dsp
