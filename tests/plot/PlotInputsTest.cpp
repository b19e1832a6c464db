// The plots as functions of plain inputs: they read only what their spans
// hold, whatever workspace (if any) the values come from.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "fw/scripted/RecordingSurface.h"
#include "plot/Plots.h"

namespace {

constexpr fw::Color kWaveTrace = 16711680;   // (0, 0, 255)
constexpr fw::Color kCoeffTrace = 16711880;  // (200, 0, 255)

std::vector<fw::scripted::Segment> Solid(const fw::scripted::RecordingSurface& surface,
                                         fw::Color color) {
  std::vector<fw::scripted::Segment> out;
  for (const auto& s : surface.Segments()) {
    if (s.pen.color == color && s.pen.style == fw::PS_SOLID) out.push_back(s);
  }
  return out;
}

plot::WavePlotInput Wave(std::span<const double> samples, int frameCount) {
  return {samples, frameCount, 500, 1, 0, 10000, 22050.0};
}

struct WaveSpanCase {
  std::size_t held;   // samples the span holds
  int frameCount;     // the signal's length
  std::size_t drawn;  // trace segments
};

class WaveSpan : public ::testing::TestWithParam<WaveSpanCase> {};

TEST_P(WaveSpan, TheTraceEndsWithTheSpan) {
  const WaveSpanCase& c = GetParam();
  const std::vector<double> samples(c.held, 5000.0);
  fw::scripted::RecordingSurface surface;
  plot::DrawWave(surface, 80, 120, Wave(samples, c.frameCount));
  const auto trace = Solid(surface, kWaveTrace);
  ASSERT_EQ(trace.size(), c.drawn);
  for (const auto& s : trace) EXPECT_EQ(s.y1, 120 - 50);
  EXPECT_EQ(surface.LivePens(), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, WaveSpan,
                         ::testing::Values(WaveSpanCase{0, 0, 0}, WaveSpanCase{1, 1, 0},
                                           WaveSpanCase{3, 3, 2}, WaveSpanCase{499, 499, 498},
                                           WaveSpanCase{2000, 1000, 499},
                                           // A span shorter than the signal stops the trace.
                                           WaveSpanCase{10, 1000, 9}));

// The window moved to a start sample draws samples start..start+499 and
// labels the times of its middle and end within the signal.
struct WaveStartCase {
  long long start;
  std::size_t held;  // samples the span holds
  std::size_t drawn;
  const char* middle;
  const char* end;
};

class WaveStartSample : public ::testing::TestWithParam<WaveStartCase> {};

TEST_P(WaveStartSample, DrawsFromTheStartWithItsTimes) {
  const WaveStartCase& c = GetParam();
  std::vector<double> samples(c.held);
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<double>(i) / 10;
  plot::WavePlotInput in = Wave(samples, static_cast<int>(c.held));
  in.startSample = c.start;
  fw::scripted::RecordingSurface surface;
  plot::DrawWave(surface, 80, 120, in);
  const auto trace = Solid(surface, kWaveTrace);
  ASSERT_EQ(trace.size(), c.drawn);
  if (!trace.empty()) {
    // Sample start at x 80: -100 * (start / 10) / 10000 units, truncated.
    EXPECT_EQ(trace.front().x1, 80);
    EXPECT_EQ(trace.front().y1, 120 - static_cast<int>(c.start / 1000));
  }
  std::vector<std::string> times;
  for (const auto& t : surface.Texts()) {
    if (t.y == 228) times.push_back(t.text);
  }
  EXPECT_EQ(times, (std::vector<std::string>{c.middle, c.end}));
}

INSTANTIATE_TEST_SUITE_P(Cases, WaveStartSample,
                         ::testing::Values(
                             // The start 0 keeps the labels of the whole window.
                             WaveStartCase{0, 11025, 499, " 0.0113", " 0.0227"},
                             WaveStartCase{10525, 11025, 499, " 0.4887", " 0.5000"},
                             // Past what the span holds: the trace stops at its last sample.
                             WaveStartCase{10800, 11025, 224, " 0.5011", " 0.5125"}));

TEST(CoeffInput, EntriesPastAShortTableReadAsZero) {
  const std::array<double, 3> table{1.0, 1.0, 1.0};
  fw::scripted::RecordingSurface surface;
  plot::DrawCoeff(surface, 100, 160, {table, 0, 1.0});
  const auto trace = Solid(surface, kCoeffTrace);
  ASSERT_EQ(trace.size(), 99u);
  EXPECT_EQ(trace[0].y1, 60);   // h[0] = 1.0 at the top edge
  EXPECT_EQ(trace[1].y2, 60);   // h[2]
  EXPECT_EQ(trace[2].y2, 160);  // h[3], past the table, on the zero axis
  EXPECT_EQ(trace.back().y2, 160);
}

}  // namespace
