#include "dsp/Welch.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <new>
#include <numbers>

namespace dsp {

namespace {

// FFTW's planner keeps global state: one plan is made or destroyed at a
// time.
std::mutex& PlannerMutex() {
  static std::mutex mutex;
  return mutex;
}

}  // namespace

struct WelchSpectrum::Plan {
  double* in = nullptr;
  fftw_complex* out = nullptr;
  fftw_plan plan = nullptr;
};

bool IsWelchSize(int n) { return n >= kWelchMinSize && n <= kWelchMaxSize && (n & (n - 1)) == 0; }

WelchSpectrum::WelchSpectrum(int n)
    : m_n(n), m_window(n), m_buf(n, 0.0), m_sums(n / 2 + 1, 0.0), m_plan(new Plan) {
  for (int i = 0; i < n; ++i) {
    m_window[i] = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / n);
    m_windowSum += m_window[i];
  }
  std::lock_guard lock(PlannerMutex());
  m_plan->in = fftw_alloc_real(n);
  m_plan->out = fftw_alloc_complex(n / 2 + 1);
  // Estimated, not measured: the plan is the same on every run, and made
  // at once.
  if (m_plan->in && m_plan->out) {
    m_plan->plan = fftw_plan_dft_r2c_1d(n, m_plan->in, m_plan->out, FFTW_ESTIMATE);
  }
  if (!m_plan->plan) {
    fftw_free(m_plan->in);
    fftw_free(m_plan->out);
    delete m_plan;
    throw std::bad_alloc();
  }
}

WelchSpectrum::~WelchSpectrum() {
  std::lock_guard lock(PlannerMutex());
  fftw_destroy_plan(m_plan->plan);
  fftw_free(m_plan->in);
  fftw_free(m_plan->out);
  delete m_plan;
}

void WelchSpectrum::Transform(const double* buf, std::vector<double>& sums) const {
  for (int i = 0; i < m_n; ++i) m_plan->in[i] = m_window[i] * buf[i];
  fftw_execute(m_plan->plan);
  for (int k = 0; k <= m_n / 2; ++k) {
    const double re = m_plan->out[k][0];
    const double im = m_plan->out[k][1];
    sums[k] += re * re + im * im;
  }
}

void WelchSpectrum::Add(const double* x, std::size_t count) {
  const std::size_t n = static_cast<std::size_t>(m_n);
  const std::size_t half = n / 2;
  while (count > 0) {
    const std::size_t take = std::min(count, n - m_fill);
    std::memcpy(m_buf.data() + m_fill, x, take * sizeof(double));
    m_fill += take;
    x += take;
    count -= take;
    if (m_fill == n) {
      Transform(m_buf.data(), m_sums);
      ++m_segments;
      // The next segment starts half a segment on.
      std::memmove(m_buf.data(), m_buf.data() + half, half * sizeof(double));
      m_fill = half;
    }
  }
}

std::vector<double> WelchSpectrum::Power() const {
  std::vector<double> power(m_sums);
  long long segments = m_segments;
  if (segments == 0) {
    // Shorter than one segment: the samples given, then zeros.
    std::vector<double> padded(m_buf.begin(), m_buf.begin() + static_cast<long>(m_fill));
    padded.resize(static_cast<std::size_t>(m_n), 0.0);
    Transform(padded.data(), power);
    segments = 1;
  }
  const double scale = 1.0 / (m_windowSum * m_windowSum * static_cast<double>(segments));
  for (int k = 0; k <= m_n / 2; ++k) {
    // A doubled, so its square four times.
    power[k] *= (k > 0 && k < m_n / 2) ? 4.0 * scale : scale;
  }
  return power;
}

}  // namespace dsp
