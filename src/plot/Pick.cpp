/*
 * Turns a mouse point into the index of the item drawn nearest to it. The pickers first test the
 * plot's box and return empty outside it. Evenly spaced items are then found by arithmetic in
 * NearestOnGrid, frequency points by a search over the drawn pixels, and the columns of a wide
 * wave window by direct scaling. No state is kept between calls.
 */
#include "plot/Pick.h"

#include <algorithm>
#include <cmath>

#include "plot/Mapping.h"

namespace plot {

namespace {

// Takes long long so that callers can add a box's width to an int origin without overflow.
bool Within(long long v, long long low, long long high) { return v >= low && v <= high; }

}  // namespace

long long NearestOnGrid(long long origin, long long step, long long first, long long last,
                        long long x) {
  if (step <= 0) return first;
  const long long d = x - origin;
  // Floor division, so that a mouse left of the origin rounds toward the
  // first point; a remainder of exactly half a step is a tie: the lower.
  long long k = d >= 0 ? d / step : -((-d + step - 1) / step);
  // The remainder lies in 0..step-1 even left of the origin. With origin 0 and step 4, x = 6
  // leaves 2, a tie, and stays at k = 1; x = 7 leaves 3 and moves on to k = 2.
  const long long r = d - k * step;
  if (2 * r > step) ++k;
  return std::clamp(k, first, last);
}

bool InFreqBox(int x0, int y0, int x, int y) {
  return Within(x, x0, static_cast<long long>(x0) + kFreqWidth) &&
         Within(y, y0, static_cast<long long>(y0) + kFreqHeight);
}

std::optional<int> PickFreqPoint(int x0, int y0, double step, int x, int y) {
  if (!InFreqBox(x0, y0, x, y)) return std::nullopt;
  // The points are spaced by a truncated real step, so the nearest is
  // searched among the drawn ones rather than computed.
  std::optional<int> best;
  long long bestDistance = 0;
  const auto consider = [&](int i) {
    const std::optional<int> px = PixelAt(x0, i * step);
    if (!px) return;
    const long long distance = std::llabs(static_cast<long long>(*px) - x);
    if (!best || distance < bestDistance || (distance == bestDistance && i < *best)) {
      best = i;
      bestDistance = distance;
    }
  };
  // Segment i joins points i and i + 1, so a point counts if a segment on either side of it is
  // drawn. Points met twice do no harm, as an equal distance and index replace nothing.
  for (int i = 0; i < kFreqPoints - 1; ++i) {
    if (!FreqSegmentFits(i, step)) continue;
    consider(i);
    consider(i + 1);
  }
  return best;
}

bool InCoeffBox(int a, int b, int x, int y) {
  return Within(x, a, static_cast<long long>(a) + kCoeffWidth) &&
         Within(y, static_cast<long long>(b) - kCoeffHalfHeight,
                static_cast<long long>(b) + kCoeffHalfHeight);
}

std::optional<int> PickCoeff(int a, int b, int x, int y, int shown) {
  if (!InCoeffBox(a, b, x, y)) return std::nullopt;
  if (shown <= kCoeffShown) {
    return static_cast<int>(NearestOnGrid(a, kCoeffStep, 0, kCoeffShown - 1, x));
  }
  const int n = std::min(shown, kCoeffShownMost);
  return static_cast<int>(NearestOnGrid(a, kCoeffWidth / n, 0, n - 1, x));
}

bool InWaveBox(int a, int b, int x, int y) {
  return Within(x, a, static_cast<long long>(a) + kWaveWidth) &&
         Within(y, static_cast<long long>(b) - kWaveHalfHeight,
                static_cast<long long>(b) + kWaveHalfHeight);
}

std::optional<long long> PickWaveSample(int a, int b, const WaveWindow& window, int x, int y) {
  if (!InWaveBox(a, b, x, y)) return std::nullopt;
  // Window positions whose sample lies in the buffer.
  const long long first = std::max(0LL, -window.start);
  // With start -10, span 500 and length 100, positions 10..109 hold samples, which the return
  // below maps to buffer indices 0..99.
  const long long last = std::min<long long>(window.span - 1LL, window.length - 1 - window.start);
  if (first > last) return std::nullopt;
  return window.start + NearestOnGrid(a, window.xStep, first, last, x);
}

std::optional<long long> PickWaveColumnSample(int a, int bIn, int bOut, long long start, int span,
                                              long long frameCount, bool output, int x, int y) {
  if (!InWaveBox(a, bIn, x, y) && !(output && InWaveBox(a, bOut, x, y))) return std::nullopt;
  // The right edge counts as inside the box but has no column of its own, so it is given the last
  // one.
  const long long c = std::clamp<long long>(x - a, 0, kWaveWidth - 1);
  // Multiplying before dividing keeps fractional column widths: with span 750, column 3 starts 4
  // samples in, not 3.
  const long long n = start + c * span / kWaveWidth;
  if (n < 0 || n >= frameCount) return std::nullopt;
  return n;
}

}  // namespace plot
