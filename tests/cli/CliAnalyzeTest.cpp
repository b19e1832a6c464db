// tapwright-cli analyze: its columns against the SciPy golden values of
// the same example file, the spelling of the values a zero of the response
// has, the CSV form, the measured figures, and what it refuses; and the
// analysis screens through render, readout and info.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/CliRun.h"

namespace {

namespace fs = std::filesystem;
using clitest::Result;

const std::string kExamples = TAPWRIGHT_SOURCE_DIR "/examples/";
const std::string kGolden = TAPWRIGHT_SOURCE_DIR "/tests/dsp/golden/analysis_golden.txt";

// Gives each test a folder of its own for input files and runs the command line tool with it; the
// result carries exit status, standard output and error output.
class CliAnalyzeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tapwright-cli-analyze-XXXXXX";
    // mkdtemp fills in the pattern itself, which is why the array is used as the path afterwards.
    // On failure the test stops before using it.
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    m_dir = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    // The overload with an error code does not throw, so a failed clean-up cannot turn a passed
    // test into a failed one.
    fs::remove_all(m_dir, ignored);
  }
  std::string Write(const std::string& name, const std::string& text) const {
    const fs::path p = m_dir / name;
    std::ofstream(p) << text;
    return p.string();
  }
  Result Run(std::vector<std::string> args) const {
    return clitest::RunCli(m_dir, std::move(args));
  }

 private:
  fs::path m_dir;
};

// Splits at line feeds. A final line feed adds no empty line: "a\nb\n" gives 2 lines, so the
// counts below are counts of printed rows.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) out.push_back(line);
  return out;
}

// Two separators in a row give an empty field between them, so the column counts also show that
// columns are parted by exactly one space.
std::vector<std::string> Fields(const std::string& line, char separator = ' ') {
  std::vector<std::string> out;
  std::istringstream in(line);
  std::string field;
  while (std::getline(in, field, separator)) out.push_back(field);
  return out;
}

// The golden "p" lines of one case: k re im gain wrapped cont gd pd.
std::vector<std::vector<double>> GoldenPoints(const std::string& name) {
  // If the file cannot be opened the result is empty, which the caller's check of the size
  // catches.
  std::ifstream file(kGolden);
  std::string line;
  bool inCase = false;
  std::vector<std::vector<double>> points;
  while (std::getline(file, line)) {
    // The case line itself falls through to the tests below and is skipped there because it does
    // not start with "p ".
    if (line == "case " + name) inCase = true;
    if (!inCase) continue;
    // "end" stops the reading only inside the wanted case; the ends of earlier cases are passed
    // over by the line above.
    if (line == "end") break;
    if (line.rfind("p ", 0) != 0) continue;
    std::vector<double> v;
    // With the leading "p " cut off, index 0 is k, 3 the gain, 4 the wrapped phase, 5 the
    // continuous phase, 6 the group delay and 7 the phase delay.
    for (const std::string& f : Fields(line.substr(2)))
      v.push_back(std::strtod(f.c_str(), nullptr));
    points.push_back(v);
  }
  return points;
}

TEST_F(CliAnalyzeTest, PhaseAndDelayColumnsAreScipysForTheExampleFile) {
  // The golden case coeff0 is examples/coeff0.txt on 64 intervals.
  const auto golden = GoldenPoints("coeff0");
  // 64 intervals have 65 points, both ends included.
  ASSERT_EQ(golden.size(), 65u);
  const Result phase =
      Run({"analyze", "phase", "--coeff", kExamples + "coeff0.txt", "--points", "64"});
  ASSERT_EQ(phase.status, 0) << phase.err;
  // Written with an equals sign here and with a space above, so that both spellings of an option
  // are used.
  const Result delay =
      Run({"analyze", "delay", "--coeff", kExamples + "coeff0.txt", "--points=64"});
  ASSERT_EQ(delay.status, 0) << delay.err;
  const auto p = Lines(phase.out), d = Lines(delay.out);
  ASSERT_EQ(p.size(), 65u);
  ASSERT_EQ(d.size(), 65u);
  for (std::size_t k = 0; k < 65; ++k) {
    const auto pf = Fields(p[k]), df = Fields(d[k]);
    ASSERT_EQ(pf.size(), 4u) << p[k];
    ASSERT_EQ(df.size(), 3u) << d[k];
    // The points run from 0 to half the sampling frequency: k = 1 gives 172.265625 Hz and k = 64
    // gives 11025 Hz.
    const double f = 22050.0 * k / 128;
    // Frequencies are printed with six decimals, so rounding can be off by half of the last one,
    // 5e-7.
    EXPECT_NEAR(std::stod(pf[0]), f, 5e-7);
    EXPECT_EQ(pf[0], df[0]);
    // Printed to 9 digits: agreement to that.
    EXPECT_NEAR(std::stod(pf[1]), golden[k][3], 1e-6) << "gain at " << k;
    // A wrapped phase within rounding of pi may read -pi on SciPy's side.
    EXPECT_NEAR(std::remainder(std::stod(pf[2]) - golden[k][4], 2 * M_PI), 0.0, 1e-8);
    // The tolerance is absolute up to a magnitude of 1 and relative above it, because a fixed
    // number of significant digits has an error that grows with the value.
    EXPECT_NEAR(std::stod(pf[3]), golden[k][5], 1e-8 * std::max(1.0, std::fabs(golden[k][5])));
    EXPECT_NEAR(std::stod(df[1]), golden[k][6], 1e-6 * std::max(1.0, std::fabs(golden[k][6])));
    // Phase delay divides the phase by the frequency, which is 0 / 0 at the first point, so the
    // text is compared instead of a number.
    if (k == 0) {
      EXPECT_EQ(df[2], "nan");
    } else {
      EXPECT_NEAR(std::stod(df[2]), golden[k][7], 1e-8 * std::max(1.0, std::fabs(golden[k][7])));
    }
  }
}

// The expected rows can be worked out by hand: the magnitude is 2 at 0 Hz (6.0206 dB), the square
// root of 2 at a quarter of the sampling frequency (3.0103 dB, phase -pi/4) and 0 at half of it,
// where the gain is -inf and the phase is undefined.
TEST_F(CliAnalyzeTest, AZeroOfTheResponsePrintsNanAndMinusInf) {
  // 1, 1: H is exactly 0 at half the sampling frequency.
  const std::string pair = Write("pair.txt", "1 1\n");
  const Result phase = Run({"analyze", "phase", "--coeff", pair, "--points", "2"});
  ASSERT_EQ(phase.status, 0) << phase.err;
  EXPECT_EQ(phase.out,
            "0.000000 6.02059991 0 0\n"
            "5512.500000 3.01029996 -0.785398163 -0.785398163\n"
            "11025.000000 -inf nan nan\n");
  // With 8000 Hz and 2 intervals the rows fall on 0, 2000 and 4000 Hz. The delay of two equal taps
  // is half a sample wherever it is defined.
  const Result delay = Run({"analyze", "delay", "--coeff", pair, "--points", "2", "--fs", "8000"});
  EXPECT_EQ(delay.out, "0.000000 0.5 nan\n2000.000000 0.5 0.5\n4000.000000 nan nan\n");
}

TEST_F(CliAnalyzeTest, CsvHasAHeaderAndCommas) {
  const std::string taps = Write("t.txt", "0.5 -0.25\n");
  struct Case {
    const char* kind;
    const char* expected;
  };
  // Worked from the taps 0.5 and -0.25: the step sums are 0.5 and 0.25, and 0.5 - 0.25/z is zero
  // at z = 0.5.
  const Case cases[] = {
      {"impulse", "n,h\n0,0.5\n1,-0.25\n"},
      {"step", "n,s\n0,0.5\n1,0.25\n"},
      {"zeros", "re,im\n0.5,0\n"},
  };
  for (const Case& c : cases) {
    const Result r = Run({"analyze", c.kind, "--coeff", taps, "--csv"});
    EXPECT_EQ(r.status, 0) << c.kind << r.err;
    EXPECT_EQ(r.out, c.expected) << c.kind;
  }
  const Result phase = Run({"analyze", "phase", "--coeff", taps, "--points", "1", "--csv"});
  EXPECT_EQ(Lines(phase.out).front(), "f_Hz,gain_dB,phase_rad,continuous_phase_rad");
  // One header and the two ends of a single interval.
  EXPECT_EQ(Lines(phase.out).size(), 3u);
  const Result delay = Run({"analyze", "delay", "--coeff", taps, "--csv"});
  EXPECT_EQ(Lines(delay.out).front(), "f_Hz,group_delay_samples,phase_delay_samples");
  // One header and 513 rows, so without --points the tool uses 512 intervals.
  EXPECT_EQ(Lines(delay.out).size(), 514u);
}

TEST_F(CliAnalyzeTest, StepIsSummedInOrderToSeventeenDigits) {
  const Result r = Run({"analyze", "step", "--coeff", Write("t.txt", "0.1 0.2 0.3\n")});
  // The taps as loaded are 32-bit floats: 0.1f + 0.2f + 0.3f in double.
  const double s1 = double(0.1f) + double(0.2f);
  // Added left to right like the expected sum of the tool. Floating-point addition depends on the
  // order, and another order could change the last digit.
  const double s2 = s1 + double(0.3f);
  char expected[200];
  // Seventeen significant digits tell any two doubles apart, so the text comparison below fails on
  // the smallest difference in a sum.
  std::snprintf(expected, sizeof expected, "0 %.17g\n1 %.17g\n2 %.17g\n", double(0.1f), s1, s2);
  EXPECT_EQ(r.out, expected);
}

TEST_F(CliAnalyzeTest, MeasurePrintsItsFigures) {
  const Result r = Run({"analyze", "measure", "--coeff", kExamples + "coeff0.txt", "--band",
                        "lowpass", "--edges", "2000,3500"});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto lines = Lines(r.out);
  // One figure per line, each written as name=value, in a fixed order.
  ASSERT_EQ(lines.size(), 7u);
  // The SciPy values of the golden file (make_analysis_golden.py, case coeff0).
  EXPECT_NEAR(std::stod(lines[0].substr(10)), 0.037533255720894464, 1e-8) << lines[0];
  // substr(10) skips a name of nine characters and its equals sign; a renamed figure needs a new
  // offset.
  EXPECT_NEAR(std::stod(lines[1].substr(10)), -0.48599379345265509, 1e-8) << lines[1];
  // For the ripple, and for the attenuation further down, only the name is checked and not the
  // number.
  EXPECT_EQ(lines[2].substr(0, 9), "rippleDb=");
  EXPECT_NEAR(std::stod(lines[3].substr(10)), -24.200133328441463, 1e-7) << lines[3];
  EXPECT_EQ(lines[4].substr(0, 14), "attenuationDb=");
  EXPECT_EQ(lines[5], "edge3dB=2477.167674");
  // The two edge frequencies are compared as text, so their six decimals are part of what is
  // checked. The response falls with frequency, so the 3 dB edge lies below the 6 dB edge.
  EXPECT_EQ(lines[6], "edge6dB=2752.577342");
}

// The arguments of one call and a piece of text its error output must contain; the wording around
// that piece is free to change.
struct Refusal {
  std::vector<std::string> args;
  const char* message;
};

// Each case breaks one rule of the arguments. 0 and 65537 lie just outside the range for --points,
// whose upper end 65536 is accepted by the test after this one.
TEST_F(CliAnalyzeTest, RefusesWhatItCannotDo) {
  const std::string taps = Write("t.txt", "1 2 1\n");
  const Refusal cases[] = {
      {{"analyze", "spectrum", "--coeff", taps}, "KIND is phase, delay"},
      {{"analyze", "phase"}, "analyze needs --coeff FILE"},
      {{"analyze", "--coeff", taps}, "analyze needs one KIND"},
      {{"analyze", "phase", "--coeff", taps, "--points", "0"}, "--points: give 1 to 65536"},
      {{"analyze", "phase", "--coeff", taps, "--points", "65537"}, "--points: give 1 to 65536"},
      {{"analyze", "phase", "--coeff", taps, "--fs", "0"}, "--fs: give a frequency above 0"},
      {{"analyze", "phase", "--coeff", taps, "--fs", "abc"}, "--fs: give a number"},
      {{"analyze", "phase", "--coeff", taps, "--band", "lowpass"}, "belong to measure"},
      {{"analyze", "measure", "--coeff", taps, "--edges", "1,2"}, "measure needs --band"},
      {{"analyze", "measure", "--coeff", taps, "--band", "lowpass"}, "measure needs --edges"},
      {{"analyze", "measure", "--coeff", taps, "--band", "bandpass", "--edges", "1,2"},
       "needs 4 edges"},
      {{"analyze", "measure", "--coeff", taps, "--band", "lowpass", "--edges", "3000,2000"},
       "increase strictly"},
      {{"analyze", "impulse", "--coeff", taps, "--wave", "x.wav"}, "unknown option --wave"},
  };
  for (const Refusal& c : cases) {
    const Result r = Run(c.args);
    // Status 2 stands for arguments that are refused; the missing file at the end gives 1, so
    // scripts can tell the two apart.
    EXPECT_EQ(r.status, 2) << c.message;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    // A refused call prints nothing to standard output, so a program reading it gets no partial
    // table.
    EXPECT_TRUE(r.out.empty());
  }
  const Result missing = Run({"analyze", "phase", "--coeff", "nothing-here.txt"});
  EXPECT_EQ(missing.status, 1);
}

TEST_F(CliAnalyzeTest, PointsUpTo65536) {
  const Result r = Run({"analyze", "phase", "--coeff", Write("t.txt", "1\n"), "--points", "65536"});
  ASSERT_EQ(r.status, 0);
  const auto lines = Lines(r.out);
  // 65536 intervals give 65537 rows.
  ASSERT_EQ(lines.size(), 65537u);
  // A single tap of 1 passes every frequency unchanged, so gain and phases are 0 up to the last
  // point at 22050 / 2 Hz.
  EXPECT_EQ(lines.back(), "11025.000000 0 0 0");
}

// The taps are exact in binary, so the readouts print without rounding noise. The two trailing
// numbers of readout are a position in the picture.
TEST_F(CliAnalyzeTest, ReadoutAndInfoTakeTheAnalysisModes) {
  const std::string taps = Write("t.txt", "0.25 0.5 0.25\n");
  const Result impulse = Run({"readout", "--coeff", taps, "--mode", "5", "233", "100"});
  EXPECT_EQ(impulse.out, "n=1  h=0.5\n");
  // The step response sums the taps: 0.25, 0.75, 1, so n = 2 reads 1.
  const Result step = Run({"readout", "--coeff", taps, "--mode", "6", "500", "100"});
  EXPECT_EQ(step.out, "n=2  s=1\n");
  const Result info = Run({"info", "--coeff", taps, "--mode", "7"});
  EXPECT_NE(info.out.find("displayMode=7\n"), std::string::npos);
  // Only the exit status is checked here, not the picture.
  const Result render = Run({"render", "--coeff", taps, "--mode", "3", "p.png"});
  EXPECT_EQ(render.status, 0) << render.err;
}

}  // namespace
