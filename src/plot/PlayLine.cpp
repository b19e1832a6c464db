#include "plot/PlayLine.h"

#include "plot/Draw.h"
#include "plot/Mapping.h"

namespace plot {

std::optional<int> PlayLineOffset(long long start, int span, int xStep, long long frame) {
  if (span <= 0 || frame < start || frame - start >= span) return std::nullopt;
  // A window of more samples than the box has columns draws span / 500
  // samples to a column.
  const long long dx =
      span > kWaveWidth ? (frame - start) * kWaveWidth / span : (frame - start) * xStep;
  return static_cast<int>(dx);
}

void DrawPlayLine(fw::Surface& surface, int a, int b, int dx) {
  fw::Pen pen(surface);
  pen.CreatePen(fw::PS_SOLID, 1, kPlayLineColor);
  const fw::PenHandle kept = surface.SelectPen(pen.Handle());
  Line(surface, a + dx, b - kWaveHalfHeight, a + dx, b + kWaveHalfHeight);
  surface.SelectPen(kept);
  pen.DeleteObject();
}

}  // namespace plot
