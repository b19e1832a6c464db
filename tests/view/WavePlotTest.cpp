/*
 * Draws single wave plots of signals set directly into the view's members and checks the recorded
 * calls: labels, grid, pens and trace. The fixture loads an input buffer and, where needed, an
 * output buffer; a test fills in samples, draws, and reads back the segments by their pen colour.
 * In these plots a sample's row is the axis row less sample * 100 / full scale, truncated toward
 * zero and held within 100 rows of the axis. Points without a sample or a row take their segments
 * with them.
 */
#include <climits>
#include <cmath>
#include <memory>

#include "PlotTestSupport.h"

namespace {

using namespace plottest;

// The trace and the grid are told apart in the log by these pen colours alone, so they must match
// the ones the view draws with.
constexpr fw::Color kTrace = 16711680;
constexpr fw::Color kGrid = 65280;

// A loaded signal of `frames` samples; the input buffer is exactly that long,
// so a read past it shows under the address sanitizer.
class WavePlot : public ViewTest {
 protected:
  // The samples start as zeros, so those a test leaves alone lie on the axis, unless the full
  // scale is 0.
  void Load(int frames, int fullScale = 10000) {
    view.m_frameCount = frames;
    view.m_ampFullScale = fullScale;
    view.m_waveLoaded = 1;
    view.m_inL = AllocateZeroedSamples(static_cast<std::size_t>(frames));
    view.m_inR = AllocateZeroedSamples(static_cast<std::size_t>(frames));
    view.m_inAllocated = 1;
  }
  // Needs Load first, as the length comes from m_frameCount. The zeroed margin behind the signal
  // is what an output plot shows past its end.
  void LoadOutput() {
    const auto n = static_cast<std::size_t>(view.m_frameCount) + pass::kOutputMargin;
    view.m_outL = AllocateZeroedSamples(n);
    view.m_outR = AllocateZeroedSamples(n);
    view.m_outAllocated = 1;
    view.m_filtered = 1;
  }
  // The box starts at column 80 with its axis at row 120, so the trace stays within rows 20 to
  // 220.
  void DrawInput() { view.DrawWave(surface, 80, 120, view.m_inL.get()); }
  std::vector<Segment> Trace() const { return SegmentsIn(surface, kTrace); }
  // The row segment i starts from, which is the row of sample i only while the window starts at
  // sample 0 and no earlier segment is left out.
  int RowOf(int i) const { return Trace().at(static_cast<std::size_t>(i)).y1; }
};

// A 16-bit signal alternating +5000, -5000 at the defaults, call by call.
TEST_F(WavePlot, DefaultsDrawTheDescribedSequence) {
  Load(1000);
  for (int j = 0; j < 1000; ++j) view.m_inL[j] = (j % 2 == 0) ? 5000.0 : -5000.0;
  DrawInput();

  std::vector<std::string> e;
  AddText(e, 25, 12, "  10000");
  AddText(e, 25, 212, "-10000");
  AddText(e, 60, 112, "0");
  // The labels are the times of samples 250 and 500: at 22050 Hz, 250 / 22050 is 0.0113 and 500 /
  // 22050 is 0.0227.
  AddText(e, 300, 228, " 0.0113");
  AddText(e, 550, 228, " 0.0227");
  e.push_back("pen.create 2 1 65280 =1");
  e.push_back("pen.select 1 =0");
  AddLine(e, 80, 120, 580, 120);
  AddLine(e, 80, 20, 580, 20);
  AddLine(e, 80, 220, 580, 220);
  AddLine(e, 80, 20, 80, 220);
  AddLine(e, 205, 20, 205, 220);
  AddLine(e, 330, 20, 330, 220);
  AddLine(e, 455, 20, 455, 220);
  AddLine(e, 580, 20, 580, 220);
  // The former pen goes back in before the grid pen is deleted, since a pen must not be deleted
  // while it is selected.
  e.push_back("pen.select 0 =1");
  e.push_back("pen.delete 1");
  e.push_back("pen.create 0 1 16711680 =2");
  e.push_back("pen.select 2 =0");
  // 500 samples are joined by 499 segments; 5000 * 100 / 10000 is 50 rows, so even samples stand
  // at 70 and odd ones at 170.
  for (int i = 0; i < 499; ++i) {
    AddLine(e, 80 + i, i % 2 == 0 ? 70 : 170, 81 + i, i % 2 == 0 ? 170 : 70);
  }
  e.push_back("pen.select 0 =2");
  e.push_back("pen.delete 2");

  ExpectSameLog(surface.Log(), e);
  ExpectCleanPens();
}

TEST_F(WavePlot, SixteenBitRowsTruncateAndClamp) {
  Load(1000);
  const double samples[] = {10000.0, 5000.0, 150.0, -150.0, 32767.0, -32768.0};
  // 150 is 1.5 rows, cut to 1, so 119 and, for -150, 121; rounding down would put the negative one
  // at 122. 32767 is 327 rows and is held at the top edge.
  const int rows[] = {20, 70, 119, 121, 20, 220};
  for (int j = 0; j < 6; ++j) view.m_inL[j] = samples[j];
  DrawInput();
  for (int j = 0; j < 6; ++j) EXPECT_EQ(RowOf(j), rows[j]) << j;
}

TEST_F(WavePlot, EightBitFullScale) {
  // With a full scale of 100 a sample is its own number of rows: 50 gives row 70, while 127 and
  // -128 pass the edges.
  Load(1000, 100);
  view.m_inL[0] = 50.0;
  view.m_inL[1] = 127.0;
  view.m_inL[2] = -128.0;
  DrawInput();
  EXPECT_EQ(RowOf(0), 70);
  EXPECT_EQ(RowOf(1), 20);
  EXPECT_EQ(RowOf(2), 220);
  EXPECT_EQ(TextAt(surface, 25, 12), "    100");
  EXPECT_EQ(TextAt(surface, 25, 212), "  -100");
}

TEST_F(WavePlot, TimeLabelsFollowTheSamplingFrequency) {
  Load(1000);
  view.m_fs = 8000.0;
  DrawInput();
  // 250 / 8000 is exactly 0.03125, a tie that prints as 0.0312 by rounding to the even digit.
  EXPECT_EQ(TextAt(surface, 300, 228), " 0.0312");
  EXPECT_EQ(TextAt(surface, 550, 228), " 0.0625");
  surface.Clear();
  view.m_fs = 0.0;
  DrawInput();
  // A frequency of 0 divides to infinity, which is printed in the label's usual width.
  EXPECT_EQ(TextAt(surface, 300, 228), "    inf");
  EXPECT_EQ(TextAt(surface, 550, 228), "    inf");
}

// The input plot of a signal shorter than the window stops at its last
// sample; the output plot of the same signal runs on along the zero axis
// through the zeros behind the output.
TEST_F(WavePlot, ShortSignalInputStopsAtItsLastSampleOutputRunsOn) {
  Load(100);
  for (int j = 0; j < 100; ++j) view.m_inL[j] = 5000.0;
  LoadOutput();
  for (int j = 0; j < 100; ++j) view.m_outL[j] = 5000.0;

  DrawInput();
  const std::vector<Segment> input = Trace();
  ASSERT_EQ(input.size(), 99u);
  // Sample 99, the last, stands at column 80 + 99.
  EXPECT_EQ(input.back().x2, 179);
  EXPECT_EQ(input.back().y2, 70);

  surface.Clear();
  view.DrawWave(surface, 80, 370, view.m_outL.get());
  const std::vector<Segment> output = Trace();
  ASSERT_EQ(output.size(), 499u);
  // Segment 98 ends at sample 99, still at 370 - 50; segment 99 drops to the first zero behind the
  // signal.
  EXPECT_EQ(output[98].y2, 320);
  EXPECT_EQ(output[99].y2, 370);
  EXPECT_EQ(output.back().x2, 579);
  EXPECT_EQ(output.back().y2, 370);
  ExpectCleanPens();
}

TEST_F(WavePlot, SingleSampleDrawsNoTrace) {
  Load(1);
  DrawInput();
  EXPECT_TRUE(Trace().empty());
  // The grid does not depend on the trace: three horizontal and five vertical lines.
  EXPECT_EQ(SegmentsIn(surface, kGrid, fw::PS_DOT).size(), 8u);
}

// firstX and firstSample are not looked at when segments is 0.
struct StartCase {
  const char* name;
  int startPct;
  std::size_t segments;
  int firstX;       // x of the first segment drawn
  int firstSample;  // the sample it starts from
};

class WavePlotStart : public WavePlot, public ::testing::WithParamInterface<StartCase> {};

// The window starts at a percentage of the signal; the part of it outside
// the buffer is left out.
TEST_P(WavePlotStart, WindowReadsOnlyInsideTheBuffer) {
  const StartCase c = GetParam();
  Load(1000);
  for (int j = 0; j < 1000; ++j) view.m_inL[j] = j;  // row = 120 - j / 100
  // -10 percent of 1000 samples starts the window at -100: the first 100 columns stay empty,
  // sample 0 lands at column 180, and 400 samples give 399 segments. At 80 percent, 200 samples
  // remain and give 199.
  view.m_waveStartPct = c.startPct;
  DrawInput();
  const std::vector<Segment> trace = Trace();
  ASSERT_EQ(trace.size(), c.segments);
  // front() on an empty trace would be undefined.
  if (c.segments == 0) return;
  EXPECT_EQ(trace.front().x1, c.firstX);
  EXPECT_EQ(trace.front().y1, 120 - c.firstSample / 100);
}

INSTANTIATE_TEST_SUITE_P(Cases, WavePlotStart,
                         ::testing::Values(StartCase{"Zero", 0, 499, 80, 0},
                                           StartCase{"Half", 50, 499, 80, 500},
                                           StartCase{"NearTheEnd", 80, 199, 80, 800},
                                           StartCase{"AtTheEnd", 100, 0, 0, 0},
                                           StartCase{"PastTheEnd", 250, 0, 0, 0},
                                           StartCase{"BeforeTheStart", -10, 399, 180, 0},
                                           StartCase{"FarBeforeTheStart", -1000, 0, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WavePlot, ZeroFullScaleLeavesOutPointsWithoutARow) {
  Load(1000, 0);
  view.m_inL[0] = 7.0;   // -inf: top edge
  view.m_inL[1] = -7.0;  // +inf: bottom edge
  // Every other sample is 0: 0 / 0 has no row.
  DrawInput();
  const std::vector<Segment> trace = Trace();
  // Only samples 0 and 1 have rows, so only the segment between them is left.
  ASSERT_EQ(trace.size(), 1u);
  EXPECT_EQ(trace[0].y1, 20);
  EXPECT_EQ(trace[0].y2, 220);
  EXPECT_EQ(TextAt(surface, 25, 12), "      0");
  EXPECT_EQ(TextAt(surface, 25, 212), "     0");
}

TEST_F(WavePlot, NotANumberSampleLeavesOutItsSegments) {
  Load(1000);
  view.m_inL[10] = std::nan("");
  DrawInput();
  // Sample 10 is an end of two segments, 9 to 10 and 10 to 11, so 499 becomes 497.
  EXPECT_EQ(Trace().size(), 497u);
}

TEST_F(WavePlot, StaleOutputBufferIsNotRead) {
  Load(100);
  LoadOutput();
  // The buffer stays allocated and m_outAllocated stays 1, so m_filtered alone must keep the trace
  // away.
  view.m_filtered = 0;  // a new signal was read after the last filtering
  view.DrawWave(surface, 80, 370, view.m_outL.get());
  EXPECT_TRUE(Trace().empty());
}

TEST_F(WavePlot, ExtremeFullScaleLabelsInFull) {
  Load(10, INT_MIN);
  DrawInput();
  EXPECT_EQ(TextAt(surface, 25, 12), "-2147483648");
  // The lower label is the full scale negated, and 2147483648 does not fit a 32-bit int, so the
  // negation has to be done in a wider type.
  EXPECT_EQ(TextAt(surface, 25, 212), "2147483648");
}

}  // namespace
