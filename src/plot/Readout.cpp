/*
 * Builds the status-bar texts from plain values, and computes the frequency that belongs to a
 * response point. Optional values add their own piece of text and leave no gap when absent.
 */
#include "plot/Readout.h"

#include <cmath>

#include "fw/Format.h"

namespace plot {

double FreqOfPoint(int i, double gridPi, double fs) {
  // The offset keeps point 0 off zero frequency. At fs = 48000 and gridPi = 3.14159, point 90
  // gives w = 1.571795, about 12007.6 Hz.
  const double w = ((i * gridPi) / 180) + 0.001;
  return w * fs / (2 * M_PI);
}

std::string FreqReadout(double freqHz, double gainDb, double phaseRad,
                        std::optional<double> refGainDb) {
  if (refGainDb) {
    return fw::Format("f=%.3f Hz  gain=%.3f dB  ref=%.3f dB  phase=%.4f rad", freqHz, gainDb,
                      *refGainDb, phaseRad);
  }
  return fw::Format("f=%.3f Hz  gain=%.3f dB  phase=%.4f rad", freqHz, gainDb, phaseRad);
}

std::string CoeffReadout(long long index, double h) { return fw::Format("h[%lld]=%.9g", index, h); }

std::string WaveReadout(std::optional<int> channel, long long n, double fs, double in,
                        std::optional<double> out) {
  std::string text;
  if (channel) text += fw::Format("ch=%d  ", *channel);
  // The cast makes the division real for the time in seconds: n = 24000 at fs = 48000 reads
  // 0.500000.
  text += fw::Format("n=%lld  t=%.6f s  in=%.9g", n, static_cast<double>(n) / fs, in);
  if (out) text += fw::Format("  out=%.9g", *out);
  return text;
}

}  // namespace plot
