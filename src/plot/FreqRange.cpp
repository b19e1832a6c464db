/*
 * Converts between frequencies and offsets across a plot box, for linear and logarithmic axes, and
 * derives new ranges from mouse drags and wheel turns. The logarithmic branches start from
 * DrawnLow, so points, offsets, ticks and zooms agree on the left edge even when lo is 0.
 * DraggedRange and WheelZoom go back through FreqAtOffset and return a changed copy; no state is
 * kept between calls.
 */
#include "plot/FreqRange.h"

#include <algorithm>
#include <cmath>

#include "fw/Format.h"

namespace plot {

double DrawnLow(const FreqRange& range) {
  if (!range.log) return range.lo;
  return std::max(range.lo, range.hi / kLogSpan);
}

std::vector<double> FreqRangePoints(const FreqRange& range, int count) {
  // A negative count gives an empty vector; converted directly, it would ask for an enormous size.
  std::vector<double> f(static_cast<std::size_t>(std::max(count, 0)));
  const double lo = DrawnLow(range);
  for (int i = 0; i < count; ++i) {
    // Dividing by count rather than count - 1 leaves hi itself out: 0..100 with 4 points gives 0,
    // 25, 50, 75.
    f[static_cast<std::size_t>(i)] =
        range.log ? lo * std::pow(range.hi / lo, static_cast<double>(i) / count)
                  : range.lo + (range.hi - range.lo) * i / count;
  }
  return f;
}

double FreqOffset(const FreqRange& range, double f, int width) {
  if (!range.log) return (f - range.lo) / (range.hi - range.lo) * width;
  const double lo = DrawnLow(range);
  if (!(f > 0.0)) return NAN;
  return std::log10(f / lo) / std::log10(range.hi / lo) * width;
}

double FreqAtOffset(const FreqRange& range, double offset, int width) {
  const double t = offset / width;
  if (!range.log) return range.lo + (range.hi - range.lo) * t;
  const double lo = DrawnLow(range);
  return lo * std::pow(range.hi / lo, t);
}

std::vector<double> LogFreqTicks(const FreqRange& range) {
  std::vector<double> ticks;
  const double lo = DrawnLow(range);
  // The negated tests also turn away NaN edges, and log10 below needs a positive lo.
  if (!(lo > 0.0) || !(range.hi > lo) || !std::isfinite(range.hi)) return ticks;
  // A hair of allowance, so that an edge at a round value keeps its line.
  const double from = lo * (1 - 1e-9), to = range.hi * (1 + 1e-9);
  // Starts at the power of ten at or below lo: for lo = 30 that is 10, so 10 and 20 are dropped
  // and 50 is the first tick.
  for (int e = static_cast<int>(std::floor(std::log10(lo))); std::pow(10.0, e) <= to; ++e) {
    for (double m : {1.0, 2.0, 5.0}) {
      const double v = m * std::pow(10.0, e);
      if (v >= from && v <= to) ticks.push_back(v);
    }
  }
  return ticks;
}

std::string LogFreqLabel(double f) {
  if (f < 1000.0) return fw::Format("%g", f);
  return fw::Format("%gk", f / 1000.0);
}

double MinZoomSpan(double nyquist) { return std::fabs(nyquist) * 1e-6; }

std::optional<FreqRange> DraggedRange(const FreqRange& range, double a, double b, int width,
                                      double nyquist) {
  if (std::fabs(a - b) < 2.0) return std::nullopt;
  const double left = std::clamp(std::min(a, b), 0.0, static_cast<double>(width));
  const double right = std::clamp(std::max(a, b), 0.0, static_cast<double>(width));
  FreqRange out = range;
  out.lo = FreqAtOffset(range, left, width);
  out.hi = FreqAtOffset(range, right, width);
  // A NaN span fails this comparison too and yields no range.
  if (!(out.hi - out.lo >= MinZoomSpan(nyquist)) || !std::isfinite(out.lo)) return std::nullopt;
  return out;
}

FreqRange WheelZoom(const FreqRange& range, double offset, int width, int notches, double nyquist) {
  const double factor = std::pow(2.0, -notches);
  const double t = std::clamp(offset / width, 0.0, 1.0);
  FreqRange out = range;
  if (range.log) {
    // In decades: the span of log10(f) shrinks or grows around the mouse.
    const double lo = DrawnLow(range);
    const double center = std::log10(FreqAtOffset(range, offset, width));
    const double span = std::min(std::log10(range.hi / lo) * factor, std::log10(kLogSpan));
    // Range 10..1000, mouse in the middle, one notch in: center 2, span 1 decade, so hi is about
    // 316 and newLo about 31.6.
    double hi = std::pow(10.0, center + span * (1 - t));
    if (hi > nyquist) hi = nyquist;
    // Derived from the limited hi, so stopping at nyquist shifts the range and keeps its ratio.
    double newLo = hi / std::pow(10.0, span);
    if (hi - newLo < MinZoomSpan(nyquist)) newLo = hi - MinZoomSpan(nyquist);
    out.lo = std::max(0.0, newLo);
    out.hi = hi;
    return out;
  }
  const double center = FreqAtOffset(range, offset, width);
  double span = std::clamp((range.hi - range.lo) * factor, MinZoomSpan(nyquist), nyquist);
  // Range 0..1000, mouse at a quarter, one notch in: center 250, span 500, giving 125..625.
  double lo = center - span * t;
  double hi = lo + span;
  if (lo < 0.0) {
    lo = 0.0;
    hi = span;
  }
  if (hi > nyquist) {
    hi = nyquist;
    lo = std::max(0.0, nyquist - span);
  }
  out.lo = lo;
  out.hi = hi;
  return out;
}

}  // namespace plot
