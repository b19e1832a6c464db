// tapwright-cli design: runs the real executable and compares what it
// prints with the design and the coefficient writer called directly.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/CliRun.h"
#include "dialogs/DlgDesign.h"
#include "dsp/FirDesign.h"
#include "fw/scripted/ScriptedHost.h"
#include "io/ByteSink.h"
#include "io/CoeffFile.h"
#include "io/CoeffWriter.h"
#include "res/resource.h"
#include "view/TapwrightView.h"

namespace {

namespace fs = std::filesystem;

using clitest::ReadFile;
using clitest::Result;

// Without a newline, find gives npos and substr returns the whole text, so empty stderr gives an
// empty line that fails a prefix check instead of throwing.
std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// Gives a test a new folder that is also the program's working directory, so a relative name
// passed to -o lands where Path() looks for it.
class CliDesignTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tapwright-cli-design-XXXXXX";
    // mkdtemp replaces the X's in the buffer itself, which is why pattern is a writable array and
    // is copied to m_dir only afterwards. A fatal failure here makes gtest skip the test body.
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    m_dir = pattern;
  }
  void TearDown() override {
    // The error_code overload keeps a failed cleanup from throwing out of TearDown.
    std::error_code ignored;
    fs::remove_all(m_dir, ignored);
  }

  std::string Path(const std::string& name) const { return (m_dir / name).string(); }

  // Runs tapwright-cli in the test's folder, which is also its HOME.
  Result Run(std::vector<std::string> args) const {
    // RunCli points argv into the strings it receives, so it gets its own copy of them. A child
    // ended by a signal comes back as status -1, which matches none of the exit statuses expected
    // below.
    return clitest::RunCli(m_dir, std::move(args));
  }

 private:
  fs::path m_dir;
};

// The coefficient file of the design called directly: float taps, %.9g.
std::string Expected(const dsp::FirDesignParams& params) {
  const dsp::FirDesignResult r = dsp::DesignFir(params);
  // An ASSERT needs a function returning void, so a refused design is only recorded here and the
  // text is still built from whatever taps came back.
  EXPECT_TRUE(r.Ok()) << r.reason;
  std::vector<double> rounded;
  // The detour through float shows in the printed digits: 0.1 becomes 0.10000000149..., which %.9g
  // prints as 0.100000001 instead of 0.1.
  for (double v : r.taps) rounded.push_back(static_cast<float>(v));
  io::MemorySink sink;
  EXPECT_TRUE(io::WriteCoefficients(sink, rounded).Ok());
  return std::string(sink.Bytes().begin(), sink.Bytes().end());
}

// Fixes the sampling rate at 22050 Hz, so a command compared with these parameters must pass --fs
// 22050. Fields not set here keep the defaults of FirDesignParams; the Hamming row relies on this,
// as neither its command nor its parameters name a window.
dsp::FirDesignParams Params(dsp::FirBand band, dsp::FirMethod method, int taps,
                            std::vector<double> edges) {
  dsp::FirDesignParams params;
  params.band = band;
  params.method = method;
  params.taps = taps;
  params.fs = 22050.0;
  params.edges = std::move(edges);
  return params;
}

// Pairs a command line, starting with "design", with the parameters it must be turned into.
struct DesignCase {
  const char* name;
  std::vector<std::string> args;
  dsp::FirDesignParams params;
};

// Checks the way from options to parameters to printed bytes. The expected text is computed in
// this process from the parameters and not stored.
TEST_F(CliDesignTest, PrintsTheDesignedCoefficientFile) {
  using dsp::FirBand;
  using dsp::FirMethod;
  // A window design takes one cutoff per transition, so this bandstop has two edges; the
  // equiripple bandstop below lists four, the start and end of both transitions.
  dsp::FirDesignParams kaiser = Params(FirBand::Bandstop, FirMethod::Window, 101, {2000, 5000});
  kaiser.window = dsp::FirWindow::Kaiser;
  kaiser.beta = 6.5;
  // The tap count stays 0 because the estimate derives it from attenuation and transition width;
  // the matching command has no --taps.
  dsp::FirDesignParams estimate = Params(FirBand::Highpass, FirMethod::Window, 0, {6000});
  estimate.window = dsp::FirWindow::Kaiser;
  estimate.kaiserEstimate = true;
  estimate.attenDb = 40.0;
  estimate.transitionHz = 800.0;
  // Ripple and attenuation are set together, since giving only one of them is refused, as the
  // refusal test shows.
  dsp::FirDesignParams weighted = Params(FirBand::Lowpass, FirMethod::Equiripple, 61, {3000, 4000});
  weighted.rippleDb = 0.5;
  weighted.attenDb = 60.0;
  dsp::FirDesignParams hann = Params(FirBand::Bandpass, FirMethod::Window, 64, {2000, 6000});
  hann.window = dsp::FirWindow::Hann;
  const std::vector<DesignCase> cases = {
      {"hamming lowpass",
       {"design", "lowpass", "--taps", "31", "--edges", "3000", "--fs", "22050"},
       Params(FirBand::Lowpass, FirMethod::Window, 31, {3000})},
      {"hann bandpass",
       {"design", "bandpass", "--taps=64", "--edges=2000,6000", "--fs=22050", "--window", "hann"},
       hann},
      {"kaiser bandstop",
       {"design", "bandstop", "--taps", "101", "--edges", "2000,5000", "--fs", "22050", "--window",
        "kaiser", "--beta", "6.5"},
       kaiser},
      {"kaiser estimate",
       {"design", "highpass", "--window", "kaiser", "--atten", "40", "--width", "800", "--edges",
        "6000", "--fs", "22050"},
       estimate},
      {"remez bandstop",
       {"design", "bandstop", "--method", "remez", "--taps", "65", "--edges", "1500,2500,5000,6000",
        "--fs", "22050"},
       Params(FirBand::Bandstop, FirMethod::Equiripple, 65, {1500, 2500, 5000, 6000})},
      {"remez weighted",
       {"design", "lowpass", "--method", "remez", "--taps", "61", "--edges", "3000,4000", "--fs",
        "22050", "--ripple", "0.5", "--atten", "60"},
       weighted},
  };
  // EXPECT lets the remaining rows run after a mismatch, and the row's name tells which one
  // failed.
  for (const DesignCase& c : cases) {
    const Result r = Run(c.args);
    EXPECT_EQ(r.status, 0) << c.name << ": " << r.err;
    EXPECT_EQ(r.err, "") << c.name;
    EXPECT_EQ(r.out, Expected(c.params)) << c.name;
  }
}

// Uses 400 taps, the largest count accepted (401 is refused below), so the reader is tried at its
// longest file.
TEST_F(CliDesignTest, WritesTheFileThatReadsBackAsThePrintedTaps) {
  const std::vector<std::string> args = {"design", "lowpass", "--method",  "remez", "--taps",
                                         "400",    "--edges", "5000,5200", "--fs",  "22050"};
  const Result printed = Run(args);
  ASSERT_EQ(printed.status, 0) << printed.err;
  std::vector<std::string> toFile = args;
  toFile.insert(toFile.end(), {"-o", "taps.txt"});
  const Result written = Run(toFile);
  ASSERT_EQ(written.status, 0) << written.err;
  // With -o the coefficients go to the file alone.
  EXPECT_EQ(written.out, "");
  EXPECT_EQ(ReadFile(Path("taps.txt")), printed.out);
  // The count shows that the reader took in the whole file and did not stop at a number it could
  // not parse.
  const io::CoeffFileResult back = io::ReadCoefficientFile(Path("taps.txt"));
  EXPECT_EQ(back.coefficients.count, 400);
}

// The window's own way: フィルタ設計 with the dialog's values, then
// 係数書き込み to `path`.
std::string WindowDesignAndSave(const std::string& path) {
  using fw::scripted::DialogAction;
  fw::scripted::ScriptedHost host;
  CTapwrightView view(host);
  // The answers must be queued before OnFirDesign opens the dialog. Index 3 in the group starting
  // at the lowpass button has to be the bandstop, as the result is compared with "design
  // bandstop". No rate is entered, so the view's initial one applies, which the command matches
  // with --fs 22050.
  host.QueueDialog(IDD_DESIGN, {DialogAction::Radio(IDC_RADIO_LOWPASS, 3),
                                DialogAction::Radio(IDC_RADIO_RECTANGULAR, CDlgDesign::kEquiripple),
                                DialogAction::Text(IDC_EDIT_TAPS, "91"),
                                DialogAction::Text(IDC_EDIT_EDGES, "1500,2500,5000,6000"),
                                DialogAction::Text(IDC_EDIT_RIPPLE, "0.2"),
                                DialogAction::Text(IDC_EDIT_ATTEN, "50"), DialogAction::PressOk()});
  view.OnFirDesign();
  // The chooser's answer must be ready before OnFirSave asks for a path.
  host.AnswerFile(path);
  view.OnFirSave();
  return ReadFile(path);
}

TEST_F(CliDesignTest, WritesWhatTheWindowsDesignAndSaveWrite) {
  const std::string window = WindowDesignAndSave(Path("window.txt"));
  // ReadFile returns an empty string for a file it cannot open, so a save that wrote nothing has
  // to be caught before the comparison.
  ASSERT_FALSE(window.empty());
  const Result r = Run({"design", "bandstop", "--method", "remez", "--taps", "91", "--edges",
                        "1500,2500,5000,6000", "--fs", "22050", "--ripple", "0.2", "--atten", "50",
                        "-o", "cli.txt"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadFile(Path("cli.txt")), window);
}

struct FailureCase {
  std::vector<std::string> args;
  // 2 when the arguments themselves are refused, 1 when accepted arguments lead to a design that
  // cannot be met or a file that cannot be written. So 401 requested taps give 2, but an estimate
  // of 2215 taps gives 1.
  int status;
  std::string line;  // the first stderr line, after "tapwright-cli: "
};

TEST_F(CliDesignTest, RefusesWithTheReasonAndItsExitStatus) {
  const std::vector<std::string> lp = {"design", "lowpass", "--fs", "22050"};
  // Appends to a copy of lp, so options do not pile up from row to row.
  const auto with = [&](std::vector<std::string> more) {
    std::vector<std::string> a = lp;
    a.insert(a.end(), more.begin(), more.end());
    return a;
  };
  // Figures in the messages follow from the options. The Nyquist limit is 22050 / 2 = 11025 Hz and
  // is itself refused. For 80 dB over 50 Hz, Kaiser's formula gives (80 - 7.95) / (2.285 * 2 pi *
  // 50 / 22050) + 1 = 2214.1, rounded up to 2215 taps.
  const std::vector<FailureCase> cases = {
      {{"design", "notch", "--taps", "5", "--edges", "100", "--fs", "8000"},
       2,
       "design: BAND is lowpass, highpass, bandpass or bandstop, not 'notch'"},
      {{"design", "highpass", "--taps", "30", "--edges", "3000", "--fs", "22050"},
       2,
       "design: ハイパスとバンドストップのタップ数は奇数にしてください（偶数では Nyquist "
       "周波数の利得が 0 になります）。"},
      {with({"--taps", "31", "--edges", "11025"}), 2,
       "design: 周波数は 0 より大きく Nyquist 周波数 11025 Hz より小さくしてください。"},
      {with({"--taps", "401", "--edges", "3000"}), 2,
       "design: タップ数は 1 から 400 までの整数で指定してください。"},
      {with({"--taps", "3x", "--edges", "3000"}), 2, "--taps: 整数を入力してください（'3x'）。"},
      {with({"--taps", "31", "--edges", "3000,"}), 2, "--edges: 数値を入力してください（''）。"},
      {with({"--edges", "3000"}), 2, "design needs --taps"},
      {with({"--taps", "31", "--edges", "3000", "--ripple", "1"}), 2,
       "--ripple belongs to --method remez"},
      {with({"--taps", "31", "--edges", "3000", "--window", "gauss"}), 2,
       "--window: give rectangular, hann, hamming, blackman or kaiser, not 'gauss'"},
      {with({"--taps", "31", "--edges", "3000,4000", "--method", "remez", "--atten", "60"}), 2,
       "design: 通過域リップルと阻止域減衰は両方とも指定するか、両方とも省いてください。"},
      {with({"--taps", "31", "--edges", "3000,3100", "--method", "remez", "--ripple", "0.5",
             "--atten", "60"}),
       1,
       "design: タップ数 31 ではこの帯域を満たせません（通過域リップル 24.4 dB、阻止域減衰 "
       "30.2 dB まで）。タップ数を増やすか遷移幅を広げてください。"},
      {with({"--edges", "3000", "--window", "kaiser", "--atten", "80", "--width", "50"}), 1,
       "design: この減衰量と遷移幅には 2215 タップが要ります（400 "
       "まで）。遷移幅を広げるか減衰量を減らしてください。"},
      {with({"--taps", "201", "--edges", "3000,6000", "--method", "remez"}), 1,
       "design: 等リップル設計が収束しませんでした（誤差が倍精度で扱える大きさを下回ります）。"
       "遷移幅を狭めるか、タップ数を減らしてください。"},
      // SciPy's taps here reach 3.4e10 and miss the bands by a gain of 228 dB.
      {{"design", "bandstop", "--method", "remez", "--taps", "59", "--edges",
        "1611.921,3218.759,9031.353,22758.419", "--fs", "48000"},
       1,
       "design: タップ数 59 ではこの帯域を満たせません（帯域内の重み付き誤差 "},
      // A window that leaves no non-zero tap is refused by the design, not at the write.
      {with({"--taps", "2", "--edges", "3000", "--window", "hann", "-o", "taps.txt"}), 1,
       "design: Hann 窓の 2 タップでは係数がすべて 0 になります。"},
      {with({"--taps", "31", "--edges", "3000", "-o", "missing/taps.txt"}), 1,
       "missing/taps.txt: "},
  };
  for (const FailureCase& c : cases) {
    const Result r = Run(c.args);
    EXPECT_EQ(r.status, c.status) << c.line;
    // A refused design must not leave part of a coefficient list on stdout.
    EXPECT_EQ(r.out, "") << c.line;
    // rfind with position 0 can match only at the start: it returns 0 for a prefix and npos
    // otherwise. Rows may therefore stop before a varying tail, such as an error figure or a
    // system reason.
    EXPECT_EQ(FirstLine(r.err).rfind("tapwright-cli: " + c.line, 0), 0u) << FirstLine(r.err);
  }
}

// "-o -" is standard output, as without -o: no file named "-" is made.
TEST_F(CliDesignTest, ADashAsTheOutputIsStandardOutput) {
  const std::vector<std::string> args = {"design",  "lowpass", "--taps", "7",
                                         "--edges", "3000",    "--fs",   "22050"};
  const Result plain = Run(args);
  std::vector<std::string> dash = args;
  dash.insert(dash.end(), {"-o", "-"});
  const Result r = Run(dash);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, plain.out);
  // The child runs in the test's folder, so a file literally named "-" would appear there.
  EXPECT_FALSE(fs::exists(Path("-")));
}

}  // namespace

// --report prints on stderr what the design achieved: the taps, Kaiser's beta,
// then exactly what analyze measure says of the written file for the design's
// own bands; stdout keeps the coefficients.
struct ReportCase {
  std::vector<std::string> design;  // after "design"
  std::string band;
  // Two edges per transition, also for window designs, whose commands give only the cutoffs.
  std::string measureEdges;  // the bands the report must measure
  // The beta line is expected only where the Kaiser estimate chose it; the other heads hold the
  // tap count alone.
  std::string head;          // taps= and beta= lines
};

// Runs a design plainly, with --report, and with --report into a file, then measures that file.
// The measure's stdout must be the tail of the report's stderr, so the two commands have to agree
// to the character.
TEST_F(CliDesignTest, ReportSaysTapsBetaAndTheMeasureOfItsOwnBands) {
  // Traced through: beta is 0.1102 * 51.3 = 5.65326, and the 441 Hz width puts the first bandpass
  // transition at 2000 -+ 220.5, that is 1779.5 to 2220.5.
  const std::vector<ReportCase> cases = {
      // Kaiser's estimate: 60 dB over 500 Hz is 161 taps (SciPy's kaiserord)
      // and beta 0.1102 (60 - 8.7); the bands are 3000 -+ 250.
      {{"lowpass", "--window", "kaiser", "--atten", "60", "--width", "500", "--edges", "3000",
        "--fs", "22050"},
       "lowpass",
       "2750,3250",
       "taps=161\nbeta=5.65326\n"},
      // A window design without a width: 2 fs / taps = 441 Hz around each cutoff.
      {{"bandpass", "--taps", "100", "--edges", "2000,6000", "--fs", "22050"},
       "bandpass",
       "1779.5,2220.5,5779.5,6220.5",
       "taps=100\n"},
      {{"bandstop", "--method", "remez", "--taps", "65", "--edges", "1500,2500,5000,6000", "--fs",
        "22050"},
       "bandstop",
       "1500,2500,5000,6000",
       "taps=65\n"},
      {{"highpass", "--method", "ls", "--taps", "51", "--edges", "4000,5000", "--fs", "22050"},
       "highpass",
       "4000,5000",
       "taps=51\n"},
  };
  for (const ReportCase& c : cases) {
    std::vector<std::string> args = {"design"};
    args.insert(args.end(), c.design.begin(), c.design.end());
    const Result plain = Run(args);
    std::vector<std::string> report = args;
    report.push_back("--report");
    const Result r = Run(report);
    ASSERT_EQ(r.status, 0) << r.err;
    // Asking for the report must leave the coefficients on stdout unchanged.
    EXPECT_EQ(r.out, plain.out) << c.band;
    std::vector<std::string> written = report;
    // Rows share this file name, so a row's file has to be measured before the next row overwrites
    // it.
    written.insert(written.end(), {"-o", Path("taps.txt")});
    ASSERT_EQ(Run(written).status, 0);
    const Result measured = Run({"analyze", "measure", "--coeff", Path("taps.txt"), "--band",
                                 c.band, "--edges", c.measureEdges, "--fs", "22050"});
    ASSERT_EQ(measured.status, 0) << measured.err;
    // Compares the whole of stderr, so an extra warning or a missing line fails as well.
    EXPECT_EQ(r.err, c.head + measured.out) << c.band;
  }
}
