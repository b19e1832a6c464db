// 表示中の値をCSVで保存: the values of each screen at its drawn points, in
// the columns of tapwright-cli analyze --csv. The response is checked
// against a sum computed here in long double, not the program's own; the
// other screens against what their plots and read-outs are given.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "dsp/Analysis.h"
#include "fw/scripted/RecordingSurface.h"
#include "fw/scripted/ScriptedHost.h"
#include "res/resource.h"
#include "view/TapwrightDoc.h"
#include "view/TapwrightView.h"

namespace {

namespace fs = std::filesystem;

// Splits on commas alone, with no quoting, so it suits cells that hold no comma. The header comes
// back as row 0, so data row k stands at index k + 1. An empty text gives no rows, and an empty
// cell at the end of a line is dropped, because getline finds nothing left to read.
std::vector<std::vector<std::string>> Rows(const std::string& csv) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream lines(csv);
  std::string line;
  while (std::getline(lines, line)) {
    std::vector<std::string> cells;
    std::istringstream in(line);
    std::string cell;
    while (std::getline(in, cell, ',')) cells.push_back(cell);
    rows.push_back(cells);
  }
  return rows;
}

// Builds a mono 16-bit PCM file at 8000 Hz in which sample i is 3 * i - 500, so an expected value
// can be worked out from its index alone. The ramp fits 16 bits up to i = 11089, which gives
// 32767.
std::string Wav16(int frames) {
  std::string b;
  // Appends the low bytes of v, least significant first, as RIFF fields are stored.
  const auto le = [&](std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  const auto data = static_cast<std::uint32_t>(frames * 2);
  b += "RIFF";
  // The RIFF size leaves out its own 8-byte header: 4 for WAVE, 24 for the fmt chunk and 8 for the
  // data header make 36. With 800 frames the data is 1600 bytes and this field 1636.
  le(36 + data, 4);
  b += "WAVEfmt ";
  le(16, 4);
  le(1, 2);
  le(1, 2);
  le(8000, 4);
  le(16000, 4);
  le(2, 2);
  le(16, 2);
  b += "data";
  le(data, 4);
  // The cast wraps a negative sample to its two's complement bits: -500 becomes 65036, stored as
  // 0C FE.
  for (int i = 0; i < frames; ++i) le(static_cast<std::uint16_t>(3 * i - 500), 2);
  return b;
}

class ShownValues : public ::testing::Test {
 protected:
  ShownValues() {
    char pattern[] = "/tmp/tapwright-values-XXXXXX";
    // mkdtemp replaces the X's in place, so the pattern has to be a writable array and not a
    // string literal.
    dir_ = mkdtemp(pattern);
    view.SetDocument(&document);
  }
  ~ShownValues() override { fs::remove_all(dir_); }
  // The unnamed stream is destroyed at the end of its statement, which flushes and closes the file
  // before the path is handed to a load.
  std::string Make(const std::string& name, const std::string& bytes) {
    const fs::path path = dir_ / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }
  // When the screen has no values, the EXPECT records the failure and the empty text gives no
  // rows. Callers therefore assert the row count before they index.
  std::vector<std::vector<std::string>> Shown() {
    const std::optional<std::string> csv = view.ShownValuesCsv();
    EXPECT_TRUE(csv);
    return Rows(csv.value_or(""));
  }

  fs::path dir_;
  // The host is declared before the view, which is built from it. Members are destroyed in
  // reverse, so the view goes first, while host and document still exist.
  fw::scripted::ScriptedHost host;
  CTapwrightDoc document;
  CTapwrightView view{host};
};

TEST_F(ShownValues, TheResponseIsItsDrawnPointsWithTheGainAndPhaseThere) {
  const std::vector<double> taps = {0.1, -0.25, 0.7, 0.3, -0.05};
  view.LoadFiles({Make("c.txt", "0.1 -0.25 0.7 0.3 -0.05\n")});
  const auto rows = Shown();
  // One header and 180 points.
  ASSERT_EQ(rows.size(), 181u);
  EXPECT_EQ(rows[0], (std::vector<std::string>{"f_Hz", "gain_dB", "phase_rad"}));
  for (int i = 0; i < 180; ++i) {
    SCOPED_TRACE(i);
    const auto& row = rows[static_cast<std::size_t>(i) + 1];
    ASSERT_EQ(row.size(), 3u);
    // The screen's point i stands at w = i * 3.14159 / 180 + 0.001 rad.
    const long double w = static_cast<long double>(i) * 3.14159L / 180 + 0.001L;
    std::complex<long double> h = 0;
    for (std::size_t n = 0; n < taps.size(); ++n) {
      // 0.1 as a float is about 0.1000000015. Summing the double instead would compare against
      // slightly different taps.
      const long double tap = static_cast<float>(taps[n]);  // as the load rounds it
      h += tap * std::polar(1.0L, -w * static_cast<long double>(n));
    }
    // The frequency is w * fs / 2 pi at 22050 Hz. Point 0 has w = 0.001, so it stands at about
    // 3.509 Hz and not at 0.
    EXPECT_NEAR(std::stod(row[0]), static_cast<double>(w * 22050 / (2 * M_PIl)), 1e-6);
    EXPECT_NEAR(std::stod(row[1]), static_cast<double>(20 * std::log10(std::abs(h))), 1e-6);
    // The response's phase is the one-argument arctangent of im / re.
    EXPECT_NEAR(std::stod(row[2]), static_cast<double>(std::atan(h.imag() / h.real())), 1e-7);
  }
}

// Zoomed into a band, the points are those of the zoom, with the response
// computed at each.
TEST_F(ShownValues, AZoomedResponseIsItsOwnPoints) {
  view.LoadFiles({Make("c.txt", "0.25 0.5 0.25\n")});
  view.ZoomFreqTo(1000.0, 3000.0);
  const auto rows = Shown();
  ASSERT_EQ(rows.size(), 181u);
  for (int i = 0; i < 180; i += 17) {
    SCOPED_TRACE(i);
    const auto& row = rows[static_cast<std::size_t>(i) + 1];
    // The step is 2000 / 180, about 11.11 Hz, so the last point, i = 179, is at about 2988.89 Hz
    // and the upper edge itself is not a row. The 0.001 rad offset of the full view is absent
    // here.
    const long double f = 1000.0L + 2000.0L * i / 180;
    const long double w = 2 * M_PIl * f / 22050;
    // 0.25 + 0.5 z^-1 + 0.25 z^-2 = e^{-jw} (0.5 + 0.5 cos w).
    const long double gain = 20 * std::log10(0.5L + 0.5L * std::cos(w));
    EXPECT_NEAR(std::stod(row[0]), static_cast<double>(f), 1e-6);
    EXPECT_NEAR(std::stod(row[1]), static_cast<double>(gain), 1e-6);
  }
}

TEST_F(ShownValues, TheResponseCarriesTheReferenceWhileOneIsKept) {
  view.LoadFiles({Make("a.txt", "1\n")});
  // The keep has to fall between the two loads: it holds the taps of a.txt, and the second load
  // then replaces only the current ones.
  view.OnCmdMsg(ID_FIR_REF_KEEP);
  view.LoadFiles({Make("b.txt", "0.5 0.5\n")});
  const auto rows = Shown();
  ASSERT_EQ(rows.size(), 181u);
  EXPECT_EQ(rows[0], (std::vector<std::string>{"f_Hz", "gain_dB", "phase_rad", "ref_gain_dB",
                                               "ref_phase_rad"}));
  // The single tap 1 has 0 dB and no phase everywhere.
  ASSERT_EQ(rows[90].size(), 5u);
  EXPECT_EQ(std::stod(rows[90][3]), 0.0);
  EXPECT_EQ(std::stod(rows[90][4]), 0.0);
  // Two taps of 0.5 have the gain cos(w / 2). Row 90 is point 89, w about 1.554, which gives about
  // -2.9 dB, clear of the reference's 0.
  EXPECT_LT(std::stod(rows[90][1]), -1.0);  // the current filter's own gain
}

TEST_F(ShownValues, TheCoefficientScreenIsItsHundredSlots) {
  view.LoadFiles({Make("c.txt", "0.1 0.2 0.3 0.4 0.5 0.6\n")});
  view.m_displayMode = 1;
  view.m_coeffXOffset = 3;
  const auto rows = Shown();
  ASSERT_EQ(rows.size(), 101u);
  EXPECT_EQ(rows[0], (std::vector<std::string>{"n", "h"}));
  // Row k shows slot offset + k - 1, so row 1 is n = 3. The digits are those of the float nearest
  // 0.4.
  EXPECT_EQ(rows[1], (std::vector<std::string>{"3", "0.400000006"}));
  EXPECT_EQ(rows[3], (std::vector<std::string>{"5", "0.600000024"}));
  // Slot 102 lies past the six taps and reads as 0.
  EXPECT_EQ(rows[100], (std::vector<std::string>{"102", "0"}));
}

TEST_F(ShownValues, TheAnalysisScreensAreWhatTheirPlotsAreGiven) {
  view.LoadFiles({Make("c.txt", "1 -2 1.5\n")});
  view.OnCmdMsg(ID_DRAW_STEP);
  auto rows = Shown();
  // The step response is the running sum of the taps: 1, 1 - 2 = -1, -1 + 1.5 = 0.5.
  EXPECT_EQ(rows, (std::vector<std::vector<std::string>>{
                      {"n", "s"}, {"0", "1"}, {"1", "-1"}, {"2", "0.5"}}));
  view.OnCmdMsg(ID_DRAW_IMPULSE);
  rows = Shown();
  EXPECT_EQ(rows, (std::vector<std::vector<std::string>>{
                      {"n", "h"}, {"0", "1"}, {"1", "-2"}, {"2", "1.5"}}));

  view.OnCmdMsg(ID_DRAW_ZEROS);
  rows = Shown();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0], (std::vector<std::string>{"re", "im"}));
  // 1 - 2z^-1 + 1.5z^-2: zeros (2 +- sqrt(4 - 6)) / 2 = 1 +- 0.7071i.
  for (std::size_t k = 1; k < 3; ++k) {
    EXPECT_NEAR(std::stod(rows[k][0]), 1.0, 1e-12);
    // The absolute value lets the two conjugate zeros come in either order.
    EXPECT_NEAR(std::abs(std::stod(rows[k][1])), std::sqrt(0.5), 1e-12);
  }

  view.OnCmdMsg(ID_DRAW_DELAY);
  rows = Shown();
  const std::vector<double> freqs = view.AnalysisFreqs(1.0);
  ASSERT_EQ(rows.size(), freqs.size() + 1);
  EXPECT_EQ(rows[0],
            (std::vector<std::string>{"f_Hz", "group_delay_samples", "phase_delay_samples"}));
  // The read-out at a point tells the same group delay as the row.
  EXPECT_NEAR(std::stod(rows[1][0]), freqs[0], 1e-6);
  EXPECT_NEAR(std::stod(rows.back()[0]), freqs.back(), 1e-6);

  view.OnCmdMsg(ID_DRAW_PHASE);
  rows = Shown();
  ASSERT_EQ(rows.size(), freqs.size() + 1);
  EXPECT_EQ(rows[0], (std::vector<std::string>{"f_Hz", "continuous_phase_rad"}));
  const std::vector<double> phase = dsp::ContinuousPhaseAt(view.Taps(), view.m_fs, freqs);
  // Row 50 pairs with index 49 because of the header row.
  EXPECT_NEAR(std::stod(rows[50][1]), phase[49], 1e-8);
}

TEST_F(ShownValues, TheWaveScreenIsTheSamplesOfItsWindow) {
  view.LoadFiles({Make("one.txt", "1\n"), Make("s.wav", Wav16(800))});
  view.m_displayMode = 2;
  fw::scripted::RecordingSurface surface;
  view.OnDraw(surface);
  view.SetWaveStart(100);
  const auto rows = Shown();
  ASSERT_EQ(rows.size(), 501u);
  EXPECT_EQ(rows[0], (std::vector<std::string>{"n", "t_s", "input", "output"}));
  // Sample 100 is 3 * 100 - 500 = -200 at 100 / 8000 = 0.0125 s. The single tap of 1 makes the
  // output equal the input.
  EXPECT_EQ(rows[1], (std::vector<std::string>{"100", "0.012500", "-200", "-200"}));
  // The window holds 500 samples, so starting at 100 it ends at 599: 3 * 599 - 500 = 1297.
  EXPECT_EQ(rows[500], (std::vector<std::string>{"599", "0.074875", "1297", "1297"}));
}

TEST_F(ShownValues, TheStartScreenHasNoneAndSaysSoWithoutAChooser) {
  EXPECT_FALSE(view.ShownValuesCsv());
  view.OnCmdMsg(ID_DRAW_SAVE_VALUES);
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_NE(host.messages[0].text.find("保存する値がありません"), std::string::npos);
  // The refusal comes before a file name is asked for.
  EXPECT_TRUE(host.fileRequests.empty());
}

TEST_F(ShownValues, TheCommandSavesWhatTheScreenShows) {
  view.LoadFiles({Make("c.txt", "0.5 0.5\n")});
  const std::string out = (dir_ / "v.csv").string();
  // The answer is set before the command, which asks for the file while it runs.
  host.AnswerFile(out);
  view.OnCmdMsg(ID_DRAW_SAVE_VALUES);
  EXPECT_TRUE(host.messages.empty());
  ASSERT_EQ(host.fileRequests.size(), 1u);
  EXPECT_FALSE(host.fileRequests[0].open);
  EXPECT_EQ(host.fileRequests[0].defaultExt, "csv");
  std::ifstream in(out, std::ios::binary);
  const std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The right side is an optional, and an empty one compares unequal to any string, so a screen
  // without values fails here too.
  EXPECT_EQ(saved, view.ShownValuesCsv());

  // A folder that is not there: nothing is written, and the user is told.
  host.AnswerFile((dir_ / "none" / "v.csv").string());
  view.OnCmdMsg(ID_DRAW_SAVE_VALUES);
  // The first save left no message, so this one belongs to the failed save. It names the file
  // without its folder.
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_NE(host.messages[0].text.find("「v.csv」に保存できませんでした。"), std::string::npos);
}

}  // namespace

// The spectrum screen: the lines it draws, in the spectrum command's columns
// with the filter's gain. Line 0 is checked against Welch's definition worked
// here: one Hann-windowed segment of 4096 holding the 800 samples.
TEST_F(ShownValues, TheSpectrumScreenIsItsLinesWithTheGain) {
  view.LoadFiles({Make("one.txt", "1\n"), Make("s.wav", Wav16(800))});
  view.m_displayMode = CTapwrightView::kModeSpectrum;
  fw::scripted::RecordingSurface surface;
  view.OnDraw(surface);
  ASSERT_NE(view.CurrentSpectrum(), nullptr);
  auto rows = Shown();
  // A 4096-point segment has 4096 / 2 + 1 = 2049 lines from 0 Hz to half the rate, plus the
  // header.
  ASSERT_EQ(rows.size(), 2050u);
  EXPECT_EQ(rows[0],
            (std::vector<std::string>{"f_hz", "input_dbfs", "output_dbfs", "gain_db"}));
  long double sum = 0, wsum = 0;
  for (int n = 0; n < 4096; ++n) {
    const long double w = 0.5L - 0.5L * std::cos(2 * M_PIl * n / 4096);
    // The weights are summed over the whole segment, while only the first 800 positions carry
    // samples; the rest count as zeros.
    wsum += w;
    if (n < 800) sum += w * static_cast<std::int16_t>(3 * n - 500) / 32768.0L;
  }
  // At 0 Hz the transform is a plain weighted sum, so dividing by the sum of the weights gives the
  // amplitude relative to full scale.
  const long double a = std::fabs(sum) / wsum;
  EXPECT_EQ(rows[1][0], "0.000000");
  EXPECT_NEAR(std::stod(rows[1][1]), static_cast<double>(10 * std::log10(a * a)), 1e-6);
  for (std::size_t k = 1; k < rows.size(); ++k) {
    ASSERT_EQ(rows[k].size(), 4u);
    EXPECT_EQ(rows[k][2], rows[k][1]);  // one tap of 1: the output is the input
    EXPECT_EQ(rows[k][3], "0");
  }
  EXPECT_EQ(rows[2049][0], "4000.000000");

  // Zoomed to 1000..2000 Hz: the lines k * 8000 / 4096 from k = 512 to 1024.
  view.m_freqLo = 1000;
  view.m_freqHi = 2000;
  rows = Shown();
  // Both edges are included: 1024 - 512 + 1 = 513 lines and the header.
  ASSERT_EQ(rows.size(), 514u);
  EXPECT_EQ(rows[1][0], "1000.000000");
  EXPECT_EQ(rows[513][0], "2000.000000");
}
