#include "dsp/FirFilter.h"

#include <sched.h>

#include <algorithm>
#include <array>
#include <atomic>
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

// One output by the definition, taps that reach before sample 0 included.
inline double DirectSum(const double* x, std::size_t j, const double* h, int tapCount) {
  double y = 0.0;
  for (int k = 0; k < tapCount; ++k) {
    const auto kk = static_cast<std::size_t>(k);
    const double xv = kk <= j ? x[j - kk] : 0.0;
    y = xv * h[k] + y;
  }
  return y;
}

typedef double Vec2 __attribute__((vector_size(2 * sizeof(double))));
typedef double Vec4 __attribute__((vector_size(4 * sizeof(double))));

// Outputs begin..end-1 (all with j >= tapCount - 1, so no tap reaches before
// sample 0) in blocks of R vectors of V, R * lanes outputs side by side in
// registers. Returns the first output it left for the caller: fewer than a
// block remain from there. Inlined into each kernel so that it is compiled
// for that kernel's instruction set.
template <class V, int R>
[[gnu::always_inline]] inline std::size_t FilterBlocks(const double* x, double* y,
                                                       std::size_t begin, std::size_t end,
                                                       const double* h, int tapCount, double limit,
                                                       long long& clipped) {
  constexpr std::size_t kLanes = sizeof(V) / sizeof(double);
  constexpr std::size_t kBlock = kLanes * R;
  std::size_t j0 = begin;
  for (; end - j0 >= kBlock; j0 += kBlock) {
    V acc[R];
#pragma GCC unroll 16
    for (int r = 0; r < R; ++r) acc[r] = V{};
    for (int k = 0; k < tapCount; ++k) {
      const double hk = h[k];
      const double* xs = x + (j0 - static_cast<std::size_t>(k));
#pragma GCC unroll 16
      for (int r = 0; r < R; ++r) {
        V xv;
        std::memcpy(&xv, xs + kLanes * r, sizeof xv);
        acc[r] = xv * hk + acc[r];
      }
    }
#pragma GCC unroll 16
    for (int r = 0; r < R; ++r) std::memcpy(y + j0 + kLanes * r, &acc[r], sizeof(V));
    for (std::size_t i = 0; i < kBlock; ++i) clipped += ClipSample(y[j0 + i], limit);
  }
  return j0;
}

// The baseline keeps 6 vectors of 2 (12 outputs) in the 16 SSE registers.
std::size_t FilterBlocksBaseline(const double* x, double* y, std::size_t begin, std::size_t end,
                                 const double* h, int tapCount, double limit, long long& clipped) {
  return FilterBlocks<Vec2, 6>(x, y, begin, end, h, tapCount, limit, clipped);
}

#if defined(__x86_64__) || defined(__i386__)
// AVX2 keeps 10 vectors of 4 (40 outputs) in the 16 YMM registers.
__attribute__((target("avx2"))) std::size_t FilterBlocksAvx2(const double* x, double* y,
                                                             std::size_t begin, std::size_t end,
                                                             const double* h, int tapCount,
                                                             double limit, long long& clipped) {
  return FilterBlocks<Vec4, 10>(x, y, begin, end, h, tapCount, limit, clipped);
}
#endif

using BlockKernel = std::size_t (*)(const double*, double*, std::size_t, std::size_t, const double*,
                                    int, double, long long&);

BlockKernel ChooseKernel(FirKernel kernel) {
#if defined(__x86_64__) || defined(__i386__)
  if (kernel == FirKernel::Best && HasAvx2Kernel()) return &FilterBlocksAvx2;
#else
  (void)kernel;
#endif
  return &FilterBlocksBaseline;
}

// Outputs begin..end-1 of one channel, clipped; returns the clip count.
long long FilterRange(const FirChannel& channel, std::size_t begin, std::size_t end,
                      const double* h, int tapCount, double limit, BlockKernel blocks) {
  const double* x = channel.input;
  double* y = channel.output;
  long long clipped = 0;
  // The first tapCount - 1 outputs have taps that reach before sample 0.
  const std::size_t headEnd = std::min(end, static_cast<std::size_t>(std::max(tapCount - 1, 0)));
  std::size_t j = begin;
  for (; j < headEnd; ++j) {
    y[j] = DirectSum(x, j, h, tapCount);
    clipped += ClipSample(y[j], limit);
  }
  j = blocks(x, y, j, end, h, tapCount, limit, clipped);
  for (; j < end; ++j) {
    y[j] = DirectSum(x, j, h, tapCount);
    clipped += ClipSample(y[j], limit);
  }
  return clipped;
}

long long FilterChunk(std::span<const FirChannel> channels, std::size_t begin, std::size_t end,
                      const double* h, int tapCount, double limit, BlockKernel blocks) {
  long long clipped = 0;
  for (const FirChannel& channel : channels) {
    clipped += FilterRange(channel, begin, end, h, tapCount, limit, blocks);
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
  const BlockKernel blocks = ChooseKernel(options.kernel);
  const unsigned threads = FilterThreadCount(frames, tapCount, channels.size(), options.threads,
                                             options.minWorkPerThread);
  if (threads <= 1) return FilterChunk(channels, 0, frames, h, tapCount, limit, blocks);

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
      clipped[slot] +=
          FilterChunk(channels, pieceBegin(p), pieceBegin(p + 1), h, tapCount, limit, blocks);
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
