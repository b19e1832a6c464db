// The two computations of the signal processing exactly as they are
// defined, one operation after the other. The fast forms in src/dsp must
// give the same bits; the tests and the benchmarks compare against these.
#pragma once

#include <cmath>
#include <cstddef>

namespace literal {

// cos and sin are called through pointers so that the compiler can neither
// fuse them into one call nor evaluate them itself: these are the C
// library's own functions, one call each.
inline double (*volatile libCos)(double) = &::cos;
inline double (*volatile libSin)(double) = &::sin;

inline void FrequencyResponse(const double* h, int tapCount, double pi, double* gainDb,
                              double* phase) {
  for (int i = 0; i < 360; i++) {
    double w = ((i * pi) / 180) + 0.001;
    double re = 0.0;
    double im = 0.0;
    for (int n = 0; n < tapCount; n++) {
      double a = n * w;
      re = re + h[n] * libCos(a);
      im = im - h[n] * libSin(a);
    }
    gainDb[i] = 10 * std::log10(re * re + im * im);
    phase[i] = std::atan(im / re);
  }
}

// Both channels as the filter pass defines them; returns how many output
// samples the clip changed.
inline long long FilterStereo(const double* inL, const double* inR, double* outL, double* outR,
                              long long frames, const double* h, int tapCount, int bits) {
  double limit = 1.0;
  for (int i = 0; i < bits - 1; i++) limit = limit * 2.0;
  limit = limit - 1.0;
  long long clipped = 0;
  for (long long j = 0; j < frames; j++) {
    double yL = 0.0;
    double yR = 0.0;
    for (int k = 0; k < tapCount; k++) {
      double xL;
      double xR;
      if (j - k >= 0) {
        xL = inL[j - k];
        xR = inR[j - k];
      } else {
        xL = 0.0;
        xR = 0.0;
      }
      yL = xL * h[k] + yL;
      yR = xR * h[k] + yR;
    }
    if (yL > limit || yL < -limit) clipped++;
    if (yR > limit || yR < -limit) clipped++;
    if (yL > limit) yL = limit;
    if (yR > limit) yR = limit;
    if (yL < -limit) yL = -limit;
    if (yR < -limit) yR = -limit;
    outL[j] = yL;
    outR[j] = yR;
  }
  return clipped;
}

}  // namespace literal
