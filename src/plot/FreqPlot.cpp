// The frequency-response plot.
#include <optional>
#include <string>
#include <vector>

#include "fw/Format.h"
#include "plot/Draw.h"
#include "plot/Mapping.h"
#include "plot/Plots.h"

namespace {

constexpr fw::Color kGridColor = 6579300;       // (100, 100, 100)
constexpr fw::Color kReferenceColor = 3289650;  // (50, 50, 50)
constexpr fw::Color kPhaseColor = 65280;        // (0, 255, 0)
constexpr fw::Color kGainColor = 255;           // (255, 0, 0)
constexpr fw::Color kComparedColor = 10526880;  // (160, 160, 160)

using plot::Line;

// Where the curves' points stand: the 180 grid points `step` units apart
// (a segment drawn only where it fits the box), or the `count` points of a
// range at x0 + trunc(360 i / count).
struct CurvePoints {
  int x0;
  int count;    // 180 for the grid points
  double step;  // grid points: units per point
  bool grid;

  int Segments() const { return count - 1; }
  bool Drawn(int i) const { return !grid || plot::FreqSegmentFits(i, step); }
  std::optional<int> X(int i) const {
    if (grid) return plot::PixelAt(x0, i * step);
    return x0 + static_cast<int>(static_cast<long long>(plot::kFreqWidth) * i / count);
  }
};

// Draws segment i of a curve whose point k lies `level[k]` scaled units above
// the base line; a point without a pixel leaves the segment out.
void CurveSegment(fw::Surface& surface, const CurvePoints& at, long long base, int i,
                  const std::vector<double>& level) {
  const std::optional<int> x1 = at.X(i);
  const std::optional<int> y1 = plot::PixelAt(base, -level[static_cast<std::size_t>(i)]);
  const std::optional<int> x2 = at.X(i + 1);
  const std::optional<int> y2 = plot::PixelAt(base, -level[static_cast<std::size_t>(i) + 1]);
  if (!x1 || !y1 || !x2 || !y2) return;
  Line(surface, *x1, *y1, *x2, *y2);
}

}  // namespace

namespace plot {

void DrawFreqResponse(fw::Surface& surface, int x0, int y0, const FreqPlotInput& in) {
  using plot::kFreqHeight;
  using plot::kFreqWidth;
  const bool grid = in.pointCount <= 0;
  const bool logAxis = !grid && in.range.log;

  // Phase axis.
  surface.TextOut(x0 + 350, y0 - 28, "Phase [rad]");
  surface.TextOut(x0 + 370, y0 + 52, "  pi ");
  surface.TextOut(x0 + 370, y0 + 92, " pi/2");
  surface.TextOut(x0 + 370, y0 + 132, "   0 ");
  surface.TextOut(x0 + 370, y0 + 172, "-pi/2");
  surface.TextOut(x0 + 370, y0 + 212, " -pi ");

  // Frequency axis: at the grid points 0 .. nyquist, else the range's edges
  // and middle, or on a logarithmic axis its round values, centred.
  std::vector<double> logTicks;
  if (logAxis) {
    logTicks = LogFreqTicks(in.range);
    for (double f : logTicks) {
      const std::optional<int> x = PixelAt(x0, FreqOffset(in.range, f, kFreqWidth));
      if (!x) continue;
      const std::string text = LogFreqLabel(f);
      surface.TextOut(*x - 4 * static_cast<int>(text.size()), y0 + 250, text);
    }
  } else {
    const double lo = grid ? 0.0 : in.range.lo;
    const double hi = grid ? in.nyquist : in.range.hi;
    surface.TextOut(x0 - 50, y0 + 250, fw::Format("%10.3f", lo));
    surface.TextOut(x0 + 140, y0 + 250, fw::Format("%10.3f", grid ? hi / 2 : (lo + hi) / 2));
    surface.TextOut(x0 + 320, y0 + 250, fw::Format("%10.3f", hi));
  }
  surface.TextOut(x0 + 400, y0 + 250, "[Hz]");

  // One pen object, created afresh for each kind of line and deleted after it.
  fw::Pen pen(surface);

  pen.CreatePen(fw::PS_DOT, 1, kGridColor);
  fw::PenHandle kept = surface.SelectPen(pen.Handle());
  for (int k = 0; k <= 12; ++k) Line(surface, x0, y0 + 20 * k, x0 + kFreqWidth, y0 + 20 * k);
  if (logAxis) {
    for (double f : logTicks) {
      const std::optional<int> x = PixelAt(x0, FreqOffset(in.range, f, kFreqWidth));
      if (x) Line(surface, *x, y0, *x, y0 + kFreqHeight);
    }
  } else {
    for (int k = 0; k <= 10; ++k) Line(surface, x0 + 36 * k, y0, x0 + 36 * k, y0 + kFreqHeight);
  }
  surface.SelectPen(kept);
  pen.DeleteObject();

  pen.CreatePen(fw::PS_DOT, 1, kReferenceColor);
  kept = surface.SelectPen(pen.Handle());
  Line(surface, x0, y0 + plot::kGainBase, x0 + kFreqWidth, y0 + plot::kGainBase);
  Line(surface, x0 + kFreqWidth / 2, y0, x0 + kFreqWidth / 2, y0 + kFreqHeight);
  surface.SelectPen(kept);
  pen.DeleteObject();

  // The frame, with the pen the surface had on entry.
  Line(surface, x0, y0, x0 + kFreqWidth, y0);
  Line(surface, x0, y0 + kFreqHeight, x0 + kFreqWidth, y0 + kFreqHeight);
  Line(surface, x0, y0, x0, y0 + kFreqHeight);
  Line(surface, x0 + kFreqWidth, y0, x0 + kFreqWidth, y0 + kFreqHeight);

  const double scale = plot::GainScale(in.freqYMax);
  const CurvePoints at{x0, grid ? plot::kFreqPoints : in.pointCount,
                       plot::FreqStep(in.fs, in.nyquist), grid};
  const auto count = static_cast<std::size_t>(at.count);
  const long long phaseBase = static_cast<long long>(y0) + plot::kPhaseBase;
  const long long gainBase = static_cast<long long>(y0) + plot::kGainBase;

  // The compared filter's phase and gain, under the current curves, with
  // the same rules for points without a pixel.
  if (in.refGainDb.size() >= count && in.refPhase.size() >= count) {
    pen.CreatePen(fw::PS_SOLID, 1, kComparedColor);
    kept = surface.SelectPen(pen.Handle());
    std::vector<double> rp(count);
    std::vector<double> rg(count);
    for (std::size_t i = 0; i < count; ++i) {
      rp[i] = plot::ScalePhase(in.refPhase[i]);
      rg[i] = plot::ScaleGain(in.refGainDb[i], in.freqYOffset, scale);
    }
    for (int i = 0; i < at.Segments(); ++i) {
      if (!at.Drawn(i)) continue;
      CurveSegment(surface, at, phaseBase, i, rp);
      CurveSegment(surface, at, gainBase, i, rg);
    }
    surface.SelectPen(kept);
    pen.DeleteObject();
  }

  // Phase curve, not clamped: a point that is not a number (or infinite) has
  // no row, and the segments touching it are left out.
  pen.CreatePen(fw::PS_SOLID, 1, kPhaseColor);
  kept = surface.SelectPen(pen.Handle());
  std::vector<double> p(count);
  for (std::size_t i = 0; i < count; ++i) p[i] = plot::ScalePhase(in.phase[i]);
  for (int i = 0; i < at.Segments(); ++i) {
    if (at.Drawn(i)) CurveSegment(surface, at, phaseBase, i, p);
  }
  surface.TextOut(x0 + 200, y0 - 40, "Phase");
  Line(surface, x0 + 250, y0 - 30, x0 + 270, y0 - 30);
  surface.SelectPen(kept);
  pen.DeleteObject();

  // Gain curve, clamped to the graph.
  pen.CreatePen(fw::PS_SOLID, 1, kGainColor);
  kept = surface.SelectPen(pen.Handle());
  std::vector<double> g(count);
  for (std::size_t i = 0; i < count; ++i) {
    g[i] = plot::ScaleGain(in.gainDb[i], in.freqYOffset, scale);
  }
  for (int i = 0; i < at.Segments(); ++i) {
    if (at.Drawn(i)) CurveSegment(surface, at, gainBase, i, g);
  }
  surface.TextOut(x0 - 50, y0 - 28, "Gain [dB]");
  surface.TextOut(x0 - 50, y0 - 8, fw::Format("%5.1f", in.freqYMax / 5 + in.freqYOffset));
  if (in.freqYOffset == 0) surface.TextOut(x0 - 30, y0 + 32, " 0");
  surface.TextOut(x0 - 60, y0 + 132, fw::Format("%5.1f", -in.freqYMax / 2 + in.freqYOffset));
  surface.TextOut(x0 - 60, y0 + 225, fw::Format("%5.1f", in.freqYOffset - in.freqYMax));
  surface.TextOut(x0 + 100, y0 - 40, "Gain");
  Line(surface, x0 + 140, y0 - 30, x0 + 160, y0 - 30);
  surface.SelectPen(kept);
  pen.DeleteObject();
}

}  // namespace plot
