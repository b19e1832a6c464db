#include "plot/Mapping.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace plot {

std::optional<int> PixelAtUnits(long long origin, long long offset) {
  // Origins are ints and offsets come from ints or from doubles checked
  // against a bound well inside long long, so the sum itself cannot overflow.
  const long long sum = origin + offset;
  if (sum < INT_MIN || sum > INT_MAX) return std::nullopt;
  return static_cast<int>(sum);
}

std::optional<int> PixelAt(long long origin, double offset) {
  // The bound keeps the conversion to long long defined; anything beyond it
  // is far outside int after adding any int origin.
  constexpr double kBound = 4.0e18;
  if (!(offset > -kBound && offset < kBound)) return std::nullopt;
  return PixelAtUnits(origin, static_cast<long long>(std::trunc(offset)));
}

ClientScale ScaleOfClient(int width, int height) {
  constexpr long long kW = 640, kH = 520;
  ClientScale s;
  // W / 640 <= H / 520, compared without division.
  if (static_cast<long long>(width) * kH <= static_cast<long long>(height) * kW) {
    s = {width, static_cast<int>(kW)};
  } else {
    s = {height, static_cast<int>(kH)};
  }
  if (s.numerator == s.denominator) s = {1, 1};
  return s;
}

int LogicalOfDevice(int p, const ClientScale& scale) {
  if (scale.numerator <= 0 || scale.denominator <= 0) return p;
  const long long num = static_cast<long long>(p) * scale.denominator;
  long long q = num / scale.numerator;
  if (num % scale.numerator != 0 && num < 0) --q;
  return static_cast<int>(q);
}

double FreqStep(double fs, double nyquist) { return fs / nyquist; }

bool FreqSegmentFits(int i, double step) { return (i + 1) * step < kFreqWidth; }

double ScalePhase(double phaseRad) { return 25.5 * phaseRad; }

double GainScale(double freqYMax) { return 200 / freqYMax; }

double ScaleGain(double gainDb, double offsetDb, double scale) {
  double g = (gainDb - offsetDb) * scale;
  if (!(g >= kGainClampLow)) g = kGainClampLow;
  if (g > kGainClampHigh) g = kGainClampHigh;
  return g;
}

double GainAtRow(int y0, double y, double freqYMax, double offsetDb) {
  return offsetDb + (y0 + kGainBase - y) * freqYMax / 200;
}

std::pair<double, double> GainRangeShowing(double topDb, double bottomDb) {
  const double span = (topDb - bottomDb) / 1.2;
  return {span, topDb - span / 5};
}

double ScaleCoeff(double h, double yMax) {
  double v = (100.0 * h) / yMax;
  if (!(v <= 100)) v = 100;
  if (v < -100) v = -100;
  return v;
}

long long WaveStart(int startPct, int frameCount) {
  const double start = (startPct / 100.0) * frameCount;
  return static_cast<long long>(start);
}

std::optional<int> WaveHeight(double sample, double fullScale) {
  double q = (-100.0 * sample) / fullScale;
  if (std::isnan(q)) return std::nullopt;
  // Clamping before the truncation gives the same integer as truncating and
  // then clamping the integer, and it keeps infinities out of the conversion.
  if (q > kWaveHalfHeight) q = kWaveHalfHeight;
  if (q < -kWaveHalfHeight) q = -kWaveHalfHeight;
  return static_cast<int>(q);
}

}  // namespace plot

namespace plot {

int CoeffShownAfterWheel(int shown, int notches, int tapCount) {
  int most = kCoeffShown;
  while (most < kCoeffShownMost && most < tapCount) most *= 2;
  int n = std::clamp(shown, kCoeffShown, kCoeffShownMost);
  for (; notches < 0 && n < most; ++notches) n *= 2;
  for (; notches > 0 && n > kCoeffShown; --notches) n /= 2;
  return n;
}

long long CoeffFirstShown(long long offset, int shown) {
  if (shown <= kCoeffShown) return offset;
  return std::clamp<long long>(offset, 0, kCoeffShownMost - shown);
}

}  // namespace plot
