/*
 * Builds axes with round ticks, maps values onto them in pixels and draws the box, grid and labels
 * around a plot. RoundAxis turns a range into limits, step and ticks; ValueAxis first gathers that
 * range from data, while LogFreqAxis takes its ticks from the frequency range helpers. AxisOffset
 * does the mapping for both kinds of axis, and rows, columns, grid lines and tick labels go
 * through it, so a curve placed with AxisRow agrees with the grid. Nothing is kept between calls,
 * but the frame and the legend lines depend on the pen selected in the surface.
 */
#include "plot/Axis.h"

#include <algorithm>
#include <cmath>

#include "fw/Format.h"
#include "plot/Draw.h"
#include "plot/FreqRange.h"
#include "plot/Mapping.h"

namespace plot {

namespace {

constexpr int kCharWidth = 8;  // half-width glyph of the view's 16-unit font
constexpr int kCharHeight = 16;

int TextWidth(const std::string& text) { return kCharWidth * static_cast<int>(text.size()); }

double RoundStep(double span, int maxIntervals) {
  const double raw = span / std::max(1, maxIntervals);
  // The search starts at the power of ten at or below raw: 24000 / 6 = 4000 starts at 1000,
  // rejects 1000 and 2000 and returns 5000. The span must be finite and positive; with NaN no step
  // would pass and the loop would not end.
  double power = std::pow(10.0, std::floor(std::log10(raw)));
  for (;;) {
    for (double m : {1.0, 2.0, 5.0}) {
      // A small allowance so that 10000 / 5 takes the step 2000 exactly.
      if (m * power * (1 + 1e-9) >= raw) return m * power;
    }
    // Reached when raw exceeds 5 times the power: 7 goes on to 10.
    power *= 10;
  }
}

}  // namespace

Axis RoundAxis(double lo, double hi, int maxIntervals, bool extend) {
  // A span beyond the range of double (values near +-1e308) has no step
  // either: such an axis reads -1 .. 1, and the curves lie on its edges.
  if (!std::isfinite(lo) || !std::isfinite(hi) || !std::isfinite(hi - lo)) {
    lo = -1.0;
    hi = 1.0;
  }
  if (!(lo < hi)) {
    // 5..5 becomes 4..6. The pad grows with the value because 1 would vanish in the rounding of a
    // huge number. hi is set first, as both limits come from the old lo.
    const double pad = std::max(1.0, std::fabs(lo) * 1e-6);
    hi = lo + pad;
    lo = lo - pad;
  }
  Axis axis;
  axis.step = RoundStep(hi - lo, maxIntervals);
  if (extend) {
    // The allowance absorbs rounding: 0.3 / 0.1 comes out just under 3 and would otherwise floor
    // to 2.
    axis.lo = std::floor(lo / axis.step + 1e-9) * axis.step;
    axis.hi = std::ceil(hi / axis.step - 1e-9) * axis.step;
    // AxisOffset divides by hi - lo, so the axis must not be flat.
    if (!(axis.lo < axis.hi)) axis.hi = axis.lo + axis.step;
  } else {
    axis.lo = lo;
    axis.hi = hi;
  }
  const double first = std::ceil(axis.lo / axis.step - 1e-9);
  // At most maxIntervals + 1 ticks by the step's choice; the bound keeps a
  // rounding of the arithmetic from running on.
  for (double k = first; axis.ticks.size() <= static_cast<std::size_t>(maxIntervals) + 2; k += 1) {
    const double v = k * axis.step;
    if (v > axis.hi + axis.step * 1e-9) break;
    axis.ticks.push_back(v);
  }
  return axis;
}

Axis ValueAxis(const std::vector<double>& values, int maxIntervals,
               std::optional<double> alsoHold) {
  // Left untouched when nothing is finite, these limits send RoundAxis to its -1 .. 1 fallback.
  double lo = INFINITY, hi = -INFINITY;
  for (double v : values) {
    if (!std::isfinite(v)) continue;
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  if (alsoHold && std::isfinite(*alsoHold)) {
    lo = std::min(lo, *alsoHold);
    hi = std::max(hi, *alsoHold);
  }
  return RoundAxis(lo, hi, maxIntervals, true);
}

Axis LogFreqAxis(double lo, double hi) {
  const FreqRange range{lo, hi, true};
  Axis axis;
  axis.lo = DrawnLow(range);
  axis.hi = hi;
  axis.log = true;
  axis.ticks = LogFreqTicks(range);
  return axis;
}

double AxisOffset(const Axis& axis, double v, int length) {
  if (axis.log) return FreqOffset({axis.lo, axis.hi, true}, v, length);
  return (v - axis.lo) / (axis.hi - axis.lo) * length;
}

std::optional<int> AxisRow(const Axis& axis, double v, int y0, int height) {
  double up = AxisOffset(axis, v, height);
  if (std::isnan(up)) return std::nullopt;
  // Infinite values end on an edge here. NaN has to be caught before, as clamp passes it through.
  up = std::clamp(up, 0.0, static_cast<double>(height));
  return PixelAt(static_cast<long long>(y0) + height, -up);
}

std::optional<int> AxisColumn(const Axis& axis, double v, int x0, int width) {
  const double along = AxisOffset(axis, v, width);
  // The negated test turns NaN away too.
  if (!(along >= 0.0 && along <= width)) return std::nullopt;
  return PixelAt(x0, along);
}

std::string TickLabel(double value, double step) {
  // A step of 0.5 gives 1 decimal and 20 gives 0. The 1e-9 keeps 0.001 at 3 decimals should its
  // logarithm come out slightly below -3.
  const int decimals = std::max(0, static_cast<int>(-std::floor(std::log10(step) + 1e-9)));
  // A tick computed as k * step may be a hair off zero.
  if (std::fabs(value) < step * 1e-6) value = 0.0;
  return fw::Format("%.*f", decimals, value);
}

void DrawAxes(fw::Surface& surface, int x0, int y0, int width, int height, const Axis& x,
              const Axis& y) {
  fw::Pen pen(surface);
  pen.CreatePen(fw::PS_DOT, 1, kAxisGridColor);
  const fw::PenHandle kept = surface.SelectPen(pen.Handle());
  for (double v : y.ticks) {
    if (const auto row = AxisRow(y, v, y0, height)) Line(surface, x0, *row, x0 + width, *row);
  }
  for (double v : x.ticks) {
    if (const auto col = AxisColumn(x, v, x0, width)) Line(surface, *col, y0, *col, y0 + height);
  }
  surface.SelectPen(kept);
  pen.DeleteObject();

  // The frame, with the pen the surface had on entry.
  Line(surface, x0, y0, x0 + width, y0);
  Line(surface, x0, y0 + height, x0 + width, y0 + height);
  Line(surface, x0, y0, x0, y0 + height);
  Line(surface, x0 + width, y0, x0 + width, y0 + height);

  for (double v : y.ticks) {
    const auto row = AxisRow(y, v, y0, height);
    if (!row) continue;
    const std::string text = TickLabel(v, y.step);
    surface.TextOut(x0 - 4 - TextWidth(text), *row - kCharHeight / 2, text);
  }
  for (double v : x.ticks) {
    const auto col = AxisColumn(x, v, x0, width);
    if (!col) continue;
    const std::string text = x.log ? LogFreqLabel(v) : TickLabel(v, x.step);
    surface.TextOut(*col - TextWidth(text) / 2, y0 + height + 6, text);
  }
}

void DrawRightLabels(fw::Surface& surface, int x0, int y0, int width, int height,
                     const Axis& right) {
  for (double v : right.ticks) {
    const auto row = AxisRow(right, v, y0, height);
    if (!row) continue;
    surface.TextOut(x0 + width + 4, *row - kCharHeight / 2, TickLabel(v, right.step));
  }
}

void DrawLegend(fw::Surface& surface, int x, int y, const std::string& text) {
  surface.TextOut(x, y, text);
  const int end = x + TextWidth(text) + 6;
  Line(surface, end, y + 10, end + 20, y + 10);
}

}  // namespace plot
