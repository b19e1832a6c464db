// The spectrum screen without a surface: its axes, the place of a line and
// the line under the mouse, the read-out; and, on a recording surface, that
// each curve has its colour, -inf lies on the bottom edge, the gain's drop
// is drawn as the distance between the spectra, and every pen goes back.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "fw/scripted/RecordingSurface.h"
#include "plot/AnalysisPlots.h"
#include "plot/PeriodogramPlot.h"

namespace {

using fw::scripted::RecordingSurface;
constexpr int kX0 = 100, kY0 = 60;
constexpr fw::Color kBlue = 16711680, kRed = 255, kGreen = 65280;
const plot::FreqRange kNyquist{0.0, 22050.0};

std::vector<double> Freqs(int count, double step) {
  std::vector<double> f;
  for (int k = 0; k < count; ++k) f.push_back(k * step);
  return f;
}

TEST(SpectrumLevelAxis, FromTheHighestLineDownAtMost160dB) {
  const std::vector<double> f = Freqs(5, 1000);
  const std::vector<double> in = {-3.0, -250.0, -INFINITY, -20.0, NAN};
  // The lowest finite level, -300, lies 297 dB under the highest, so the 160 dB limit sets the
  // bottom: -3 - 160 = -163, which the 50 dB ticks widen to -200. The infinite and NaN entries
  // have no say.
  const std::vector<double> out = {-12.0, -300.0, -80.0, -INFINITY, -40.0};
  plot::SpectrumPlotInput p;
  p.freqs = f;
  p.inputDb = in;
  p.outputDb = out;
  p.lo = 0;
  p.hi = 4000;
  const plot::Axis a = plot::SpectrumLevelAxis(p);
  // -3 .. -163 held, at round ticks of 50 dB.
  EXPECT_DOUBLE_EQ(a.hi, 0.0);
  EXPECT_DOUBLE_EQ(a.lo, -200.0);
  EXPECT_DOUBLE_EQ(a.step, 50.0);
}

TEST(SpectrumLevelAxis, OnlyTheLinesWithinTheFrequencyRangeCount) {
  const std::vector<double> f = Freqs(4, 1000);
  // The lines at 1000 and 2000 Hz are in range, both ends included. Counting the one at 0 Hz would
  // lift the top to 0 dB, and the one at 3000 Hz would pull the bottom to -100.
  const std::vector<double> in = {0.0, -30.0, -35.0, -100.0};
  plot::SpectrumPlotInput p;
  p.freqs = f;
  p.inputDb = in;
  p.lo = 1000;
  p.hi = 2000;
  const plot::Axis a = plot::SpectrumLevelAxis(p);
  EXPECT_DOUBLE_EQ(a.hi, -30.0);
  EXPECT_DOUBLE_EQ(a.lo, -35.0);
}

TEST(SpectrumLevelAxis, WithoutLinesMinus120To0) {
  const plot::Axis a = plot::SpectrumLevelAxis({});
  EXPECT_DOUBLE_EQ(a.lo, -120.0);
  EXPECT_DOUBLE_EQ(a.hi, 0.0);
}

// The gain axis moves by whole ticks but keeps the level axis's span, so a dB is equally tall on
// both. The highest finite gain, 3 dB, is over 0 by more than one unit (150 dB / 240 = 0.625), so
// the top goes to 50 and the bottom to 50 - 150 = -100.
TEST(SpectrumGainAxis, SameSpanAndTicksTopAtTheTickAboveTheHighestGain) {
  const plot::Axis level = plot::RoundAxis(-150, 0, 6, true);  // step 50, 0.625 dB a unit
  const std::vector<double> gain = {3.0, -3.0, -INFINITY, NAN, -120.0};
  const plot::Axis g = plot::SpectrumGainAxis(level, gain);
  EXPECT_DOUBLE_EQ(g.step, level.step);
  EXPECT_DOUBLE_EQ(g.hi, 50.0);
  EXPECT_DOUBLE_EQ(g.hi - g.lo, level.hi - level.lo);
  ASSERT_EQ(g.ticks.size(), level.ticks.size());
  EXPECT_DOUBLE_EQ(g.ticks.front(), -100.0);
  // A passband ripple less than a unit above 0 dB keeps 0 dB at the top.
  EXPECT_DOUBLE_EQ(plot::SpectrumGainAxis(level, std::vector<double>{0.6, -3.0}).hi, 0.0);
  EXPECT_DOUBLE_EQ(plot::SpectrumGainAxis(level, std::vector<double>{-49.0}).hi, 0.0);
  EXPECT_DOUBLE_EQ(plot::SpectrumGainAxis(level, std::vector<double>{-51.0}).hi, -50.0);
  // No finite gain: 0 dB at the top.
  EXPECT_DOUBLE_EQ(plot::SpectrumGainAxis(level, std::vector<double>{-INFINITY}).hi, 0.0);
}

TEST(SpectrumX, LinearOverTheRangeAndNoneOutside) {
  EXPECT_EQ(plot::SpectrumX(kX0, 0.0, {0.0, 22050.0}), kX0);
  EXPECT_EQ(plot::SpectrumX(kX0, 22050.0, {0.0, 22050.0}), kX0 + 360);
  EXPECT_EQ(plot::SpectrumX(kX0, 11025.0, {0.0, 22050.0}), kX0 + 180);
  // 1000 Hz of 0..22050: 16.3 units, truncated.
  EXPECT_EQ(plot::SpectrumX(kX0, 1000.0, {0.0, 22050.0}), kX0 + 16);
  EXPECT_FALSE(plot::SpectrumX(kX0, 22050.1, {0.0, 22050.0}));
  EXPECT_FALSE(plot::SpectrumX(kX0, 100.0, {200.0, 1000.0}));
  EXPECT_FALSE(plot::SpectrumX(kX0, 0.0, {0.0, 0.0}));
  EXPECT_FALSE(plot::SpectrumX(kX0, NAN, {0.0, 100.0}));
}

TEST(SpectrumX, LogarithmicOverTheThreeDecadesBelowHi) {
  // A log scale cannot start at 0 Hz, so the lower end becomes hi / 1000 = 22.05 Hz, and a decade
  // takes 360 / 3 = 120 units.
  const plot::FreqRange log{0.0, 22050.0, true};  // drawn from 22.05 Hz
  EXPECT_EQ(plot::SpectrumX(kX0, 22.05, log), kX0);
  EXPECT_EQ(plot::SpectrumX(kX0, 22050.0, log), kX0 + 360);
  // The geometric mean of the two ends lies half way on a log scale. The factor 1.0001 keeps it
  // just past 180, as a rounding error below that would truncate to 179.
  EXPECT_EQ(plot::SpectrumX(kX0, std::sqrt(22.05 * 22050.0) * 1.0001, log), kX0 + 180);
  EXPECT_FALSE(plot::SpectrumX(kX0, 20.0, log));
  EXPECT_FALSE(plot::SpectrumX(kX0, 0.0, log));
}

TEST(PickSpectrumLine, NearestLineInTheBoxTheLowerOnATie) {
  // 2049 lines over 360 units: several share a column; the first of them.
  const std::vector<double> f = Freqs(2049, 44100.0 / 4096);
  const auto k = plot::PickSpectrumLine(kX0, kY0, f, kNyquist, kX0 + 180, kY0 + 100);
  ASSERT_TRUE(k);
  EXPECT_EQ(plot::SpectrumX(kX0, f[static_cast<std::size_t>(*k)], kNyquist), kX0 + 180);
  EXPECT_NE(plot::SpectrumX(kX0, f[static_cast<std::size_t>(*k) - 1], kNyquist), kX0 + 180);
  EXPECT_EQ(plot::PickSpectrumLine(kX0, kY0, f, kNyquist, kX0, kY0), 0);
  EXPECT_EQ(plot::PickSpectrumLine(kX0, kY0, f, kNyquist, kX0 + 360, kY0 + 240), 2048);
  EXPECT_FALSE(plot::PickSpectrumLine(kX0, kY0, f, kNyquist, kX0 - 1, kY0));
  EXPECT_FALSE(plot::PickSpectrumLine(kX0, kY0, f, kNyquist, kX0, kY0 + 241));
  EXPECT_FALSE(plot::PickSpectrumLine(kX0, kY0, {}, kNyquist, kX0 + 5, kY0 + 5));
}

TEST(SpectrumReadout, InItsFormat) {
  EXPECT_EQ(plot::SpectrumReadout(1000.0, -6.0206, -60.5, -54.4794),
            "f=1000.000 Hz  in=-6.02 dBFS  out=-60.50 dBFS  gain=-54.479 dB");
  EXPECT_EQ(plot::SpectrumReadout(0.0, -INFINITY, -INFINITY, 0.0),
            "f=0.000 Hz  in=-inf dBFS  out=-inf dBFS  gain=0.000 dB");
}

// Keeps the order in which the surface holds the segments; the tests index into it, so sorting or
// merging here would break them.
std::vector<fw::scripted::Segment> SegmentsOf(const RecordingSurface& s, fw::Color color) {
  std::vector<fw::scripted::Segment> out;
  for (const auto& seg : s.Segments()) {
    if (seg.pen.color == color && seg.pen.style == fw::PS_SOLID) out.push_back(seg);
  }
  return out;
}

TEST(DrawSpectrum, EachCurveInItsColourInsideTheBoxAndEveryPenBack) {
  const std::vector<double> f = Freqs(9, 1000);
  const std::vector<double> in = {-10, -20, -INFINITY, -30, -40, -50, -60, -70, -80};
  const std::vector<double> out = {-10, -20, -30, NAN, -40, -50, -60, -70, -80};
  const std::vector<double> points = plot::FreqScreenPoints(0, 8000, 1);
  // The gain has a value for each screen point, not for each spectrum line, so its curve has
  // points.size() - 1 segments, plus the legend mark.
  const std::vector<double> gain(points.size(), -6.0);
  RecordingSurface s;
  plot::DrawSpectrum(s, kX0, kY0, {f, in, out, gain, 0, 8000, false, ""});
  const auto blue = SegmentsOf(s, kBlue);
  const auto red = SegmentsOf(s, kRed);
  const auto green = SegmentsOf(s, kGreen);
  // Eight segments of each spectrum; the output's NaN breaks two; one
  // legend mark each.
  EXPECT_EQ(blue.size(), 8u + 1u);
  EXPECT_EQ(red.size(), 6u + 1u);
  EXPECT_EQ(green.size(), points.size() - 1 + 1);
  // -inf lies on the bottom edge.
  EXPECT_EQ(blue[1].y2, kY0 + 240);
  for (const auto* curve : {&blue, &red, &green}) {
    // Stops before the last segment, the legend mark, which is not held to the box. Writing i + 1
    // < size() also avoids the wrap of size() - 1 on an empty list.
    for (std::size_t i = 0; i + 1 < curve->size(); ++i) {
      const auto& seg = (*curve)[i];
      EXPECT_GE(seg.x1, kX0);
      EXPECT_LE(seg.x2, kX0 + 360);
      EXPECT_GE(std::min(seg.y1, seg.y2), kY0);
      EXPECT_LE(std::max(seg.y1, seg.y2), kY0 + 240);
    }
  }
  EXPECT_EQ(s.LivePens(), 0);
  EXPECT_TRUE(s.Faults().empty());
}

TEST(DrawSpectrum, TheGainsDropIsTheDistanceBetweenInputAndOutput) {
  // The output is the input 40 dB down where the gain is -40 dB.
  const std::vector<double> f = Freqs(3, 4000);
  const std::vector<double> in = {-20, -20, -20};
  const std::vector<double> out = {-20, -60, -60};
  const std::vector<double> gain = {0.0, -40.0, -40.0};
  RecordingSurface s;
  plot::DrawSpectrum(s, kX0, kY0, {f, in, out, gain, 0, 8000, false, ""});
  const auto blue = SegmentsOf(s, kBlue);
  const auto red = SegmentsOf(s, kRed);
  const auto green = SegmentsOf(s, kGreen);
  ASSERT_GE(red.size(), 2u);
  ASSERT_GE(green.size(), 2u);
  // Segment 1 starts at 4000 Hz, where the output is at -60 and the input at -20. y grows
  // downwards, so the lower curve has the larger y.
  const int levelDrop = red[1].y1 - blue[1].y1;
  const int gainDrop = green[1].y1 - green[0].y1;
  // Without this, flat curves would pass the comparison below with 0 against 0.
  EXPECT_GT(levelDrop, 0);
  EXPECT_NEAR(levelDrop, gainDrop, 1);
}

TEST(DrawSpectrum, ANoticeInPlaceOfTheSpectraWithTheGainDrawn) {
  const std::vector<double> gain = {0.0, -3.0, -6.0};
  RecordingSurface s;
  plot::DrawSpectrum(s, kX0, kY0, {{}, {}, {}, gain, 0, 8000, false, "スペクトル計算中 a.wav"});
  bool noticed = false;
  for (const auto& t : s.Texts()) noticed |= t.text == "スペクトル計算中 a.wav";
  EXPECT_TRUE(noticed);
  EXPECT_EQ(SegmentsOf(s, kBlue).size(), 1u);  // the legend mark only
  EXPECT_EQ(SegmentsOf(s, kGreen).size(), 2u + 1u);
}

}  // namespace
