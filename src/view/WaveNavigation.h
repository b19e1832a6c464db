// Moving the drawn window of the wave screen over the signal. The window
// holds `span` samples (500); its start is a sample index that never lies
// below 0 and never so far on that the window runs past the signal's last
// sample: the last start shows the signal's end at the window's right edge.
// A signal no longer than the window has only the start 0.
#pragma once

namespace view {

enum class WaveMove {
  LineBack,     // a tenth of the window back (the left arrow key)
  LineForward,  // a tenth of the window on (the right arrow key)
  PageBack,     // a whole window back (PageUp)
  PageForward,  // a whole window on (PageDown)
  First,        // the signal's start (Home)
  Last,         // the signal's end (End)
};

// The largest start: frameCount - span, or 0 for a shorter signal.
// frameCount: samples per channel, span: samples in the window (> 0).
long long LastWaveStart(long long frameCount, int span);

// `start` held within 0..LastWaveStart.
long long ClampWaveStart(long long start, long long frameCount, int span);

// Samples a line step moves: a tenth of the window, at least 1.
long long WaveLineStep(int span);

// The start after one move from `start`.
long long MoveWaveStart(long long start, WaveMove move, long long frameCount, int span);

// The start after the mouse wheel turned `notches` notches (a notch is 120
// of Qt's eighths of a degree; a turn toward the user is negative and moves
// on through the signal, as a scroll bar does); one notch is a line step.
long long WheelWaveStart(long long start, int notches, long long frameCount, int span);

// Zooming: the window shows from kMinWaveSpan samples up to the whole
// signal, in steps of 1, 2 and 5 times each power of ten with 250 among
// them (50, 100, 250, 500, 1000, 2000, 5000, 10000, ...), and last the
// signal's length when it is longer than 500 and not a step itself.
inline constexpr int kMinWaveSpan = 50;
// The span `steps` steps from `span` (positive: fewer samples, zooming
// in), held within kMinWaveSpan and the largest span of a signal of
// `frameCount` frames (at least the 500 of the default window). A span
// between two steps goes to the next one in the direction asked.
int ZoomWaveSpan(int span, int steps, long long frameCount);
// The distance between drawn samples [units] of a window of `span`
// samples in a plot 500 units wide: 500 / span for fewer samples than 500
// (truncated), else 1 (a pixel column then holds several samples).
int WaveXStepOf(int span);
// The start that keeps the sample under box position `dx` (0..500) where
// it is when the window goes from `span` to `newSpan` samples.
long long ZoomWaveStart(long long start, int span, int newSpan, int dx);

}  // namespace view
