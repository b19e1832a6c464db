// Figures of a coefficient set h[0..n-1] that the command line prints.
#pragma once

#include <span>
#include <string_view>

namespace dsp {

// The gain at 0 Hz: h[0] + h[1] + ... in index order.
double DcGain(std::span<const double> h);

// The largest gain any input can see: |h[0]| + |h[1]| + ... in index order.
// An output never exceeds this times the largest input magnitude.
double WorstCaseGain(std::span<const double> h);

// The symmetry that makes an FIR filter linear-phase.
enum class LinearPhase {
  None,     // neither symmetric nor antisymmetric, or no taps at all
  TypeI,    // h[k] == h[n-1-k], n odd
  TypeII,   // h[k] == h[n-1-k], n even
  TypeIII,  // h[k] == -h[n-1-k], n odd (so the middle tap is 0)
  TypeIV,   // h[k] == -h[n-1-k], n even
};

// Compares the coefficients exactly (0.0 and -0.0 are equal, a NaN equals
// nothing): a set read from a file of mirrored texts is exactly symmetric.
// Zero taps are None. A set that is both symmetric and antisymmetric (all
// zeros, including a single 0.0) counts as symmetric, so one tap that is not
// a NaN is type I.
LinearPhase ClassifyLinearPhase(std::span<const double> h);

// "I", "II", "III", "IV" or "none".
std::string_view LinearPhaseName(LinearPhase type);

}  // namespace dsp
