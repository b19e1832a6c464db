/*
 * Sums a coefficient set and classes its symmetry in stateless passes over a borrowed span; an
 * empty set gives gains of 0 and the class None.
 */
#include "dsp/CoeffStats.h"

#include <cmath>
#include <cstddef>

namespace dsp {

double DcGain(std::span<const double> h) {
  double sum = 0.0;
  for (double v : h) sum = sum + v;
  return sum;
}

double WorstCaseGain(std::span<const double> h) {
  double sum = 0.0;
  for (double v : h) sum = sum + std::fabs(v);
  return sum;
}

LinearPhase ClassifyLinearPhase(std::span<const double> h) {
  const std::size_t n = h.size();
  // n is unsigned, so with no taps n - 1 below would wrap and h[0] would be read out of bounds.
  if (n == 0) return LinearPhase::None;
  bool symmetric = true;
  bool antisymmetric = true;
  // The middle tap of an odd length pairs with itself: it must be 0 for
  // antisymmetry, and it is always symmetric.
  for (std::size_t k = 0; k <= (n - 1) / 2; ++k) {
    const double a = h[k];
    const double b = h[n - 1 - k];
    // Flags are only ever cleared; a NaN clears both. For {1, 0, -1}, 1 against -1 clears
    // symmetric, 0 passes both tests, and odd n gives TypeIII.
    if (!(a == b)) symmetric = false;
    if (!(a == -b)) antisymmetric = false;
  }
  const bool odd = n % 2 == 1;
  if (symmetric) return odd ? LinearPhase::TypeI : LinearPhase::TypeII;
  if (antisymmetric) return odd ? LinearPhase::TypeIII : LinearPhase::TypeIV;
  return LinearPhase::None;
}

std::string_view LinearPhaseName(LinearPhase type) {
  switch (type) {
    case LinearPhase::TypeI:
      return "I";
    case LinearPhase::TypeII:
      return "II";
    case LinearPhase::TypeIII:
      return "III";
    case LinearPhase::TypeIV:
      return "IV";
    case LinearPhase::None:
      break;
  }
  return "none";
}

}  // namespace dsp
