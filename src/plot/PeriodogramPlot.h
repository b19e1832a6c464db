// The spectrum screen: the power spectra of the input (blue) and of the
// output (red) of the channel shown, in dBFS against frequency, with the
// filter's gain (green) over them on a second axis at the right, so that
// each band reads as "the input had this much, the filter takes this much,
// the output has this much". The gain axis has the level axis's dB per
// unit, its top at the tick above the highest gain: the drop of the gain
// curve is the distance between the input's curve and the output's.
//
// A pure function of the surface, the origin and plain values, in the
// manner of the other frequency screens (AnalysisPlots.h): box 360 x 240,
// the frequency axis lo..hi, linear or logarithmic (FreqRange.h), dotted
// grid at round ticks, legend above.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "fw/Surface.h"
#include "plot/Axis.h"
#include "plot/FreqRange.h"

namespace plot {

struct SpectrumPlotInput {
  // The lines of the spectra: bin k at freqs[k] = k fs / N [Hz], the levels
  // 10 log10 P[k] [dBFS] (-inf where P is 0). Empty while they are being
  // computed; the output's empty when there is none.
  std::span<const double> freqs;
  std::span<const double> inputDb;
  std::span<const double> outputDb;
  // The filter's gain [dB] at the points of the frequency screens
  // (FreqScreenPoints), drawn as those screens draw their curves.
  std::span<const double> gainDb;
  double lo = 0.0;  // frequency axis [Hz]
  double hi = 0.0;
  bool log = false;  // logarithmic (FreqRange.h)
  // A line drawn inside the box in place of the spectra: how far their
  // computation has come, or why there are none; empty for none.
  std::string notice;
  // The output spectrum of the reference filter at the same lines, drawn
  // in grey under the output's; empty while none is kept.
  std::span<const double> refOutputDb = {};
};

// The level axis [dBFS]: the finite levels of both spectra (and the
// reference's output) at the lines
// within the range as drawn, at most 160 dB below the highest (the quantisation floor of
// a 24-bit file lies above that); -120 .. 0 without any.
Axis SpectrumLevelAxis(const SpectrumPlotInput& in);
// The gain axis [dB] beside a level axis: the same span and step, its top
// the lowest tick multiple that the highest finite gain does not pass by a
// unit of the box or more (0 without any gain).
Axis SpectrumGainAxis(const Axis& level, std::span<const double> gainDb);

// The x of frequency f on the box's frequency axis, truncated toward zero;
// empty outside the range as drawn (DrawnLow .. hi) or for an empty range.
std::optional<int> SpectrumX(int x0, double f, const FreqRange& range);
// The line drawn nearest the mouse's x inside the box (edges included),
// among those within the range, the lower on a tie; empty outside the box
// or without lines there.
std::optional<int> PickSpectrumLine(int x0, int y0, std::span<const double> freqs,
                                    const FreqRange& range, int x, int y);

void DrawSpectrum(fw::Surface& surface, int x0, int y0, const SpectrumPlotInput& in);

// "f=%.3f Hz  in=%.2f dBFS  out=%.2f dBFS  gain=%.3f dB"
std::string SpectrumReadout(double freqHz, double inputDb, double outputDb, double gainDb);
// What the read-out adds for a kept reference: "  ref=%.2f dBFS", its
// output's level.
std::string SpectrumRefReadout(double refOutputDb);

}  // namespace plot
