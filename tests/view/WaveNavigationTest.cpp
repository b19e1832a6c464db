/*
 * Checks the arithmetic that moves and zooms the window of samples shown in the wave plot, as
 * plain numbers in and out, with no view or surface. Tables drive the scroll moves and the zoom
 * steps; the wheel, the limits and the start after a zoom are called directly. Starts and spans
 * are counted in samples. A start may come in out of range and is brought back between 0 and the
 * last full window, except after a zoom, where the raw result is handed back.
 */
#include <gtest/gtest.h>

#include <string>

#include "view/WaveNavigation.h"

namespace {

using view::WaveMove;

// The test passes a window of 500 for each case, so a line is 50 samples, a page is 500 and the
// last start is frameCount - 500, or 0 for a shorter signal.
struct MoveCase {
  const char* name;
  long long start;
  WaveMove move;
  long long frameCount;
  long long next;
};

// A window of 500 over half a second at 22050 Hz (11025 samples, last start
// 10525), over a short signal, and over an empty one.
const MoveCase kMoves[] = {
    {"LineForward", 0, WaveMove::LineForward, 11025, 50},
    {"LineBack", 100, WaveMove::LineBack, 11025, 50},
    {"LineBackStopsAtZero", 30, WaveMove::LineBack, 11025, 0},
    {"LineBackAtZeroStays", 0, WaveMove::LineBack, 11025, 0},
    {"PageForward", 1000, WaveMove::PageForward, 11025, 1500},
    {"PageBack", 1000, WaveMove::PageBack, 11025, 500},
    {"PageBackStopsAtZero", 499, WaveMove::PageBack, 11025, 0},
    {"PageForwardStopsAtTheLastStart", 10200, WaveMove::PageForward, 11025, 10525},
    {"LineForwardStopsAtTheLastStart", 10500, WaveMove::LineForward, 11025, 10525},
    {"LineForwardAtTheEndStays", 10525, WaveMove::LineForward, 11025, 10525},
    {"Home", 7000, WaveMove::First, 11025, 0},
    {"End", 0, WaveMove::Last, 11025, 10525},
    {"OneWindowExactly", 0, WaveMove::Last, 500, 0},
    {"ShortSignalHasOnlyStartZero", 0, WaveMove::PageForward, 300, 0},
    {"ShortSignalEnd", 0, WaveMove::Last, 300, 0},
    {"EmptySignal", 0, WaveMove::LineForward, 0, 0},
    {"StartBeyondTheEndComesBack", 20000, WaveMove::LineBack, 11025, 10525},
    {"NegativeStartComesToZero", -5, WaveMove::LineForward, 11025, 45},
};

class MoveWaveStart : public ::testing::TestWithParam<MoveCase> {};

TEST_P(MoveWaveStart, StaysWithinTheSignal) {
  const MoveCase& c = GetParam();
  // The limits apply after the move, not before it: -5 goes on to 45, where clamping first would
  // give 50, and 20000 goes back to 19950 before it is held at 10525.
  EXPECT_EQ(view::MoveWaveStart(c.start, c.move, c.frameCount, 500), c.next);
}

INSTANTIATE_TEST_SUITE_P(Moves, MoveWaveStart, ::testing::ValuesIn(kMoves),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WaveStartLimits, NeverBelowZeroNorPastTheLastSample) {
  // 499, 500 and 501 lie around the window's length: their last starts are 0, 0 and 1.
  for (long long frames : {0LL, 1LL, 499LL, 500LL, 501LL, 11025LL, 661500LL}) {
    const long long last = view::LastWaveStart(frames, 500);
    EXPECT_GE(last, 0);
    // The window's last sample is the signal's last, or the window starts at 0.
    EXPECT_TRUE(last == 0 || last + 500 == frames) << frames;
    // The literals need their LL to match last, or the list's type could not be deduced.
    for (long long start : {-1000000LL, -1LL, 0LL, 1LL, last, last + 1, 100000000LL}) {
      const long long clamped = view::ClampWaveStart(start, frames, 500);
      EXPECT_GE(clamped, 0);
      EXPECT_LE(clamped, last);
      // An empty signal has no sample to start at, so 0 must pass there too.
      EXPECT_TRUE(clamped == 0 || clamped < frames);
    }
  }
}

TEST(WheelWaveStart, ANotchIsATenthAndTowardTheUserMovesOn) {
  EXPECT_EQ(view::WheelWaveStart(1000, -1, 11025, 500), 1050);
  // Three notches away from the user go back 3 * 50 samples.
  EXPECT_EQ(view::WheelWaveStart(1000, 3, 11025, 500), 850);
  EXPECT_EQ(view::WheelWaveStart(10, 1, 11025, 500), 0);
  EXPECT_EQ(view::WheelWaveStart(10500, -2, 11025, 500), 10525);
  EXPECT_EQ(view::WheelWaveStart(0, -1, 300, 500), 0);
}

TEST(WaveLineStep, IsATenthOfTheWindowAndAtLeastOne) {
  EXPECT_EQ(view::WaveLineStep(500), 50);
  // 5 / 10 is 0 in whole numbers; without the lower limit of 1 a small window could not be
  // scrolled.
  EXPECT_EQ(view::WaveLineStep(5), 1);
}

}  // namespace

namespace {

// Positive steps narrow the span and negative ones widen it, down to 50 samples and up to the
// signal's length, or to 500 where the signal is shorter than that.
struct ZoomCase {
  const char* name;
  int span;
  int steps;
  long long frameCount;
  int next;
};

// 30 minutes at 44100 Hz: 79,380,000 frames.
const ZoomCase kZooms[] = {
    {"InFromTheDefault", 500, 1, 79380000, 250},
    {"InTwice", 500, 2, 79380000, 100},
    {"InStopsAtFifty", 100, 5, 79380000, 50},
    {"OutFromTheDefault", 500, -1, 79380000, 1000},
    {"OutThreeSteps", 500, -3, 79380000, 5000},
    {"OutToTheWholeSignal", 50000000, -1, 79380000, 79380000},
    {"OutStaysAtTheWholeSignal", 79380000, -4, 79380000, 79380000},
    {"InFromTheWholeSignal", 79380000, 1, 79380000, 50000000},
    {"BetweenStepsGoesToTheNextIn", 300, 1, 79380000, 250},
    {"BetweenStepsGoesToTheNextOut", 300, -1, 79380000, 500},
    {"NoStepHoldsWithinTheSignal", 9000000, 0, 22050, 22050},
    {"AShortSignalKeepsTheDefault", 500, -1, 300, 500},
    {"NoStepKeepsTheDefault", 500, 0, 11025, 500},
};

class WaveZoom : public ::testing::TestWithParam<ZoomCase> {};

TEST_P(WaveZoom, StepsAlongTheSpans) {
  const ZoomCase& c = GetParam();
  EXPECT_EQ(view::ZoomWaveSpan(c.span, c.steps, c.frameCount), c.next);
}

INSTANTIATE_TEST_SUITE_P(Cases, WaveZoom, ::testing::ValuesIn(kZooms),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WaveZoomStep, SamplesSpreadOverTheBoxUntilAColumnHoldsSeveral) {
  // The box is 500 columns wide, and the step is 500 / span in whole numbers, at least 1: 300
  // gives 1, and 5000 would give 0.
  EXPECT_EQ(view::WaveXStepOf(500), 1);
  EXPECT_EQ(view::WaveXStepOf(250), 2);
  EXPECT_EQ(view::WaveXStepOf(100), 5);
  EXPECT_EQ(view::WaveXStepOf(50), 10);
  EXPECT_EQ(view::WaveXStepOf(300), 1);
  EXPECT_EQ(view::WaveXStepOf(5000), 1);
}

TEST(WaveZoomStart, KeepsTheSampleUnderTheMouse) {
  // At box position 100 of a 500-sample window from 1000: sample 1100.
  EXPECT_EQ(view::ZoomWaveStart(1000, 500, 1000, 100), 1100 - 200);
  // Position 100 of 500 is sample 50 of a 250-sample window, so a start of 1050 keeps sample 1100
  // there.
  EXPECT_EQ(view::ZoomWaveStart(1000, 500, 250, 100), 1100 - 50);
  EXPECT_EQ(view::ZoomWaveStart(1000, 500, 5000, 0), 1000);
  // The result, -3500, lies before the signal: it has to be clamped before it can serve as a
  // start.
  EXPECT_EQ(view::ZoomWaveStart(1000, 500, 5000, 500), 1500 - 5000);
}

}  // namespace
