// The read-outs under the mouse: the values of the item a plot draws nearest
// the mouse (Pick.h), as one line for the status bar, in the plots' own
// English. Numbers are formatted by the C library, so -inf and nan read as
// printf prints them.
#pragma once

#include <optional>
#include <string>

namespace plot {

// Frequency [Hz] at which point i (0..359) of the response is computed:
// w * fs / (2 pi), with w = ((i * pi) / 180) + 0.001 from the grid's own pi
// (3.14159) and 2 pi at full precision.
double FreqOfPoint(int i, double gridPi, double fs);

// "f=%.3f Hz  gain=%.3f dB  phase=%.4f rad"; with the gain of a reference
// filter, "  ref=%.3f dB" after the gain.
std::string FreqReadout(double freqHz, double gainDb, double phaseRad,
                        std::optional<double> refGainDb = std::nullopt);

// "h[%d]=%.9g"
std::string CoeffReadout(long long index, double h);

// "n=%d  t=%.6f s  in=%.9g  out=%.9g", t = n / fs; "  out=..." only with an
// output value; "ch=%d  " in front when a channel is named (stereo).
std::string WaveReadout(std::optional<int> channel, long long n, double fs, double in,
                        std::optional<double> out);

}  // namespace plot
