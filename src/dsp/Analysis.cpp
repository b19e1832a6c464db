#include "dsp/Analysis.h"

#include <Eigen/Core>
#include <Eigen/Eigenvalues>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace dsp {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kTwoPi = 2.0 * M_PI;

double AbsSum(std::span<const double> h) {
  double sum = 0.0;
  for (double v : h) sum += std::fabs(v);
  return sum;
}

inline void SinCos(double a, double& s, double& c) {
#if defined(__GLIBC__)
  ::sincos(a, &s, &c);
#else
  s = std::sin(a);
  c = std::cos(a);
#endif
}

// The multiple of 2 pi that brings `step` into (-pi, pi].
double WrapStep(double step) {
  double k = std::ceil((step - M_PI) / kTwoPi);
  double wrapped = step - k * kTwoPi;
  // The rounding of the subtraction may leave it a hair outside.
  if (wrapped <= -M_PI) wrapped += kTwoPi;
  if (wrapped > M_PI) wrapped -= kTwoPi;
  return wrapped;
}

}  // namespace

std::vector<ResponseSample> ResponseAt(std::span<const double> h, std::span<const double> omegas) {
  const double limit = kZeroResponse * AbsSum(h);
  std::vector<ResponseSample> out(omegas.size());
  for (std::size_t i = 0; i < omegas.size(); ++i) {
    const double w = omegas[i];
    double re = 0.0, im = 0.0, nre = 0.0, nim = 0.0;
    for (std::size_t n = 0; n < h.size(); ++n) {
      double s, c;
      SinCos(static_cast<double>(n) * w, s, c);
      const double hn = h[n];
      const double nhn = static_cast<double>(n) * hn;
      re += hn * c;
      im -= hn * s;
      nre += nhn * c;
      nim -= nhn * s;
    }
    ResponseSample& r = out[i];
    r.omega = w;
    r.h = {re, im};
    r.nh = {nre, nim};
    r.zero = std::abs(r.h) <= limit;
  }
  return out;
}

std::vector<ResponseSample> ResponseOnGrid(std::span<const double> h, int intervals) {
  const int k2 = 2 * intervals;
  // cos and sin of pi m / intervals, from the angles of the first half turn
  // folded so that pi itself gives exactly -1 and 0.
  std::vector<double> table(2 * static_cast<std::size_t>(k2));
  for (int m = 0; m <= intervals; ++m) {
    double s, c;
    if (2 * m <= intervals) {
      SinCos(M_PI * m / intervals, s, c);
    } else {
      SinCos(M_PI * (intervals - m) / intervals, s, c);
      c = -c;
    }
    table[2 * m] = c;
    table[2 * m + 1] = s;
    if (m > 0 && m < intervals) {
      table[2 * (k2 - m)] = c;
      table[2 * (k2 - m) + 1] = -s;
    }
  }
  const double limit = kZeroResponse * AbsSum(h);
  std::vector<ResponseSample> out(static_cast<std::size_t>(intervals) + 1);
  for (int k = 0; k <= intervals; ++k) {
    double re = 0.0, im = 0.0, nre = 0.0, nim = 0.0;
    int index = 0;
    for (std::size_t n = 0; n < h.size(); ++n) {
      const double c = table[2 * index];
      const double s = table[2 * index + 1];
      const double hn = h[n];
      const double nhn = static_cast<double>(n) * hn;
      re += hn * c;
      im -= hn * s;
      nre += nhn * c;
      nim -= nhn * s;
      index += k;
      if (index >= k2) index -= k2;
    }
    ResponseSample& r = out[static_cast<std::size_t>(k)];
    r.omega = M_PI * k / intervals;
    r.h = {re, im};
    r.nh = {nre, nim};
    r.zero = std::abs(r.h) <= limit;
  }
  return out;
}

double GainDb(const ResponseSample& s) { return 20.0 * std::log10(std::abs(s.h)); }

double WrappedPhase(const ResponseSample& s) {
  if (s.zero) return kNaN;
  double phase = std::atan2(s.h.imag(), s.h.real());
  if (phase <= -M_PI) phase = M_PI;
  return phase + 0.0;  // -0 reads +0
}

std::vector<double> ContinuousPhase(std::span<const ResponseSample> samples) {
  std::vector<double> out(samples.size(), kNaN);
  std::optional<double> last;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const double wrapped = WrappedPhase(samples[i]);
    if (std::isnan(wrapped)) continue;
    out[i] = last ? *last + WrapStep(wrapped - *last) : wrapped;
    last = out[i];
  }
  return out;
}

double GroupDelay(const ResponseSample& s) {
  if (s.zero) return kNaN;
  return (s.nh / s.h).real();
}

double PhaseDelay(double continuousPhase, double omega) {
  if (omega == 0.0 || std::isnan(continuousPhase)) return kNaN;
  return -continuousPhase / omega;
}

int PhaseGridIntervals(int taps) { return std::max(512, 2 * taps); }

std::vector<double> ContinuousPhaseAt(std::span<const double> h, double fs,
                                      std::span<const double> freqsHz) {
  const int intervals = PhaseGridIntervals(static_cast<int>(h.size()));
  const std::vector<ResponseSample> grid = ResponseOnGrid(h, intervals);
  std::vector<double> curve = ContinuousPhase(grid);
  // The curve across the grid's zeros: the value of the point before (or,
  // before the first point that is not a zero, after).
  std::optional<double> carry;
  for (double& v : curve) {
    if (std::isnan(v)) {
      if (carry) v = *carry;
    } else {
      carry = v;
    }
  }
  carry.reset();
  for (auto it = curve.rbegin(); it != curve.rend(); ++it) {
    if (std::isnan(*it)) {
      if (carry) *it = *carry;
    } else {
      carry = *it;
    }
  }

  std::vector<double> omegas(freqsHz.size());
  for (std::size_t i = 0; i < freqsHz.size(); ++i) omegas[i] = kTwoPi * freqsHz[i] / fs;
  const std::vector<ResponseSample> points = ResponseAt(h, omegas);

  std::vector<double> out(freqsHz.size(), kNaN);
  for (std::size_t i = 0; i < points.size(); ++i) {
    const double wrapped = WrappedPhase(points[i]);
    if (std::isnan(wrapped)) continue;
    if (!std::isfinite(omegas[i])) {
      out[i] = wrapped;  // a sampling frequency of 0 puts the point nowhere on the grid
      continue;
    }
    const double position =
        std::clamp(omegas[i] / M_PI * intervals, 0.0, static_cast<double>(intervals));
    std::size_t k = static_cast<std::size_t>(position);
    if (k == static_cast<std::size_t>(intervals)) k = static_cast<std::size_t>(intervals) - 1;
    const double t = position - static_cast<double>(k);
    const double reference = curve[k] + (curve[k + 1] - curve[k]) * t;
    if (std::isnan(reference)) {
      out[i] = wrapped;  // no point of the grid has a phase: the response is 0 there
      continue;
    }
    out[i] = wrapped + kTwoPi * std::round((reference - wrapped) / kTwoPi);
  }
  return out;
}

std::vector<double> StepResponse(std::span<const double> h) {
  std::vector<double> s(h.size());
  double sum = 0.0;
  for (std::size_t n = 0; n < h.size(); ++n) {
    sum = sum + h[n];
    s[n] = sum;
  }
  return s;
}

double ZeroAngle(std::complex<double> z) {
  double a = std::atan2(z.imag(), z.real());
  if (a < 0) a += kTwoPi;
  if (a >= kTwoPi) a = 0.0;
  return a;
}

namespace {

// p(z) = c[0] z^M + ... + c[M] and its derivative, by Horner's rule.
void Horner(const std::vector<double>& c, std::complex<double> z, std::complex<double>& p,
            std::complex<double>& dp) {
  p = c[0];
  dp = 0.0;
  for (std::size_t k = 1; k < c.size(); ++k) {
    dp = dp * z + p;
    p = p * z + c[k];
  }
}

// Newton steps from z while they make |p| smaller and stay well away from
// the other roots (so that two roots of a cluster never merge).
std::complex<double> Polish(const std::vector<double>& c, std::complex<double> z, double keepAway,
                            bool real) {
  std::complex<double> p, dp;
  Horner(c, z, p, dp);
  for (int step = 0; step < 8; ++step) {
    if (p == 0.0 || dp == 0.0) break;
    std::complex<double> delta = p / dp;
    if (real) delta = delta.real();
    if (!(std::abs(delta) < 0.5 * keepAway)) break;
    const std::complex<double> next = z - delta;
    std::complex<double> pn, dpn;
    Horner(c, next, pn, dpn);
    if (!(std::abs(pn) < std::abs(p))) break;
    z = next;
    p = pn;
    dp = dpn;
  }
  return z;
}

// Scales rows and columns by powers of 2 so that each row and its column
// weigh about the same (the balancing of Parlett and Reinsch, as LAPACK's
// dgebal does it without permutations): exact, and it keeps the
// eigenvalues while making them far better conditioned for a companion
// matrix whose coefficients span many decades.
void Balance(Eigen::MatrixXd& a) {
  const Eigen::Index n = a.rows();
  constexpr double kRadix = 2.0;
  bool done = false;
  for (int sweep = 0; !done && sweep < 100; ++sweep) {
    done = true;
    for (Eigen::Index i = 0; i < n; ++i) {
      double c = 0.0, r = 0.0;
      for (Eigen::Index j = 0; j < n; ++j) {
        if (j == i) continue;
        c += std::fabs(a(j, i));
        r += std::fabs(a(i, j));
      }
      if (c == 0.0 || r == 0.0) continue;
      double g = r / kRadix;
      double f = 1.0;
      const double s = c + r;
      // Powers of 2 within the range of double: the loops end for any
      // finite sums.
      for (int k = 0; c < g && k < 1100; ++k) {
        f *= kRadix;
        c *= kRadix * kRadix;
      }
      g = r * kRadix;
      for (int k = 0; c > g && k < 1100; ++k) {
        f /= kRadix;
        c /= kRadix * kRadix;
      }
      if ((c + r) / f < 0.95 * s) {
        done = false;
        a.row(i) *= 1.0 / f;
        a.col(i) *= f;
      }
    }
  }
}

}  // namespace

std::optional<std::vector<std::complex<double>>> Zeros(std::span<const double> h) {
  std::size_t first = 0;
  while (first < h.size() && h[first] == 0.0) ++first;
  std::size_t end = h.size();
  while (end > first && h[end - 1] == 0.0) --end;
  std::vector<std::complex<double>> zeros;
  if (first == end) return zeros;  // no taps, or only zeros: no zeros
  // An infinite tap (a number beyond the float range in the file) has no
  // polynomial to solve.
  for (double v : h) {
    if (!std::isfinite(v)) return std::nullopt;
  }
  const std::size_t atOrigin = h.size() - end;
  zeros.assign(atOrigin, {0.0, 0.0});

  const std::vector<double> c(h.begin() + static_cast<std::ptrdiff_t>(first),
                              h.begin() + static_cast<std::ptrdiff_t>(end));
  const auto m = static_cast<Eigen::Index>(c.size() - 1);
  if (m > 0) {
    // The companion matrix of the monic polynomial, already upper Hessenberg.
    Eigen::MatrixXd a = Eigen::MatrixXd::Zero(m, m);
    for (Eigen::Index j = 0; j < m; ++j) a(0, j) = -c[static_cast<std::size_t>(j + 1)] / c[0];
    for (Eigen::Index i = 1; i < m; ++i) a(i, i - 1) = 1.0;
    Balance(a);
    Eigen::RealSchur<Eigen::MatrixXd> schur(m);
    schur.computeFromHessenberg(a, Eigen::MatrixXd(), false);
    if (schur.info() != Eigen::Success) return std::nullopt;
    const Eigen::MatrixXd& t = schur.matrixT();

    // The eigenvalues from the quasi-triangular factor: 1 x 1 blocks are
    // real, 2 x 2 blocks a conjugate pair (as Eigen's EigenSolver reads them).
    std::vector<std::complex<double>> roots;
    roots.reserve(static_cast<std::size_t>(m));
    for (Eigen::Index i = 0; i < m; ++i) {
      if (i == m - 1 || t(i + 1, i) == 0.0) {
        roots.emplace_back(t(i, i), 0.0);
        continue;
      }
      const double p = 0.5 * (t(i, i) - t(i + 1, i + 1));
      double t0 = t(i + 1, i);
      double t1 = t(i, i + 1);
      const double maxval = std::max(std::fabs(p), std::max(std::fabs(t0), std::fabs(t1)));
      t0 /= maxval;
      t1 /= maxval;
      const double p0 = p / maxval;
      const double z = maxval * std::sqrt(std::fabs(p0 * p0 + t0 * t1));
      roots.emplace_back(t(i + 1, i + 1) + p, z);
      roots.emplace_back(t(i + 1, i + 1) + p, -z);
      ++i;
    }

    // Each real root and the upper root of each pair is polished; the lower
    // one of a pair is its conjugate.
    for (std::size_t i = 0; i < roots.size(); ++i) {
      const std::complex<double> z = roots[i];
      if (z.imag() < 0.0) continue;
      double nearest = std::numeric_limits<double>::infinity();
      for (std::size_t j = 0; j < roots.size(); ++j) {
        if (j != i) nearest = std::min(nearest, std::abs(roots[j] - z));
      }
      const std::complex<double> polished = Polish(c, z, nearest, z.imag() == 0.0);
      zeros.push_back(polished);
      if (z.imag() > 0.0) zeros.push_back(std::conj(polished));
    }
  }

  for (auto& z : zeros) {
    if (std::fabs(z.imag()) <= 1e-12 * std::max(1.0, std::abs(z))) z = {z.real(), 0.0};
    z = {z.real() + 0.0, z.imag() + 0.0};
  }
  std::stable_sort(zeros.begin(), zeros.end(), [](std::complex<double> a, std::complex<double> b) {
    const bool a0 = a == 0.0, b0 = b == 0.0;
    if (a0 != b0) return a0;
    const double aa = ZeroAngle(a), ab = ZeroAngle(b);
    if (aa != ab) return aa < ab;
    return std::abs(a) < std::abs(b);
  });
  return zeros;
}

// --- Measured figures ----------------------------------------------------------

std::string MeasurementText(const Measurement& m) {
  auto format = [](const char* f, double v) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, f, v);
    return std::string(buffer);
  };
  auto edges = [&](const std::vector<std::optional<double>>& list) {
    std::string text;
    for (const auto& e : list) {
      if (!text.empty()) text += ",";
      text += e ? format("%.6f", *e) : std::string("none");
    }
    return text;
  };
  return "passMaxDb=" + format("%.9g", m.passMaxDb) + "\npassMinDb=" + format("%.9g", m.passMinDb) +
         "\nrippleDb=" + format("%.9g", m.rippleDb) + "\nstopMaxDb=" + format("%.9g", m.stopMaxDb) +
         "\nattenuationDb=" + format("%.9g", m.attenuationDb) + "\nedge3dB=" + edges(m.edge3dB) +
         "\nedge6dB=" + edges(m.edge6dB);
}

bool ParseMeasureBand(const std::string& word, MeasureBand& band) {
  if (word == "lowpass")
    band = MeasureBand::Lowpass;
  else if (word == "highpass")
    band = MeasureBand::Highpass;
  else if (word == "bandpass")
    band = MeasureBand::Bandpass;
  else if (word == "bandstop")
    band = MeasureBand::Bandstop;
  else
    return false;
  return true;
}

std::optional<std::string> CheckMeasureRequest(const MeasureRequest& request) {
  if (!(request.fs > 0.0) || !std::isfinite(request.fs))
    return "the sampling frequency must be above 0";
  const bool two = request.band == MeasureBand::Lowpass || request.band == MeasureBand::Highpass;
  const std::size_t want = two ? 2 : 4;
  if (request.edges.size() != want) {
    return std::string("needs ") + (two ? "2" : "4") + " edges, not " +
           std::to_string(request.edges.size());
  }
  double last = 0.0;
  for (double e : request.edges) {
    if (!(e > last) || !(e < request.fs / 2)) {
      return "the edges must increase strictly between 0 and half the sampling frequency";
    }
    last = e;
  }
  return std::nullopt;
}

namespace {

struct Interval {
  double lo, hi;
};

// A transition band and the side of it its passband lies on.
struct Transition {
  double lo, hi;
  bool passBelow;  // the passband ends at lo (else it begins at hi)
};

double GainAt(std::span<const double> h, double fs, double f) {
  const double w = kTwoPi * f / fs;
  return GainDb(ResponseAt(h, std::span<const double>(&w, 1)).front());
}

// Where the gain crosses `level` inside the transition nearest its passband:
// the first sign change of gain - level walking away from the passband over
// the grid points in it, refined by bisection.
std::optional<double> Crossing(std::span<const double> h, double fs, const Transition& t,
                               const std::vector<double>& freqs, const std::vector<double>& gains,
                               double level) {
  std::vector<std::size_t> inside;
  for (std::size_t i = 0; i < freqs.size(); ++i) {
    if (freqs[i] >= t.lo && freqs[i] <= t.hi) inside.push_back(i);
  }
  if (!t.passBelow) std::reverse(inside.begin(), inside.end());
  for (std::size_t j = 0; j < inside.size(); ++j) {
    const double a = gains[inside[j]] - level;
    if (a == 0.0) return freqs[inside[j]];
    if (j + 1 == inside.size()) break;
    const double b = gains[inside[j + 1]] - level;
    if (std::isnan(a) || std::isnan(b) || b == 0.0 || (a > 0) == (b > 0)) continue;
    double fa = freqs[inside[j]], fb = freqs[inside[j + 1]];
    const bool aAbove = a > 0;
    for (int it = 0; it < 200 && std::fabs(fb - fa) > 1e-8; ++it) {
      const double mid = 0.5 * (fa + fb);
      const double g = GainAt(h, fs, mid) - level;
      if (g == 0.0) return mid;
      if ((g > 0) == aAbove) {
        fa = mid;
      } else {
        fb = mid;
      }
    }
    return 0.5 * (fa + fb);
  }
  return std::nullopt;
}

}  // namespace

Measurement Measure(std::span<const double> h, const MeasureRequest& request) {
  const double nyq = request.fs / 2;
  const auto& e = request.edges;
  std::vector<Interval> pass, stop;
  std::vector<Transition> transitions;
  switch (request.band) {
    case MeasureBand::Lowpass:
      pass = {{0, e[0]}};
      stop = {{e[1], nyq}};
      transitions = {{e[0], e[1], true}};
      break;
    case MeasureBand::Highpass:
      stop = {{0, e[0]}};
      pass = {{e[1], nyq}};
      transitions = {{e[0], e[1], false}};
      break;
    case MeasureBand::Bandpass:
      stop = {{0, e[0]}, {e[3], nyq}};
      pass = {{e[1], e[2]}};
      transitions = {{e[0], e[1], false}, {e[2], e[3], true}};
      break;
    case MeasureBand::Bandstop:
      pass = {{0, e[0]}, {e[3], nyq}};
      stop = {{e[1], e[2]}};
      transitions = {{e[0], e[1], true}, {e[2], e[3], false}};
      break;
  }

  std::vector<double> freqs;
  freqs.reserve(kMeasureIntervals + 1 + e.size());
  for (int k = 0; k <= kMeasureIntervals; ++k) freqs.push_back(nyq * k / kMeasureIntervals);
  freqs.insert(freqs.end(), e.begin(), e.end());
  std::sort(freqs.begin(), freqs.end());
  freqs.erase(std::unique(freqs.begin(), freqs.end()), freqs.end());
  std::vector<double> omegas(freqs.size());
  for (std::size_t i = 0; i < freqs.size(); ++i) omegas[i] = kTwoPi * freqs[i] / request.fs;
  const std::vector<ResponseSample> samples = ResponseAt(h, omegas);
  std::vector<double> gains(samples.size());
  for (std::size_t i = 0; i < samples.size(); ++i) gains[i] = GainDb(samples[i]);

  auto extreme = [&](const std::vector<Interval>& bands, bool max) {
    double v =
        max ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < freqs.size(); ++i) {
      for (const Interval& b : bands) {
        if (freqs[i] >= b.lo && freqs[i] <= b.hi)
          v = max ? std::max(v, gains[i]) : std::min(v, gains[i]);
      }
    }
    return v;
  };
  Measurement m;
  m.passMaxDb = extreme(pass, true);
  m.passMinDb = extreme(pass, false);
  m.rippleDb = m.passMaxDb - m.passMinDb;
  m.stopMaxDb = extreme(stop, true);
  m.attenuationDb = m.passMaxDb - m.stopMaxDb;
  for (const Transition& t : transitions) {
    m.edge3dB.push_back(Crossing(h, request.fs, t, freqs, gains, m.passMaxDb - 3.0));
    m.edge6dB.push_back(Crossing(h, request.fs, t, freqs, gains, m.passMaxDb - 6.0));
  }
  return m;
}

}  // namespace dsp
