#include "plot/Readout.h"

#include <cmath>

#include "plot/Label.h"

namespace plot {

double FreqOfPoint(int i, double gridPi, double fs) {
  const double w = ((i * gridPi) / 180) + 0.001;
  return w * fs / (2 * M_PI);
}

std::string FreqReadout(double freqHz, double gainDb, double phaseRad) {
  return FormatLabel("f=%.3f Hz  gain=%.3f dB  phase=%.4f rad", freqHz, gainDb, phaseRad);
}

std::string CoeffReadout(long long index, double h) {
  return FormatLabel("h[%lld]=%.9g", index, h);
}

std::string WaveReadout(std::optional<int> channel, long long n, double fs, double in,
                        std::optional<double> out) {
  std::string text;
  if (channel) text += FormatLabel("ch=%d  ", *channel);
  text += FormatLabel("n=%lld  t=%.6f s  in=%.9g", n, static_cast<double>(n) / fs, in);
  if (out) text += FormatLabel("  out=%.9g", *out);
  return text;
}

}  // namespace plot
