// The analysis screens.
#include "plot/AnalysisPlots.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "fw/Format.h"
#include "plot/Draw.h"
#include "plot/Mapping.h"

namespace plot {

namespace {

// Red sits in the low byte, green in the next, blue in the third: (200, 0, 255) is 200 + 255 *
// 65536 = 16711880.
constexpr fw::Color kPhaseColor = 65280;              // (0, 255, 0), as the response's phase
constexpr fw::Color kGainColor = 255;                 // (255, 0, 0), as the response's gain
constexpr fw::Color kImpulseColor = 16711880;         // (200, 0, 255), as the coefficients
constexpr fw::Color kStepColor = 16711680;            // (0, 0, 255), as the waves
constexpr fw::Color kReferenceCurveColor = 10526880;  // (160, 160, 160), as on the response
constexpr int kAxisTicks = 6;                         // at most this many intervals on a value axis
constexpr int kFreqTicks = 6;

// A linear axis keeps lo..hi instead of growing to round ticks, because FreqCurve spreads its
// points by index over the full width; an extended axis would shift the ticks away from the curve.
Axis FreqAxis(double lo, double hi, bool log) {
  return log ? LogFreqAxis(lo, hi) : RoundAxis(lo, hi, kFreqTicks, false);
}

void FreqAxisCaption(fw::Surface& surface, int x0, int y0) {
  surface.TextOut(x0 + kAnalysisWidth + 10, y0 + kAnalysisHeight + 6, "[Hz]");
}

// Index 0..count-1 of the x nearest the mouse, the lower on a tie.
template <typename XOf>
int Nearest(int count, int x, XOf xOf) {
  // With count <= 0 the result is 0, which is no valid index, so callers rule that case out first.
  int best = 0;
  long long bestDistance = -1;
  for (int i = 0; i < count; ++i) {
    // Widened first, as the difference of two ints can overflow int.
    const long long d = std::llabs(static_cast<long long>(xOf(i)) - x);
    // The strict < keeps the earlier index. With 180 points, 2 units apart, a mouse at x0 + 3 is 1
    // away from points 1 and 2 and gets point 1.
    if (bestDistance < 0 || d < bestDistance) {
      best = i;
      bestDistance = d;
    }
  }
  return best;
}

bool InBox(int x0, int y0, int width, int height, int x, int y) {
  return x >= x0 && x <= x0 + width && y >= y0 && y <= y0 + height;
}

}  // namespace

// --- Frequency screens -----------------------------------------------------------

void FreqCurve(fw::Surface& surface, int x0, int y0, const Axis& axis,
               std::span<const double> values) {
  // Points are placed by index alone, so the values must belong to frequencies spaced as the axis
  // is: evenly on a linear one, by a constant ratio on a logarithmic one. Fewer than two values
  // draw nothing.
  const int count = static_cast<int>(values.size());
  for (int i = 0; i + 1 < count; ++i) {
    const auto y1 = AxisRow(axis, values[static_cast<std::size_t>(i)], y0, kAnalysisHeight);
    const auto y2 = AxisRow(axis, values[static_cast<std::size_t>(i) + 1], y0, kAnalysisHeight);
    // A NaN at point 3 drops the segments 2-3 and 3-4 and leaves a gap. Infinite values do have a
    // row, at an edge of the box.
    if (!y1 || !y2) continue;
    Line(surface, FreqScreenX(x0, i, count), *y1, FreqScreenX(x0, i + 1, count), *y2);
  }
}

int FreqScreenPointCount(double scale) {
  // NaN and infinity count as scale 1. The cap of 64 comes before the cast and keeps the number
  // within int: 1.25 gives 2 * 180 = 360 points, 100 gives 64 * 180 = 11520.
  const double s = std::isfinite(scale) && scale > 1.0 ? std::ceil(scale) : 1.0;
  return 180 * static_cast<int>(std::min(s, 64.0));
}

std::vector<double> FreqScreenPoints(double lo, double hi, double scale) {
  const int count = FreqScreenPointCount(scale);
  std::vector<double> f(static_cast<std::size_t>(count));
  // hi itself is not a point: for 0..24000 Hz and 180 points the last is 24000 * 179 / 180 =
  // 23866.67 Hz.
  for (int i = 0; i < count; ++i) f[static_cast<std::size_t>(i)] = lo + (hi - lo) * i / count;
  return f;
}

int FreqScreenX(int x0, int i, int count) {
  // At 180 points the columns are 2 apart; at 720 two neighbours share one, and picking then finds
  // the lower of them.
  return x0 + static_cast<int>(static_cast<long long>(kAnalysisWidth) * i / count);
}

std::optional<int> PickFreqScreenPoint(int x0, int y0, int count, int x, int y) {
  if (count <= 0 || !InBox(x0, y0, kAnalysisWidth, kAnalysisHeight, x, y)) return std::nullopt;
  return Nearest(count, x, [&](int i) { return FreqScreenX(x0, i, count); });
}

Axis PhaseAxis(const PhasePlotInput& in) {
  // One range for both curves, so that neither is clamped. NaNs may go in, since ValueAxis skips
  // them.
  std::vector<double> values(in.phase.begin(), in.phase.end());
  values.insert(values.end(), in.refPhase.begin(), in.refPhase.end());
  return ValueAxis(values, kAxisTicks);
}

// Draws `curves` in the reference's grey with one pen, before the current
// curves are drawn over them.
void ReferenceCurves(fw::Surface& surface, int x0, int y0, const Axis& axis,
                     std::initializer_list<std::span<const double>> curves) {
  fw::Pen pen(surface);
  pen.CreatePen(fw::PS_SOLID, 1, kReferenceCurveColor);
  const fw::PenHandle kept = surface.SelectPen(pen.Handle());
  for (const std::span<const double> c : curves) FreqCurve(surface, x0, y0, axis, c);
  // The former pen goes back before this one is deleted, so the surface is not left holding a
  // deleted pen. The other drawing functions here keep the same order.
  surface.SelectPen(kept);
  pen.DeleteObject();
}

void DrawContinuousPhase(fw::Surface& surface, int x0, int y0, const PhasePlotInput& in) {
  const Axis x = FreqAxis(in.lo, in.hi, in.log);
  const Axis y = PhaseAxis(in);
  // Comes before this screen selects a pen of its own, because DrawAxes draws the frame in the pen
  // it finds.
  DrawAxes(surface, x0, y0, kAnalysisWidth, kAnalysisHeight, x, y);
  surface.TextOut(x0 - 50, y0 - 28, "Phase [rad]");
  FreqAxisCaption(surface, x0, y0);
  if (!in.refPhase.empty()) ReferenceCurves(surface, x0, y0, y, {in.refPhase});

  fw::Pen pen(surface);
  pen.CreatePen(fw::PS_SOLID, 1, kPhaseColor);
  const fw::PenHandle kept = surface.SelectPen(pen.Handle());
  FreqCurve(surface, x0, y0, y, in.phase);
  // The legend's line is drawn in the current pen, so this has to happen while the curve's pen is
  // selected.
  DrawLegend(surface, x0 + 150, y0 - 40, "Continuous phase");
  surface.SelectPen(kept);
  pen.DeleteObject();
}

namespace {

// The delays at the points whose gain lies within 40 dB of the highest.
void HeldDelays(std::span<const double> gainDb, std::span<const double> group,
                std::span<const double> phase, std::vector<double>& held) {
  // When no gain is finite this stays -INFINITY, and the test below then lets through every gain
  // but NaN.
  double top = -INFINITY;
  for (double g : gainDb) {
    if (std::isfinite(g)) top = std::max(top, g);
  }
  for (std::size_t i = 0; i < gainDb.size(); ++i) {
    // The negated >= leaves out a NaN gain too. With a peak of 0 dB, a point at -40 dB counts and
    // one at -60 dB does not.
    if (!(gainDb[i] >= top - 40.0)) continue;
    if (i < group.size()) held.push_back(group[i]);
    if (i < phase.size()) held.push_back(phase[i]);
  }
}

}  // namespace

// Each filter is measured against its own peak, so a reference at a much lower level still has its
// delays in the range. With nothing held the axis is -1 .. 1.
Axis DelayAxis(const DelayPlotInput& in) {
  std::vector<double> held;
  HeldDelays(in.gainDb, in.groupDelay, in.phaseDelay, held);
  HeldDelays(in.refGainDb, in.refGroupDelay, in.refPhaseDelay, held);
  return ValueAxis(held, kAxisTicks);
}

void DrawDelays(fw::Surface& surface, int x0, int y0, const DelayPlotInput& in) {
  const Axis x = FreqAxis(in.lo, in.hi, in.log);
  const Axis y = DelayAxis(in);
  DrawAxes(surface, x0, y0, kAnalysisWidth, kAnalysisHeight, x, y);
  surface.TextOut(x0 - 50, y0 - 28, "Delay [samples]");
  FreqAxisCaption(surface, x0, y0);
  if (in.fs > 0.0 && std::isfinite(in.fs)) {
    const double ms = 1000.0 / in.fs;
    // The ms axis must span exactly the range of the samples axis, hence no extending. At 48000
    // Hz, 0..50 samples are 0..1.0417 ms in steps of 0.2, and the label 0.2 lands on the row of
    // 9.6 samples.
    DrawRightLabels(surface, x0, y0, kAnalysisWidth, kAnalysisHeight,
                    RoundAxis(y.lo * ms, y.hi * ms, kAxisTicks, false));
    surface.TextOut(x0 + kAnalysisWidth + 4, y0 - 28, "[ms]");
  }
  if (!in.refGroupDelay.empty() || !in.refPhaseDelay.empty()) {
    ReferenceCurves(surface, x0, y0, y, {in.refPhaseDelay, in.refGroupDelay});
  }

  fw::Pen pen(surface);
  pen.CreatePen(fw::PS_SOLID, 1, kPhaseColor);
  fw::PenHandle kept = surface.SelectPen(pen.Handle());
  FreqCurve(surface, x0, y0, y, in.phaseDelay);
  // At 8 units a character, the group delay's entry and its line reach from x0 + 90 to x0 + 204,
  // clear of this one at x0 + 230.
  DrawLegend(surface, x0 + 230, y0 - 40, "Phase delay");
  surface.SelectPen(kept);
  pen.DeleteObject();

  pen.CreatePen(fw::PS_SOLID, 1, kGainColor);
  kept = surface.SelectPen(pen.Handle());
  // Drawn second, so it covers the phase delay where the two curves coincide.
  FreqCurve(surface, x0, y0, y, in.groupDelay);
  DrawLegend(surface, x0 + 90, y0 - 40, "Group delay");
  surface.SelectPen(kept);
  pen.DeleteObject();
}

// --- Sequences -------------------------------------------------------------------------

int SequenceX(int x0, int n, int count) {
  if (count <= 0) return x0;
  // Sample 5 of 32 lies at 400 * 5 / 32 = 62 from the left edge. Above 400 samples some share a
  // column.
  return x0 + static_cast<int>(static_cast<long long>(kSequenceWidth) * n / count);
}

std::optional<int> PickSequence(int x0, int y0, int count, int x, int y) {
  if (count <= 0 || !InBox(x0, y0, kSequenceWidth, kAnalysisHeight, x, y)) return std::nullopt;
  return Nearest(count, x, [&](int n) { return SequenceX(x0, n, count); });
}

Axis SequenceAxis(const SequencePlotInput& in) {
  std::vector<double> values(in.values.begin(), in.values.end());
  values.insert(values.end(), in.refValues.begin(), in.refValues.end());
  // Zero is held as well because the stems start there: values from 0.2 to 0.9 give the axis 0..1
  // rather than 0.2..1.
  return ValueAxis(values, kAxisTicks, 0.0);
}

int SequenceCount(const SequencePlotInput& in) {
  return static_cast<int>(std::max(in.values.size(), in.refValues.size()));
}

namespace {

// The stems of `values` in the pen selected, in columns spaced for `count`.
void Stems(fw::Surface& surface, int x0, int y0, const Axis& y, std::optional<int> zero,
           std::span<const double> values, int count) {
  // Without a row for the baseline no stem is drawn.
  for (std::size_t n = 0; n < values.size() && zero; ++n) {
    const auto row = AxisRow(y, values[n], y0, kAnalysisHeight);
    if (!row) continue;
    // Spaced by the shared count, not by values.size(), so sample n of both sequences stands in
    // one column. At 100 samples columns are 4 apart and a head spans 3, so heads do not touch.
    const int col = SequenceX(x0, static_cast<int>(n), count);
    Line(surface, col, *zero, col, *row);
    // A head on each stem while they stand apart.
    if (count <= 100) Line(surface, col - 1, *row, col + 2, *row);
  }
}

}  // namespace

void DrawSequence(fw::Surface& surface, int x0, int y0, const SequencePlotInput& in) {
  const int count = SequenceCount(in);
  // The max gives 0..1 when there are no samples, where RoundAxis would make -1..1 of 0..0. The
  // axis ends at count, as SequenceX assumes: for 32 samples the tick 5 falls on column 62, like
  // sample 5.
  const Axis x = RoundAxis(0.0, std::max(count, 1), 8, false);
  const Axis y = SequenceAxis(in);
  DrawAxes(surface, x0, y0, kSequenceWidth, kAnalysisHeight, x, y);
  surface.TextOut(x0 - 50, y0 - 28, in.step ? "s[n]" : "h[n]");
  surface.TextOut(x0 + kSequenceWidth + 10, y0 + kAnalysisHeight + 6, "n");

  fw::Pen pen(surface);
  pen.CreatePen(fw::PS_DOT, 1, kAxisReferenceColor);
  fw::PenHandle kept = surface.SelectPen(pen.Handle());
  const std::optional<int> zero = AxisRow(y, 0.0, y0, kAnalysisHeight);
  if (zero) Line(surface, x0, *zero, x0 + kSequenceWidth, *zero);
  surface.SelectPen(kept);
  pen.DeleteObject();

  if (!in.refValues.empty()) {
    pen.CreatePen(fw::PS_SOLID, 1, kReferenceCurveColor);
    kept = surface.SelectPen(pen.Handle());
    // Grey goes first and the current stems over it, so a longer reference stem shows beyond the
    // end of the current one.
    Stems(surface, x0, y0, y, zero, in.refValues, count);
    surface.SelectPen(kept);
    pen.DeleteObject();
  }

  pen.CreatePen(fw::PS_SOLID, 1, in.step ? kStepColor : kImpulseColor);
  kept = surface.SelectPen(pen.Handle());
  Stems(surface, x0, y0, y, zero, in.values, count);
  DrawLegend(surface, x0 + 150, y0 - 40, in.step ? "Step response" : "Impulse response");
  surface.SelectPen(kept);
  pen.DeleteObject();
}

// --- Zeros -----------------------------------------------------------------------------

ZeroPlane ZeroPlaneFor(std::span<const std::complex<double>> zeros) {
  // Starting from 1 keeps the unit circle in view even without zeros.
  double re = 1.0, im = 1.0;
  for (const auto& z : zeros) {
    if (std::isfinite(z.real())) re = std::max(re, std::fabs(z.real()));
    if (std::isfinite(z.imag())) im = std::max(im, std::fabs(z.imag()));
  }
  constexpr int kMargin = 10;
  ZeroPlane plane;
  // The smaller scale fits both directions. Without zeros it is min(170 / 1, 110 / 1) = 110; a
  // zero at 2 makes it min(85, 110) = 85 and lies 170 of the 180 units from the centre.
  plane.scale = std::min((kAnalysisWidth / 2 - kMargin) / re, (kAnalysisHeight / 2 - kMargin) / im);
  const double halfRe = (kAnalysisWidth / 2) / plane.scale;
  const double halfIm = (kAnalysisHeight / 2) / plane.scale;
  plane.re = RoundAxis(-halfRe, halfRe, 8, false);
  // The imaginary axis takes the real axis's step, so the grid is square.
  plane.im = RoundAxis(-halfIm, halfIm, 8, false);
  // With a zero at 2 the real step is 1, while the imaginary range alone would get 0.5.
  plane.im.step = plane.re.step;
  plane.im.ticks.clear();
  // The small allowances keep a tick that sits on an edge of the box despite rounding.
  for (double k = std::ceil(-halfIm / plane.re.step - 1e-9); k * plane.re.step <= halfIm + 1e-12;
       k += 1) {
    plane.im.ticks.push_back(k * plane.re.step);
  }
  return plane;
}

std::optional<std::pair<int, int>> ZeroPixel(int x0, int y0, const ZeroPlane& plane,
                                             std::complex<double> z) {
  const auto x = PixelAt(static_cast<long long>(x0) + kAnalysisWidth / 2, z.real() * plane.scale);
  // Rows grow downwards, hence the minus: at scale 110, 0.5+0.5j lies 55 right of the centre and
  // 55 above it.
  const auto y = PixelAt(static_cast<long long>(y0) + kAnalysisHeight / 2, -z.imag() * plane.scale);
  if (!x || !y) return std::nullopt;
  return std::make_pair(*x, *y);
}

// The plane must be the one the picture was drawn with. DrawZeros takes it from the whole input; a
// plane made from the zeros alone can differ in scale when a reference is kept.
std::optional<std::size_t> PickZero(int x0, int y0, const ZeroPlane& plane,
                                    std::span<const std::complex<double>> zeros, int x, int y) {
  if (zeros.empty() || !InBox(x0, y0, kAnalysisWidth, kAnalysisHeight, x, y)) return std::nullopt;
  std::optional<std::size_t> best;
  double bestDistance = INFINITY;
  for (std::size_t i = 0; i < zeros.size(); ++i) {
    const auto p = ZeroPixel(x0, y0, plane, zeros[i]);
    if (!p) continue;
    const double d =
        std::hypot(static_cast<double>(p->first - x), static_cast<double>(p->second - y));
    // There is no limit on the distance, so the whole box responds. Zeros that share a pixel tie,
    // and the strict < keeps the first.
    if (d < bestDistance) {
      best = i;
      bestDistance = d;
    }
  }
  return best;
}

ZeroPlane ZeroPlaneFor(const ZeroPlotInput& in) {
  if (in.refZeros.empty()) return ZeroPlaneFor(in.zeros);
  std::vector<std::complex<double>> both(in.zeros.begin(), in.zeros.end());
  both.insert(both.end(), in.refZeros.begin(), in.refZeros.end());
  return ZeroPlaneFor(both);
}

namespace {

// Small circles of 8 chords at the zeros, in the pen selected.
void Rings(fw::Surface& surface, int x0, int y0, const ZeroPlane& plane,
           std::span<const std::complex<double>> zeros) {
  // The last corner repeats the first to close the ring. The offsets are in surface units, so
  // rings keep their size at any scale.
  constexpr int kRing[9][2] = {{3, 0},   {2, 2},  {0, 3},  {-2, 2}, {-3, 0},
                               {-2, -2}, {0, -3}, {2, -2}, {3, 0}};
  for (const auto& z : zeros) {
    const auto p = ZeroPixel(x0, y0, plane, z);
    if (!p) continue;
    surface.MoveTo(p->first + kRing[0][0], p->second + kRing[0][1]);
    for (int k = 1; k < 9; ++k) surface.LineTo(p->first + kRing[k][0], p->second + kRing[k][1]);
  }
}

}  // namespace

void DrawZeros(fw::Surface& surface, int x0, int y0, const ZeroPlotInput& in) {
  const ZeroPlane plane = ZeroPlaneFor(in);
  DrawAxes(surface, x0, y0, kAnalysisWidth, kAnalysisHeight, plane.re, plane.im);
  surface.TextOut(x0 - 50, y0 - 28, "Im z");
  surface.TextOut(x0 + kAnalysisWidth + 10, y0 + kAnalysisHeight + 6, "Re z");

  // The same centre as in ZeroPixel, so the dotted lines and the poles' cross meet at z = 0.
  const int cx = x0 + kAnalysisWidth / 2;
  const int cy = y0 + kAnalysisHeight / 2;
  fw::Pen pen(surface);
  pen.CreatePen(fw::PS_DOT, 1, kAxisReferenceColor);
  fw::PenHandle kept = surface.SelectPen(pen.Handle());
  Line(surface, x0, cy, x0 + kAnalysisWidth, cy);
  Line(surface, cx, y0, cx, y0 + kAnalysisHeight);
  // The unit circle, as 96 chords.
  constexpr int kChords = 96;
  for (int k = 0; k < kChords; ++k) {
    // Going through ZeroPixel gives the circle the scale of the zeros. The last chord ends at 2
    // pi, back at the start.
    const auto a = ZeroPixel(x0, y0, plane, std::polar(1.0, 2 * M_PI * k / kChords));
    const auto b = ZeroPixel(x0, y0, plane, std::polar(1.0, 2 * M_PI * (k + 1) / kChords));
    if (a && b) Line(surface, a->first, a->second, b->first, b->second);
  }
  surface.SelectPen(kept);
  pen.DeleteObject();

  // The poles, all at the origin, as a cross with their count.
  pen.CreatePen(fw::PS_SOLID, 1, kGainColor);
  kept = surface.SelectPen(pen.Handle());
  // Without poles the cross and its count are left out, but the legend entry stays.
  if (in.poles > 0) {
    Line(surface, cx - 4, cy - 4, cx + 5, cy + 5);
    Line(surface, cx - 4, cy + 4, cx + 5, cy - 5);
    surface.TextOut(cx + 6, cy + 2, fw::Format("%d", in.poles));
  }
  DrawLegend(surface, x0 + 250, y0 - 40, "Poles");
  surface.SelectPen(kept);
  pen.DeleteObject();

  // The reference's zeros under the current ones.
  if (!in.refZeros.empty()) {
    pen.CreatePen(fw::PS_SOLID, 1, kReferenceCurveColor);
    kept = surface.SelectPen(pen.Handle());
    Rings(surface, x0, y0, plane, in.refZeros);
    surface.SelectPen(kept);
    pen.DeleteObject();
  }

  // The zeros, as small circles of 8 chords.
  pen.CreatePen(fw::PS_SOLID, 1, kStepColor);
  kept = surface.SelectPen(pen.Handle());
  // Last, so that the current zeros stay visible over the circle, the cross and the grey rings.
  Rings(surface, x0, y0, plane, in.zeros);
  DrawLegend(surface, x0 + 130, y0 - 40, "Zeros");
  surface.SelectPen(kept);
  pen.DeleteObject();
}

// --- Read-outs -----------------------------------------------------------------------------

std::string PhaseReadout(double freqHz, double phaseRad) {
  return fw::Format("f=%.3f Hz  phase=%.4f rad", freqHz, phaseRad);
}

std::string DelayReadout(double freqHz, double groupDelay, double fs, double phaseDelay) {
  // 24 samples at 48000 Hz read as 0.5 ms; fs has to be positive for that figure to mean anything.
  return fw::Format("f=%.3f Hz  group delay=%.4f samples (%.6f ms)  phase delay=%.4f samples",
                    freqHz, groupDelay, groupDelay / fs * 1000.0, phaseDelay);
}

std::string PhaseRefReadout(double phaseRad) { return fw::Format("  ref=%.4f rad", phaseRad); }

std::string DelayRefReadout(double groupDelay, double phaseDelay) {
  return fw::Format("  ref group delay=%.4f samples  ref phase delay=%.4f samples", groupDelay,
                    phaseDelay);
}

// Nine significant digits rather than fixed decimals, so that 1.23456789e-07 is not printed as
// zero.
std::string SequenceRefReadout(double value) { return fw::Format("  ref=%.9g", value); }

std::string SequenceReadout(long long n, double value, bool step) {
  // Both formats must take the same arguments in the same order, and %lld needs n as a long long.
  return fw::Format(step ? "n=%lld  s=%.9g" : "n=%lld  h=%.9g", n, value);
}

std::string ZeroReadout(std::complex<double> z, double fs) {
  // The angle runs from -pi to pi, so f runs from -fs/2 to fs/2: at 48000 Hz, z = j gives 12000 Hz
  // and its conjugate -12000 Hz.
  const double f = std::atan2(z.imag(), z.real()) * fs / (2 * M_PI);
  return fw::Format("z=%.6f%+.6fj  |z|=%.6f  f=%.3f Hz", z.real(), z.imag(), std::abs(z), f);
}

}  // namespace plot
