// The FIR filter of the program: direct-form convolution of each channel
// with the coefficients, zero initial state, and a symmetric clip of every
// output sample to the range of the file's bit depth.
//
// For output j of a channel with input x and taps h[0..n-1]:
//   y = 0.0; for k = 0..n-1: y = x[j-k] * h[k] + y   (x before sample 0 is 0.0)
//   if (y > limit) y = limit; if (y < -limit) y = -limit;
// Every output has exactly the bits of that loop, for every input (also
// infinite and NaN coefficients; where the loop gives a NaN this gives a
// NaN, its sign and payload being the compiler's choice in either): the
// fast form only changes the order of the work. A block of outputs
// accumulates side by side, each output still summing its taps in
// ascending order with a rounding after every multiply and every add
// (never a fused multiply-add), from aligned copies of the input; the
// blocks are vectorised,
// with AVX-512 or AVX2 where the processor has it and a baseline otherwise,
// and a long signal is split over threads. Samples are in the file's integer units
// (-32768..32767 for 16-bit files), not scaled to +-1.
#pragma once

#include <cstddef>
#include <span>

namespace dsp {

// The largest magnitude of an output sample for a bit depth: 1.0 doubled
// (bitsPerSample - 1) times, minus 1.0. 127.0 for 8 bits, 32767.0 for 16;
// 0.0 for a bit depth of 1 or less; +inf for a depth beyond a double's range.
double OutputLimit(int bitsPerSample);

// One channel of a pass: `input` holds the frames of the signal, `output`
// receives as many filtered samples (it must not overlap the input).
struct FirChannel {
  const double* input;
  double* output;
};

// The kernels; every one gives the same bits. One the processor lacks runs
// as Best.
enum class FirKernel {
  Best,      // the fastest the processor has: AVX-512, else AVX2, else the baseline
  Baseline,  // the kernel for every x86-64 (SSE2) or other processor
  Avx2,      // 256-bit vectors (x86-64 with AVX2)
  Avx512,    // 512-bit vectors (x86-64 with AVX-512F)
};

// The rounding of a sum's quotient by a power of two to an integer (the
// fixed-point pass, dsp/FixedPoint.h).
enum class Rounding {
  NearestAway,  // nearest, ties away from zero (the default)
  NearestEven,  // nearest, ties to even
  Floor,        // toward minus infinity
  Zero,         // toward zero
};

// Multiply-adds below which another thread costs more than it saves.
inline constexpr std::size_t kMinWorkPerThread = std::size_t{1} << 21;

struct FirOptions {
  // Threads of the pass: 0 takes one per core; a short signal stays on
  // fewer threads whatever is asked (see FilterThreadCount).
  unsigned threads = 0;
  FirKernel kernel = FirKernel::Best;
  // Multiply-adds each thread must have at least; 1 splits any signal over
  // the threads asked for (tests use it on short signals).
  std::size_t minWorkPerThread = kMinWorkPerThread;
  // Samples of each channel before input[0] that belong to the signal:
  // input[-history..-1] are readable and are the samples that precede it
  // (a stream filtered block by block carries them over). Taps that reach
  // further back read 0.0. 0 for a whole signal.
  std::size_t history = 0;
};

// Filters `frames` samples of every channel through h[0..tapCount-1]
// (tapCount 0..400 in the program; 0 gives all-zero output) and clips them to
// +-limit (limit >= 0, see OutputLimit). Returns the number of output samples
// that the clip changed (y > limit or y < -limit), over all channels.
long long FilterAndClip(const double* h, int tapCount, double limit,
                        std::span<const FirChannel> channels, std::size_t frames,
                        const FirOptions& options = {});

// What FilterAndRound makes of each sum y: round(y / 2^shift) by
// `rounding`, held to [lo, hi].
struct IntegerOutputs {
  int shift = 0;  // 0..62
  Rounding rounding = Rounding::NearestAway;
  double lo = 0.0;  // integers, lo <= hi
  double hi = 0.0;
};

// FilterAndClip for integer taps on integer samples where no partial sum
// can pass 2^53 in magnitude, so that a double holds every one exactly:
// the outputs are the exact sums, divided, rounded and held as `outputs`
// says. Returns the number of outputs that the hold changed.
long long FilterAndRound(const double* h, int tapCount, const IntegerOutputs& outputs,
                         std::span<const FirChannel> channels, std::size_t frames,
                         const FirOptions& options = {});

// The threads a pass uses: `requested` (0: one per core; at most 256),
// fewer when the work (frames x taps x channels multiply-adds) gives a
// thread less than `minWorkPerThread`, at least 1.
unsigned FilterThreadCount(std::size_t frames, int tapCount, std::size_t channels,
                           unsigned requested, std::size_t minWorkPerThread = kMinWorkPerThread);

// True when a pass takes long enough (millions of multiply-adds) that the
// user should see a wait cursor.
bool IsLongFilterPass(std::size_t frames, int tapCount, std::size_t channels);

// True when this processor runs `kernel` (Best and Baseline: always).
bool HasKernel(FirKernel kernel);

// The kernel that FirKernel::Best runs on this processor.
FirKernel BestKernel();

}  // namespace dsp
