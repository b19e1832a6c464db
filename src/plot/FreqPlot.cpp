// The frequency-response plot.
#include <array>
#include <optional>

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

// Draws segment i of a curve whose point k lies `level[k]` scaled units above
// the base line; a point without a pixel leaves the segment out.
void CurveSegment(fw::Surface& surface, int x0, long long base, double step, int i,
                  const std::array<double, plot::kFreqPoints>& level) {
  const std::optional<int> x1 = plot::PixelAt(x0, i * step);
  const std::optional<int> y1 = plot::PixelAt(base, -level[i]);
  const std::optional<int> x2 = plot::PixelAt(x0, (i + 1) * step);
  const std::optional<int> y2 = plot::PixelAt(base, -level[i + 1]);
  if (!x1 || !y1 || !x2 || !y2) return;
  Line(surface, *x1, *y1, *x2, *y2);
}

}  // namespace

namespace plot {

void DrawFreqResponse(fw::Surface& surface, int x0, int y0, const FreqPlotInput& in) {
  using plot::kFreqHeight;
  using plot::kFreqWidth;

  // Phase axis.
  surface.TextOut(x0 + 350, y0 - 28, "Phase [rad]");
  surface.TextOut(x0 + 370, y0 + 52, "  pi ");
  surface.TextOut(x0 + 370, y0 + 92, " pi/2");
  surface.TextOut(x0 + 370, y0 + 132, "   0 ");
  surface.TextOut(x0 + 370, y0 + 172, "-pi/2");
  surface.TextOut(x0 + 370, y0 + 212, " -pi ");

  // Frequency axis.
  surface.TextOut(x0 - 50, y0 + 250, fw::Format("%10.3f", 0.0));
  surface.TextOut(x0 + 140, y0 + 250, fw::Format("%10.3f", in.nyquist / 2));
  surface.TextOut(x0 + 320, y0 + 250, fw::Format("%10.3f", in.nyquist));
  surface.TextOut(x0 + 400, y0 + 250, "[Hz]");

  // One pen object, created afresh for each kind of line and deleted after it.
  fw::Pen pen(surface);

  pen.CreatePen(fw::PS_DOT, 1, kGridColor);
  fw::PenHandle kept = surface.SelectPen(pen.Handle());
  for (int k = 0; k <= 12; ++k) Line(surface, x0, y0 + 20 * k, x0 + kFreqWidth, y0 + 20 * k);
  for (int k = 0; k <= 10; ++k) Line(surface, x0 + 36 * k, y0, x0 + 36 * k, y0 + kFreqHeight);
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

  const double step = plot::FreqStep(in.fs, in.nyquist);
  const double scale = plot::GainScale(in.freqYMax);

  // The compared filter's phase and gain, under the current curves, with
  // the same rules for points without a pixel.
  if (in.refGainDb.size() >= plot::kFreqPoints && in.refPhase.size() >= plot::kFreqPoints) {
    pen.CreatePen(fw::PS_SOLID, 1, kComparedColor);
    kept = surface.SelectPen(pen.Handle());
    std::array<double, plot::kFreqPoints> rp;
    std::array<double, plot::kFreqPoints> rg;
    for (int i = 0; i < plot::kFreqPoints; ++i) {
      rp[i] = plot::ScalePhase(in.refPhase[i]);
      rg[i] = plot::ScaleGain(in.refGainDb[i], in.freqYOffset, scale);
    }
    for (int i = 0; i < plot::kFreqPoints - 1; ++i) {
      if (!plot::FreqSegmentFits(i, step)) continue;
      CurveSegment(surface, x0, static_cast<long long>(y0) + plot::kPhaseBase, step, i, rp);
      CurveSegment(surface, x0, static_cast<long long>(y0) + plot::kGainBase, step, i, rg);
    }
    surface.SelectPen(kept);
    pen.DeleteObject();
  }

  // Phase curve, not clamped: a point that is not a number (or infinite) has
  // no row, and the segments touching it are left out.
  pen.CreatePen(fw::PS_SOLID, 1, kPhaseColor);
  kept = surface.SelectPen(pen.Handle());
  std::array<double, plot::kFreqPoints> p;
  for (int i = 0; i < plot::kFreqPoints; ++i) p[i] = plot::ScalePhase(in.phase[i]);
  for (int i = 0; i < plot::kFreqPoints - 1; ++i) {
    if (plot::FreqSegmentFits(i, step)) {
      CurveSegment(surface, x0, static_cast<long long>(y0) + plot::kPhaseBase, step, i, p);
    }
  }
  surface.TextOut(x0 + 200, y0 - 40, "Phase");
  Line(surface, x0 + 250, y0 - 30, x0 + 270, y0 - 30);
  surface.SelectPen(kept);
  pen.DeleteObject();

  // Gain curve, clamped to the graph.
  pen.CreatePen(fw::PS_SOLID, 1, kGainColor);
  kept = surface.SelectPen(pen.Handle());
  std::array<double, plot::kFreqPoints> g;
  for (int i = 0; i < plot::kFreqPoints; ++i) {
    g[i] = plot::ScaleGain(in.gainDb[i], in.freqYOffset, scale);
  }
  for (int i = 0; i < plot::kFreqPoints - 1; ++i) {
    if (plot::FreqSegmentFits(i, step)) {
      CurveSegment(surface, x0, static_cast<long long>(y0) + plot::kGainBase, step, i, g);
    }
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
