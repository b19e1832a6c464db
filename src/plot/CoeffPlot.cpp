// The coefficient plot.
#include <algorithm>
#include <array>
#include <optional>

#include "fw/Format.h"
#include "plot/Draw.h"
#include "plot/Mapping.h"
#include "plot/Plots.h"

namespace {

constexpr fw::Color kGridColor = 6579300;    // (100, 100, 100)
constexpr fw::Color kTraceColor = 16711880;  // (200, 0, 255)

using plot::Line;

}  // namespace

namespace plot {

void DrawCoeff(fw::Surface& surface, int a, int b, const CoeffPlotInput& in) {
  using plot::kCoeffHalfHeight;
  using plot::kCoeffShown;
  using plot::kCoeffWidth;

  // The range command keeps the offset within 0..300, so the window lies in
  // the table; an entry outside it all the same reads as 0.0, like the
  // entries past the loaded taps, rather than outside the array.
  const auto size = static_cast<long long>(in.coeff.size());
  const int shown = std::clamp(in.shown, 2, kCoeffShownMost);
  std::array<double, kCoeffShownMost> v;
  for (int k = 0; k < shown; ++k) {
    const long long n = static_cast<long long>(in.xOffset) + k;
    const double h = (n >= 0 && n < size) ? in.coeff[static_cast<std::size_t>(n)] : 0.0;
    v[k] = plot::ScaleCoeff(h, in.yMax);
  }

  // The frame, with the pen the surface had on entry.
  Line(surface, a, b - kCoeffHalfHeight, a + kCoeffWidth, b - kCoeffHalfHeight);
  Line(surface, a, b + kCoeffHalfHeight, a + kCoeffWidth, b + kCoeffHalfHeight);
  Line(surface, a, b - kCoeffHalfHeight, a, b + kCoeffHalfHeight);
  Line(surface, a + kCoeffWidth, b - kCoeffHalfHeight, a + kCoeffWidth, b + kCoeffHalfHeight);

  fw::Pen pen(surface);

  pen.CreatePen(fw::PS_DOT, 1, kGridColor);
  fw::PenHandle kept = surface.SelectPen(pen.Handle());
  Line(surface, a, b - 50, a + kCoeffWidth, b - 50);
  Line(surface, a, b + 50, a + kCoeffWidth, b + 50);
  Line(surface, a, b, a + kCoeffWidth, b);
  for (int x = 100; x <= 300; x += 100) {
    Line(surface, a + x, b - kCoeffHalfHeight, a + x, b + kCoeffHalfHeight);
  }
  surface.SelectPen(kept);
  pen.DeleteObject();

  // Every value is within -100..100 by now, so each point has a row.
  pen.CreatePen(fw::PS_SOLID, 1, kTraceColor);
  kept = surface.SelectPen(pen.Handle());
  // Slot k stands at a + 400 k / shown: 4 k for the described 100.
  for (int k = 0; k < shown - 1; ++k) {
    const std::optional<int> y1 = plot::PixelAt(b, -v[k]);
    const std::optional<int> y2 = plot::PixelAt(b, -v[k + 1]);
    if (!y1 || !y2) continue;
    Line(surface, a + kCoeffWidth * k / shown, *y1, a + kCoeffWidth * (k + 1) / shown, *y2);
  }
  surface.SelectPen(kept);
  pen.DeleteObject();

  // The index labels are computed in long long so that no offset can
  // overflow them; the texts are those of "%d".
  const long long first = in.xOffset;
  surface.TextOut(a - 10, b + 110, fw::Format("h[%lld]", first));
  surface.TextOut(a + 190, b + 110, fw::Format("h[%lld]", first + shown / 2));
  surface.TextOut(a + 390, b + 110, fw::Format("h[%lld]", first + shown - 1));
  surface.TextOut(a - 50, b - 110, fw::Format("%6.3f", in.yMax));
  surface.TextOut(a - 50, b - 60, fw::Format("%6.3f", in.yMax / 2.0));
  surface.TextOut(a - 60, b + 90, fw::Format("-%6.3f", in.yMax));
  surface.TextOut(a - 60, b + 40, fw::Format("-%6.3f", in.yMax / 2.0));
  surface.TextOut(a - 45, b - 10, "0.00");
}

}  // namespace plot
