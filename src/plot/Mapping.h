// Value-to-pixel mappings of the three plots: frequency response, coefficients
// and waveforms. Each is a small pure function, so that the arithmetic of the
// pictures (scales, clamps, truncation toward zero) is tested on its own and
// the plot functions only sequence drawing calls.
//
// Coordinates are logical units of the drawing surface, y growing downwards.
// A value becomes a coordinate by truncation toward zero. A value that has no
// pixel (NaN, an infinity, or a point outside the range of int) is reported as
// an empty optional, never converted: converting such a double to an integer
// is undefined behaviour, and the plots leave out the segments that touch it.
#pragma once

#include <optional>
#include <utility>

namespace plot {

// --- Common ------------------------------------------------------------------

// origin + trunc(offset), truncation toward zero. Empty when offset is NaN or
// infinite or when the sum lies outside int.
std::optional<int> PixelAt(long long origin, double offset);

// origin + offset in whole units; empty when the sum lies outside int.
std::optional<int> PixelAtUnits(long long origin, long long offset);

// --- The window's scale -----------------------------------------------------------

// The scale a client area of width x height pixels is drawn at, s = min(W /
// 640, H / 520), as the exact fraction numerator / denominator (the
// limiting side over its layout size), so that the surface's mapping
// (window extent `denominator`, viewport extent `numerator`) enlarges both
// axes alike without rounding. 1 / 1 at any size where s is 1.
struct ClientScale {
  int numerator = 1;
  int denominator = 1;
  double Value() const { return static_cast<double>(numerator) / denominator; }
  bool IsOne() const { return numerator == denominator; }
};
ClientScale ScaleOfClient(int width, int height);

// The logical unit under device pixel p at that scale: floor(p / s). A
// scale of 0 or less (a client area with no pixels) leaves p as it is.
int LogicalOfDevice(int p, const ClientScale& scale);

// --- Frequency-response plot --------------------------------------------------

inline constexpr int kFreqPoints = 180;          // points 0..179 are drawn
inline constexpr int kFreqWidth = 360;           // graph width [units]
inline constexpr int kFreqHeight = 240;          // graph height [units]
inline constexpr int kPhaseBase = 140;           // 0 rad, below the top edge [units]
inline constexpr int kGainBase = 40;             // the offset level, below the top edge
inline constexpr double kGainClampLow = -200.0;  // scaled units: the bottom edge
inline constexpr double kGainClampHigh = 40.0;   // scaled units: the top edge

// Horizontal units per frequency point: fs / nyquist [Hz / Hz], which is 2
// while nyquist is half a non-zero fs, and NaN when both are 0.
double FreqStep(double fs, double nyquist);

// Whether the segment from point i to point i + 1 (i: 0..178) is drawn:
// (i + 1) * step < 360. False for a NaN step, so a sampling frequency of 0
// draws no curve.
bool FreqSegmentFits(int i, double step);

// Phase in scaled units above the phase base line: 25.5 units per radian.
// Not clamped: NaN and infinities stay as they are.
double ScalePhase(double phaseRad);

// Units per dB of the gain curve: 200 / freqYMax (freqYMax: the gain span in
// dB; 0 gives +inf, a negative span turns the scale upside down).
double GainScale(double freqYMax);

// Gain in scaled units above the gain base line: (gainDb - offsetDb) * scale,
// clamped to -200..40. A value that is not at least -200, NaN included, is
// -200 (the bottom edge); one above 40 is 40 (the top edge). Always finite.
double ScaleGain(double gainDb, double offsetDb, double scale);

// The gain [dB] at row y of the response box at origin y0: the reference
// line y0 + 40 is offsetDb, and freqYMax dB span 200 rows.
double GainAtRow(int y0, double y, double freqYMax, double offsetDb);
// The ranges dialog's two values (freqYMax, freqYOffset) under which the
// box shows topDb at its top edge and bottomDb at its bottom edge: the box
// spans 1.2 freqYMax, the top edge freqYMax / 5 above the offset.
std::pair<double, double> GainRangeShowing(double topDb, double bottomDb);

// --- Coefficient plot -----------------------------------------------------------

inline constexpr int kCoeffShown = 100;  // coefficients in the window
inline constexpr int kCoeffStep = 4;     // units between neighbours
inline constexpr int kCoeffWidth = 400;  // box width [units]
inline constexpr int kCoeffHalfHeight = 100;
inline constexpr int kCoeffShownMost = 400;  // the widened window: every tap of the table

// The coefficient window after `notches` turns of Ctrl+wheel from `shown`
// coefficients (100, 200 or 400): each turn toward the user (negative)
// doubles it, up to the first of them that holds `tapCount` taps; each
// turn away halves it, down to 100.
int CoeffShownAfterWheel(int shown, int notches, int tapCount);
// The first coefficient of a window of `shown`: `offset` as it is for the
// described 100; a widened window is held within the table of 400.
long long CoeffFirstShown(long long offset, int shown);

// Coefficient h in scaled units above the zero axis: (100 * h) / yMax,
// multiplying first. A value not less than or equal to 100 (NaN included) is
// 100; then one below -100 is -100. Always within -100..100.
double ScaleCoeff(double h, double yMax);

// --- Waveform plot ----------------------------------------------------------------

inline constexpr int kWaveWidth = 500;  // box width [units]
inline constexpr int kWaveHalfHeight = 100;

// First sample of the window: (startPct / 100.0) * frameCount, truncated
// toward zero. Always representable: |startPct / 100| * |frameCount| stays
// far below the range of long long.
long long WaveStart(int startPct, int frameCount);

// Height of a sample below the zero axis, in units: (-100 * sample) /
// fullScale truncated toward zero, then clamped to -100..100 (a sample of
// fullScale reaches the top edge, -100). Empty for a NaN quotient (a NaN
// sample, or a zero sample over a full scale of 0): such a point has no row.
// The full scale is in the samples' own units: an int full scale of an
// integer file converts to it exactly.
std::optional<int> WaveHeight(double sample, double fullScale);

}  // namespace plot
