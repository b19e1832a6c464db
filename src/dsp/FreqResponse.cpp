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

}  // namespace

double ResponsePointOmega(int i, double pi) { return ((i * pi) / 180) + 0.001; }

void FrequencyResponse(const double* h, int tapCount, double pi, double* gainDb, double* phase) {
  for (int i = 0; i < kResponsePoints; ++i) {
    const double w = ResponsePointOmega(i, pi);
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
    gainDb[i] = 10 * std::log10(re * re + im * im);
    phase[i] = std::atan(im / re);
  }
}

}  // namespace dsp
