// Design of linear-phase FIR filters: lowpass, highpass, bandpass and
// bandstop, by the window method or as equiripple (Parks-McClellan) filters.
//
// The window method is the windowed ideal response: the sum of the ideal
// (sinc) responses of the passbands, centred at (taps - 1) / 2, times a
// symmetric window, then scaled so that the gain is exactly 1 at 0 Hz
// (lowpass, bandstop), at the Nyquist frequency (highpass) or at the centre
// of the passband (bandpass). This is the arithmetic of SciPy's firwin with
// scale=True; the windows are those of scipy.signal.get_window(..., fftbins=False).
//
// The least-squares design is SciPy's firls: the taps that minimise the
// weighted integral of the squared error over the bands (the same bands and
// weights as the equiripple design), from the normal equations, a Toeplitz
// plus Hankel system solved by Cholesky (Eigen), or where that system is
// singular to working precision by a complete orthogonal decomposition.
// Only odd tap counts, as firls.
//
// The equiripple design is the Remez exchange on a dense grid of
// 16 points per cosine (grid density 16), the same grid, initial guess and
// final inverse transform as SciPy's remez; once it has settled, the
// extremal frequencies climb off the grid to the peaks of the error between
// its points and the error is levelled there, so that the taps minimise the
// largest weighted error over the bands themselves. Its weights come from the passband ripple
// and the stopband attenuation (a stopband weighs ripple / stop deviation
// times a passband), or are all 1 without them.
//
// All frequencies are in Hz of the sampling frequency fs; a filter has
// 1..400 taps. Nothing here touches the outside: results are plain values
// with a status and a one-line Japanese reason.
#pragma once

#include <string>
#include <vector>

#include "fw/Limits.h"

namespace dsp {

// The largest Kaiser beta accepted: I0(50) is about 3e20, far from overflow.
inline constexpr double kMaxKaiserBeta = 50.0;

enum class FirBand { Lowpass, Highpass, Bandpass, Bandstop };
enum class FirMethod { Window, Equiripple, LeastSquares };
enum class FirWindow { Rectangular, Hann, Hamming, Blackman, Kaiser };

struct FirDesignParams {
  FirBand band = FirBand::Lowpass;
  FirMethod method = FirMethod::Window;
  // 1..400. Highpass and bandstop need an odd count: an even-length
  // symmetric filter has a zero at the Nyquist frequency. Not used when the
  // window method estimates it (kaiserEstimate).
  int taps = 0;
  double fs = 0.0;  // sampling frequency [Hz], > 0
  // [Hz], each strictly between 0 and fs / 2, strictly increasing.
  // Window method: the cutoffs, one (lowpass, highpass) or two (bandpass,
  // bandstop). Equiripple and least squares: both edges of each transition, two or four:
  //   lowpass  pass, stop          highpass  stop, pass
  //   bandpass stop1, pass1, pass2, stop2
  //   bandstop pass1, stop1, stop2, pass2
  std::vector<double> edges;

  // Window method.
  FirWindow window = FirWindow::Hamming;
  double beta = 0.0;  // Kaiser beta, 0..50
  // Kaiser window only: beta and the tap count are estimated by Kaiser's
  // formulas from attenDb (8..1000 dB) and transitionHz (0 < w < fs / 2) instead of
  // taken from beta and taps. The count is rounded up to the next odd one
  // where the band needs an odd count.
  bool kaiserEstimate = false;
  double transitionHz = 0.0;

  // Equiripple and least squares: passband ripple [dB, peak to peak, 0 < r <= 60] and
  // stopband attenuation [dB, 0 < a <= 300], both or neither (0). With them the design must
  // meet them; without them all bands weigh 1. Kaiser estimation reads
  // attenDb as its attenuation.
  double rippleDb = 0.0;
  double attenDb = 0.0;
};

enum class FirDesignStatus {
  Ok,
  BadParameter,  // a value out of range: nothing was designed
  NotMet,        // the taps cannot meet the bands (ripple, attenuation, transition)
  NotConverged,  // the exchange did not settle; the taps are not usable
};

// The value a refusal is about, for a dialog to put the focus on.
enum class FirDesignField { None, Band, Taps, Fs, Edges, Beta, Transition, Ripple, Atten };

struct FirDesignResult {
  FirDesignStatus status = FirDesignStatus::Ok;
  std::string reason;                           // one line in Japanese; empty for Ok
  FirDesignField field = FirDesignField::None;  // what the reason is about
  std::vector<double> taps;  // h[0..n-1] in double, before any rounding; empty unless Ok
  double beta = 0.0;         // the Kaiser beta used
  int iterations = 0;        // exchange iterations (equiripple)
  // Equiripple: the largest weighted error on the design grid.
  double deviation = 0.0;
  // Equiripple with ripple and attenuation: what the taps reach on a grid
  // 4 times as dense as the design grid [dB].
  double rippleDb = 0.0;
  double attenDb = 0.0;
  bool Ok() const { return status == FirDesignStatus::Ok; }
};

// Checks the parameters and designs the filter.
FirDesignResult DesignFir(const FirDesignParams& params);

// The same checks alone: Ok, or BadParameter with the reason of the first
// fault in the order band, taps, fs, edges, window, ripple/attenuation.
FirDesignResult CheckDesignParams(const FirDesignParams& params);

// Kaiser's formulas, as SciPy's kaiser_beta, kaiser_atten and kaiserord.
// attenDb [dB]; width: the transition width as a fraction of the Nyquist
// frequency (0..1).
double KaiserBeta(double attenDb);
double KaiserAtten(int taps, double width);
struct KaiserOrder {
  int taps = 0;  // ceil((attenDb - 7.95) / 2.285 / (pi * width) + 1)
  double beta = 0.0;
};
KaiserOrder EstimateKaiserOrder(double attenDb, double width);

// The window of `taps` points (symmetric; one point is 1).
std::vector<double> DesignWindow(FirWindow window, int taps, double beta);

// The modified Bessel function of the first kind of order 0, by its power
// series (every term positive, so it is accurate to a few ulp), x >= 0.
double BesselI0(double x);

// Passband ripple [dB] for a deviation and back: 20 log10((1 + d) / (1 - d)).
double RippleDbToDeviation(double rippleDb);
double DeviationToRippleDb(double deviation);

// A short Japanese name of the design for the window: "ローパス 窓関数法 Hamming 101 タップ".
std::string DesignName(const FirDesignParams& params, int taps);

// Parses and names the enums in the command line's words: "lowpass",
// "highpass", "bandpass", "bandstop"; "rectangular", "hann", "hamming",
// "blackman", "kaiser". False for any other word.
bool ParseFirBand(const std::string& word, FirBand& band);
bool ParseFirWindow(const std::string& word, FirWindow& window);
const char* FirBandWord(FirBand band);
const char* FirWindowWord(FirWindow window);

}  // namespace dsp
