// The play line: a thin vertical line across a wave plot's box at the
// sample being heard, while that sample lies inside the drawn window.
#pragma once

#include <optional>

#include "fw/Surface.h"

namespace plot {

inline constexpr fw::Color kPlayLineColor = 255;  // (255, 0, 0)

// The distance from the plot's origin [units] of frame `frame` in the window
// of `span` samples, `xStep` units apart, that starts at `start`; empty when
// the frame lies before the window's first sample or at or behind
// start + span. The offset is that of the sample's own point of the trace.
std::optional<int> PlayLineOffset(long long start, int span, int xStep, long long frame);

// The line at x = a + dx from the top edge of the box (b - 100) to its
// bottom edge (b + 100): solid, 1 unit wide, red, with its own pen, which
// is selected and released again as the plots do with theirs.
void DrawPlayLine(fw::Surface& surface, int a, int b, int dx);

}  // namespace plot
