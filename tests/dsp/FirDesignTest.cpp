// The designs against SciPy's firwin and remez, from the golden values that
// golden/make_design_golden.py wrote.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "dsp/FirDesign.h"

namespace {

// The path is built from the source directory at compile time, so the tests find the file from
// whatever directory they are run in.
constexpr const char* kGoldenPath = TAPWRIGHT_SOURCE_DIR "/tests/dsp/golden/design_golden.txt";

// MatchesSciPy reads status first and looks at expect only when the design should succeed. The two
// can disagree: SciPy may have failed where this design must still deliver, and then h is not
// compared.
struct GoldenCase {
  std::string name;
  dsp::FirDesignParams params;
  std::string expect;  // what SciPy did: ok, notmet, scipy-failed
  std::string status;  // what the design must say: ok, notmet
  std::vector<double> h;
};

// GoogleTest calls this to describe a parameter in its output; without it a struct like this is
// dumped as raw bytes. It must stay in the namespace of GoldenCase to be found.
void PrintTo(const GoldenCase& c, std::ostream* os) { *os << c.name; }

// Reading stops at the first token that is not a number, and that token and whatever follows are
// left out. An empty text gives an empty vector.
std::vector<double> Numbers(std::istringstream& in) {
  std::vector<double> values;
  double v = 0.0;
  while (in >> v) values.push_back(v);
  return values;
}

// Every field is fetched with at(), so a case that lacks one throws instead of running with a
// default value.
dsp::FirDesignParams ReadParams(const std::map<std::string, std::string>& fields) {
  dsp::FirDesignParams params;
  dsp::ParseFirBand(fields.at("band"), params.band);
  const std::string& method = fields.at("method");
  // Any word other than remez or ls means the window method.
  params.method = method == "remez" ? dsp::FirMethod::Equiripple
                  : method == "ls"  ? dsp::FirMethod::LeastSquares
                                    : dsp::FirMethod::Window;
  // The window word matters to the window method alone, so for the other methods params.window
  // keeps its default.
  if (params.method == dsp::FirMethod::Window)
    dsp::ParseFirWindow(fields.at("window"), params.window);
  params.beta = std::stod(fields.at("beta"));
  params.taps = std::stoi(fields.at("taps"));
  params.fs = std::stod(fields.at("fs"));
  std::istringstream edges(fields.at("edges"));
  params.edges = Numbers(edges);
  params.rippleDb = std::stod(fields.at("ripple"));
  params.attenDb = std::stod(fields.at("atten"));
  params.transitionHz = std::stod(fields.at("width"));
  // A positive width is what marks a case as a Kaiser estimate; a width of 0 leaves the estimate
  // off.
  params.kaiserEstimate = params.transitionHz > 0.0;
  return params;
}

// The golden file: the design cases, and the helper lines by their keyword.
struct Golden {
  std::vector<GoldenCase> cases;
  // Each inner vector is one line of the file, arguments first and SciPy's results last: {x,
  // value} for i0, one argument and one result for kaiserBeta, two arguments and one result for
  // kaiserAtten, and two arguments, then taps and beta, for kaiserOrd.
  std::vector<std::vector<double>> i0, kaiserBeta, kaiserAtten, kaiserOrd;
  // Each entry holds the window's word and then its tap count, its parameter and the samples
  // themselves.
  std::vector<std::pair<std::string, std::vector<double>>> windows;
};

// The file is parsed once, on first use, and the result lives until the program ends, so
// references into it stay valid. A file that cannot be opened yields empty tables rather than an
// error here; FileHoldsEveryBandAndMethod and the first assertion of HelpersMatchSciPy turn that
// into a failure.
const Golden& LoadGolden() {
  static const Golden golden = [] {
    Golden g;
    std::ifstream file(kGoldenPath);
    std::string line;
    // The key and value lines of one case gather here until its end line, so their order within
    // the case does not matter.
    std::map<std::string, std::string> fields;
    while (std::getline(file, line)) {
      if (line.empty() || line[0] == '#') continue;
      std::istringstream in(line);
      std::string key;
      in >> key;
      std::string rest;
      // Skipping the blanks after the key makes rest start at the value, while blanks inside the
      // value are kept for Numbers. A line with a key alone leaves rest empty.
      std::getline(in >> std::ws, rest);
      std::istringstream values(rest);
      if (key == "end") {
        GoldenCase c;
        c.name = fields.at("case");
        c.params = ReadParams(fields);
        c.expect = fields.at("expect");
        c.status = fields.at("status");
        std::istringstream h(fields.at("h"));
        std::vector<double> numbers = Numbers(h);
        // The first number on the h line is not a tap and is skipped, so the line must hold at
        // least one number.
        c.h.assign(numbers.begin() + 1, numbers.end());
        g.cases.push_back(std::move(c));
        // Without this, a field missing from the next case would silently take this case's value
        // instead of making at() throw.
        fields.clear();
      } else if (key == "i0") {
        g.i0.push_back(Numbers(values));
      } else if (key == "kaiser_beta") {
        g.kaiserBeta.push_back(Numbers(values));
      } else if (key == "kaiser_atten") {
        g.kaiserAtten.push_back(Numbers(values));
      } else if (key == "kaiserord") {
        g.kaiserOrd.push_back(Numbers(values));
      } else if (key == "get_window") {
        std::string name;
        values >> name;
        g.windows.emplace_back(name, Numbers(values));
      } else {
        // Any other keyword becomes a field of the current case, and a repeated one overwrites the
        // earlier value. A misspelt keyword shows up only when ReadParams or the end branch misses
        // the right one.
        fields[key] = rest;
      }
    }
    return g;
  }();
  return golden;
}

std::vector<GoldenCase> Cases() { return LoadGolden().cases; }

// |H(f)| by the literal sum, f in Hz.
double Magnitude(const std::vector<double>& h, double f, double fs) {
  // The sum is evaluated directly for each frequency, without any help from the design code, so an
  // error there cannot hide itself here.
  double re = 0.0;
  double im = 0.0;
  for (std::size_t n = 0; n < h.size(); ++n) {
    // For taps 0.5, 0.5 at fs / 4 the angles are 0 and pi / 2, so re is 0.5, im is -0.5 and the
    // magnitude about 0.707.
    const double a = 2.0 * std::numbers::pi * f / fs * static_cast<double>(n);
    re += h[n] * std::cos(a);
    im -= h[n] * std::sin(a);
  }
  return std::hypot(re, im);
}

// The limits are in Hz, desired is exactly 0 or 1, and weight multiplies the absolute error, so
// that errors in different bands can be compared.
struct Band {
  double lo, hi, desired, weight;
};

// The bands of an equiripple design in Hz, with the weights the design uses.
std::vector<Band> BandsOf(const dsp::FirDesignParams& params) {
  // Putting 0 in front and fs / 2 at the end makes consecutive pairs the bands. Edges 3000, 4000
  // at fs 22050 give 0 to 3000 and 4000 to 11025, and the gap between them is the transition,
  // where nothing is measured. The caller must supply two edges for lowpass and highpass and four
  // for bandpass and bandstop; a single cutoff of a window design does not fit.
  std::vector<double> e{0.0};
  e.insert(e.end(), params.edges.begin(), params.edges.end());
  e.push_back(params.fs / 2.0);
  std::vector<double> desired;
  switch (params.band) {
    case dsp::FirBand::Lowpass:
      desired = {1, 0};
      break;
    case dsp::FirBand::Highpass:
      desired = {0, 1};
      break;
    case dsp::FirBand::Bandpass:
      desired = {0, 1, 0};
      break;
    case dsp::FirBand::Bandstop:
      desired = {1, 0, 1};
      break;
  }
  // Each band weighs 1 / its allowed deviation.
  double passWeight = 1.0;
  // With no ripple target both weights stay 1 and the bands count equally.
  double stopWeight = 1.0;
  if (params.rippleDb != 0.0) {
    // The ripple is the ratio of largest to smallest passband gain, g = (1 + d) / (1 - d), which
    // gives 1 / d = (g + 1) / (g - 1). For 0.5 dB, g is about 1.0593 and the weight about 34.8;
    // for 50 dB of attenuation the stopband weight is about 316. A weighted error of 1 therefore
    // means a band sits exactly at its limit.
    const double g = std::pow(10.0, params.rippleDb / 20.0);
    passWeight = (g + 1.0) / (g - 1.0);
    stopWeight = 1.0 / std::pow(10.0, -params.attenDb / 20.0);
  }
  std::vector<Band> bands;
  for (std::size_t b = 0; b < desired.size(); ++b) {
    bands.push_back(
        {e[2 * b], e[2 * b + 1], desired[b], desired[b] == 1 ? passWeight : stopWeight});
  }
  return bands;
}

// The largest weighted error over the bands on a grid of `points` per band.
double MaxWeightedError(const std::vector<double>& h, const dsp::FirDesignParams& params,
                        int points = 2000) {
  double worst = 0.0;
  for (const Band& b : BandsOf(params)) {
    // The loop includes i == points so that both band edges are sampled; next to a transition the
    // error is often at its largest.
    for (int i = 0; i <= points; ++i) {
      const double f = b.lo + (b.hi - b.lo) * i / points;
      worst = std::max(worst, b.weight * std::abs(Magnitude(h, f, params.fs) - b.desired));
    }
  }
  return worst;
}

// The length of a sets the loop, so b must be at least as long. The callers assert matching sizes
// before they come here.
double MaxDifference(const std::vector<double>& a, const std::vector<double>& b) {
  double worst = 0.0;
  for (std::size_t i = 0; i < a.size(); ++i) worst = std::max(worst, std::abs(a[i] - b[i]));
  return worst;
}

class GoldenDesignTest : public ::testing::TestWithParam<GoldenCase> {};

// The checks run from the weakest reference to the strongest: a design that should fail, one for
// which SciPy has no answer, and then a comparison of taps. Each branch returns, so the symmetry
// check at the end applies to equiripple designs alone.
TEST_P(GoldenDesignTest, MatchesSciPy) {
  const GoldenCase& c = GetParam();
  const dsp::FirDesignResult r = dsp::DesignFir(c.params);
  // A status of notmet must come back as NotMet, and any other failure word as NotConverged. In
  // both cases no taps may be handed out and a reason must be given.
  if (c.status != "ok") {
    EXPECT_EQ(r.status, c.status == "notmet" ? dsp::FirDesignStatus::NotMet
                                             : dsp::FirDesignStatus::NotConverged)
        << r.reason;
    EXPECT_TRUE(r.taps.empty());
    EXPECT_FALSE(r.reason.empty());
    return;
  }
  ASSERT_TRUE(r.Ok()) << r.reason;
  // This branch has to come before the size check, as c.h holds nothing to compare with. Instead
  // the error measured on the finished taps must agree with the deviation the design reports.
  if (c.expect == "scipy-failed") {
    // SciPy refuses it; the design must still be the levelled best one.
    EXPECT_NEAR(MaxWeightedError(r.taps, c.params), r.deviation, 1e-9);
    return;
  }
  ASSERT_EQ(r.taps.size(), c.h.size());
  // Window and least-squares taps are compared value by value, with a slightly wider tolerance for
  // least squares.
  if (c.params.method == dsp::FirMethod::Window) {
    EXPECT_LE(MaxDifference(r.taps, c.h), 1e-12);
    return;
  }
  if (c.params.method == dsp::FirMethod::LeastSquares) {
    EXPECT_LE(MaxDifference(r.taps, c.h), 1e-10);
    return;
  }
  const double difference = MaxDifference(r.taps, c.h);
  // Two equiripple solutions can differ in their taps and still be equally good, since SciPy
  // levels the error on a grid of points. So a larger difference passes as long as the worst
  // weighted error is no higher than that of SciPy's taps.
  if (difference > 1e-5) {
    EXPECT_LE(MaxWeightedError(r.taps, c.params), MaxWeightedError(c.h, c.params) * (1.0 + 1e-9))
        << "taps differ by " << difference;
  }
  // The taps are compared with their own reverse bit for bit, because ClassifyLinearPhase and the
  // like treat nearly symmetric taps as not symmetric.
  EXPECT_TRUE(std::equal(r.taps.begin(), r.taps.end(), r.taps.rbegin())) << "not symmetric";
}

INSTANTIATE_TEST_SUITE_P(Golden, GoldenDesignTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<GoldenCase>& info) {
                           return info.param.name;
                         });

// The equiripple designs with a ripple and an attenuation to meet.
std::vector<GoldenCase> TargetCases() {
  std::vector<GoldenCase> cases;
  for (const GoldenCase& c : Cases()) {
    // A ripple of 0 means that no target was set, and then there is nothing to meet or miss.
    if (c.params.method == dsp::FirMethod::Equiripple && c.params.rippleDb != 0.0)
      cases.push_back(c);
  }
  return cases;
}

class TargetDesignTest : public ::testing::TestWithParam<GoldenCase> {};

// Where the design says Ok, its ripple and attenuation hold on a dense grid
// of the literal response; where it says NotMet, what it reached misses.
TEST_P(TargetDesignTest, SaysWhetherItMeetsItsRippleAndAttenuation) {
  // BadParameter and NotConverged are not acceptable here: each case must either succeed or report
  // a missed target.
  const GoldenCase& c = GetParam();
  dsp::FirDesignResult r = dsp::DesignFir(c.params);
  ASSERT_TRUE(r.Ok() || r.status == dsp::FirDesignStatus::NotMet) << r.reason;
  // On NotMet the taps are withheld, but rippleDb and attenDb still hold what was reached, and at
  // least one of them must be worse than requested.
  if (!r.Ok()) {
    // It names what it reached, and that misses the target.
    EXPECT_TRUE(r.rippleDb > c.params.rippleDb || r.attenDb < c.params.attenDb)
        << r.rippleDb << " dB ripple, " << r.attenDb << " dB attenuation";
    EXPECT_NE(r.reason.find("dB"), std::string::npos) << r.reason;
    return;
  }
  double passDev = 0.0;
  double stopGain = 0.0;
  for (const Band& b : BandsOf(c.params)) {
    const int points = 8000;
    // With 8001 points per band this grid is four times as dense as the default of
    // MaxWeightedError, so peaks are caught closer to their tops.
    for (int i = 0; i <= points; ++i) {
      const double m = Magnitude(r.taps, b.lo + (b.hi - b.lo) * i / points, c.params.fs);
      // The exact comparison is fine, because BandsOf fills desired with literal zeros and ones.
      if (b.desired == 1.0) {
        passDev = std::max(passDev, std::abs(m - 1.0));
      } else {
        stopGain = std::max(stopGain, m);
      }
    }
  }
  // This is the ripple definition that BandsOf inverts, so a deviation of about 0.0288 reads as
  // 0.5 dB. The slack is 1 % of the ripple here and 0.1 dB of attenuation below.
  EXPECT_LE(20.0 * std::log10((1.0 + passDev) / (1.0 - passDev)), c.params.rippleDb * 1.01);
  EXPECT_GE(-20.0 * std::log10(stopGain), c.params.attenDb - 0.1);
}

INSTANTIATE_TEST_SUITE_P(Golden, TargetDesignTest, ::testing::ValuesIn(TargetCases()),
                         [](const ::testing::TestParamInfo<GoldenCase>& info) {
                           return info.param.name;
                         });

TEST(FirDesignGoldenTest, FileHoldsEveryBandAndMethod) {
  // Guards against a golden file that failed to load or lost its table.
  std::map<std::pair<int, int>, int> seen;
  for (const GoldenCase& c : Cases()) {
    ++seen[{static_cast<int>(c.params.band), static_cast<int>(c.params.method)}];
  }
  for (int band = 0; band < 4; ++band) {
    for (int method = 0; method < 2; ++method) {
      // Looking up a missing pair inserts a 0, so an absent combination fails the check. The extra
      // parentheses keep the macro from splitting its argument at the comma inside the braces.
      EXPECT_GT((seen[{band, method}]), 0) << "band " << band << " method " << method;
    }
  }
}

TEST(FirDesignGoldenTest, HelpersMatchSciPy) {
  const Golden& g = LoadGolden();
  ASSERT_FALSE(g.i0.empty());
  // This tolerance is relative, about two rounding steps of a double, since I0 grows roughly
  // exponentially and no fixed tolerance would suit both small and large arguments.
  for (const auto& v : g.i0) EXPECT_NEAR(dsp::BesselI0(v[0]), v[1], 4e-16 * v[1]) << v[0];
  for (const auto& v : g.kaiserBeta) EXPECT_NEAR(dsp::KaiserBeta(v[0]), v[1], 1e-13) << v[0];
  for (const auto& v : g.kaiserAtten) {
    EXPECT_NEAR(dsp::KaiserAtten(static_cast<int>(v[0]), v[1]), v[2], 1e-12);
  }
  for (const auto& v : g.kaiserOrd) {
    const dsp::KaiserOrder order = dsp::EstimateKaiserOrder(v[0], v[1]);
    EXPECT_EQ(order.taps, static_cast<int>(v[2])) << v[0] << " " << v[1];
    EXPECT_NEAR(order.beta, v[3], 1e-13);
  }
  for (const auto& [name, v] : g.windows) {
    dsp::FirWindow window{};
    ASSERT_TRUE(dsp::ParseFirWindow(name, window)) << name;
    const std::vector<double> w = dsp::DesignWindow(window, static_cast<int>(v[0]), v[1]);
    // The line starts with the tap count and the parameter, so the samples begin at index 2. The
    // assertion also protects MaxDifference, which relies on equal lengths.
    ASSERT_EQ(w.size() + 2, v.size()) << name;
    EXPECT_LE(MaxDifference(w, std::vector<double>(v.begin() + 2, v.end())), 1e-15) << name;
  }
}

// A valid design that the tests below modify. The method and window keep their defaults, which
// DesignNameSaysBandMethodAndTaps shows to be the window method with Hamming, and so a single
// cutoff is enough.
dsp::FirDesignParams Lowpass() {
  dsp::FirDesignParams params;
  params.band = dsp::FirBand::Lowpass;
  params.taps = 31;
  params.fs = 22050.0;
  params.edges = {3000.0};
  return params;
}

struct BadCase {
  const char* name;
  // A plain function pointer suffices because the lambdas in the table capture nothing. Each one
  // should break a single rule, or the reason returned could belong to another.
  void (*change)(dsp::FirDesignParams&);
  const char* says;  // a part of the reason
  dsp::FirDesignField field;
};

class BadParamsTest : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadParamsTest, IsRefusedWithItsReason) {
  dsp::FirDesignParams params = Lowpass();
  GetParam().change(params);
  const dsp::FirDesignResult r = dsp::DesignFir(params);
  EXPECT_EQ(r.status, dsp::FirDesignStatus::BadParameter);
  EXPECT_TRUE(r.taps.empty());
  // Only a fragment of the message is required, so its wording can change around it. The field is
  // checked separately because it names the input at fault.
  EXPECT_NE(r.reason.find(GetParam().says), std::string::npos) << r.reason;
  EXPECT_EQ(r.field, GetParam().field);
}

INSTANTIATE_TEST_SUITE_P(ParamSets, BadParamsTest,
                         ::testing::Values(BadCase{"NoTaps",
                                                   [](dsp::FirDesignParams& s) { s.taps = 0; },
                                                   "タップ数は 1 から 400",
                                                   dsp::FirDesignField::Taps},
                                           BadCase{"TooManyTaps",
                                                   [](dsp::FirDesignParams& s) { s.taps = 401; },
                                                   "タップ数は 1 から 400",
                                                   dsp::FirDesignField::Taps},
                                           BadCase{"EvenLowpassLeastSquares",
                                                   [](dsp::FirDesignParams& s) {
                                                     s.method = dsp::FirMethod::LeastSquares;
                                                     // Least squares needs band edges rather than one
                                                     // cutoff; with both given, the even tap count is the
                                                     // one thing left to refuse. The equiripple method
                                                     // does take an even lowpass, as the LowpassEven case
                                                     // further down shows.
                                                     s.edges = {3000.0, 4000.0};
                                                     s.taps = 32;
                                                   },
                                                   "最小二乗法のタップ数は奇数",
                                                   dsp::FirDesignField::Taps},
                                           BadCase{"EvenHighpass",
                                                   [](dsp::FirDesignParams& s) {
                                                     s.band = dsp::FirBand::Highpass;
                                                     // An even number of symmetric taps forces the gain
                                                     // at fs / 2 to 0, which is exactly where a highpass
                                                     // has to pass. The same holds for the bandstop in
                                                     // the next case.
                                                     s.taps = 32;
                                                   },
                                                   "奇数", dsp::FirDesignField::Taps},
                                           BadCase{"EvenBandstopEquiripple",
                                                   [](dsp::FirDesignParams& s) {
                                                     s.band = dsp::FirBand::Bandstop;
                                                     s.method = dsp::FirMethod::Equiripple;
                                                     s.taps = 64;
                                                     // Four rising edges are what an equiripple bandstop
                                                     // takes, so the count of edges cannot be the reason
                                                     // for the refusal.
                                                     s.edges = {1000, 2000, 3000, 4000};
                                                   },
                                                   "奇数", dsp::FirDesignField::Taps},
                                           BadCase{"ZeroFs",
                                                   [](dsp::FirDesignParams& s) { s.fs = 0.0; },
                                                   "サンプリング周波数", dsp::FirDesignField::Fs},
                                           BadCase{
                                               "NaNFs",
                                               [](dsp::FirDesignParams& s) { s.fs = std::nan(""); },
                                               "サンプリング周波数", dsp::FirDesignField::Fs},
                                           BadCase{"TwoCutoffsForLowpass",
                                                   [](dsp::FirDesignParams& s) {
                                                     s.edges = {1000, 2000};
                                                   },
                                                   "1 つ", dsp::FirDesignField::Edges},
                                           BadCase{"OneCutoffForBandpass",
                                                   [](dsp::FirDesignParams& s) {
                                                     // The single cutoff of 3000 from Lowpass() stays in
                                                     // place, and that is one too few for a bandpass.
                                                     s.band = dsp::FirBand::Bandpass;
                                                   },
                                                   "2 つ", dsp::FirDesignField::Edges},
                                           BadCase{"ThreeEdgesForEquiripple",
                                                   [](dsp::FirDesignParams& s) {
                                                     s.method = dsp::FirMethod::Equiripple;
                                                     s.edges = {1000, 2000, 3000};
                                                   },
                                                   "2 つ", dsp::FirDesignField::Edges},
                                           BadCase{"EdgeAtZero",
                                                   [](dsp::FirDesignParams& s) { s.edges = {0.0}; },
                                                   "0 より大きく", dsp::FirDesignField::Edges},
                                           BadCase{
                                               "EdgeAtNyquist",
                                               [](dsp::FirDesignParams& s) { s.edges = {11025.0}; },
                                               "11025 Hz より小さく", dsp::FirDesignField::Edges},
                                           BadCase{"EdgesOutOfOrder",
                                                   [](dsp::FirDesignParams& s) {
                                                     s.band = dsp::FirBand::Bandpass;
                                                     s.edges = {3000, 2000};
                                                   },
                                                   "小さい順", dsp::FirDesignField::Edges},
                                           BadCase{"EqualEdges",
                                                   [](dsp::FirDesignParams& s) {
                                                     s.band = dsp::FirBand::Bandpass;
                                                     // Equal edges are refused like descending ones, so
                                                     // the order must be strictly rising.
                                                     s.edges = {3000, 3000};
                                                   },
                                                   "小さい順", dsp::FirDesignField::Edges},
                                           BadCase{"NegativeBeta",
                                                   [](dsp::FirDesignParams& s) {
                                                     s.window = dsp::FirWindow::Kaiser;
                                                     s.beta = -1.0;
                                                   },
                                                   "β", dsp::FirDesignField::Beta},
                                           BadCase{"EstimateBelow8dB",
                                                   [](dsp::FirDesignParams& s) {
                                                     s.window = dsp::FirWindow::Kaiser;
                                                     s.kaiserEstimate = true;
                                                     s.attenDb = 7.0;
                                                     // A usable width is set so that the attenuation of 7
                                                     // dB is the only fault.
                                                     s.transitionHz = 500.0;
                                                   },
                                                   "8 dB", dsp::FirDesignField::Atten},
                                           BadCase{"EstimateWithoutWidth",
                                                   [](dsp::FirDesignParams& s) {
                                                     s.window = dsp::FirWindow::Kaiser;
                                                     s.kaiserEstimate = true;
                                                     // The attenuation is valid and transitionHz is left
                                                     // at its default, which must not count as a width.
                                                     s.attenDb = 60.0;
                                                   },
                                                   "遷移幅", dsp::FirDesignField::Transition},
                                           BadCase{"RippleWithoutAttenuation",
                                                   [](dsp::FirDesignParams& s) {
                                                     s.method = dsp::FirMethod::Equiripple;
                                                     s.edges = {3000, 4000};
                                                     // Ripple and attenuation go together: both are set
                                                     // or neither is. Here attenDb keeps its default.
                                                     s.rippleDb = 0.5;
                                                   },
                                                   "両方", dsp::FirDesignField::Ripple},
                                           BadCase{"NegativeAttenuation",
                                                   [](dsp::FirDesignParams& s) {
                                                     s.method = dsp::FirMethod::Equiripple;
                                                     s.edges = {3000, 4000};
                                                     s.rippleDb = 0.5;
                                                     s.attenDb = -60.0;
                                                   },
                                                   "阻止域減衰", dsp::FirDesignField::Atten}),
                         [](const ::testing::TestParamInfo<BadCase>& info) {
                           return info.param.name;
                         });

TEST(FirDesignTest, EveryWindowScalesThePassbandCentreToOne) {
  // The gain at the scale frequency is exactly what firwin makes it: 1.
  for (dsp::FirWindow w :
       {dsp::FirWindow::Rectangular, dsp::FirWindow::Hann, dsp::FirWindow::Hamming,
        dsp::FirWindow::Blackman, dsp::FirWindow::Kaiser}) {
    dsp::FirDesignParams params = Lowpass();
    params.band = dsp::FirBand::Bandpass;
    // The passband centre is (2000 + 4000) / 2 = 3000 Hz, the frequency checked below.
    params.edges = {2000.0, 4000.0};
    params.window = w;
    // The value is set in every round, but it is there for the Kaiser window, the one shaped by
    // beta.
    params.beta = 5.0;
    const dsp::FirDesignResult r = dsp::DesignFir(params);
    ASSERT_TRUE(r.Ok());
    EXPECT_NEAR(Magnitude(r.taps, 3000.0, params.fs), 1.0, 1e-12) << dsp::FirWindowWord(w);
  }
}

TEST(FirDesignTest, KaiserEstimateReportsItsBetaAndMeetsTheAttenuation) {
  dsp::FirDesignParams params = Lowpass();
  params.window = dsp::FirWindow::Kaiser;
  params.kaiserEstimate = true;
  params.attenDb = 60.0;
  // The 31 taps from Lowpass() are far too few for 60 dB over a transition of 500 Hz, so the test
  // can pass only if the tap count comes from the estimate.
  params.transitionHz = 500.0;
  const dsp::FirDesignResult r = dsp::DesignFir(params);
  ASSERT_TRUE(r.Ok());
  EXPECT_DOUBLE_EQ(r.beta, dsp::KaiserBeta(60.0));
  // The stopband begins half a transition above the cutoff.
  double stopGain = 0.0;
  // The start is 3000 + 500 / 2. Each step of 5 Hz is exact in double, so the loop does not drift
  // and its last point is fs / 2 itself.
  for (double f = 3250.0; f <= 11025.0; f += 5.0) {
    stopGain = std::max(stopGain, Magnitude(r.taps, f, params.fs));
  }
  // The estimate is an empirical formula, so the check leaves 1 dB of room below the requested 60.
  EXPECT_LT(20.0 * std::log10(stopGain), -59.0);
}

TEST(FirDesignTest, EquirippleErrorIsLevelled) {
  // The weighted error reaches the same peak in every band: the alternation.
  dsp::FirDesignParams params = Lowpass();
  params.method = dsp::FirMethod::Equiripple;
  params.taps = 45;
  params.edges = {3000.0, 4000.0};
  params.rippleDb = 0.5;
  params.attenDb = 50.0;
  const dsp::FirDesignResult r = dsp::DesignFir(params);
  ASSERT_TRUE(r.Ok()) << r.reason;
  for (const Band& b : BandsOf(params)) {
    double worst = 0.0;
    for (int i = 0; i <= 4000; ++i) {
      // Because the error is weighted, one deviation applies to both bands, although the passband
      // error itself is about nine times that of the stopband with these targets.
      const double f = b.lo + (b.hi - b.lo) * i / 4000;
      worst = std::max(worst, b.weight * std::abs(Magnitude(r.taps, f, params.fs) - b.desired));
    }
    // Between the points of the design grid the error may rise a little.
    EXPECT_NEAR(worst, r.deviation, r.deviation * 1e-2) << b.lo;
  }
}

// The signed amplitude of symmetric taps about their centre by the literal
// cosine sum, f in Hz.
double SignedAmplitude(const std::vector<double>& h, double f, double fs) {
  // The centre is 22 for 45 taps and 29.5 for 60, so even counts work too. For symmetric taps the
  // sine parts cancel around it and a real value with a sign remains. Taps 1, 0, 1 at fs / 4 give
  // 2 cos(pi / 2) = 0, and at fs / 2 they give -2, where Magnitude would say 2.
  const double centre = (static_cast<double>(h.size()) - 1.0) / 2.0;
  double sum = 0.0;
  for (std::size_t n = 0; n < h.size(); ++n) {
    sum += h[n] * std::cos(2.0 * std::numbers::pi * f / fs * (static_cast<double>(n) - centre));
  }
  return sum;
}

// A ripple and attenuation of 0 mean that no target is set and both kinds of band weigh the same.
struct LevelCase {
  const char* name;
  dsp::FirBand band;
  int taps;
  double fs;
  std::vector<double> edges;
  double rippleDb, attenDb;
};

void PrintTo(const LevelCase& c, std::ostream* os) { *os << c.name; }

class EquirippleLevelTest : public ::testing::TestWithParam<LevelCase> {};

// The best filter on the bands themselves, not only on the design grid: the
// weighted error, sampled far more densely than the grid, peaks at the same
// height in each of its (taps + 1) / 2 + 1 alternations. The best filter on the
// grid alone lets the peaks between its points differ by 0.5 to 30 %.
TEST_P(EquirippleLevelTest, PeaksBetweenTheGridPointsAreLevel) {
  const LevelCase& c = GetParam();
  dsp::FirDesignParams params;
  params.band = c.band;
  params.method = dsp::FirMethod::Equiripple;
  params.taps = c.taps;
  params.fs = c.fs;
  params.edges = c.edges;
  params.rippleDb = c.rippleDb;
  params.attenDb = c.attenDb;
  const dsp::FirDesignResult r = dsp::DesignFir(params);
  ASSERT_TRUE(r.Ok()) << r.reason;
  // The largest weighted error of each run of one sign.
  std::vector<double> peaks;
  for (const Band& b : BandsOf(params)) {
    constexpr int kPoints = 20000;
    // Starting at 0, which matches neither sign, makes the first point of each band open a new
    // run. This guarantees that peaks has an entry before back() is used, and keeps runs of
    // neighbouring bands apart even when their signs agree.
    int sign = 0;
    for (int i = 0; i < kPoints; ++i) {
      // Dividing by kPoints - 1 places the last sample exactly on the upper edge, where an
      // alternation usually lies.
      const double f = b.lo + (b.hi - b.lo) * i / (kPoints - 1);
      // The signed amplitude is needed here: the magnitude folds negative stopband lobes upwards,
      // so the error would never change sign there and its lobes would merge into one run.
      const double error = b.weight * (SignedAmplitude(r.taps, f, params.fs) - b.desired);
      const int s = error > 0.0 ? 1 : -1;
      if (s != sign) {
        peaks.push_back(0.0);
        sign = s;
      }
      peaks.back() = std::max(peaks.back(), std::abs(error));
    }
  }
  // Symmetric taps have (taps + 1) / 2 free cosine terms in integer division, and the best fit
  // alternates at least once more than that. So 61 taps need 31 + 1 = 32 peaks, and 60 taps need
  // 30 + 1 = 31.
  const std::size_t alternations = static_cast<std::size_t>((c.taps + 1) / 2 + 1);
  // There may be more runs than required, since a band can hold extra, lower peaks.
  ASSERT_GE(peaks.size(), alternations);
  // Sorting through reverse iterators puts the largest peak first. The entry at alternations - 1
  // is then the lowest one that must be level, and any smaller extra peaks behind it are ignored.
  std::sort(peaks.rbegin(), peaks.rend());
  EXPECT_NEAR(peaks[alternations - 1], peaks[0], peaks[0] * 1e-4);
  // The design's own figure is that peak.
  EXPECT_NEAR(r.deviation, peaks[0], peaks[0] * 1e-4);
}

INSTANTIATE_TEST_SUITE_P(
    Designs, EquirippleLevelTest,
    ::testing::Values(
        LevelCase{"LowpassOdd", dsp::FirBand::Lowpass, 61, 22050.0, {4000.0, 5000.0}, 0.0, 0.0},
        LevelCase{"LowpassEven", dsp::FirBand::Lowpass, 60, 22050.0, {4000.0, 5000.0}, 0.0, 0.0},
        LevelCase{
            "HighpassWeighted", dsp::FirBand::Highpass, 45, 8000.0, {1500.0, 2000.0}, 1.0, 50.0},
        LevelCase{"BandpassEvenWeighted",
                  dsp::FirBand::Bandpass,
                  80,
                  48000.0,
                  {4000.0, 6000.0, 12000.0, 14000.0},
                  0.5,
                  60.0},
        LevelCase{"BandstopWeighted",
                  dsp::FirBand::Bandstop,
                  91,
                  22050.0,
                  {2238.213, 3494.959, 4600.306, 6991.675},
                  1.57,
                  75.5}),
    [](const ::testing::TestParamInfo<LevelCase>& info) { return std::string(info.param.name); });

TEST(FirDesignTest, WindowThatLeavesNoTapIsRefusedByName) {
  // Hann is zero at both ends: of 2 taps nothing is left.
  {
    dsp::FirDesignParams params = Lowpass();
    params.window = dsp::FirWindow::Hann;
    params.taps = 2;
    const dsp::FirDesignResult r = dsp::DesignFir(params);
    // The parameters themselves are acceptable, so the status is NotMet and not BadParameter.
    EXPECT_EQ(r.status, dsp::FirDesignStatus::NotMet);
    EXPECT_TRUE(r.taps.empty());
    EXPECT_NE(r.reason.find("Hann 窓の 2 タップ"), std::string::npos) << r.reason;
  }
  dsp::FirDesignParams params = Lowpass();
  params.window = dsp::FirWindow::Hann;
  // With 3 taps the middle of the Hann window is 1, which leaves one tap to scale.
  params.taps = 3;
  EXPECT_TRUE(dsp::DesignFir(params).Ok());
}

TEST(FirDesignTest, DesignNameSaysBandMethodAndTaps) {
  dsp::FirDesignParams params = Lowpass();
  EXPECT_EQ(dsp::DesignName(params, 31), "ローパス 窓関数法 Hamming 31 タップ");
  params.band = dsp::FirBand::Bandstop;
  params.method = dsp::FirMethod::Equiripple;
  // Here params.taps is still 31, so the 65 in the name has to come from the argument. The
  // window's name is left out, as it means nothing to the equiripple method.
  EXPECT_EQ(dsp::DesignName(params, 65), "バンドストップ 等リップル 65 タップ");
}

TEST(FirDesignTest, WordsReadBack) {
  // The loop relies on the four bands having the values 0 to 3.
  for (int b = 0; b < 4; ++b) {
    dsp::FirBand band{};
    ASSERT_TRUE(dsp::ParseFirBand(dsp::FirBandWord(static_cast<dsp::FirBand>(b)), band));
    EXPECT_EQ(static_cast<int>(band), b);
  }
  dsp::FirWindow window{};
  // The capitalised name that DesignName displays is not a word the parser accepts.
  EXPECT_FALSE(dsp::ParseFirWindow("Hamming", window));
  dsp::FirBand band{};
  // A word cut short by one letter must be refused, so a prefix is not enough.
  EXPECT_FALSE(dsp::ParseFirBand("lowpas", band));
}

}  // namespace
