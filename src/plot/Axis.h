// The axes of the analysis screens: ticks at round numbers (1, 2 or 5
// times a power of ten), the mapping of a value onto an axis of the box, and
// the box itself with its dotted grid at the ticks and its frame. Every
// screen beyond the response, coefficient and wave plots draws its axes
// through these, so that they share one look and one arithmetic.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "fw/Surface.h"

namespace plot {

inline constexpr fw::Color kAxisGridColor = 6579300;  // (100, 100, 100), as the response's grid
inline constexpr fw::Color kAxisReferenceColor = 3289650;  // (50, 50, 50)

// An axis from lo to hi (lo < hi) with its round ticks.
struct Axis {
  double lo = 0.0;
  double hi = 1.0;
  double step = 1.0;          // between ticks: 1, 2 or 5 times a power of ten
  std::vector<double> ticks;  // the multiples of step within lo..hi, ascending
  // A logarithmic frequency axis (FreqRange.h): v lies at log10(v / lo) /
  // log10(hi / lo) of the length, the ticks at 1, 2 and 5 times each power
  // of ten, labelled as LogFreqLabel labels them.
  bool log = false;
};

// The logarithmic axis of a frequency range: lo' (DrawnLow) to hi.
Axis LogFreqAxis(double lo, double hi);

// The smallest round step that cuts lo..hi into at most maxIntervals
// intervals (maxIntervals >= 1). With `extend` the axis grows to the tick
// multiples around lo and hi (a value axis); without, it stays lo..hi and
// only the ticks inside are kept (a frequency or index axis). An empty or
// flat range (lo >= hi) becomes lo - 1 .. lo + 1 first, and one that is not
// finite (or whose span is not) -1 .. 1.
Axis RoundAxis(double lo, double hi, int maxIntervals, bool extend);

// The axis that holds every finite value (and `alsoHold`, when given), as
// RoundAxis with extend; -1 .. 1 when there is none.
Axis ValueAxis(const std::vector<double>& values, int maxIntervals,
               std::optional<double> alsoHold = std::nullopt);

// Offset of v along an axis of `length` units: (v - lo) / (hi - lo) * length
// (on a logarithmic axis in log10), not clamped; NaN stays NaN.
double AxisOffset(const Axis& axis, double v, int length);

// The pixel row of v on a vertical axis drawn from y0 (hi) down to y0 +
// height (lo), truncated toward zero and clamped into the box; empty for NaN.
std::optional<int> AxisRow(const Axis& axis, double v, int y0, int height);

// The pixel column of v on a horizontal axis from x0 (lo) to x0 + width (hi),
// truncated toward zero; empty when it falls outside the box or is NaN.
std::optional<int> AxisColumn(const Axis& axis, double v, int x0, int width);

// The label of a tick: as many decimals as the step needs, -0 as 0.
std::string TickLabel(double value, double step);

// The box x0..x0+width, y0..y0+height: the dotted grid (6579300) at the
// ticks of both axes, then the frame with the pen current on entry, then the
// tick labels: those of `x` centred below the box, those of `y` right-aligned
// to the left of it. Texts are 8 units per character, 16 high.
void DrawAxes(fw::Surface& surface, int x0, int y0, int width, int height, const Axis& x,
              const Axis& y);

// Labels of a second value axis at the right of the box, left-aligned at
// its ticks (an axis made with RoundAxis without extend over the same range
// in other units, for example ms beside samples); no grid of its own.
void DrawRightLabels(fw::Surface& surface, int x0, int y0, int width, int height,
                     const Axis& right);

// A legend entry above a box: the text at (x, y) and a short line of the
// current pen after it, as the response plot marks its curves.
void DrawLegend(fw::Surface& surface, int x, int y, const std::string& text);

}  // namespace plot
