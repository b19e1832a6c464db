// The textbook views of an FIR filter h[0..L-1]: its response H(w) =
// sum over n of h[n] e^(-j w n) with the wrapped and the continuous phase,
// the group and phase delay, the impulse and step response, the zeros of
// H(z), and the figures measured on the gain (ripple, attenuation, the
// -3 dB and -6 dB edges).
//
// Everything is in double, over the taps as given. w is in radians per
// sample (0..pi from 0 Hz to half the sampling frequency); frequencies in
// Hz are f = w * fs / (2 pi). A point is a zero of the response when |H| is
// at most kZeroResponse times the sum of |h[n]|: there the phase and the
// delays have no value and are NaN.
#pragma once

#include <complex>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace dsp {

// |H| at most this times sum |h[n]| counts as a zero of the response.
inline constexpr double kZeroResponse = 1e-12;

// The response and the sum that gives its derivative, at one frequency.
struct ResponseSample {
  double omega = 0.0;       // [rad per sample]
  std::complex<double> h;   // H(w)
  std::complex<double> nh;  // sum of n h[n] e^(-j w n): j dH/dw
  bool zero = false;        // |H| <= kZeroResponse * sum |h[n]|
};

// The response at the given frequencies [rad per sample]: each term's angle
// n * w is formed afresh and its cosine and sine come from the C library.
std::vector<ResponseSample> ResponseAt(std::span<const double> h, std::span<const double> omegas);

// The response at w_k = pi * k / intervals for k = 0..intervals (0 Hz up to
// half the sampling frequency inclusive), intervals >= 1. The terms'
// factors come from a table of cos and sin of pi * m / intervals for m =
// (k * n) mod (2 intervals), so each is the rounded value of the exact
// angle; the sums run in tap order.
std::vector<ResponseSample> ResponseOnGrid(std::span<const double> h, int intervals);

// The gain [dB]: 20 log10 |H|, -inf where |H| is 0.
double GainDb(const ResponseSample& s);

// The wrapped phase atan2(Im H, Re H) in (-pi, pi] [rad]; NaN at a zero of
// the response. -0 reads +0 and -pi reads pi.
double WrappedPhase(const ResponseSample& s);

// The continuous phase along `samples` in the order given [rad]: each
// wrapped phase plus the multiple of 2 pi that puts its step from the last
// point before it that is not a zero within (-pi, pi]; the first such point
// keeps its wrapped phase. NaN at the zeros.
std::vector<double> ContinuousPhase(std::span<const ResponseSample> samples);

// The group delay Re(sum n h[n] e^(-jwn) / H) [samples]; NaN at a zero.
double GroupDelay(const ResponseSample& s);

// The phase delay -phase / w [samples]; NaN at w = 0 and where the phase is NaN.
double PhaseDelay(double continuousPhase, double omega);

// The continuous phase on a screen's points f_i [Hz]: the phase is made
// continuous from 0 Hz on the fixed grid of max(512, 2 * taps) intervals
// up to fs / 2, whatever points are asked for, and each point's wrapped
// phase takes the multiple of 2 pi that lies nearest that curve
// (interpolated linearly between grid points), so that the value at a
// frequency does not depend on which other points are drawn. fs > 0;
// a point outside 0..fs/2 reads the curve's end there.
std::vector<double> ContinuousPhaseAt(std::span<const double> h, double fs,
                                      std::span<const double> freqsHz);
// Intervals of that fixed grid: max(512, 2 * taps).
int PhaseGridIntervals(int taps);

// The step response s[n] = h[0] + ... + h[n], summed in that order.
std::vector<double> StepResponse(std::span<const double> h);

// The zeros of H(z) = sum h[n] z^(-n): the roots of h[0] z^M + ... + h[M]
// after the leading zero taps are dropped (zeros at infinity are left out);
// trailing zero taps give zeros at 0. The roots are the eigenvalues of the
// balanced companion matrix (Eigen's real Schur decomposition), each polished
// by Newton steps on the polynomial while they make it smaller. Complex
// zeros come in exact conjugate pairs; an imaginary part within 1e-12 *
// max(1, |z|) of 0 is 0. Sorted: zeros at 0 first, then by angle in
// [0, 2 pi), then by modulus. No taps, or only zero taps: no zeros. Empty
// when the eigenvalue iteration does not settle.
std::optional<std::vector<std::complex<double>>> Zeros(std::span<const double> h);
// The angle of a zero in [0, 2 pi) [rad], as the sort uses it.
double ZeroAngle(std::complex<double> z);

// --- Measured figures ----------------------------------------------------------

enum class MeasureBand { Lowpass, Highpass, Bandpass, Bandstop };

// The bands a measurement reads: passbands, stopbands and the transitions
// between, from the transition edges as the equiripple design takes them:
//   lowpass  pass, stop          highpass  stop, pass
//   bandpass stop1, pass1, pass2, stop2
//   bandstop pass1, stop1, stop2, pass2
struct MeasureRequest {
  MeasureBand band = MeasureBand::Lowpass;
  std::vector<double> edges;  // [Hz], 2 or 4, strictly increasing in (0, fs/2)
  double fs = 0.0;            // [Hz], > 0
};

struct Measurement {
  double passMaxDb = 0.0;
  double passMinDb = 0.0;
  double rippleDb = 0.0;  // passMax - passMin
  double stopMaxDb = 0.0;
  double attenuationDb = 0.0;  // passMax - stopMax
  // For each transition band, in ascending order: where the gain crosses
  // passMax - 3 dB (resp. 6 dB) nearest its passband [Hz], or none.
  std::vector<std::optional<double>> edge3dB;
  std::vector<std::optional<double>> edge6dB;
};

// Checks the request: empty when it can be measured, else a one-line reason in
// English for the command line ("needs 2 edges", ...).
std::optional<std::string> CheckMeasureRequest(const MeasureRequest& request);

// Measures on the grid of kMeasureIntervals intervals from 0 to fs / 2 with
// the band edges added, each band inclusive of its edges; the crossings are
// found between grid points and refined by bisection on the response to
// better than 1e-6 Hz. The request must pass CheckMeasureRequest.
inline constexpr int kMeasureIntervals = 8192;
Measurement Measure(std::span<const double> h, const MeasureRequest& request);

bool ParseMeasureBand(const std::string& word, MeasureBand& band);

// The figures as name=value lines, without a final line break:
// passMaxDb, passMinDb, rippleDb, stopMaxDb, attenuationDb (%.9g), and
// edge3dB, edge6dB: the crossings in %.6f, comma-separated, "none" for a
// transition without one.
std::string MeasurementText(const Measurement& m);

}  // namespace dsp
