// Frequency response of an FIR filter, H(w) = sum over n of h[n] e^(-j w n),
// on the program's fixed grid of 360 points.
//
// Point i (0..359) lies at w_i = ((i * pi) / 180) + 0.001 radians per sample:
// i degrees of a full turn, shifted up by 0.001 rad so that point 0 is just
// above 0 Hz. Point 180 is the Nyquist frequency (shifted); points 181..359
// run on past it. `pi` is the caller's value of pi (the program uses
// 3.14159), not full-precision pi.
//
// Every value is exactly that of the direct sum: for each tap the angle n * w
// is formed afresh and cos and sin come from the C library; the sums run in
// tap order (re += h[n] cos(a), im -= h[n] sin(a)). The gain is
// 10 * log10(re^2 + im^2) [dB] and the phase the one-argument atan(im / re)
// [rad], so it lies within -pi/2..+pi/2 and jumps by pi where re changes
// sign. No value is checked: zero taps give -inf dB and a NaN phase, and
// both are stored as they come.
#pragma once

namespace dsp {

inline constexpr int kResponsePoints = 360;

// The angular frequency of grid point i [rad per sample]: ((i * pi) / 180) + 0.001.
double ResponsePointOmega(int i, double pi);

// Fills gainDb[0..359] [dB] and phase[0..359] [rad] from h[0..tapCount-1].
// tapCount: 0..400 in the program; a negative count sums no tap. Entries
// from 360 on of both arrays are not touched.
void FrequencyResponse(const double* h, int tapCount, double pi, double* gainDb, double* phase);

// The same sums, gain and phase at any angular frequencies: gainDb[k] and
// phase[k] of omegas[k] [rad per sample] (omega = 2 pi f / fs), for the
// screens that show the response at other frequencies than the grid's.
// Each value is what FrequencyResponse gives for a point at that omega.
void FrequencyResponseAt(const double* h, int tapCount, const double* omegas, int count,
                         double* gainDb, double* phase);

}  // namespace dsp
