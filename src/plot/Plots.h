// The three plots, each a function of the surface, the origin it draws
// relative to, and a small struct of plain values: what it draws and the
// settings it reads. The window, printing and the command line all paint
// through them; the view gathers the inputs from its workspace.
#pragma once

#include <span>

#include "fw/Surface.h"
#include "plot/FreqRange.h"
#include "plot/Mapping.h"

namespace plot {

// The frequency-response plot: gain (red) and phase (green) of points
// 0..179 over a dotted grid, framed with the pen current on entry, labelled
// on three sides, with a small legend above the graph.
//
// With a pointCount, the curves are drawn at those points over `range`
// instead (a zoomed or logarithmic axis, a window drawn larger): point i of
// M at x0 + trunc(360 i / M), every segment drawn; a linear axis is
// labelled lo, (lo + hi) / 2 and hi where 0, fs / 4 and fs / 2 stand, a
// logarithmic one has its grid lines and labels at 1, 2 and 5 times each
// power of ten.
struct FreqPlotInput {
  std::span<const double> gainDb;  // [dB], points 0..179 (or 0..pointCount-1) are read
  std::span<const double> phase;   // [rad], the same points
  double fs;                       // sampling frequency [Hz]
  double nyquist;                  // right end of the frequency axis [Hz]
  double freqYMax;                 // gain span below the reference [dB]
  double freqYOffset;              // gain at the reference line [dB]
  // A filter kept for comparison, drawn first in solid grey at the same
  // scale and points: both empty, or both with points 0..179.
  std::span<const double> refGainDb = {};
  std::span<const double> refPhase = {};
  int pointCount = 0;    // 0: the 180 grid points at `fs / nyquist` units apart
  FreqRange range = {};  // with a pointCount: the frequency axis [Hz]
};
void DrawFreqResponse(fw::Surface& surface, int x0, int y0, const FreqPlotInput& in);

// The coefficient plot: a window of 100 coefficients h[n], 4 units apart, as
// a connected trace in a box 400 wide and 200 high around the zero axis.
struct CoeffPlotInput {
  std::span<const double> coeff;  // the whole table h[0..]
  int xOffset;                    // first coefficient shown; entries outside the table read 0.0
  double yMax;                    // coefficient at full plot height
  // Coefficients in the window: 100 as described, or widened to 200 or
  // 400, drawn 400 / shown units apart.
  int shown = kCoeffShown;
};
void DrawCoeff(fw::Surface& surface, int a, int b, const CoeffPlotInput& in);

// The waveform plot: a window of `span` samples as a connected blue trace in
// a box 500 wide and 200 high around the zero axis, with a dotted green
// frame and grid, amplitude labels on the left and time labels below.
//
// The window never reads outside `samples`. A segment is drawn only when
// both of its samples lie in it, so the trace of a signal shorter than the
// window stops at its last sample, and a window that starts past the end
// draws no trace at all.
// One pixel column of a wave window of more samples than the box is wide:
// the least and the greatest of its samples; `shown` false for a column
// without a sample (past the signal's end) or without a number.
struct WaveColumn {
  double min = 0.0;
  double max = 0.0;
  bool shown = false;
};

struct WavePlotInput {
  std::span<const double> samples;  // every sample the buffer holds
  int frameCount;                   // signal length: the window starts at startPct of it
  int span;                         // samples in the window
  int xStep;                        // units between drawn samples
  int startPct;                     // start of the window [%]
  int ampFullScale;                 // sample value at full plot height
  double fs;                        // sampling frequency [Hz], for the time labels
  // A float file's full scale in its own units (10000 / 32768), which then
  // takes the place of ampFullScale and is labelled with decimals; 0.0 for
  // integer files.
  double floatFullScale = 0.0;
  // First sample of the window counted on from the start startPct gives:
  // the window moved over the signal (0: the start itself).
  long long startSample = 0;
  // The signal's sample that samples[0] is: 0 for a buffer of the whole
  // signal, else the first of the stretch the buffer holds.
  long long bufferFirst = 0;
  // The file's own full scale in its units (32768 for a 16-bit file, 1.0
  // for a float file), which takes the place of both full scales above and
  // is labelled in those units; 0.0 for those scales.
  double fileFullScale = 0.0;
  // A window of more than 500 samples (span > kWaveWidth): column c of the
  // box (x = a + c) draws a line from columns[c].max to columns[c].min,
  // the envelope of its samples, in place of the trace; `samples` is then
  // not read.
  std::span<const WaveColumn> columns = {};
};
void DrawWave(fw::Surface& surface, int a, int b, const WavePlotInput& in);

}  // namespace plot
