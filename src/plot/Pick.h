// Where the mouse is on a plot: the client point (logical units, y down) of
// the mouse mapped to the item that the plot draws nearest the mouse's x.
// Each mapping is a pure function of the plot's fixed geometry (Mapping.h)
// and the origin the plot is drawn at, so the read-outs under the mouse are
// tested without a surface.
//
// A box counts with its frame: a point on an edge is inside. Within a box
// the item is the drawn point whose x lies nearest the mouse's x; on a tie
// the lower index wins, and beyond the last drawn point (at the box's right
// edge) the last drawn point is the nearest.
#pragma once

#include <optional>

namespace plot {

// --- Frequency-response plot ---------------------------------------------------
// Box: x0..x0+360, y0..y0+240. Point i (0..179) is drawn at x0 + trunc(i *
// step) when a segment of the curves ends there (FreqSegmentFits); with a
// step that is not a number no point is drawn.
bool InFreqBox(int x0, int y0, int x, int y);
std::optional<int> PickFreqPoint(int x0, int y0, double step, int x, int y);

// --- Coefficient plot ------------------------------------------------------------
// Box: a..a+400, b-100..b+100. Position k (0..99) of the window is drawn at
// a + 4k; every position is drawn. The result is k, not the index h[n]. A
// window widened to `shown` positions (200 or 400) draws them 400 / shown
// units apart.
bool InCoeffBox(int a, int b, int x, int y);
std::optional<int> PickCoeff(int a, int b, int x, int y, int shown = 100);

// --- Waveform plot -------------------------------------------------------------------
// Box: a..a+500, b-100..b+100. Sample start + i of a buffer of `length`
// samples is drawn at a + i * xStep for i = 0..span-1, where it lies in the
// buffer (0 <= start + i < length). The result is the buffer index start + i;
// empty when the window holds no sample of the buffer.
struct WaveWindow {
  long long start = 0;   // buffer index of the window's first sample
  int span = 500;        // samples in the window
  int xStep = 1;         // units between neighbouring samples, > 0
  long long length = 0;  // samples the buffer holds
};
bool InWaveBox(int a, int b, int x, int y);
std::optional<long long> PickWaveSample(int a, int b, const WaveWindow& window, int x, int y);

// Of a window of more samples than its box has columns (span > 500): the
// first sample of the column under (x, y), start + c * span / 500 for
// column c = x - a (0..499), in the input box at (a, bIn) or, when
// `output`, the output box at (a, bOut); empty elsewhere and for a column
// that starts at or behind frameCount.
std::optional<long long> PickWaveColumnSample(int a, int bIn, int bOut, long long start, int span,
                                              long long frameCount, bool output, int x, int y);

// Index k in first..last (first <= last) of the points at x = origin + k *
// step nearest to x, the lower on a tie. A step of 0 or less puts every
// point at the origin, where the first is the nearest.
long long NearestOnGrid(long long origin, long long step, long long first, long long last,
                        long long x);

}  // namespace plot
