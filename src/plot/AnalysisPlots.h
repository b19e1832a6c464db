// The analysis screens: the continuous phase, the group and phase delay,
// the impulse and step response, and the zeros in the z-plane. Each is a
// function of the surface, the origin it draws relative to, and a small
// struct of plain values that the caller has computed; the mappings from
// values to pixels and from the mouse back to the item drawn are pure
// functions beside them, so that the pictures and the read-outs are tested
// without a surface.
//
// Each draws in the manner of the response plot: a framed box with a dotted
// grid at round ticks (Axis.h), labels on its sides, a legend above it,
// curves in the response's palette.
#pragma once

#include <complex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "fw/Surface.h"
#include "plot/Axis.h"

namespace plot {

// --- Frequency screens -----------------------------------------------------------
// Box 360 x 240, as the response's. The curves are drawn at M = 180 * ceil(s)
// points f_i = lo + (hi - lo) * i / M, i = 0..M-1 (s: the window's scale, 1
// at the default size and below), point i at x0 + trunc(360 * i / M); on a
// logarithmic axis f_i = lo' (hi / lo')^(i / M) (FreqRange.h).

inline constexpr int kAnalysisWidth = 360;
inline constexpr int kAnalysisHeight = 240;

int FreqScreenPointCount(double scale);
std::vector<double> FreqScreenPoints(double lo, double hi, double scale);
// The x of point i of `count`.
int FreqScreenX(int x0, int i, int count);
// The point drawn nearest the mouse's x inside the box (edges included),
// the lower on a tie; empty outside the box or without points.
std::optional<int> PickFreqScreenPoint(int x0, int y0, int count, int x, int y);
// A curve over the points in the current pen, values[i] at point i on the
// value axis of the box: the segment from point i to i + 1 is drawn when
// both have a row.
void FreqCurve(fw::Surface& surface, int x0, int y0, const Axis& axis,
               std::span<const double> values);

struct PhasePlotInput {
  std::span<const double> freqs;  // [Hz], the points
  std::span<const double> phase;  // [rad], continuous; NaN at a zero of the response
  double lo = 0.0;                // frequency axis [Hz]
  double hi = 0.0;
  bool log = false;  // a logarithmic axis (FreqRange.h)
  // The reference filter's phase at the same points, drawn in grey under
  // the current curve on one axis with it; empty while none is kept.
  std::span<const double> refPhase = {};
};
// The value axis of the phase screen: every finite phase.
Axis PhaseAxis(const PhasePlotInput& in);
void DrawContinuousPhase(fw::Surface& surface, int x0, int y0, const PhasePlotInput& in);

struct DelayPlotInput {
  std::span<const double> freqs;       // [Hz]
  std::span<const double> groupDelay;  // [samples]; NaN at a zero
  std::span<const double> phaseDelay;  // [samples]; NaN at 0 Hz and at a zero
  std::span<const double> gainDb;      // [dB], to leave the deep stopband out of the range
  double fs = 0.0;                     // [Hz], for the ms axis
  double lo = 0.0;
  double hi = 0.0;
  bool log = false;
  // The reference's delays and gain at the same points, drawn in grey
  // under the current curves; empty while none is kept.
  std::span<const double> refGroupDelay = {};
  std::span<const double> refPhaseDelay = {};
  std::span<const double> refGainDb = {};
};
// The value axis of the delay screen [samples]: both delays at the points
// whose gain lies within 40 dB of the highest (near a zero of the response
// a delay runs off to any value; the curves are clamped to the box there);
// with a reference, its delays by the same rule on its own gain too.
Axis DelayAxis(const DelayPlotInput& in);
void DrawDelays(fw::Surface& surface, int x0, int y0, const DelayPlotInput& in);

// --- Sequences: impulse and step response ------------------------------------------
// Box 400 x 240, so that each of up to 400 taps has a column of its own:
// sample n of `count` at x0 + trunc(400 * n / count).

inline constexpr int kSequenceWidth = 400;

int SequenceX(int x0, int n, int count);
std::optional<int> PickSequence(int x0, int y0, int count, int x, int y);

struct SequencePlotInput {
  std::span<const double> values;  // h[n] or s[n]
  bool step = false;               // false: the impulse response, true: the step response
  // The reference's sequence, drawn in grey under the current stems on one
  // axis; the columns are those of the longer of the two.
  std::span<const double> refValues = {};
};
// The count the columns are spaced for: the longer sequence.
int SequenceCount(const SequencePlotInput& in);
Axis SequenceAxis(const SequencePlotInput& in);
void DrawSequence(fw::Surface& surface, int x0, int y0, const SequencePlotInput& in);

// --- Zeros in the z-plane ---------------------------------------------------------------
// Box 360 x 240, the origin of the plane at its centre (x0 + 180, y0 + 120),
// the same units per 1 on both axes, so the unit circle is round.

struct ZeroPlane {
  double scale = 100.0;  // units per 1 of z
  Axis re;               // what the box shows of the real axis
  Axis im;               // and of the imaginary axis (the same step)
};
// Far enough out that the unit circle and every zero lie inside the box with
// a margin of 10 units.
ZeroPlane ZeroPlaneFor(std::span<const std::complex<double>> zeros);
// The pixel of z (truncated toward zero); empty when it has none.
std::optional<std::pair<int, int>> ZeroPixel(int x0, int y0, const ZeroPlane& plane,
                                             std::complex<double> z);
// The zero drawn nearest the mouse inside the box, the first on a tie.
std::optional<std::size_t> PickZero(int x0, int y0, const ZeroPlane& plane,
                                    std::span<const std::complex<double>> zeros, int x, int y);

struct ZeroPlotInput {
  std::span<const std::complex<double>> zeros;
  int poles = 0;  // at the origin: taps - 1
  // The reference's zeros, grey rings under the current ones in a plane
  // that holds both; empty while none is kept.
  std::span<const std::complex<double>> refZeros = {};
};
// The plane of the zeros and the reference's together.
ZeroPlane ZeroPlaneFor(const ZeroPlotInput& in);
void DrawZeros(fw::Surface& surface, int x0, int y0, const ZeroPlotInput& in);

// --- Read-outs -----------------------------------------------------------------------------

// "f=%.3f Hz  phase=%.4f rad"
std::string PhaseReadout(double freqHz, double phaseRad);
// "f=%.3f Hz  group delay=%.4f samples (%.6f ms)  phase delay=%.4f samples"
std::string DelayReadout(double freqHz, double groupDelay, double fs, double phaseDelay);
// What the read-outs add for a kept reference, after the current values:
// "  ref=%.4f rad", "  ref group delay=%.4f samples  ref phase delay=%.4f
// samples", "  ref=%.9g".
std::string PhaseRefReadout(double phaseRad);
std::string DelayRefReadout(double groupDelay, double phaseDelay);
std::string SequenceRefReadout(double value);
// "n=%d  h=%.9g", or with `step` "n=%d  s=%.9g"
std::string SequenceReadout(long long n, double value, bool step);
// "z=%.6f%+.6fj  |z|=%.6f  f=%.3f Hz", f = arg(z) * fs / (2 pi)
std::string ZeroReadout(std::complex<double> z, double fs);

}  // namespace plot
