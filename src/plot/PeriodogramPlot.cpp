/*
 * Draws input, output and gain spectra over one frequency axis, and maps a mouse position back to
 * a spectrum line. DrawSpectrum settles the axes first: SpectrumLevelAxis scans the visible
 * levels, then SpectrumGainAxis takes over that axis's span and step, so one grid serves both
 * scales. SpectrumX gives the column for the level curves and for PickSpectrumLine alike, so a
 * picked line is the one drawn nearest the mouse column.
 */
#include "plot/PeriodogramPlot.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "fw/Format.h"
#include "plot/AnalysisPlots.h"
#include "plot/Draw.h"
#include "plot/Mapping.h"

namespace plot {

namespace {

constexpr fw::Color kInputColor = 16711680;      // (0, 0, 255), as the waves
constexpr fw::Color kOutputColor = 255;          // (255, 0, 0), as the response's gain
constexpr fw::Color kGainColor = 65280;          // (0, 255, 0), the palette's green
constexpr fw::Color kReferenceColor = 10526880;  // (160, 160, 160), as on the response
constexpr int kLevelTicks = 6;
constexpr int kFreqTicks = 6;
constexpr double kLevelRange = 160.0;  // dB shown below the highest line

FreqRange RangeOf(const SpectrumPlotInput& in) { return {in.lo, in.hi, in.log}; }

// On a logarithmic axis the lower bound is the drawn edge: with lo = 0 and hi = 20000, lines below
// 20 Hz are out. A NaN frequency fails both comparisons.
bool InRange(double f, const FreqRange& range) { return f >= DrawnLow(range) && f <= range.hi; }

// The spectrum's lines within lo..hi as one curve; a line without a level
// (NaN) breaks it.
void LineCurve(fw::Surface& surface, int x0, int y0, const Axis& axis,
               std::span<const double> freqs, std::span<const double> levels,
               const FreqRange& range) {
  const std::size_t count = std::min(freqs.size(), levels.size());
  // The previous point, empty at the start and after a gap. A lone point between two gaps
  // therefore draws nothing.
  std::optional<std::pair<int, int>> last;
  for (std::size_t k = 0; k < count; ++k) {
    const std::optional<int> x = SpectrumX(x0, freqs[k], range);
    const std::optional<int> y = AxisRow(axis, levels[k], y0, kAnalysisHeight);
    if (!x || !y) {
      last.reset();
      continue;
    }
    if (last) Line(surface, last->first, last->second, *x, *y);
    last = std::make_pair(*x, *y);
  }
}

// Runs draw with a solid pen of the given color. The earlier pen is selected again before this one
// is deleted, so the surface is not left holding a deleted pen.
template <typename Draw>
void WithPen(fw::Surface& surface, fw::Color color, Draw draw) {
  fw::Pen pen(surface);
  pen.CreatePen(fw::PS_SOLID, 1, color);
  const fw::PenHandle kept = surface.SelectPen(pen.Handle());
  draw();
  surface.SelectPen(kept);
  pen.DeleteObject();
}

}  // namespace

Axis SpectrumLevelAxis(const SpectrumPlotInput& in) {
  // Stays at minus infinity when no finite level lies in the range, which the test after the first
  // scans relies on.
  double top = -INFINITY;
  auto scan = [&](std::span<const double> levels, auto&& take) {
    const std::size_t count = std::min(in.freqs.size(), levels.size());
    for (std::size_t k = 0; k < count; ++k) {
      if (InRange(in.freqs[k], RangeOf(in)) && std::isfinite(levels[k])) take(levels[k]);
    }
  };
  auto highest = [&](double v) { top = std::max(top, v); };
  scan(in.inputDb, highest);
  scan(in.outputDb, highest);
  scan(in.refOutputDb, highest);
  if (!std::isfinite(top)) return RoundAxis(-120.0, 0.0, kLevelTicks, true);
  double bottom = top;
  // Needs the final top, hence a second pass. Each level is raised to at least top - 160: with top
  // = -10, a level of -300 counts as -170, so one very deep line cannot stretch the axis.
  auto lowest = [&](double v) { bottom = std::min(bottom, std::max(v, top - kLevelRange)); };
  scan(in.inputDb, lowest);
  scan(in.outputDb, lowest);
  scan(in.refOutputDb, lowest);
  return RoundAxis(bottom, top, kLevelTicks, true);
}

Axis SpectrumGainAxis(const Axis& level, std::span<const double> gainDb) {
  double top = -INFINITY;
  for (double g : gainDb) {
    if (std::isfinite(g)) top = std::max(top, g);
  }
  // Without a finite gain the axis is placed as if the highest gain were 0 dB.
  if (!std::isfinite(top)) top = 0.0;
  Axis axis;
  axis.step = level.step;
  const double span = level.hi - level.lo;
  // A gain less than a unit above a tick (a passband's ripple above 0 dB)
  // keeps that tick at the top: the curve stays within a unit of the box.
  const double unit = span / kAnalysisHeight;
  // With a step of 20 and a unit of 0.5, a top of 0.3 gives hi = 0, while a top of 3 gives 20. The
  // 1e-9 keeps rounding error at an exact multiple from adding a step.
  axis.hi = std::ceil((top - unit) / axis.step - 1e-9) * axis.step;
  axis.lo = axis.hi - span;
  // The level axis's ticks, moved by a whole number of steps.
  const double shift = axis.hi - level.hi;
  // Both axes have the same span, so each shifted tick falls at the same height as its level tick.
  for (double v : level.ticks) axis.ticks.push_back(v + shift);
  return axis;
}

std::optional<int> SpectrumX(int x0, double f, const FreqRange& range) {
  // An empty, reversed or NaN range is turned away here, before FreqOffset divides by its width.
  if (!(DrawnLow(range) < range.hi) || !InRange(f, range)) return std::nullopt;
  return PixelAt(x0, FreqOffset(range, f, kAnalysisWidth));
}

std::optional<int> PickSpectrumLine(int x0, int y0, std::span<const double> freqs,
                                    const FreqRange& range, int x, int y) {
  // The box's edges count as inside. The row matters only for this test; the choice below goes by
  // column alone.
  if (x < x0 || x > x0 + kAnalysisWidth || y < y0 || y > y0 + kAnalysisHeight) {
    return std::nullopt;
  }
  std::optional<int> best;
  long long bestDistance = 0;
  for (std::size_t k = 0; k < freqs.size(); ++k) {
    const std::optional<int> col = SpectrumX(x0, freqs[k], range);
    if (!col) continue;
    const long long d = std::llabs(static_cast<long long>(*col) - x);
    // The strict comparison keeps the lowest index when lines are equally near, as when several
    // share a column.
    if (!best || d < bestDistance) {
      best = static_cast<int>(k);
      bestDistance = d;
    }
  }
  return best;
}

void DrawSpectrum(fw::Surface& surface, int x0, int y0, const SpectrumPlotInput& in) {
  const Axis x = in.log ? LogFreqAxis(in.lo, in.hi) : RoundAxis(in.lo, in.hi, kFreqTicks, false);
  const Axis level = SpectrumLevelAxis(in);
  const Axis gain = SpectrumGainAxis(level, in.gainDb);
  DrawAxes(surface, x0, y0, kAnalysisWidth, kAnalysisHeight, x, level);
  DrawRightLabels(surface, x0, y0, kAnalysisWidth, kAnalysisHeight, gain);
  surface.TextOut(x0 - 50, y0 - 28, "Level [dBFS]");
  surface.TextOut(x0 + kAnalysisWidth - 20, y0 - 28, "Gain [dB]");
  surface.TextOut(x0 + kAnalysisWidth + 10, y0 + kAnalysisHeight + 6, "[Hz]");

  if (!in.notice.empty()) surface.TextOut(x0 + 10, y0 + 10, in.notice);
  // Later curves cover earlier ones: input, reference, output, then gain on top.
  WithPen(surface, kInputColor, [&] {
    LineCurve(surface, x0, y0, level, in.freqs, in.inputDb, RangeOf(in));
    DrawLegend(surface, x0 + 60, y0 - 40, "Input");
  });
  if (!in.refOutputDb.empty()) {
    WithPen(surface, kReferenceColor,
            [&] { LineCurve(surface, x0, y0, level, in.freqs, in.refOutputDb, RangeOf(in)); });
  }
  WithPen(surface, kOutputColor, [&] {
    LineCurve(surface, x0, y0, level, in.freqs, in.outputDb, RangeOf(in));
    DrawLegend(surface, x0 + 140, y0 - 40, "Output");
  });
  WithPen(surface, kGainColor, [&] {
    FreqCurve(surface, x0, y0, gain, in.gainDb);
    DrawLegend(surface, x0 + 230, y0 - 40, "Gain");
  });
}

std::string SpectrumReadout(double freqHz, double inputDb, double outputDb, double gainDb) {
  return fw::Format("f=%.3f Hz  in=%.2f dBFS  out=%.2f dBFS  gain=%.3f dB", freqHz, inputDb,
                    outputDb, gainDb);
}

std::string SpectrumRefReadout(double refOutputDb) {
  return fw::Format("  ref=%.2f dBFS", refOutputDb);
}

}  // namespace plot
