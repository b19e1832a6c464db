#include "view/WaveNavigation.h"

#include <algorithm>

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

}  // namespace view
