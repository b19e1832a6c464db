#include "dsp/FirDesign.h"

#include <Eigen/Cholesky>
#include <Eigen/Core>
#include <Eigen/QR>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numbers>

namespace dsp {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr int kGridDensity = 16;
constexpr int kMaxIterations = 100;
// The exchange between the grid's points: levellings, and golden-section
// steps of each node's climb.
constexpr int kRefineRounds = 4;
constexpr int kClimbSteps = 10;

std::string Format(const char* format, double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

FirDesignResult Fail(FirDesignStatus status, FirDesignField field, std::string reason) {
  FirDesignResult result;
  result.status = status;
  result.field = field;
  result.reason = std::move(reason);
  return result;
}

FirDesignResult Bad(FirDesignField field, std::string reason) {
  return Fail(FirDesignStatus::BadParameter, field, std::move(reason));
}

bool NeedsOddTaps(FirBand band) { return band == FirBand::Highpass || band == FirBand::Bandstop; }

bool TwoBands(FirBand band) { return band == FirBand::Lowpass || band == FirBand::Highpass; }

std::size_t EdgeCount(const FirDesignParams& params) {
  const std::size_t cutoffs = TwoBands(params.band) ? 1 : 2;
  return params.method == FirMethod::Window ? cutoffs : 2 * cutoffs;
}

// numpy's sinc: sin(pi x) / (pi x), 1 at 0.
double Sinc(double x) {
  const double y = kPi * (x == 0.0 ? 1.0e-20 : x);
  return std::sin(y) / y;
}

}  // namespace

double BesselI0(double x) {
  // sum over k of ((x/2)^k / k!)^2; the terms grow while k < x/2 and then
  // fall faster than geometrically.
  const double q = 0.25 * x * x;
  double term = 1.0;
  double sum = 1.0;
  for (int k = 1; k < 500; ++k) {
    term *= q / (static_cast<double>(k) * k);
    sum += term;
    if (term < sum * 1e-17) break;
  }
  return sum;
}

double KaiserBeta(double attenDb) {
  if (attenDb > 50.0) return 0.1102 * (attenDb - 8.7);
  if (attenDb > 21.0) return 0.5842 * std::pow(attenDb - 21.0, 0.4) + 0.07886 * (attenDb - 21.0);
  return 0.0;
}

double KaiserAtten(int taps, double width) { return 2.285 * (taps - 1) * kPi * width + 7.95; }

KaiserOrder EstimateKaiserOrder(double attenDb, double width) {
  const double a = std::abs(attenDb);
  const double taps = (a - 7.95) / 2.285 / (kPi * width) + 1.0;
  KaiserOrder order;
  order.beta = KaiserBeta(a);
  // Held below the int range; the callers refuse anything above 400.
  order.taps = static_cast<int>(std::ceil(std::min(taps, 1.0e9)));
  return order;
}

std::vector<double> DesignWindow(FirWindow window, int taps, double beta) {
  if (taps <= 0) return {};
  std::vector<double> w(static_cast<std::size_t>(taps), 1.0);
  if (taps == 1 || window == FirWindow::Rectangular) return w;
  const int n = taps;
  if (window == FirWindow::Kaiser) {
    const double alpha = (n - 1) / 2.0;
    const double i0beta = BesselI0(beta);
    for (int i = 0; i < n; ++i) {
      const double r = (i - alpha) / alpha;
      w[static_cast<std::size_t>(i)] = BesselI0(beta * std::sqrt(1.0 - r * r)) / i0beta;
    }
    return w;
  }
  // The generalised cosine windows over numpy's linspace(-pi, pi, n).
  std::vector<double> a;
  switch (window) {
    case FirWindow::Hann:
      a = {0.5, 0.5};
      break;
    case FirWindow::Hamming:
      a = {0.54, 1.0 - 0.54};
      break;
    default:
      a = {0.42, 0.50, 0.08};
      break;
  }
  const double step = kTwoPi / (n - 1);
  for (int i = 0; i < n; ++i) {
    const double fac = i == n - 1 ? kPi : i * step + -kPi;
    double sum = 0.0;
    for (std::size_t k = 0; k < a.size(); ++k) sum += a[k] * std::cos(static_cast<double>(k) * fac);
    w[static_cast<std::size_t>(i)] = sum;
  }
  return w;
}

double RippleDbToDeviation(double rippleDb) {
  const double g = std::pow(10.0, rippleDb / 20.0);
  return (g - 1.0) / (g + 1.0);
}

double DeviationToRippleDb(double deviation) {
  return 20.0 * std::log10((1.0 + deviation) / (1.0 - deviation));
}

FirDesignResult CheckDesignParams(const FirDesignParams& params) {
  const bool estimate = params.method == FirMethod::Window && params.window == FirWindow::Kaiser &&
                        params.kaiserEstimate;
  if (!estimate) {
    if (params.taps < 1 || params.taps > fw::kMaxTaps) {
      return Bad(FirDesignField::Taps, "タップ数は 1 から 400 までの整数で指定してください。");
    }
    if (params.method == FirMethod::LeastSquares && params.taps % 2 == 0) {
      return Bad(FirDesignField::Taps, "最小二乗法のタップ数は奇数にしてください。");
    }
    if (NeedsOddTaps(params.band) && params.taps % 2 == 0) {
      return Bad(FirDesignField::Taps,
                 "ハイパスとバンドストップのタップ数は奇数にしてください（偶数では Nyquist "
                 "周波数の利得が 0 になります）。");
    }
  }
  if (!(params.fs > 0.0) || !std::isfinite(params.fs)) {
    return Bad(FirDesignField::Fs, "サンプリング周波数は正の数にしてください。");
  }
  const std::size_t count = EdgeCount(params);
  if (params.edges.size() != count) {
    return Bad(FirDesignField::Edges,
               params.method == FirMethod::Window
                   ? (count == 1 ? "遮断周波数を 1 つ指定してください。"
                                 : "遮断周波数を 2 つ指定してください。")
                   : (count == 2 ? "帯域端の周波数を 2 つ指定してください。"
                                 : "帯域端の周波数を 4 つ指定してください。"));
  }
  const double nyquist = params.fs / 2.0;
  for (std::size_t i = 0; i < count; ++i) {
    const double e = params.edges[i];
    if (!(e > 0.0 && e < nyquist)) {
      return Bad(FirDesignField::Edges, "周波数は 0 より大きく Nyquist 周波数 " +
                                            Format("%g", nyquist) + " Hz より小さくしてください。");
    }
    if (i > 0 && !(e > params.edges[i - 1])) {
      return Bad(FirDesignField::Edges, "周波数は小さい順に、同じ値を重ねずに指定してください。");
    }
  }
  if (params.method == FirMethod::Window) {
    if (params.window == FirWindow::Kaiser && !params.kaiserEstimate &&
        !(params.beta >= 0.0 && params.beta <= kMaxKaiserBeta)) {
      return Bad(FirDesignField::Beta, "Kaiser 窓の β は 0 から 50 までにしてください。");
    }
    if (estimate) {
      if (!(params.attenDb >= 8.0 && params.attenDb <= 1000.0)) {
        return Bad(FirDesignField::Atten,
                   "Kaiser の式で見積もる減衰量は 8 dB 以上にしてください。");
      }
      if (!(params.transitionHz > 0.0 && params.transitionHz < nyquist)) {
        return Bad(FirDesignField::Transition,
                   "遷移幅は 0 より大きく Nyquist 周波数より小さくしてください。");
      }
    }
    return {};
  }
  const bool ripple = params.rippleDb != 0.0;
  const bool atten = params.attenDb != 0.0;
  if (ripple != atten) {
    return Bad(FirDesignField::Ripple,
               "通過域リップルと阻止域減衰は両方とも指定するか、両方とも省いてください。");
  }
  if (ripple && !(params.rippleDb > 0.0 && params.rippleDb <= 60.0)) {
    return Bad(FirDesignField::Ripple, "通過域リップルは 0 より大きく 60 dB までにしてください。");
  }
  if (atten && !(params.attenDb > 0.0 && params.attenDb <= 300.0)) {
    return Bad(FirDesignField::Atten, "阻止域減衰は 0 より大きく 300 dB までにしてください。");
  }
  return {};
}

namespace {

// firwin: passbands as (left, right) pairs of frequencies relative to the
// Nyquist frequency (0..1).
std::vector<double> WindowDesign(const FirDesignParams& params, int taps, double beta) {
  const double nyquist = params.fs / 2.0;
  std::vector<double> cut;
  const bool passZero = params.band == FirBand::Lowpass || params.band == FirBand::Bandstop;
  if (passZero) cut.push_back(0.0);
  for (double e : params.edges) cut.push_back(e / nyquist);
  if (params.band == FirBand::Highpass || params.band == FirBand::Bandstop) cut.push_back(1.0);

  const double alpha = 0.5 * (taps - 1);
  std::vector<double> h(static_cast<std::size_t>(taps), 0.0);
  for (std::size_t b = 0; b + 1 < cut.size(); b += 2) {
    const double left = cut[b];
    const double right = cut[b + 1];
    for (int i = 0; i < taps; ++i) {
      const double m = i - alpha;
      h[static_cast<std::size_t>(i)] += right * Sinc(right * m);
      h[static_cast<std::size_t>(i)] -= left * Sinc(left * m);
    }
  }
  const std::vector<double> w = DesignWindow(params.window, taps, beta);
  for (std::size_t i = 0; i < h.size(); ++i) h[i] *= w[i];

  const double left = cut[0];
  const double right = cut[1];
  const double scaleFrequency = left == 0.0 ? 0.0 : (right == 1.0 ? 1.0 : 0.5 * (left + right));
  double s = 0.0;
  for (int i = 0; i < taps; ++i) {
    s += h[static_cast<std::size_t>(i)] * std::cos(kPi * (i - alpha) * scaleFrequency);
  }
  for (double& v : h) v /= s;
  return h;
}

// A product of many factors (each of magnitude below 4, and not so small
// that `every` of them underflow) kept as a mantissa in [0.5, 1) and a
// binary exponent. The mantissa is brought back into range every `every`
// factors rather than after each: a power of two scales exactly, so it is
// the same mantissa, at a fraction of the calls.
template <typename Real, int every>
class RunningProduct {
 public:
  void Multiply(Real factor) {
    m_value *= factor;
    if (++m_count == every) Normalise();
  }
  Real Mantissa(long& exponent) {
    Normalise();
    exponent = m_exponent;
    return m_value;
  }

 private:
  void Normalise() {
    int e = 0;
    m_value = std::frexp(m_value, &e);
    m_exponent += e;
    m_count = 0;
  }
  Real m_value = 1;
  long m_exponent = 0;
  int m_count = 0;
};

// The Remez exchange on a dense grid of frequencies f (cycles per sample,
// 0..0.5), approximating des(f) by a sum of `nfcns` cosines in x = cos(2 pi f)
// with the weights wt(f).
//
// Each step levels the error on nz = nfcns + 1 alternating points: that
// level is a lower bound of the best error (de la Vallee Poussin), and the
// largest error on the grid an upper bound. The exchange moves to the
// extrema of the error, keeping the old points as candidates, so that nz
// alternating points are always there. It stops when the two bounds meet;
// the step with the smallest largest error is kept.
//
// The exchange comes in two kinds. The global one takes the extrema of the
// whole grid, which finds its way from any start. The local one, that of
// Parks and McClellan's program, moves each point only up the slope of the
// error between its neighbours (and lets one point in at an end where the
// error there beats the one dropped at the other): where the best error lies
// near what double arithmetic resolves, the ripples of rounding make extrema
// of their own that draw the global exchange away, and the local one walks
// past them.
class Remez {
 public:
  // bandDes and bandWt: each band's desired gain and weight as the taps
  // are judged; even: an even tap count, whose problem is one for
  // cos(pi f) times cosines (des and wt on the grid already so changed).
  Remez(std::vector<double> grid, std::vector<double> des, std::vector<double> wt,
        std::vector<int> bandEnds, int nfcns, std::vector<double> bandDes,
        std::vector<double> bandWt, bool even)
      : m_grid(std::move(grid)),
        m_des(std::move(des)),
        m_wt(std::move(wt)),
        m_bandEnds(std::move(bandEnds)),
        m_nfcns(nfcns),
        m_nz(nfcns + 1),
        m_bandDes(std::move(bandDes)),
        m_bandWt(std::move(bandWt)),
        m_even(even) {}

  enum class Kind { Global, Local };

  void Run(Kind kind = Kind::Global) {
    const int ngrid = static_cast<int>(m_grid.size());
    // The initial extremal frequencies spread evenly over the grid.
    m_ext.resize(static_cast<std::size_t>(m_nz));
    const double spacing = static_cast<double>(ngrid - 1) / static_cast<double>(m_nfcns);
    for (int j = 0; j < m_nfcns; ++j)
      m_ext[static_cast<std::size_t>(j)] = static_cast<int>(j * spacing);
    m_ext[static_cast<std::size_t>(m_nfcns)] = ngrid - 1;
    m_xgrid.resize(m_grid.size());
    for (std::size_t i = 0; i < m_grid.size(); ++i) m_xgrid[i] = std::cos(kTwoPi * m_grid[i]);

    std::vector<double> error(static_cast<std::size_t>(ngrid));
    int stale = 0;
    for (m_iterations = 1; m_iterations <= kMaxIterations; ++m_iterations) {
      if (!Level()) break;
      double largest = 0.0;
      for (int i = 0; i < ngrid; ++i) {
        const std::size_t u = static_cast<std::size_t>(i);
        error[u] = (Evaluate(m_xgrid[u]) - m_des[u]) * m_wt[u];
        largest = std::max(largest, std::abs(error[u]));
      }
      if (!std::isfinite(largest)) break;
      m_lower = std::max(m_lower, m_dev);
      if (largest < m_bestLargest) {
        m_bestLargest = largest;
        m_bestX = m_x;
        m_bestAd = m_ad;
        m_bestY = m_y;
        m_bestSigns = m_signs;
        m_bestDes = m_nodeDes;
        m_bestWt = m_nodeWt;
        m_bestExt = m_ext;
        m_bestDev = m_dev;
        m_bestScale = m_scale;
        stale = 0;
      } else if (++stale > 20) {
        break;
      }
      if (largest <= m_dev * (1.0 + 1e-9)) break;
      std::vector<int> next = kind == Kind::Global ? Exchange(error) : ExchangeLocal(error);
      if (next == m_ext) break;
      m_ext = std::move(next);
    }
    m_x = m_bestX;
    m_ad = m_bestAd;
    m_y = m_bestY;
    m_signs = m_bestSigns;
    m_nodeDes = m_bestDes;
    m_nodeWt = m_bestWt;
    m_ext = m_bestExt;
    m_dev = m_bestDev;
    m_scale = m_bestScale;
  }

  // After the exchange: the grid sees the error only at its points, and
  // between them it rises above the level, most near the nodes. So the kept
  // step's nodes move off the grid onto the peaks of its error (each climbs
  // within a grid step of where it was, never past a neighbour), and the
  // error is levelled again there, a few times: the exchange on the bands
  // themselves rather than on the grid. False where nothing moved; Peaks()
  // then holds where the first and the last climbs ended.
  bool Refine() {
    m_peaks.clear();
    if (m_x.empty() || m_grid.size() < 2) return false;
    const std::size_t nz = m_x.size();
    const double delf = m_grid[1] - m_grid[0];
    std::vector<double> f(nz), lo(nz), hi(nz);
    std::vector<std::size_t> band(nz);
    std::size_t b = 0;
    int begin = 0;
    for (std::size_t j = 0; j < nz; ++j) {
      while (m_ext[j] >= m_bandEnds[b]) begin = m_bandEnds[b++];
      band[j] = b;
      lo[j] = m_grid[static_cast<std::size_t>(begin)];
      hi[j] = m_grid[static_cast<std::size_t>(m_bandEnds[b] - 1)];
      f[j] = m_grid[static_cast<std::size_t>(m_ext[j])];
    }
    double reach = delf;
    std::vector<double> next(nz);
    bool moved = false;
    for (int round = 0;; ++round) {
      double peak = 0.0;
      for (std::size_t j = 0; j < nz; ++j) {
        double a = std::max(lo[j], f[j] - reach);
        double c = std::min(hi[j], f[j] + reach);
        if (j > 0 && band[j - 1] == band[j]) a = std::max(a, 0.5 * (next[j - 1] + f[j]));
        if (j + 1 < nz && band[j + 1] == band[j]) c = std::min(c, 0.5 * (f[j] + f[j + 1]));
        double value = 0.0;
        next[j] = Climb(a, c, band[j], m_signs[j], f[j], value);
        peak = std::max(peak, value);
      }
      if (round == 0 || round == kRefineRounds || !(peak > m_dev * (1.0 + 1e-5))) {
        for (std::size_t j = 0; j < nz; ++j) m_peaks.push_back({next[j], band[j]});
      }
      if (!std::isfinite(peak) || round == kRefineRounds || !(peak > m_dev * (1.0 + 1e-5))) break;
      f = next;
      for (std::size_t j = 0; j < nz; ++j) {
        m_x[j] = std::cos(kTwoPi * f[j]);
        m_nodeDes[j] = m_bandDes[band[j]];
        m_nodeWt[j] = m_bandWt[band[j]];
        if (m_even) {
          const double change = std::cos(kPi * f[j]);
          m_nodeDes[j] /= change;
          m_nodeWt[j] *= change;
        }
      }
      if (!LevelNodes()) {
        m_x.clear();
        return false;
      }
      moved = true;
      reach = 0.25 * delf;
    }
    return moved;
  }

  struct Peak {
    double f;
    std::size_t band;
  };
  const std::vector<Peak>& Peaks() const { return m_peaks; }

  double BestLargest() const { return m_bestLargest; }
  bool HasResult() const { return !m_x.empty(); }
  int Iterations() const { return m_iterations; }
  // The largest level of the steps: no filter of this length does better on the grid.
  double LowerBound() const { return m_lower; }

  // The cosine coefficients alpha[0..nfcns-1] of the kept step, by an
  // inverse DFT of its response at nfcns equally spaced frequencies. The
  // response is that of the interpolant through the kept nodes and values;
  // many of those frequencies lie in the transitions, far from every node,
  // where an error of evaluation grows with the gap and the transform
  // spreads it over the bands. So the weights, the values and the transform
  // are worked in long double (x86's 64-bit mantissa): what the interpolant
  // is stays the same, and its evaluation keeps 11 more bits.
  std::vector<double> Coefficients() const {
    // Of the nz = nfcns + 1 nodes, nfcns determine a polynomial of the
    // degree the taps can hold; the levelled values make the last one agree
    // with them (in exact arithmetic). Through all nz the rounding of the
    // values leaves a part of one degree more, which the transform of
    // nfcns points would fold into the taps.
    const std::size_t nz = m_x.size() - 1;
    std::vector<long double> ad(nz);
    std::vector<long> adExponent(nz);
    long largest = std::numeric_limits<long>::min();
    for (std::size_t j = 0; j < nz; ++j) {
      RunningProduct<long double, 64> product;
      for (std::size_t k = 0; k < nz; ++k) {
        if (k == j) continue;
        product.Multiply(2.0L * (static_cast<long double>(m_x[j]) - m_x[k]));
      }
      long exponent = 0;
      const long double mantissa = product.Mantissa(exponent);
      ad[j] = 1.0L / mantissa;
      adExponent[j] = -exponent;
      largest = std::max(largest, -exponent);
    }
    for (std::size_t j = 0; j < nz; ++j) {
      const long shift = adExponent[j] - largest;
      ad[j] = shift < -16000 ? 0.0L : std::ldexp(ad[j], static_cast<int>(shift));
    }
    // The first barycentric form, l(x) sum ad y / (x - x_j), with l(x)'s
    // binary exponent kept apart.
    const auto evaluate = [&](long double xf) -> long double {
      long double sum = 0.0L;
      RunningProduct<long double, 64> product;
      for (std::size_t j = 0; j < nz; ++j) {
        const long double diff = 2.0L * (xf - static_cast<long double>(m_x[j]));
        if (diff == 0.0L) return m_y[j];
        sum += ad[j] * static_cast<long double>(m_y[j]) / diff;
        product.Multiply(diff);
      }
      long exponent = 0;
      const long double mantissa = product.Mantissa(exponent);
      int e = 0;
      const long double s = std::frexp(sum, &e);
      return std::ldexp(s * mantissa, static_cast<int>(exponent + e + largest));
    };
    const int cn = 2 * m_nfcns - 1;
    const long double twoPi = 6.283185307179586476925286766559L;
    std::vector<long double> a(static_cast<std::size_t>(m_nfcns));
    for (int j = 0; j < m_nfcns; ++j) {
      // The node x = cos(2 pi j / cn) as the double grid would hold it.
      a[static_cast<std::size_t>(j)] = evaluate(std::cos(kTwoPi * (j * (1.0 / cn))));
    }
    // cos(2 pi j k / cn) depends on j k mod cn only: one table of cn.
    std::vector<long double> cosines(static_cast<std::size_t>(cn));
    for (int m = 0; m < cn; ++m) cosines[static_cast<std::size_t>(m)] = std::cos(twoPi * m / cn);
    std::vector<double> alpha(static_cast<std::size_t>(m_nfcns) + 2, 0.0);
    for (int j = 0; j < m_nfcns; ++j) {
      long double dtemp = 0.0L;
      for (int k = 1; k < m_nfcns; ++k)
        dtemp += a[static_cast<std::size_t>(k)] * cosines[static_cast<std::size_t>(j * k % cn)];
      long double value = 2.0L * dtemp + a[0];
      value *= j == 0 ? 1.0L / cn : 2.0L / cn;
      alpha[static_cast<std::size_t>(j)] = static_cast<double>(value);
    }
    return alpha;
  }

 private:
  // The levelled approximation through the extremal set: its deviation
  // and the values y it takes at the nodes x. False when the set is
  // degenerate (two nodes on one frequency).
  bool Level() {
    const std::size_t nz = static_cast<std::size_t>(m_nz);
    m_x.resize(nz);
    m_nodeDes.resize(nz);
    m_nodeWt.resize(nz);
    for (std::size_t j = 0; j < nz; ++j) {
      const std::size_t l = static_cast<std::size_t>(m_ext[j]);
      m_x[j] = m_xgrid[l];
      m_nodeDes[j] = m_des[l];
      m_nodeWt[j] = m_wt[l];
    }
    return LevelNodes();
  }

  // The same on the nodes m_x with their desired values and weights.
  bool LevelNodes() {
    const std::size_t nz = m_x.size();
    m_ad.resize(nz);
    m_y.resize(nz);
    // The barycentric weights 1 / prod 2 (x_j - x_k), each product kept as
    // a mantissa and a binary exponent so that it neither overflows nor
    // underflows for long filters, then all scaled by one power of two
    // (m_scale) that brings the largest near 1: the second form does not
    // see a common factor, the first form puts it back.
    std::vector<long> exponents(nz);
    long largestExponent = std::numeric_limits<long>::min();
    for (std::size_t j = 0; j < nz; ++j) {
      RunningProduct<double, 8> product;
      for (std::size_t k = 0; k < nz; ++k) {
        if (k == j) continue;
        product.Multiply(2.0 * (m_x[j] - m_x[k]));
      }
      long exponent = 0;
      const double mantissa = product.Mantissa(exponent);
      if (mantissa == 0.0) return false;
      m_ad[j] = 1.0 / mantissa;
      exponents[j] = -exponent;
      largestExponent = std::max(largestExponent, -exponent);
    }
    m_scale = largestExponent;
    for (std::size_t j = 0; j < nz; ++j) {
      const long shift = exponents[j] - largestExponent;
      m_ad[j] = shift < -2000 ? 0.0 : std::ldexp(m_ad[j], static_cast<int>(shift));
    }
    double dnum = 0.0;
    double dden = 0.0;
    double sign = 1.0;
    for (std::size_t j = 0; j < nz; ++j) {
      dnum += m_ad[j] * m_nodeDes[j];
      dden += sign * m_ad[j] / m_nodeWt[j];
      sign = -sign;
    }
    const double dev = dnum / dden;
    if (!std::isfinite(dev)) return false;
    sign = dev > 0.0 ? -1.0 : 1.0;
    m_dev = std::abs(dev);
    m_signs.resize(nz);
    for (std::size_t j = 0; j < nz; ++j) {
      m_y[j] = m_nodeDes[j] + sign * m_dev / m_nodeWt[j];
      m_signs[j] = sign;
      sign = -sign;
    }
    return true;
  }

  // The weighted error at f (cycles per sample) in the band of that index.
  double ErrorAt(double f, std::size_t band) const {
    double d = m_bandDes[band];
    double w = m_bandWt[band];
    if (m_even) {
      const double change = std::cos(kPi * f);
      d /= change;
      w *= change;
    }
    return (Evaluate(std::cos(kTwoPi * f)) - d) * w;
  }

  // The largest of s times the error on [a, c] by golden-section search from
  // f0 (its ends tried too: a band's edge can be the peak); the frequency,
  // and the value in `best`.
  double Climb(double a, double c, std::size_t band, double s, double f0, double& best) const {
    const auto g = [&](double f) { return s * ErrorAt(f, band); };
    double bestF = f0;
    best = g(f0);
    const auto consider = [&](double f, double v) {
      if (v > best) {
        best = v;
        bestF = f;
      }
    };
    consider(a, g(a));
    consider(c, g(c));
    const double r = 0.5 * (std::sqrt(5.0) - 1.0);
    double x1 = c - r * (c - a);
    double x2 = a + r * (c - a);
    double v1 = g(x1);
    double v2 = g(x2);
    consider(x1, v1);
    consider(x2, v2);
    for (int k = 0; k < kClimbSteps; ++k) {
      if (v1 > v2) {
        c = x2;
        x2 = x1;
        v2 = v1;
        x1 = c - r * (c - a);
        v1 = g(x1);
        consider(x1, v1);
      } else {
        a = x1;
        x1 = x2;
        v1 = v2;
        x2 = a + r * (c - a);
        v2 = g(x2);
        consider(x2, v2);
      }
    }
    return bestF;
  }

  // The approximation at x = cos(2 pi f), in barycentric form.
  double Evaluate(double xf) const {
    double p = 0.0;
    double d = 0.0;
    for (std::size_t j = 0; j < m_x.size(); ++j) {
      const double diff = xf - m_x[j];
      if (diff == 0.0) return m_y[j];
      const double c = m_ad[j] / diff;
      d += c;
      p += c * m_y[j];
    }
    return p / d;
  }

  // The next extremal set: the local extrema of the error within each band
  // (its ends included) that reach the level, with the old points; of each
  // run of one sign the largest; then the smaller end dropped until nz are
  // left. The old points alternate, so at least nz runs remain.
  std::vector<int> Exchange(const std::vector<double>& e) const {
    struct Candidate {
      int index;
      double value;
    };
    std::vector<Candidate> candidates;
    std::size_t old = 0;
    int begin = 0;
    for (int end : m_bandEnds) {
      for (int i = begin; i < end; ++i) {
        const std::size_t u = static_cast<std::size_t>(i);
        const double v = std::abs(e[u]);
        const bool extremum =
            v >= m_dev && (i == begin || v >= std::abs(e[u - 1]) || (e[u - 1] > 0) != (e[u] > 0)) &&
            (i + 1 == end || v >= std::abs(e[u + 1]) || (e[u + 1] > 0) != (e[u] > 0));
        const bool wasExtremal = old < m_ext.size() && m_ext[old] == i;
        if (extremum) {
          candidates.push_back({i, e[u]});
        } else if (wasExtremal) {
          // An old point has the levelled error there; its sign is the
          // alternation's even where rounding blurs the computed one.
          candidates.push_back({i, m_signs[old] * std::max(v, m_dev)});
        }
        if (wasExtremal) ++old;
      }
      begin = end;
    }
    std::vector<Candidate> found;
    for (const Candidate& c : candidates) {
      if (!found.empty() && (found.back().value > 0.0) == (c.value > 0.0)) {
        if (std::abs(c.value) > std::abs(found.back().value)) found.back() = c;
        continue;
      }
      found.push_back(c);
    }
    std::size_t first = 0;
    std::size_t end = found.size();
    while (end - first > static_cast<std::size_t>(m_nz)) {
      if (std::abs(found[first].value) > std::abs(found[end - 1].value)) {
        --end;
      } else {
        ++first;
      }
    }
    if (end - first < static_cast<std::size_t>(m_nz)) return m_ext;
    std::vector<int> next;
    for (std::size_t k = first; k < end; ++k) next.push_back(found[k].index);
    return next;
  }

  // The next extremal set of the local exchange: each point climbs the
  // error of its own sign between its neighbours; then an end takes in the
  // largest error of the other sign beyond it when that beats the error at
  // the point the other end gives up.
  std::vector<int> ExchangeLocal(const std::vector<double>& e) const {
    const int ngrid = static_cast<int>(e.size());
    const std::size_t nz = m_ext.size();
    const auto at = [&](int i) { return e[static_cast<std::size_t>(i)]; };
    std::vector<int> next = m_ext;
    for (std::size_t j = 0; j < nz; ++j) {
      const double s = m_signs[j];
      const int lo = j == 0 ? 0 : next[j - 1] + 1;
      const int hi = j + 1 == nz ? ngrid - 1 : m_ext[j + 1] - 1;
      int l = std::clamp(next[j], lo, hi);
      const int start = l;
      while (l - 1 >= lo && s * at(l - 1) > s * at(l)) --l;
      if (l == start) {
        while (l + 1 <= hi && s * at(l + 1) > s * at(l)) ++l;
      }
      next[j] = l;
    }
    // The ends: the best of the other sign before the first point and after
    // the last.
    int left = -1;
    double leftValue = m_dev;
    for (int i = 0; i < next.front(); ++i) {
      const double v = -m_signs.front() * at(i);
      if (v > leftValue) {
        leftValue = v;
        left = i;
      }
    }
    int right = -1;
    double rightValue = m_dev;
    for (int i = next.back() + 1; i < ngrid; ++i) {
      const double v = -m_signs.back() * at(i);
      if (v > rightValue) {
        rightValue = v;
        right = i;
      }
    }
    const double lastValue = std::abs(at(next.back()));
    const double firstValue = std::abs(at(next.front()));
    if (left >= 0 && leftValue > lastValue && !(right >= 0 && rightValue > leftValue)) {
      next.pop_back();
      next.insert(next.begin(), left);
    } else if (right >= 0 && rightValue > firstValue) {
      next.erase(next.begin());
      next.push_back(right);
    }
    return next;
  }

  std::vector<double> m_grid, m_des, m_wt, m_xgrid;
  std::vector<int> m_bandEnds;  // one past the last grid point of each band
  int m_nfcns;
  int m_nz;
  std::vector<int> m_ext;
  std::vector<double> m_x, m_ad, m_y, m_signs, m_nodeDes, m_nodeWt;
  double m_dev = 0.0;
  long m_scale = 0;  // the binary exponent taken out of m_ad
  int m_iterations = 0;
  double m_lower = 0.0;
  double m_bestLargest = INFINITY;
  std::vector<double> m_bestX, m_bestAd, m_bestY, m_bestSigns, m_bestDes, m_bestWt;
  std::vector<int> m_bestExt;
  std::vector<double> m_bandDes, m_bandWt;
  bool m_even = false;
  std::vector<Peak> m_peaks;
  double m_bestDev = 0.0;
  long m_bestScale = 0;
};

struct Bands {
  std::vector<double> edges;  // cycles per sample, pairs, from 0 to 0.5
  std::vector<double> desired;
  std::vector<double> weight;
};

Bands EquirippleBands(const FirDesignParams& params) {
  Bands bands;
  const double nyquist = params.fs / 2.0;
  bands.edges.push_back(0.0);
  for (double e : params.edges) bands.edges.push_back(e / params.fs);
  bands.edges.push_back(nyquist / params.fs);
  switch (params.band) {
    case FirBand::Lowpass:
      bands.desired = {1.0, 0.0};
      break;
    case FirBand::Highpass:
      bands.desired = {0.0, 1.0};
      break;
    case FirBand::Bandpass:
      bands.desired = {0.0, 1.0, 0.0};
      break;
    case FirBand::Bandstop:
      bands.desired = {1.0, 0.0, 1.0};
      break;
  }
  // With a ripple and an attenuation each band weighs 1 / its allowed
  // deviation, so that a weighted error up to 1 meets both.
  const bool targets = params.rippleDb != 0.0;
  const double passWeight = targets ? 1.0 / RippleDbToDeviation(params.rippleDb) : 1.0;
  const double stopWeight = targets ? 1.0 / std::pow(10.0, -params.attenDb / 20.0) : 1.0;
  for (double d : bands.desired) bands.weight.push_back(d == 1.0 ? passWeight : stopWeight);
  return bands;
}

// The amplitudes of the symmetric taps h at the frequencies f (cycles per
// sample): the cosine series of the linear-phase response summed by
// Clenshaw's recurrence. An odd count is sum c_k cos(k w) with c_0 = h[M],
// c_k = 2 h[M-k]; an even one has only odd harmonics of w / 2. Eight
// frequencies go through the recurrence side by side, each with its own
// arithmetic, so that their chains overlap.
std::vector<double> Amplitudes(const std::vector<double>& h, const std::vector<double>& f) {
  const std::size_t n = h.size();
  const bool odd = n % 2 == 1;
  const std::size_t terms = odd ? n / 2 + 1 : n;
  std::vector<double> c(terms, 0.0);
  for (std::size_t k = 0; k < terms; ++k) {
    if (odd) {
      c[k] = k == 0 ? h[n / 2] : 2.0 * h[n / 2 - k];
    } else if (k % 2 == 1) {
      c[k] = 2.0 * h[n / 2 - 1 - k / 2];
    }
  }
  constexpr std::size_t kLanes = 8;
  std::vector<double> out(f.size());
  for (std::size_t i = 0; i < f.size(); i += kLanes) {
    const std::size_t lanes = std::min(kLanes, f.size() - i);
    double twoCos[kLanes] = {};
    double b1[kLanes] = {};
    double b2[kLanes] = {};
    for (std::size_t l = 0; l < lanes; ++l) {
      twoCos[l] = 2.0 * std::cos(odd ? kTwoPi * f[i + l] : kPi * f[i + l]);
    }
    for (std::size_t k = terms; k-- > 1;) {
      for (std::size_t l = 0; l < kLanes; ++l) {
        const double b0 = c[k] + twoCos[l] * b1[l] - b2[l];
        b2[l] = b1[l];
        b1[l] = b0;
      }
    }
    for (std::size_t l = 0; l < lanes; ++l) out[i + l] = c[0] + 0.5 * twoCos[l] * b1[l] - b2[l];
  }
  return out;
}

// The worst passband deviation and stopband gain on a grid 4 times as dense
// as the design grid, band edges included.
void MeasureBands(const Bands& bands, const std::vector<double>& h, int nfcns, double& passDev,
                  double& stopGain) {
  passDev = 0.0;
  stopGain = 0.0;
  const double step = 0.5 / (kGridDensity * 4.0 * nfcns);
  for (std::size_t b = 0; b < bands.desired.size(); ++b) {
    const double lo = bands.edges[2 * b];
    const double hi = bands.edges[2 * b + 1];
    const int points = static_cast<int>(std::ceil((hi - lo) / step)) + 1;
    std::vector<double> f(static_cast<std::size_t>(points));
    for (int i = 0; i < points; ++i)
      f[static_cast<std::size_t>(i)] = i + 1 == points ? hi : lo + i * step;
    for (double a : Amplitudes(h, f)) {
      const double m = std::abs(a);
      if (bands.desired[b] == 1.0) {
        passDev = std::max(passDev, std::abs(m - 1.0));
      } else {
        stopGain = std::max(stopGain, m);
      }
    }
  }
}

// The impulse response from the exchange's cosine coefficients (1-based
// as in the derivation: h[1..nfcns], mirrored); zeros without a result.
std::vector<double> TapsOf(const Remez& remez, int taps) {
  const bool odd = taps % 2 == 1;
  const int nfcns = taps / 2 + (odd ? 1 : 0);
  std::vector<double> h(static_cast<std::size_t>(taps) + 1, 0.0);
  if (remez.HasResult()) {
    const std::vector<double> alpha = remez.Coefficients();
    const auto at = [&](int j) { return alpha[static_cast<std::size_t>(j - 1)]; };
    const int nz = nfcns + 1;
    if (odd) {
      for (int j = 1; j <= nfcns - 1; ++j) h[static_cast<std::size_t>(j)] = 0.5 * at(nz - j);
      h[static_cast<std::size_t>(nfcns)] = at(1);
    } else {
      h[1] = 0.25 * at(nfcns);
      for (int j = 2; j <= nfcns - 1; ++j) {
        h[static_cast<std::size_t>(j)] = 0.25 * (at(nz - j) + at(nfcns + 2 - j));
      }
      h[static_cast<std::size_t>(nfcns)] = 0.5 * at(1) + 0.25 * at(2);
    }
    for (int j = 1; j <= nfcns; ++j)
      h[static_cast<std::size_t>(taps + 1 - j)] = h[static_cast<std::size_t>(j)];
  }
  return std::vector<double>(h.begin() + 1, h.end());
}

FirDesignResult EquirippleDesign(const FirDesignParams& params) {
  const Bands bands = EquirippleBands(params);
  const int taps = params.taps;
  const bool odd = taps % 2 == 1;
  const int nfcns = taps / 2 + (odd ? 1 : 0);

  // The dense grid: each band from its lower edge in steps of delf, its last
  // point moved onto its upper edge.
  const double delf = 0.5 / (kGridDensity * nfcns);
  std::vector<double> grid, des, wt;
  for (std::size_t b = 0; b < bands.desired.size(); ++b) {
    const double fup = bands.edges[2 * b + 1];
    double f = bands.edges[2 * b];
    for (;;) {
      grid.push_back(f);
      des.push_back(bands.desired[b]);
      wt.push_back(bands.weight[b]);
      const double next = f + delf;
      if (!(next <= fup)) break;
      f = next;
    }
    grid.back() = fup;
  }
  // The bands' ends on the grid, and the plain desired values and weights
  // that the finished taps are judged by.
  std::vector<int> bandEnds;
  for (std::size_t i = 1; i <= grid.size(); ++i) {
    if (i == grid.size() || des[i] != des[i - 1]) bandEnds.push_back(static_cast<int>(i));
  }
  // An even-length filter is zero at the Nyquist frequency: its last point
  // is dropped, and the problem becomes one for cos(pi f) times cosines.
  if (!odd && grid.back() > 0.5 - delf) {
    grid.pop_back();
    des.pop_back();
    wt.pop_back();
    if (bandEnds.back() > static_cast<int>(grid.size())) --bandEnds.back();
    if (bandEnds.size() > 1 && bandEnds.back() == bandEnds[bandEnds.size() - 2]) {
      bandEnds.pop_back();
    }
  }
  const std::vector<double> plainDes = des;
  const std::vector<double> plainWt = wt;
  if (!odd) {
    for (std::size_t i = 0; i < grid.size(); ++i) {
      const double change = std::cos(kPi * grid[i]);
      des[i] /= change;
      wt[i] *= change;
    }
  }
  if (static_cast<int>(grid.size()) < nfcns + 1) {
    return Fail(FirDesignStatus::NotMet, FirDesignField::Edges,
                "帯域が狭すぎて等リップル設計ができません。");
  }

  Remez global(grid, des, wt, bandEnds, nfcns, bands.desired, bands.weight, !odd);
  global.Run(Remez::Kind::Global);
  // Where the global exchange leaves its bounds apart, the local one runs
  // too; each bound is the filter's, so the better result and the higher
  // lower bound are kept.
  Remez local(grid, des, wt, bandEnds, nfcns, bands.desired, bands.weight, !odd);
  double lowerBound = global.LowerBound();
  if (!global.HasResult() || !(global.BestLargest() <= global.LowerBound() * (1.0 + 1e-4))) {
    local.Run(Remez::Kind::Local);
    lowerBound = std::max(lowerBound, local.LowerBound());
  }
  Remez& remez =
      local.HasResult() && !(global.HasResult() && global.BestLargest() <= local.BestLargest())
          ? local
          : global;
  FirDesignResult result;
  result.iterations = remez.Iterations();
  result.taps = TapsOf(remez, taps);
  if (remez.HasResult() && remez.BestLargest() <= lowerBound * 1.005) {
    // The exchange between the grid's points; its taps are kept where they
    // are the better on the grid and at the peaks of both: where the error
    // nears what doubles resolve, rebuilding the taps can lose more than
    // the peaks gain.
    Remez refined = remez;
    if (refined.Refine()) {
      std::vector<double> taps2 = TapsOf(refined, taps);
      std::vector<double> f = grid, d = plainDes, w = plainWt;
      for (const Remez::Peak& peak : refined.Peaks()) {
        f.push_back(peak.f);
        d.push_back(bands.desired[peak.band]);
        w.push_back(bands.weight[peak.band]);
      }
      const std::vector<double> now = Amplitudes(result.taps, f);
      const std::vector<double> then = Amplitudes(taps2, f);
      double nowLargest = 0.0;
      double thenLargest = 0.0;
      for (std::size_t i = 0; i < f.size(); ++i) {
        nowLargest = std::max(nowLargest, std::abs(now[i] - d[i]) * w[i]);
        thenLargest = std::max(thenLargest, std::abs(then[i] - d[i]) * w[i]);
      }
      if (thenLargest < nowLargest) result.taps = std::move(taps2);
    }
  }

  // The finished taps judged on the grid: their largest weighted error
  // must come within 0.5 % of the lower bound, or the exchange has not
  // found the best filter. The window filters with the taps rounded to
  // float: where the taps grow huge, that rounding alone breaks the bands.
  std::vector<double> rounded(result.taps.size());
  double tallest = 0.0;
  for (std::size_t i = 0; i < rounded.size(); ++i) {
    rounded[i] = static_cast<float>(result.taps[i]);
    tallest = std::max(tallest, std::abs(result.taps[i]));
  }
  double largest = 0.0;
  double largestRounded = 0.0;
  double heaviest = 0.0;
  const std::vector<double> amplitudes = Amplitudes(result.taps, grid);
  const std::vector<double> amplitudesRounded = Amplitudes(rounded, grid);
  for (std::size_t i = 0; i < grid.size(); ++i) {
    largest = std::max(largest, std::abs(amplitudes[i] - plainDes[i]) * plainWt[i]);
    largestRounded =
        std::max(largestRounded, std::abs(amplitudesRounded[i] - plainDes[i]) * plainWt[i]);
    heaviest = std::max(heaviest, plainWt[i]);
  }
  if (!remez.HasResult() || !std::isfinite(largest)) largest = INFINITY;
  result.deviation = largest;
  // Taps far above 1 mean a response that soars between the bands: a wide
  // transition next to narrow ones, or more taps than the bands can use.
  const bool soaring = !(tallest <= 1e3);
  const char* narrower = "遷移幅を狭めるか、タップ数を減らしてください。";
  if (!remez.HasResult() || !(remez.BestLargest() <= lowerBound * 1.005)) {
    // Where the best error lies below what double arithmetic resolves, a
    // wider transition only makes it smaller.
    const bool belowRounding = lowerBound < 1e-11 * heaviest;
    FirDesignResult failed =
        Fail(FirDesignStatus::NotConverged, FirDesignField::Taps,
             belowRounding ? std::string("等リップル設計が収束しませんでした（誤差が倍精度で扱える"
                                         "大きさを下回ります）。") +
                                 narrower
             : soaring ? std::string("等リップル設計が収束しませんでした（帯域の間で応答が桁外れに"
                                     "大きくなります）。") +
                             narrower
                       : std::string("等リップル設計が収束しませんでした。遷移幅を広げるか、タップ"
                                     "数を変えてください。"));
    failed.deviation = largest;
    failed.iterations = result.iterations;
    return failed;
  }
  if (params.rippleDb == 0.0 && std::max(largest, largestRounded) >= 1.0) {
    FirDesignResult notMet = Fail(
        FirDesignStatus::NotMet, FirDesignField::Taps,
        "タップ数 " + std::to_string(taps) + " ではこの帯域を満たせません（帯域内の重み付き誤差 " +
            Format("%.3g", std::max(largest, largestRounded)) +
            (soaring ? std::string("、係数の最大 ") + Format("%.3g", tallest) + "）。" + narrower
                     : std::string("）。タップ数を増やすか遷移幅を広げてください。")));
    notMet.deviation = largest;
    return notMet;
  }

  if (params.rippleDb != 0.0) {
    double passDev = 0.0;
    double stopGain = 0.0;
    MeasureBands(bands, result.taps, nfcns, passDev, stopGain);
    double roundedPassDev = 0.0;
    double roundedStopGain = 0.0;
    MeasureBands(bands, rounded, nfcns, roundedPassDev, roundedStopGain);
    passDev = std::max(passDev, roundedPassDev);
    stopGain = std::max(stopGain, roundedStopGain);
    result.rippleDb = passDev < 1.0 ? DeviationToRippleDb(passDev) : INFINITY;
    result.attenDb = -20.0 * std::log10(stopGain);
    // The dense grid sees a little more than the design grid: 1 % of the
    // ripple and 0.1 dB of attenuation are the grid's, not the filter's.
    if (result.rippleDb > params.rippleDb * 1.01 || result.attenDb < params.attenDb - 0.1) {
      FirDesignResult notMet =
          Fail(FirDesignStatus::NotMet, FirDesignField::Taps,
               "タップ数 " + std::to_string(taps) + " ではこの帯域を満たせません（通過域リップル " +
                   Format("%.3g", result.rippleDb) + " dB、阻止域減衰 " +
                   Format("%.3g", result.attenDb) +
                   " dB まで）。タップ数を増やすか遷移幅を広げてください。");
      notMet.rippleDb = result.rippleDb;
      notMet.attenDb = result.attenDb;
      notMet.deviation = result.deviation;
      return notMet;
    }
  }
  return result;
}

// firls: with bands [f1, f2] relative to the Nyquist frequency, constant
// weights W and desired gains D, the normal equations Q a = b of the cosine
// coefficients a, where q(n) = sum W [f sinc(n f)] over each band and
// Q = toeplitz(q[0..M]) + hankel(q[0..M], q[M..2M]), and
// b(n) = sum W D [f sinc(n f)] over each band (the desired gain being
// constant in a band, the linear term of firls is 0).
FirDesignResult LeastSquaresDesign(const FirDesignParams& params) {
  const Bands bands = EquirippleBands(params);
  const int taps = params.taps;
  const int m = (taps - 1) / 2;
  // Band edges relative to the Nyquist frequency, 0..1.
  std::vector<double> f;
  for (double e : bands.edges) f.push_back(2.0 * e);
  const std::size_t count = bands.desired.size();
  const auto integral = [&](int n, double gain(const Bands&, std::size_t)) {
    double sum = 0.0;
    for (std::size_t b = 0; b < count; ++b) {
      const double hi = Sinc(f[2 * b + 1] * n) * f[2 * b + 1];
      const double lo = Sinc(f[2 * b] * n) * f[2 * b];
      sum += (hi - lo) * gain(bands, b);
    }
    return sum;
  };
  std::vector<double> q(static_cast<std::size_t>(taps));
  for (int n = 0; n < taps; ++n) {
    q[static_cast<std::size_t>(n)] =
        integral(n, [](const Bands& x, std::size_t b) { return x.weight[b]; });
  }
  const Eigen::Index size = m + 1;
  Eigen::MatrixXd matrix(size, size);
  Eigen::VectorXd rhs(size);
  for (Eigen::Index k = 0; k < size; ++k) {
    for (Eigen::Index n = 0; n < size; ++n) {
      matrix(k, n) =
          q[static_cast<std::size_t>(std::abs(k - n))] + q[static_cast<std::size_t>(k + n)];
    }
    rhs(k) = integral(static_cast<int>(k),
                      [](const Bands& x, std::size_t b) { return x.weight[b] * x.desired[b]; });
  }
  Eigen::VectorXd a;
  const Eigen::LLT<Eigen::MatrixXd> llt(matrix);
  if (llt.info() == Eigen::Success && llt.rcond() >= std::numeric_limits<double>::epsilon()) {
    a = llt.solve(rhs);
  } else {
    // The system is singular to working precision: the least-squares
    // solution of least norm, as firls falls back to LAPACK's gelsy.
    a = matrix.completeOrthogonalDecomposition().solve(rhs);
  }
  FirDesignResult result;
  result.taps.resize(static_cast<std::size_t>(taps));
  // Q carries a factor 2 of the normal equations (cos^2 = (1 + cos 2x) / 2
  // with the 1/2 left out), so a holds the side taps as they are and half
  // the centre tap.
  for (int i = 0; i < taps; ++i) {
    const int k = std::abs(i - m);
    result.taps[static_cast<std::size_t>(i)] = k == 0 ? 2.0 * a(0) : a(k);
  }
  if (!std::all_of(result.taps.begin(), result.taps.end(),
                   [](double v) { return std::isfinite(v); })) {
    return Fail(FirDesignStatus::NotMet, FirDesignField::Taps,
                "最小二乗法の連立方程式が解けませんでした。帯域の幅か、タップ数を変えてください。");
  }
  return result;
}

}  // namespace

FirDesignResult DesignFir(const FirDesignParams& params) {
  if (FirDesignResult check = CheckDesignParams(params); !check.Ok()) return check;
  if (params.method == FirMethod::Equiripple) return EquirippleDesign(params);
  if (params.method == FirMethod::LeastSquares) return LeastSquaresDesign(params);

  int taps = params.taps;
  double beta = params.beta;
  if (params.window == FirWindow::Kaiser && params.kaiserEstimate) {
    const KaiserOrder order =
        EstimateKaiserOrder(params.attenDb, params.transitionHz / (params.fs / 2.0));
    taps = order.taps;
    beta = order.beta;
    if (NeedsOddTaps(params.band) && taps % 2 == 0) ++taps;
    if (taps > fw::kMaxTaps) {
      return Fail(FirDesignStatus::NotMet, FirDesignField::Transition,
                  "この減衰量と遷移幅には " + std::to_string(taps) +
                      " タップが要ります（400 まで）。遷移幅を広げるか減衰量を減らしてください。");
    }
  }
  FirDesignResult result;
  result.taps = WindowDesign(params, taps, beta);
  // A window that is zero on every tap (Hann and Blackman of 2 taps) leaves
  // nothing to scale: refused here rather than as NaN taps at the write.
  const bool allZero = std::all_of(result.taps.begin(), result.taps.end(),
                                   [](double v) { return v == 0.0 || !std::isfinite(v); });
  if (allZero) {
    static constexpr const char* kNames[] = {"矩形", "Hann", "Hamming", "Blackman", "Kaiser"};
    return Fail(
        FirDesignStatus::NotMet, FirDesignField::Taps,
        std::string(kNames[static_cast<int>(params.window)]) + " 窓の " + std::to_string(taps) +
            " タップでは係数がすべて 0 になります。タップ数を増やすか、別の窓を選んでください。");
  }
  result.beta = params.window == FirWindow::Kaiser ? beta : 0.0;
  return result;
}

namespace {

struct Word {
  const char* word;
  int value;
};
constexpr Word kBandWords[] = {{"lowpass", 0}, {"highpass", 1}, {"bandpass", 2}, {"bandstop", 3}};
constexpr Word kWindowWords[] = {
    {"rectangular", 0}, {"hann", 1}, {"hamming", 2}, {"blackman", 3}, {"kaiser", 4}};

}  // namespace

bool ParseFirBand(const std::string& word, FirBand& band) {
  for (const Word& w : kBandWords) {
    if (word == w.word) {
      band = static_cast<FirBand>(w.value);
      return true;
    }
  }
  return false;
}

bool ParseFirWindow(const std::string& word, FirWindow& window) {
  for (const Word& w : kWindowWords) {
    if (word == w.word) {
      window = static_cast<FirWindow>(w.value);
      return true;
    }
  }
  return false;
}

const char* FirBandWord(FirBand band) { return kBandWords[static_cast<int>(band)].word; }
const char* FirWindowWord(FirWindow window) { return kWindowWords[static_cast<int>(window)].word; }

std::string DesignName(const FirDesignParams& params, int taps) {
  static constexpr const char* kBandNames[] = {"ローパス", "ハイパス", "バンドパス",
                                               "バンドストップ"};
  static constexpr const char* kWindowNames[] = {"矩形", "Hann", "Hamming", "Blackman", "Kaiser"};
  std::string name = kBandNames[static_cast<int>(params.band)];
  if (params.method == FirMethod::Equiripple) {
    name += " 等リップル";
  } else if (params.method == FirMethod::LeastSquares) {
    name += " 最小二乗法";
  } else {
    name += " 窓関数法 ";
    name += kWindowNames[static_cast<int>(params.window)];
  }
  return name + " " + std::to_string(taps) + " タップ";
}

}  // namespace dsp
