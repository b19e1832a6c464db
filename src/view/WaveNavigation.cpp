/*
 * Computes where the wave window starts and how many samples it spans, as plain arithmetic on
 * values passed in, with no state kept. Moves and wheel turns work out an unchecked start and then
 * pass it through ClampWaveStart. Zooming takes two calls: ZoomWaveSpan picks the new span, and
 * ZoomWaveStart finds the start that goes with it.
 */
#include "view/WaveNavigation.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace view {

long long LastWaveStart(long long frameCount, int span) {
  return std::max(0LL, frameCount - std::max(span, 1));
}

long long ClampWaveStart(long long start, long long frameCount, int span) {
  return std::clamp(start, 0LL, LastWaveStart(frameCount, span));
}

long long WaveLineStep(int span) { return std::max(1, span / 10); }

long long MoveWaveStart(long long start, WaveMove move, long long frameCount, int span) {
  const long long page = std::max(span, 1);
  long long next = start;
  switch (move) {
    case WaveMove::LineBack:
      next = start - WaveLineStep(span);
      break;
    case WaveMove::LineForward:
      next = start + WaveLineStep(span);
      break;
    case WaveMove::PageBack:
      next = start - page;
      break;
    case WaveMove::PageForward:
      next = start + page;
      break;
    case WaveMove::First:
      next = 0;
      break;
    case WaveMove::Last:
      next = LastWaveStart(frameCount, span);
      break;
  }
  return ClampWaveStart(next, frameCount, span);
}

long long WheelWaveStart(long long start, int notches, long long frameCount, int span) {
  return ClampWaveStart(start - static_cast<long long>(notches) * WaveLineStep(span), frameCount,
                        span);
}

namespace {

// The steps up to and past `limit`.
std::vector<long long> Steps(long long limit) {
  std::vector<long long> steps = {50, 100, 250, 500};
  // Steps at or above the limit are left out, and the limit itself closes the list: 3000 gives 50,
  // 100, 250, 500, 1000, 2000, 3000. The list stays sorted, as the binary searches below need.
  for (long long p = 1000; p < limit; p *= 10) {
    for (const long long m : {1, 2, 5}) {
      if (m * p < limit) steps.push_back(m * p);
    }
  }
  if (limit > steps.back()) steps.push_back(limit);
  return steps;
}

}  // namespace

int ZoomWaveSpan(int span, int steps, long long frameCount) {
  const long long limit = std::clamp<long long>(frameCount, 500, INT32_MAX);
  const std::vector<long long> all = Steps(limit);
  long long s = std::clamp<long long>(span, kMinWaveSpan, limit);
  if (steps > 0) {
    for (int i = 0; i < steps; ++i) {
      // The largest step below s.
      auto it = std::lower_bound(all.begin(), all.end(), s);
      // From 300, lower_bound finds 500 and the step before it is 250; at 50 there is none before,
      // so the span stays.
      s = it == all.begin() ? all.front() : *(it - 1);
    }
  } else {
    for (int i = 0; i < -steps; ++i) {
      auto it = std::upper_bound(all.begin(), all.end(), s);
      s = it == all.end() ? all.back() : *it;
    }
  }
  return static_cast<int>(s);
}

int WaveXStepOf(int span) { return span > 0 && span < 500 ? 500 / span : 1; }

// With start 1000, span 500 to 250 and dx 100, the anchor is sample 1100 and the new start 1050.
// The result is not clamped: zooming out near the signal's start can give a negative one.
long long ZoomWaveStart(long long start, int span, int newSpan, int dx) {
  const long long d = std::clamp(dx, 0, 500);
  const long long anchor = start + d * span / 500;
  return anchor - d * newSpan / 500;
}

}  // namespace view
