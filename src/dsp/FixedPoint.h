// Fixed point: taps quantised to B-bit two's-complement words with F
// fraction bits, and the FIR filter as fixed-point hardware computes it.
//
// Quantising a tap h: the value h * 2^F is rounded to an integer by the
// rounding chosen and then brought into [-2^(B-1), 2^(B-1) - 1] by the
// overflow rule chosen (saturate: held at the nearer end; wrap: taken
// modulo 2^B, as the low B bits of the integer are). B is 2..32, F is
// 0..B-1. The tap's value is q / 2^F, which a double holds exactly. A NaN
// tap quantises to 0 and infinite ones to the end of their sign, whatever
// the overflow rule; both count as overflowed.
//
// The bit-true filter, for output j with integer inputs x and integer
// taps q[0..N-1]:
//   acc = 0; for k = 0..N-1: acc = A(acc + q[k] * x[j-k])   (x before 0 is 0)
//   y = round(acc / 2^F), held to [-2^(b-1), 2^(b-1) - 1]
// where the products are exact, A() is the accumulator of A bits (wrap:
// modulo 2^A; saturate: held to [-2^(A-1), 2^(A-1) - 1] after each
// addition), round() the rounding chosen and b the output's bits. Without
// a width the accumulator is wide enough that nothing overflows (up to 128
// bits: 32-bit taps on 32-bit samples need more than 64).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "dsp/FirFilter.h"

namespace dsp {

// The roundings are dsp::Rounding (dsp/FirFilter.h).

enum class Overflow {
  Saturate,  // the default
  Wrap,
};

inline constexpr int kMinFixedBits = 2;
inline constexpr int kMaxFixedBits = 32;
inline constexpr int kMinAccBits = 2;
inline constexpr int kMaxAccBits = 128;

// A word format of the taps: B bits, F of them fraction.
struct FixedFormat {
  int bits = 16;  // B: 2..32
  int frac = 15;  // F: 0..B-1
  Rounding rounding = Rounding::NearestAway;
  Overflow overflow = Overflow::Saturate;
  bool operator==(const FixedFormat&) const = default;
};

// True when bits and frac lie in the ranges above.
bool IsValidFormat(const FixedFormat& format);

// The integer of one tap under `format` (valid). `overflowed` (when given)
// is set when the rounded value lay outside the word's range.
std::int64_t QuantizeTap(double h, const FixedFormat& format, bool* overflowed = nullptr);

struct QuantizedTaps {
  std::vector<std::int64_t> q;  // the integers
  std::vector<double> values;   // q[n] / 2^F, exactly
  int overflowed = 0;           // taps whose rounded value lay outside the range
  double largestError = 0.0;    // max |values[n] - h[n]| over the finite taps
};

QuantizedTaps QuantizeTaps(std::span<const double> h, const FixedFormat& format);

// The integer n / 2^shift rounded as `rounding` says (shift 0..127).
__int128 RoundShift(__int128 n, int shift, Rounding rounding);

// The fixed-point filter: taps, their fraction bits and the rounding of the
// output, the accumulator and the output's bits.
struct FixedFir {
  std::span<const std::int64_t> q;  // each within 32 bits
  int frac = 15;                    // F
  Rounding rounding = Rounding::NearestAway;
  int accBits = 0;  // A: 2..128, or 0 for wide enough that nothing overflows
  Overflow accOverflow = Overflow::Saturate;
  int outputBits = 16;  // b: 2..32
};

// Filters `frames` samples of every channel under the rules above. The
// inputs are integers within the output's bits held in doubles (as
// io::DecodeFrames gives them; input[-options.history..-1] precede the
// signal, as for FilterAndClip) and so are the outputs. Returns the outputs
// that the output's range held, over all channels. The threads, kernel and
// history of `options` are taken as FilterAndClip takes them.
long long FilterFixed(const FixedFir& fir, std::span<const FirChannel> channels, std::size_t frames,
                      const FirOptions& options = {});

}  // namespace dsp
