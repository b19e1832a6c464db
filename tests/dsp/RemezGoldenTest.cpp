// The equiripple design against SciPy's remez on several hundred designs,
// from the table that golden/make_remez_golden.py wrote: where SciPy's taps
// meet the bands, ours do too, with a weighted error at most 1 % above
// SciPy's; whatever is not refused meets its bands, in double and with the
// taps rounded to float.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "dsp/FirDesign.h"

namespace {

constexpr const char* kTablePath = TAPWRIGHT_SOURCE_DIR "/tests/dsp/golden/remez_golden.txt";

struct RemezCase {
  std::string line;
  dsp::FirDesignParams params;
  std::string scipy;  // meets, misses, fails
  double scipyError = 0.0;
};

void PrintTo(const RemezCase& c, std::ostream* os) { *os << c.line; }

std::vector<RemezCase> Table() {
  std::vector<RemezCase> cases;
  std::ifstream in(kTablePath);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    RemezCase c;
    c.line = line;
    std::string band, edges;
    fields >> band >> c.params.taps >> c.params.fs >> edges >> c.params.rippleDb >>
        c.params.attenDb >> c.scipy >> c.scipyError;
    dsp::ParseFirBand(band, c.params.band);
    c.params.method = dsp::FirMethod::Equiripple;
    std::istringstream list(edges);
    for (std::string e; std::getline(list, e, ',');) c.params.edges.push_back(std::stod(e));
    cases.push_back(c);
  }
  return cases;
}

// The largest weighted error over the bands (weights 1 / the allowed
// deviation, or 1), on 4000 points per band as the generator measures it,
// by Horner's rule on exp(-j w).
double WeightedError(const std::vector<double>& h, const dsp::FirDesignParams& p) {
  std::vector<double> e{0.0};
  e.insert(e.end(), p.edges.begin(), p.edges.end());
  e.push_back(p.fs / 2.0);
  const bool pass0 = p.band == dsp::FirBand::Lowpass || p.band == dsp::FirBand::Bandstop;
  double passWeight = 1.0;
  double stopWeight = 1.0;
  if (p.rippleDb != 0.0) {
    const double g = std::pow(10.0, p.rippleDb / 20.0);
    passWeight = (g + 1.0) / (g - 1.0);
    stopWeight = std::pow(10.0, p.attenDb / 20.0);
  }
  double worst = 0.0;
  for (std::size_t b = 0; b + 1 < e.size(); b += 2) {
    const bool pass = ((b / 2) % 2 == 0) == pass0;
    for (int i = 0; i < 4000; ++i) {
      const double f = e[b] + (e[b + 1] - e[b]) * i / 3999.0;
      const std::complex<double> z = std::polar(1.0, -2.0 * std::numbers::pi * f / p.fs);
      std::complex<double> sum = 0.0;
      for (std::size_t n = h.size(); n-- > 0;) sum = sum * z + h[n];
      const double m = std::abs(sum);
      worst = std::max(worst, pass ? passWeight * std::abs(m - 1.0) : stopWeight * m);
    }
  }
  return worst;
}

class RemezGoldenTest : public ::testing::TestWithParam<RemezCase> {};

TEST_P(RemezGoldenTest, MeetsWhereSciPyMeetsAndNeverPassesBrokenTaps) {
  const RemezCase& c = GetParam();
  const dsp::FirDesignResult r = dsp::DesignFir(c.params);
  if (c.scipy == "meets") {
    ASSERT_TRUE(r.Ok()) << r.reason;
  }
  if (!r.Ok()) {
    EXPECT_TRUE(r.status == dsp::FirDesignStatus::NotMet ||
                r.status == dsp::FirDesignStatus::NotConverged)
        << r.reason;
    EXPECT_TRUE(r.taps.empty());
    EXPECT_FALSE(r.reason.empty());
    return;
  }
  const double error = WeightedError(r.taps, c.params);
  if (c.scipy == "meets") {
    EXPECT_LE(error, c.scipyError * 1.01);
  }
  std::vector<double> rounded(r.taps.begin(), r.taps.end());
  for (double& v : rounded) v = static_cast<float>(v);
  // With a ripple and an attenuation the design checks them on its own
  // dense grid (a 1 % ripple and 0.1 dB margin); without, the bands hold
  // within an error of 1.
  const double allowed = c.params.rippleDb != 0.0 ? 1.05 : 1.0;
  EXPECT_LT(error, allowed);
  EXPECT_LT(WeightedError(rounded, c.params), allowed);
}

INSTANTIATE_TEST_SUITE_P(SciPy, RemezGoldenTest, ::testing::ValuesIn(Table()));

TEST(RemezGoldenTable, HoldsDesignsOfEveryKind) {
  // Guards against a table that failed to load.
  const std::vector<RemezCase> cases = Table();
  ASSERT_FALSE(cases.empty());
  EXPECT_TRUE(std::any_of(cases.begin(), cases.end(),
                          [](const RemezCase& c) { return c.scipy == "meets"; }));
  EXPECT_TRUE(std::any_of(cases.begin(), cases.end(),
                          [](const RemezCase& c) { return c.scipy == "misses"; }));
}

}  // namespace
