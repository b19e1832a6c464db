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

}  // namespace view
