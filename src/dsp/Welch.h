// Welch's averaged periodogram of a signal given piece by piece, in memory
// of a few segments whatever the length of the signal.
//
// Segments of N samples start at 0, N/2, N, ... while the segment fits in
// the signal; a signal shorter than N is one segment padded with zeros
// (an empty one too). Each segment is multiplied by the periodic Hann
// window w[n] = 0.5 - 0.5 cos(2 pi n / N), without removing its mean. For
// k = 0..N/2, A[k] = |sum w[n] x[n] e^(-2 pi j k n / N)| / sum w[n], doubled
// for 0 < k < N/2, and P[k] is the mean of A[k]^2 over the segments: a
// sine of amplitude 1 at the centre of a bin reads 1 (0 dB) in that bin.
//
// The transforms are FFTW's real-input transforms: the library that
// Debian keeps and that every other signal program on it uses, exact to a
// few units in the last place and fast at every power of two. Its plans
// are made under one lock, so spectra may be computed on several threads.
#pragma once

#include <cstddef>
#include <vector>

namespace dsp {

inline constexpr int kWelchMinSize = 64;
inline constexpr int kWelchMaxSize = 65536;
inline constexpr int kWelchDefaultSize = 4096;

// True for a power of two from kWelchMinSize to kWelchMaxSize.
bool IsWelchSize(int n);

class WelchSpectrum {
 public:
  // `n`: IsWelchSize. Throws std::bad_alloc when the buffers or the plan
  // cannot be had.
  explicit WelchSpectrum(int n);
  ~WelchSpectrum();
  WelchSpectrum(const WelchSpectrum&) = delete;
  WelchSpectrum& operator=(const WelchSpectrum&) = delete;

  // Appends x[0..count) to the signal.
  void Add(const double* x, std::size_t count);
  // P[0..N/2] of the signal given so far; a signal shorter than N is taken
  // as one padded segment. More may be added after.
  std::vector<double> Power() const;
  // Whole segments transformed so far.
  long long Segments() const { return m_segments; }
  int Size() const { return m_n; }

 private:
  // Adds |X[k]|^2 of the windowed buf[0..N) to `sums`.
  void Transform(const double* buf, std::vector<double>& sums) const;

  int m_n;
  std::vector<double> m_window;
  double m_windowSum = 0.0;
  std::vector<double> m_buf;  // the samples of the segment being filled
  std::size_t m_fill = 0;
  long long m_segments = 0;
  std::vector<double> m_sums;  // sum over the segments of |X[k]|^2
  struct Plan;
  Plan* m_plan;
};

}  // namespace dsp
