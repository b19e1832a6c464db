#include "dsp/FreqResponse.h"

#include <cmath>

namespace dsp {

namespace {

// glibc's sincos shares the range reduction of the two results and gives
// the same bits as separate calls of sin and cos; elsewhere the two calls
// are made separately.
inline void SinCos(double a, double& s, double& c) {
#if defined(__GLIBC__)
  ::sincos(a, &s, &c);
#else
  s = std::sin(a);
  c = std::cos(a);
#endif
}

// The direct sum at one angular frequency.
void ResponseOfOmega(const double* h, int tapCount, double w, double& gainDb, double& phase) {
  double re = 0.0;
  double im = 0.0;
  for (int n = 0; n < tapCount; ++n) {
    const double a = n * w;
    double s;
    double c;
    SinCos(a, s, c);
    re = re + h[n] * c;
    im = im - h[n] * s;
  }
  gainDb = 10 * std::log10(re * re + im * im);
  phase = std::atan(im / re);
}

}  // namespace

double ResponsePointOmega(int i, double pi) { return ((i * pi) / 180) + 0.001; }

void FrequencyResponseAt(const double* h, int tapCount, const double* omegas, int count,
                         double* gainDb, double* phase) {
  for (int k = 0; k < count; ++k) ResponseOfOmega(h, tapCount, omegas[k], gainDb[k], phase[k]);
}

void FrequencyResponse(const double* h, int tapCount, double pi, double* gainDb, double* phase) {
  for (int i = 0; i < kResponsePoints; ++i) {
    ResponseOfOmega(h, tapCount, ResponsePointOmega(i, pi), gainDb[i], phase[i]);
  }
}

}  // namespace dsp
