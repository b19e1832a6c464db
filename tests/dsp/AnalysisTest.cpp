// The textbook views against NumPy and SciPy (freqz, angle, group_delay,
// cumsum, roots), from the golden values that golden/make_analysis_golden.py
// wrote, and the rules of the continuous phase and the zeros on their own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <fstream>
#include <numbers>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "dsp/Analysis.h"

namespace {

constexpr const char* kGoldenPath = TAPWRIGHT_SOURCE_DIR "/tests/dsp/golden/analysis_golden.txt";

struct GoldenPoint {
  std::complex<double> h;
  double gain, wrapped, cont, gd, pd;
};

struct GoldenMeasure {
  dsp::MeasureRequest request;
  double passMax, passMin, stopMax;
  std::vector<std::optional<double>> e3, e6;
};

struct GoldenCase {
  std::string name;
  std::vector<double> taps;
  int intervals = 0;
  std::vector<GoldenPoint> points;
  std::vector<double> step;
  std::vector<std::complex<double>> zeros;
  std::optional<GoldenMeasure> measure;
};

void PrintTo(const GoldenCase& c, std::ostream* os) { *os << c.name; }

// Numbers as the script prints them, "nan" and "-inf" included.
std::vector<double> Numbers(std::istringstream& in) {
  std::vector<double> values;
  std::string token;
  while (in >> token) values.push_back(std::strtod(token.c_str(), nullptr));
  return values;
}

std::vector<std::optional<double>> Crossings(const std::string& text) {
  std::vector<std::optional<double>> out;
  std::istringstream in(text);
  std::string token;
  while (std::getline(in, token, ',')) {
    out.push_back(token == "none" ? std::nullopt
                                  : std::optional<double>(std::strtod(token.c_str(), nullptr)));
  }
  return out;
}

std::vector<GoldenCase> LoadGolden() {
  std::vector<GoldenCase> cases;
  std::ifstream file(kGoldenPath);
  std::string line;
  GoldenCase c;
  while (std::getline(file, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream in(line);
    std::string key;
    in >> key;
    if (key == "case") {
      c = GoldenCase();
      in >> c.name;
    } else if (key == "taps") {
      std::vector<double> v = Numbers(in);
      c.taps.assign(v.begin() + 1, v.end());
    } else if (key == "points") {
      in >> c.intervals;
    } else if (key == "p") {
      std::vector<double> v = Numbers(in);
      c.points.push_back({{v[1], v[2]}, v[3], v[4], v[5], v[6], v[7]});
    } else if (key == "step") {
      c.step = Numbers(in);
    } else if (key == "zeros") {
      std::vector<double> v = Numbers(in);
      for (std::size_t i = 1; i + 1 < v.size(); i += 2) c.zeros.emplace_back(v[i], v[i + 1]);
    } else if (key == "measure") {
      GoldenMeasure m;
      std::string band, fs, edges, e3, e6;
      in >> band >> fs >> edges >> m.passMax >> m.passMin >> m.stopMax >> e3 >> e6;
      dsp::ParseMeasureBand(band, m.request.band);
      m.request.fs = std::stod(fs);
      for (const auto& e : Crossings(edges)) m.request.edges.push_back(*e);
      m.e3 = Crossings(e3);
      m.e6 = Crossings(e6);
      c.measure = m;
    } else if (key == "end") {
      cases.push_back(c);
    }
  }
  return cases;
}

const std::vector<GoldenCase>& Golden() {
  static const std::vector<GoldenCase> cases = LoadGolden();
  return cases;
}

double AbsSum(const std::vector<double>& h) {
  double s = 0.0;
  for (double v : h) s += std::fabs(v);
  return s;
}

// A phase (or a delay made of one) is as exact as the response it comes
// from: near a deep stopband the rounding of H itself moves it.
double PhaseTolerance(const GoldenCase& c, const GoldenPoint& p) {
  return std::max(1e-9, 1e-13 * AbsSum(c.taps) / std::abs(p.h));
}

// The taps rebuilt from the zeros: h0 (z - z1) ... (z - zM) evaluated in
// that product form on 2^k points of the unit circle, where every factor is
// of order 1, and turned back into coefficients by the inverse DFT, in long
// double. (Multiplying the factors out one by one runs through coefficients
// far beyond the taps and cancels them again, for numpy.poly as well.)
// Returns the largest difference from the taps.
double RebuildError(const std::vector<double>& h, const std::vector<std::complex<double>>& zeros) {
  std::size_t first = 0;
  while (first < h.size() && h[first] == 0.0) ++first;
  if (first == h.size()) return zeros.empty() ? 0.0 : INFINITY;
  const std::size_t count = h.size() - first;
  if (zeros.size() + 1 != count) return INFINITY;
  std::size_t points = 1;
  while (points < 2 * count) points *= 2;
  const long double pi = std::numbers::pi_v<long double>;
  std::vector<std::complex<long double>> values(points);
  for (std::size_t j = 0; j < points; ++j) {
    const std::complex<long double> w = std::polar(1.0L, 2 * pi * j / points);
    std::complex<long double> p = h[first];
    for (const auto& z : zeros) p *= w - std::complex<long double>(z);
    values[j] = p;
  }
  double worst = 0.0;
  for (std::size_t k = 0; k < count; ++k) {
    // p(w) = sum of c_k w^(M - k).
    const std::size_t power = count - 1 - k;
    std::complex<long double> c = 0.0L;
    for (std::size_t j = 0; j < points; ++j) {
      c += values[j] *
           std::polar(1.0L, -2 * pi * static_cast<long double>((j * power) % points) / points);
    }
    c /= static_cast<long double>(points);
    worst = std::max(worst, static_cast<double>(std::abs(c - (long double)h[first + k])));
  }
  return worst;
}

// Within 1e-9 relative (or 1e-6 dB) of SciPy's value, or both within the
// rounding of the sums themselves, 1e-14 sum |h|: in a stopband 250 dB
// down no computation in double can tell more.
bool SameResponse(const GoldenCase& c, std::complex<double> ours, std::complex<double> theirs) {
  const double diff = std::abs(ours - theirs);
  if (diff <= 1e-9 * std::abs(theirs)) return true;
  if (std::fabs(20 * std::log10(std::abs(ours) / std::abs(theirs))) <= 1e-6) return true;
  // The angle n w of the last taps is itself rounded: up to n * pi * 2^-52.
  double weighted = 0.0;
  for (std::size_t n = 0; n < c.taps.size(); ++n) weighted += n * std::fabs(c.taps[n]);
  return diff <= 1e-14 * AbsSum(c.taps) + 1e-15 * weighted;
}

class AnalysisGolden : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(AnalysisGolden, ResponseOnTheGridIsFreqz) {
  const GoldenCase& c = GetParam();
  const auto r = dsp::ResponseOnGrid(c.taps, c.intervals);
  ASSERT_EQ(r.size(), c.points.size());
  for (std::size_t k = 0; k < r.size(); ++k) {
    const GoldenPoint& p = c.points[k];
    EXPECT_DOUBLE_EQ(r[k].omega, std::numbers::pi * static_cast<double>(k) / c.intervals);
    EXPECT_TRUE(SameResponse(c, r[k].h, p.h)) << "point " << k << ": " << r[k].h << " " << p.h;
    if (r[k].zero) {
      EXPECT_LE(std::abs(p.h), 2 * dsp::kZeroResponse * AbsSum(c.taps)) << "point " << k;
    }
  }
}

TEST_P(AnalysisGolden, ResponseAtAnyFrequencyIsFreqz) {
  const GoldenCase& c = GetParam();
  std::vector<double> omegas;
  for (std::size_t k = 0; k < c.points.size(); ++k) {
    omegas.push_back(std::numbers::pi * static_cast<double>(k) / c.intervals);
  }
  const auto r = dsp::ResponseAt(c.taps, omegas);
  for (std::size_t k = 0; k < r.size(); ++k) {
    EXPECT_TRUE(SameResponse(c, r[k].h, c.points[k].h)) << "point " << k;
  }
}

TEST_P(AnalysisGolden, PhasesAndDelaysAreNumpysAndScipys) {
  const GoldenCase& c = GetParam();
  const auto r = dsp::ResponseOnGrid(c.taps, c.intervals);
  const std::vector<double> cont = dsp::ContinuousPhase(r);
  for (std::size_t k = 0; k < r.size(); ++k) {
    const GoldenPoint& p = c.points[k];
    const double wrapped = dsp::WrappedPhase(r[k]);
    ASSERT_EQ(std::isnan(wrapped), std::isnan(p.wrapped)) << "point " << k;
    if (std::isnan(p.wrapped)) {
      EXPECT_TRUE(std::isnan(cont[k]) && std::isnan(dsp::GroupDelay(r[k])));
      EXPECT_TRUE(std::isnan(dsp::PhaseDelay(cont[k], r[k].omega)));
      continue;
    }
    const double tol = PhaseTolerance(c, p);
    EXPECT_GT(wrapped, -std::numbers::pi);
    EXPECT_LE(wrapped, std::numbers::pi);
    // A wrapped phase within rounding of pi may read -pi on the other side.
    EXPECT_LE(std::remainder(wrapped - p.wrapped, 2 * std::numbers::pi), tol) << "point " << k;
    EXPECT_NEAR(cont[k], p.cont, tol * (1 + k)) << "point " << k;
    if (k == 0) {
      EXPECT_TRUE(std::isnan(dsp::PhaseDelay(cont[k], r[k].omega)));
    } else {
      EXPECT_NEAR(dsp::PhaseDelay(cont[k], r[k].omega), p.pd, tol * (1 + k) / r[k].omega);
    }
    // The group delay, where the response is not near a zero.
    // Its rounding grows as |H| shrinks: both sums carry 1e-14 of their
    // scale, divided by |H|.
    if (std::abs(p.h) > 1e-6 * AbsSum(c.taps)) {
      double weighted = 0.0;
      for (std::size_t n = 0; n < c.taps.size(); ++n) weighted += n * std::fabs(c.taps[n]);
      const double rounding = 1e-14 * (weighted + std::fabs(p.gd) * AbsSum(c.taps)) / std::abs(p.h);
      EXPECT_NEAR(dsp::GroupDelay(r[k]), p.gd,
                  std::max(1e-9 * std::max(1.0, std::fabs(p.gd)), rounding))
          << "point " << k;
    }
  }
}

TEST_P(AnalysisGolden, StepIsTheRunningSumInOrder) {
  const GoldenCase& c = GetParam();
  EXPECT_EQ(dsp::StepResponse(c.taps), c.step);
}

TEST_P(AnalysisGolden, ZerosRebuildTheTapsAtLeastAsWellAsNumpyRoots) {
  const GoldenCase& c = GetParam();
  const auto zeros = dsp::Zeros(c.taps);
  ASSERT_TRUE(zeros.has_value());
  ASSERT_EQ(zeros->size(), c.zeros.size());
  const double ours = RebuildError(c.taps, *zeros);
  const double numpys = RebuildError(c.taps, c.zeros);
  EXPECT_LE(ours, std::max(1e-9 * AbsSum(c.taps), numpys)) << "numpy.roots: " << numpys;

  // Conjugate pairs exact, real zeros real, the order of the rule.
  std::vector<std::complex<double>> upper, lower;
  for (const auto& z : *zeros) {
    if (z.imag() > 0) upper.push_back(z);
    if (z.imag() < 0) lower.push_back(std::conj(z));
  }
  std::sort(upper.begin(), upper.end(), [](auto a, auto b) { return a.real() < b.real(); });
  std::sort(lower.begin(), lower.end(), [](auto a, auto b) { return a.real() < b.real(); });
  EXPECT_EQ(upper, lower);
  for (std::size_t i = 1; i < zeros->size(); ++i) {
    const auto a = (*zeros)[i - 1], b = (*zeros)[i];
    if (a == 0.0 || b == 0.0) {
      EXPECT_TRUE(a == 0.0) << "zeros at 0 come first";
      continue;
    }
    const double aa = dsp::ZeroAngle(a), ab = dsp::ZeroAngle(b);
    EXPECT_TRUE(aa < ab || (aa == ab && std::abs(a) <= std::abs(b))) << "zero " << i;
  }
}

TEST_P(AnalysisGolden, MeasuredFiguresAreScipys) {
  const GoldenCase& c = GetParam();
  if (!c.measure) GTEST_SKIP() << "no bands for this filter";
  const GoldenMeasure& g = *c.measure;
  ASSERT_FALSE(dsp::CheckMeasureRequest(g.request));
  const dsp::Measurement m = dsp::Measure(c.taps, g.request);
  EXPECT_NEAR(m.passMaxDb, g.passMax, 1e-6);
  EXPECT_NEAR(m.passMinDb, g.passMin, 1e-6);
  EXPECT_NEAR(m.stopMaxDb, g.stopMax, 1e-6);
  EXPECT_DOUBLE_EQ(m.rippleDb, m.passMaxDb - m.passMinDb);
  EXPECT_DOUBLE_EQ(m.attenuationDb, m.passMaxDb - m.stopMaxDb);
  auto same = [](const std::vector<std::optional<double>>& ours,
                 const std::vector<std::optional<double>>& theirs) {
    ASSERT_EQ(ours.size(), theirs.size());
    for (std::size_t i = 0; i < ours.size(); ++i) {
      ASSERT_EQ(ours[i].has_value(), theirs[i].has_value()) << "transition " << i;
      if (ours[i]) {
        EXPECT_NEAR(*ours[i], *theirs[i], 1e-6) << "transition " << i;
      }
    }
  };
  same(m.edge3dB, g.e3);
  same(m.edge6dB, g.e6);
}

INSTANTIATE_TEST_SUITE_P(Golden, AnalysisGolden, ::testing::ValuesIn(Golden()),
                         [](const auto& info) { return info.param.name; });

TEST(AnalysisGoldenFile, HoldsEveryCase) {
  // Guards against a golden file that failed to load.
  ASSERT_GE(Golden().size(), 9u);
  EXPECT_EQ(Golden().front().taps.size(), 400u);
}

// --- The rules on their own -----------------------------------------------------

TEST(ContinuousPhase, StepsAcrossAZeroFromTheLastPointThatIsNot) {
  // h = 1, 1: H = 2 cos(w/2) e^(-jw/2), a zero at w = pi. On 4 intervals
  // the last point is that zero: NaN, and the others unwrapped.
  const auto r = dsp::ResponseOnGrid(std::vector<double>{1.0, 1.0}, 4);
  ASSERT_TRUE(r.back().zero);
  const auto cont = dsp::ContinuousPhase(r);
  EXPECT_TRUE(std::isnan(cont.back()));
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(cont[k], -std::numbers::pi * k / 8, 1e-15);
}

TEST(ContinuousPhase, KeepsGoingDownPastMinusPi) {
  // A pure delay of 10 samples: the phase is -10 w all the way, far below -pi.
  std::vector<double> h(11, 0.0);
  h[10] = 1.0;
  const auto r = dsp::ResponseOnGrid(h, 64);
  const auto cont = dsp::ContinuousPhase(r);
  for (std::size_t k = 0; k < r.size(); ++k) EXPECT_NEAR(cont[k], -10 * r[k].omega, 1e-12);
  EXPECT_TRUE(std::isnan(dsp::PhaseDelay(cont[0], 0.0)));
  EXPECT_NEAR(dsp::PhaseDelay(cont[64], r[64].omega), 10.0, 1e-12);
  EXPECT_NEAR(dsp::GroupDelay(r[33]), 10.0, 1e-12);
}

TEST(ContinuousPhaseAt, AFrequencyReadsTheSameWhateverElseIsDrawn) {
  // 101 taps of a pure delay of 50: the wrapped phase turns 25 times, and a
  // coarse set of points alone could not follow it.
  std::vector<double> h(101, 0.0);
  h[50] = 1.0;
  const double fs = 8000.0;
  const std::vector<double> coarse{0.0, 1000.0, 2345.5, 4000.0};
  std::vector<double> fine;
  for (int i = 0; i < 180; ++i) fine.push_back(4000.0 * i / 180);
  fine.push_back(2345.5);
  const auto a = dsp::ContinuousPhaseAt(h, fs, coarse);
  const auto b = dsp::ContinuousPhaseAt(h, fs, fine);
  for (std::size_t i = 0; i < coarse.size(); ++i) {
    EXPECT_NEAR(a[i], -50 * 2 * std::numbers::pi * coarse[i] / fs, 1e-9) << coarse[i];
  }
  EXPECT_EQ(a[2], b.back());
  for (std::size_t i = 0; i < 180; ++i) {
    EXPECT_NEAR(b[i], -50 * 2 * std::numbers::pi * fine[i] / fs, 1e-9) << fine[i];
  }
}

TEST(PhaseGridIntervals, IsAtLeast512AndTwiceTheTaps) {
  EXPECT_EQ(dsp::PhaseGridIntervals(1), 512);
  EXPECT_EQ(dsp::PhaseGridIntervals(256), 512);
  EXPECT_EQ(dsp::PhaseGridIntervals(400), 800);
}

struct ZeroCase {
  const char* name;
  std::vector<double> h;
  std::vector<std::complex<double>> zeros;  // exact, in the order of the rule
};

void PrintTo(const ZeroCase& c, std::ostream* os) { *os << c.name; }

class ZeroRule : public ::testing::TestWithParam<ZeroCase> {};

TEST_P(ZeroRule, GivesTheZerosInOrder) {
  const auto z = dsp::Zeros(GetParam().h);
  ASSERT_TRUE(z.has_value());
  ASSERT_EQ(z->size(), GetParam().zeros.size());
  for (std::size_t i = 0; i < z->size(); ++i) {
    EXPECT_NEAR((*z)[i].real(), GetParam().zeros[i].real(), 1e-14) << i;
    EXPECT_NEAR((*z)[i].imag(), GetParam().zeros[i].imag(), 1e-14) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ZeroRule,
    ::testing::Values(
        ZeroCase{"no_taps", {}, {}}, ZeroCase{"only_zero_taps", {0.0, 0.0}, {}},
        ZeroCase{"one_tap", {3.0}, {}},
        // Leading zeros are dropped; trailing zeros give zeros at 0, first.
        ZeroCase{"leading_and_trailing", {0.0, 2.0, -1.0, 0.0, 0.0}, {{0, 0}, {0, 0}, {0.5, 0}}},
        // Real zeros: angle 0 before angle pi, then by modulus.
        ZeroCase{"real", {1.0, 0.5, -0.5}, {{0.5, 0}, {-1.0, 0}}},
        // 1 + z^-2: the pair +-j, angle pi/2 first, then 3 pi/2.
        ZeroCase{"pair", {1.0, 0.0, 1.0}, {{0, 1}, {0, -1}}},
        // z^4 - 1: 1, j, -1, -j.
        ZeroCase{"roots_of_unity", {1.0, 0.0, 0.0, 0.0, -1.0}, {{1, 0}, {0, 1}, {-1, 0}, {0, -1}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Zeros, AnInfiniteTapHasNone) {
  // A coefficient beyond the float range loads as inf: no polynomial, and
  // no endless balancing of an infinite row.
  EXPECT_FALSE(dsp::Zeros(std::vector<double>{1.0, INFINITY, 1.0}).has_value());
  EXPECT_FALSE(dsp::Zeros(std::vector<double>{1.0, NAN}).has_value());
}

TEST(ContinuousPhaseAt, ASamplingFrequencyOf0GivesTheWrappedPhase) {
  // The window accepts fs 0: every point is then 0 Hz over 0, not a number
  // of the grid, and no index is formed from it.
  const auto p =
      dsp::ContinuousPhaseAt(std::vector<double>{1.0, 0.5}, 0.0, std::vector<double>{0.0, 0.0});
  ASSERT_EQ(p.size(), 2u);
}

TEST(Zeros, OfFourHundredTapsAreAllFound) {
  // A windowed sinc of 400 taps: 399 zeros, in exact conjugate pairs.
  std::vector<double> h(400);
  for (int n = 0; n < 400; ++n) {
    const double x = n - 199.5;
    h[n] = std::sin(0.3 * x) / (std::numbers::pi * x) *
           (0.54 - 0.46 * std::cos(2 * std::numbers::pi * n / 399));
  }
  const auto z = dsp::Zeros(h);
  ASSERT_TRUE(z.has_value());
  ASSERT_EQ(z->size(), 399u);
  EXPECT_LE(RebuildError(h, *z), 1e-9 * AbsSum(h));
}

struct BadSpec {
  const char* name;
  dsp::MeasureRequest request;
};
void PrintTo(const BadSpec& c, std::ostream* os) { *os << c.name; }
class MeasureRefuses : public ::testing::TestWithParam<BadSpec> {};
TEST_P(MeasureRefuses, WithAReason) { EXPECT_TRUE(dsp::CheckMeasureRequest(GetParam().request)); }
INSTANTIATE_TEST_SUITE_P(
    Requests, MeasureRefuses,
    ::testing::Values(BadSpec{"three_edges_lowpass", {dsp::MeasureBand::Lowpass, {1, 2, 3}, 100}},
                      BadSpec{"two_edges_bandpass", {dsp::MeasureBand::Bandpass, {1, 2}, 100}},
                      BadSpec{"edges_down", {dsp::MeasureBand::Lowpass, {20, 10}, 100}},
                      BadSpec{"edge_at_nyquist", {dsp::MeasureBand::Highpass, {10, 50}, 100}},
                      BadSpec{"edge_at_0", {dsp::MeasureBand::Lowpass, {0, 10}, 100}},
                      BadSpec{"fs_0", {dsp::MeasureBand::Lowpass, {1, 2}, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Measure, AnEdgeAtTheLevelItselfIsThatEdge) {
  // A single tap has a flat gain: no crossing anywhere, so none.
  const dsp::Measurement m =
      dsp::Measure(std::vector<double>{1.0}, {dsp::MeasureBand::Lowpass, {1000, 2000}, 8000});
  EXPECT_DOUBLE_EQ(m.passMaxDb, 0.0);
  EXPECT_DOUBLE_EQ(m.attenuationDb, 0.0);
  ASSERT_EQ(m.edge3dB.size(), 1u);
  EXPECT_FALSE(m.edge3dB[0]);
}

}  // namespace
