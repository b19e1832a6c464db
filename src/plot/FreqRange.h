// The frequency axis of every frequency screen (the response, the phase and
// delay screens, the spectrum): the range lo..hi [Hz] that the box's width
// shows, linear or logarithmic, the points the curves are computed at, and
// the steps of a zoom. Pure functions, so that each screen maps frequencies
// to columns and the mouse back to frequencies by the same arithmetic.
//
// Linear: f lies at (f - lo) / (hi - lo) of the width. Logarithmic: at
// log10(f / lo') / log10(hi / lo'), where lo' is lo, or hi / 1000 when lo
// is lower (so the axis shows at most three decades, and a range from 0 Hz
// shows the three below hi). Point i of M lies at i / M of the width
// either way: f_i = lo + (hi - lo) * i / M, or lo' * (hi / lo')^(i / M).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace plot {

struct FreqRange {
  double lo = 0.0;   // left edge [Hz], 0 <= lo < hi
  double hi = 0.0;   // right edge [Hz]
  bool log = false;  // a logarithmic axis
  bool operator==(const FreqRange&) const = default;
};

inline constexpr double kLogSpan = 1000.0;  // hi / lo' at most: three decades

// The left edge as drawn: lo, or on a logarithmic axis max(lo, hi / 1000).
double DrawnLow(const FreqRange& range);

// The M = `count` points f_0..f_{M-1} of the rule above.
std::vector<double> FreqRangePoints(const FreqRange& range, int count);

// The offset of f from the box's left edge along `width` units, not
// truncated (outside 0..width for a frequency outside the range; NaN for
// f <= 0 on a logarithmic axis).
double FreqOffset(const FreqRange& range, double f, int width);
// The frequency at `offset` units from the left edge: FreqOffset's inverse.
double FreqAtOffset(const FreqRange& range, double offset, int width);

// The grid of a logarithmic axis: 1, 2 and 5 times each power of ten from
// lo' to hi, ascending.
std::vector<double> LogFreqTicks(const FreqRange& range);
// Its label: "%g" below 1000 Hz ("20", "500", "0.5"), then in kHz with a
// "k" ("1k", "20k").
std::string LogFreqLabel(double f);

// The narrowest range a zoom goes to: a millionth of the Nyquist
// frequency, so that the columns of the box keep distinct frequencies.
double MinZoomSpan(double nyquist);

// The range a drag across the box from offset a to offset b (units from the
// left edge, either order) chooses: the frequencies under both ends, held
// within the range. Empty when the drag is shorter than 2 units (a click)
// or narrower than MinZoomSpan.
std::optional<FreqRange> DraggedRange(const FreqRange& range, double a, double b, int width,
                                      double nyquist);

// One step of the wheel around the frequency under `offset`: `notches` > 0
// zooms in (the span shrinks by a factor 2 per notch), < 0 out; the
// frequency under the mouse stays where it is while the range fits in
// 0..nyquist, and the range is then shifted (or clamped) into it. On a
// logarithmic axis the factor applies to hi / lo'.
FreqRange WheelZoom(const FreqRange& range, double offset, int width, int notches, double nyquist);

}  // namespace plot
