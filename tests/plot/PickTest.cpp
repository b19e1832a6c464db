#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

#include "plot/Pick.h"

namespace {

const double kNaN = std::nan("");

// The frequency plot at its screen origin (100, 60): box x 100..460, y 60..300.
struct FreqCase {
  const char* name;
  int x, y;
  double step;
  std::optional<int> point;
};

const FreqCase kFreqCases[] = {
    {"LeftEdge", 100, 60, 2.0, 0},
    {"BottomLeftCorner", 100, 300, 2.0, 0},
    {"OnPointOne", 102, 200, 2.0, 1},
    {"TieBetweenZeroAndOneTakesZero", 101, 200, 2.0, 0},
    {"TieBetween89And90Takes89", 279, 100, 2.0, 89},
    {"JustPastTheTie", 280, 100, 2.0, 90},
    {"LastPoint179", 458, 100, 2.0, 179},
    {"BeyondTheLastPointIsTheLast", 459, 100, 2.0, 179},
    {"RightEdgeIsTheLast", 460, 100, 2.0, 179},
    {"LeftOfTheBox", 99, 100, 2.0, std::nullopt},
    {"RightOfTheBox", 461, 100, 2.0, std::nullopt},
    {"AboveTheBox", 200, 59, 2.0, std::nullopt},
    {"BelowTheBox", 200, 301, 2.0, std::nullopt},
    // A step of 4 draws points 0..89 only: point 89 at x0 + 356.
    {"WiderStepEndsEarlier", 460, 100, 4.0, 89},
    {"WiderStepTie", 102, 100, 4.0, 0},
    // fs 0: no curve is drawn, so there is no point to show.
    {"NaNStepDrawsNoPoint", 200, 100, kNaN, std::nullopt},
};

class PickFreq : public ::testing::TestWithParam<FreqCase> {};

TEST_P(PickFreq, NearestDrawnPoint) {
  const FreqCase& c = GetParam();
  EXPECT_EQ(plot::PickFreqPoint(100, 60, c.step, c.x, c.y), c.point);
}

INSTANTIATE_TEST_SUITE_P(Points, PickFreq, ::testing::ValuesIn(kFreqCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PickFreqPoint, FractionalStepUsesTheTruncatedPositions) {
  // Step 2.5: point 1 at trunc(2.5) = 2, point 2 at 5. x0 + 3 is 1 from
  // point 1 and 2 from point 2.
  EXPECT_EQ(plot::PickFreqPoint(0, 0, 2.5, 3, 0), 1);
  EXPECT_EQ(plot::PickFreqPoint(0, 0, 2.5, 4, 0), 2);
}

// The coefficient plot at (100, 160): box x 100..500, y 60..260; k at 100 + 4k.
struct CoeffCase {
  const char* name;
  int x, y;
  std::optional<int> k;
};

const CoeffCase kCoeffCases[] = {
    {"LeftEdge", 100, 160, 0},
    {"TopLeftCorner", 100, 60, 0},
    {"BottomEdge", 140, 260, 10},
    {"OneOff", 101, 160, 0},
    {"TieTakesTheLower", 102, 160, 0},
    {"PastTheTie", 103, 160, 1},
    {"LastPoint", 496, 160, 99},
    {"BeyondTheLastPoint", 499, 160, 99},
    {"RightEdge", 500, 160, 99},
    {"LeftOfTheBox", 99, 160, std::nullopt},
    {"RightOfTheBox", 501, 160, std::nullopt},
    {"AboveTheBox", 200, 59, std::nullopt},
    {"BelowTheBox", 200, 261, std::nullopt},
};

class PickCoeffTest : public ::testing::TestWithParam<CoeffCase> {};

TEST_P(PickCoeffTest, NearestPosition) {
  const CoeffCase& c = GetParam();
  EXPECT_EQ(plot::PickCoeff(100, 160, c.x, c.y), c.k);
}

INSTANTIATE_TEST_SUITE_P(Positions, PickCoeffTest, ::testing::ValuesIn(kCoeffCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The input wave plot at (80, 120): box x 80..580, y 20..220.
struct WaveCase {
  const char* name;
  plot::WaveWindow window;
  int x, y;
  std::optional<long long> n;
};

const WaveCase kWaveCases[] = {
    {"LeftEdgeIsTheStart", {0, 500, 1, 11025}, 80, 120, 0},
    {"TopEdge", {0, 500, 1, 11025}, 81, 20, 1},
    {"BottomEdge", {0, 500, 1, 11025}, 81, 220, 1},
    {"LastSampleOfTheWindow", {0, 500, 1, 11025}, 579, 120, 499},
    {"RightEdgeIsTheLastSample", {0, 500, 1, 11025}, 580, 120, 499},
    {"CountedFromTheSignalStart", {10000, 500, 1, 11025}, 90, 120, 10010},
    {"WindowAtTheEnd", {10525, 500, 1, 11025}, 580, 120, 11024},
    // A signal shorter than the window: the trace stops at its last sample.
    {"ShortSignalBeyondTheTrace", {0, 500, 1, 300}, 500, 120, 299},
    {"ShortSignalOnTheTrace", {0, 500, 1, 300}, 130, 120, 50},
    // A step of 2 puts a tie half way between neighbours.
    {"StepTwoTieTakesTheLower", {0, 500, 2, 11025}, 83, 120, 1},
    {"StepTwoPastTheTie", {0, 500, 2, 11025}, 84, 120, 2},
    {"EmptySignal", {0, 500, 1, 0}, 100, 120, std::nullopt},
    {"WindowPastTheSignal", {400, 500, 1, 300}, 100, 120, std::nullopt},
    {"LeftOfTheBox", {0, 500, 1, 11025}, 79, 120, std::nullopt},
    {"RightOfTheBox", {0, 500, 1, 11025}, 581, 120, std::nullopt},
    {"AboveTheBox", {0, 500, 1, 11025}, 100, 19, std::nullopt},
    {"BelowTheBox", {0, 500, 1, 11025}, 100, 221, std::nullopt},
};

class PickWave : public ::testing::TestWithParam<WaveCase> {};

TEST_P(PickWave, NearestDrawnSample) {
  const WaveCase& c = GetParam();
  EXPECT_EQ(plot::PickWaveSample(80, 120, c.window, c.x, c.y), c.n);
}

INSTANTIATE_TEST_SUITE_P(Samples, PickWave, ::testing::ValuesIn(kWaveCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(NearestOnGrid, RoundsHalfDownAndClamps) {
  EXPECT_EQ(plot::NearestOnGrid(10, 4, 0, 99, 5), 0);    // left of the origin
  EXPECT_EQ(plot::NearestOnGrid(10, 4, 0, 99, 7), 0);    // -3 from the origin
  EXPECT_EQ(plot::NearestOnGrid(10, 4, 0, 99, 8), 0);    // half a step left: clamped
  EXPECT_EQ(plot::NearestOnGrid(10, 4, 3, 99, 10), 3);   // below the first drawn
  EXPECT_EQ(plot::NearestOnGrid(10, 4, 0, 5, 1000), 5);  // past the last drawn
  EXPECT_EQ(plot::NearestOnGrid(10, 0, 2, 9, 1000), 2);  // no step: the first
}

}  // namespace
