// The analysis screens and the measured figures: the commands that show
// them, the inputs their plots get from the taps in use, and the values
// under the mouse.
#include <algorithm>
#include <cmath>

#include "dialogs/DlgMeasure.h"
#include "dsp/Analysis.h"
#include "fw/Format.h"
#include "plot/AnalysisPlots.h"
#include "res/resource.h"
#include "view/ScreenLayout.h"
#include "view/TapwrightView.h"

namespace {

// Returned by the check in OnDrawMeasure when a request is refused. The counts it names, two edges
// or four, are the ones DesignEdges produces.
constexpr const char* kBadEdges =
    "遷移帯の両端を、ローパスとハイパスは2つ、バンドパスとバンドストップは4つ、"
    "0 Hz とサンプリング周波数の半分の間に小さい順に入力してください。";

struct FreqScreen {
  std::vector<double> freqs;
  std::vector<dsp::ResponseSample> response;
};

// Taking the points from the caller lets the reference be evaluated at the very frequencies of the
// current taps, so one index means the same frequency in both results.
FreqScreen ResponseOf(const CTapwrightView& view, std::span<const double> taps,
                      std::vector<double> freqs) {
  FreqScreen s;
  s.freqs = std::move(freqs);
  std::vector<double> omegas(s.freqs.size());
  // Hz become radians per sample: with a sampling frequency of 48000, 12000 Hz gives pi/2 and
  // 24000 Hz gives pi.
  for (std::size_t i = 0; i < s.freqs.size(); ++i) omegas[i] = 2 * M_PI * s.freqs[i] / view.m_fs;
  s.response = dsp::ResponseAt(taps, omegas);
  return s;
}

FreqScreen ResponseOf(const CTapwrightView& view, double scale) {
  return ResponseOf(view, view.Taps(), view.AnalysisFreqs(scale));
}

// The continuous phase at the points, by the fixed grid from 0 Hz.
std::vector<double> PhaseOf(const CTapwrightView& view, std::span<const double> taps,
                            const std::vector<double>& freqs) {
  return dsp::ContinuousPhaseAt(taps, view.m_fs, freqs);
}

std::vector<double> PhaseOf(const CTapwrightView& view, const std::vector<double>& freqs) {
  return PhaseOf(view, view.Taps(), freqs);
}

// Three curves in parallel: index i in each belongs to point i of the FreqScreen they were made
// from.
struct Delays {
  std::vector<double> group, phase, gain;
};

// The phase is worked out from the taps while group delay and gain come from the response in s, so
// s must have been made from these same taps or the curves would describe two different filters.
Delays DelaysOf(const CTapwrightView& view, std::span<const double> taps, const FreqScreen& s) {
  const std::vector<double> cont = PhaseOf(view, taps, s.freqs);
  Delays d;
  for (std::size_t i = 0; i < s.response.size(); ++i) {
    d.group.push_back(dsp::GroupDelay(s.response[i]));
    // Phase delay needs the continuous phase, because a wrapped one would put a false jump in the
    // curve at each turn of 2 pi.
    d.phase.push_back(dsp::PhaseDelay(cont[i], s.response[i].omega));
    d.gain.push_back(dsp::GainDb(s.response[i]));
  }
  return d;
}

Delays DelaysOf(const CTapwrightView& view, const FreqScreen& s) {
  return DelaysOf(view, view.Taps(), s);
}

// The reference's taps; empty while none is kept.
std::span<const double> RefTaps(const CTapwrightView& view) {
  // The result is a view into m_reference, so it must not be held after the reference is replaced
  // or dropped.
  if (!view.m_reference) return {};
  return view.m_reference->taps;
}

// The cast checks nothing: band has to follow the numbering of dsp::MeasureBand.
dsp::MeasureRequest RequestOf(int band, const std::vector<double>& edges, double fs) {
  return {static_cast<dsp::MeasureBand>(band), edges, fs};
}

// Whether the taps came from a design (named by the design, not a path).
bool Designed(const view::CoeffFacts& facts) {
  return !facts.sourceName.empty() && facts.sourceName.find('/') == std::string::npos;
}

// The transition edges of a design: the equiripple design's own, or the
// window design's cutoffs widened by the transition width.
std::vector<double> DesignEdges(const CDlgDesign::Settings& settings) {
  // Bands 0 and 1 need two edges, bands from 2 up need four. A list that already has that many is
  // taken as transition edges; any other length is read as cutoffs.
  if (settings.edges.size() == 2 * ((settings.band >= 2) + 1)) return settings.edges;
  std::vector<double> edges;
  for (double e : settings.edges) {
    // A lowpass cutoff of 1000 with a transition of 200 gives 900 and 1100; a bandpass at 1000 and
    // 3000 gives 900, 1100, 2900, 3100. Order and range are not checked here, so wide transitions
    // can overlap; MeasureRequestOfTaps runs that check.
    edges.push_back(e - settings.transition / 2);
    edges.push_back(e + settings.transition / 2);
  }
  return edges;
}

}  // namespace

std::span<const double> CTapwrightView::Taps() const {
  // The clamp comes before the cast, since a negative count would otherwise turn into a huge size.
  // The span refers to m_coeff and copies nothing.
  const auto count = static_cast<std::size_t>(std::clamp(m_tapCount, 0, fw::kMaxTaps));
  return std::span<const double>(m_coeff.data(), count);
}

// The zeros are kept between calls because both drawing and the mouse readout ask for them. The
// reference returned is to the cache itself, so its contents change when a later call finds other
// taps.
const std::vector<std::complex<double>>& CTapwrightView::ZerosOfTaps() const {
  const std::span<const double> taps = Taps();
  // Comparing the values means nobody has to clear the cache when the coefficients change. The
  // valid flag is needed for the first call: empty taps would otherwise match the still empty
  // cache.
  if (!m_zeroCache.valid ||
      !std::equal(taps.begin(), taps.end(), m_zeroCache.taps.begin(), m_zeroCache.taps.end())) {
    m_zeroCache.taps.assign(taps.begin(), taps.end());
    // An eigenvalue iteration that does not settle leaves no zero to show.
    m_zeroCache.zeros = dsp::Zeros(taps).value_or(std::vector<std::complex<double>>{});
    m_zeroCache.valid = true;
  }
  return m_zeroCache.zeros;
}

const std::vector<std::complex<double>>& CTapwrightView::ZerosOfReference() const {
  // Static, because the function returns a reference and needs an empty list that outlives the
  // call.
  static const std::vector<std::complex<double>> kNone;
  if (!m_reference) return kNone;
  const std::vector<double>& taps = m_reference->taps;
  // A cache apart from that of the current taps, so the two do not push each other out. It stays
  // filled while no reference is kept and serves again if the same taps come back.
  if (!m_refZeroCache.valid || taps != m_refZeroCache.taps) {
    m_refZeroCache.taps = taps;
    m_refZeroCache.zeros = dsp::Zeros(taps).value_or(std::vector<std::complex<double>>{});
    m_refZeroCache.valid = true;
  }
  return m_refZeroCache.zeros;
}

// Drawing and readout both take their points from here, so the same zoom range and scale give the
// same list.
std::vector<double> CTapwrightView::AnalysisFreqs(double scale) const {
  return plot::FreqRangePoints(FreqRangeNow(), plot::FreqScreenPointCount(scale));
}

void CTapwrightView::DrawAnalysis(fw::Surface& surface) const {
  const int x0 = layout::kFreqX, y0 = layout::kFreqY;
  const double scale = PointScale(surface);
  // The reference's curves at the same points, drawn under the current
  // ones; nothing of it while none is kept.
  const bool ref = m_reference.has_value();
  switch (m_displayMode) {
    case kModePhase: {
      const std::vector<double> freqs = AnalysisFreqs(scale);
      const std::vector<double> phase = PhaseOf(*this, freqs);
      const std::vector<double> refPhase =
          ref ? PhaseOf(*this, RefTaps(*this), freqs) : std::vector<double>{};
      plot::DrawContinuousPhase(surface, x0, y0,
                                {freqs, phase, m_freqLo, m_freqHi, m_freqZoom.log, refPhase});
      break;
    }
    case kModeDelay: {
      const FreqScreen s = ResponseOf(*this, scale);
      const Delays d = DelaysOf(*this, s);
      Delays r;
      // The reference is evaluated at s.freqs, and r stays empty without one.
      if (ref) r = DelaysOf(*this, RefTaps(*this), ResponseOf(*this, RefTaps(*this), s.freqs));
      plot::DrawDelays(surface, x0, y0,
                       {s.freqs, d.group, d.phase, d.gain, m_fs, m_freqLo, m_freqHi, m_freqZoom.log,
                        r.group, r.phase, r.gain});
      break;
    }
    case kModeImpulse:
      plot::DrawSequence(surface, x0, y0, {Taps(), false, RefTaps(*this)});
      break;
    case kModeStep: {
      const std::vector<double> s = dsp::StepResponse(Taps());
      const std::vector<double> rs =
          ref ? dsp::StepResponse(RefTaps(*this)) : std::vector<double>{};
      plot::DrawSequence(surface, x0, y0, {s, true, rs});
      break;
    }
    case kModeZeros:
      // N taps form a polynomial of degree N - 1, so 3 taps give 2; the max keeps an empty filter
      // from giving -1.
      plot::DrawZeros(surface, x0, y0,
                      {ZerosOfTaps(), std::max(0, m_tapCount - 1), ZerosOfReference()});
      break;
    default:
      break;
  }
}

std::optional<std::string> CTapwrightView::AnalysisReadoutAt(int x, int y) const {
  const int x0 = layout::kFreqX, y0 = layout::kFreqY;
  // The scale sets the number of points. A picked index names the frequency that was drawn only if
  // this scale agrees with the one DrawAnalysis got from its surface.
  const double scale = ClientScaleNow().Value();
  switch (m_displayMode) {
    case kModePhase: {
      const std::vector<double> freqs = AnalysisFreqs(scale);
      const auto i = plot::PickFreqScreenPoint(x0, y0, static_cast<int>(freqs.size()), x, y);
      if (!i) return std::nullopt;
      const double f = freqs[static_cast<std::size_t>(*i)];
      // The value at a frequency does not depend on the other points.
      std::string text = plot::PhaseReadout(f, PhaseOf(*this, {f}).front());
      if (m_reference) text += plot::PhaseRefReadout(PhaseOf(*this, RefTaps(*this), {f}).front());
      return text;
    }
    case kModeDelay: {
      const FreqScreen s = ResponseOf(*this, scale);
      const auto i = plot::PickFreqScreenPoint(x0, y0, static_cast<int>(s.freqs.size()), x, y);
      if (!i) return std::nullopt;
      const Delays d = DelaysOf(*this, s);
      const auto k = static_cast<std::size_t>(*i);
      std::string text = plot::DelayReadout(s.freqs[k], d.group[k], m_fs, d.phase[k]);
      if (m_reference) {
        // Only the picked frequency is evaluated for the reference, which is why its results are
        // read at index 0.
        const std::vector<double> f{s.freqs[k]};
        const Delays r = DelaysOf(*this, RefTaps(*this), ResponseOf(*this, RefTaps(*this), f));
        text += plot::DelayRefReadout(r.group[0], r.phase[0]);
      }
      return text;
    }
    case kModeImpulse:
    case kModeStep: {
      const bool step = m_displayMode == kModeStep;
      const std::span<const double> taps = Taps();
      const std::span<const double> refTaps = RefTaps(*this);
      // The columns are spaced for the longer of the two.
      const int count = static_cast<int>(std::max(taps.size(), refTaps.size()));
      const auto n = plot::PickSequence(x0, y0, count, x, y);
      if (!n) return std::nullopt;
      // Gives nothing past the end of the shorter filter. With 3 taps, a 5-tap reference and n =
      // 4, the text is a bare "n=4" followed by the reference's value.
      const auto at = [&](std::span<const double> h) -> std::optional<double> {
        const auto k = static_cast<std::size_t>(*n);
        if (k >= h.size()) return std::nullopt;
        // The step response is the running sum of the taps: for 1, 2, 3 the value at k = 2 is 6.
        return step ? dsp::StepResponse(h)[k] : h[k];
      };
      const std::optional<double> value = at(taps);
      std::string text = value ? plot::SequenceReadout(*n, *value, step)
                               : fw::Format("n=%lld", static_cast<long long>(*n));
      if (m_reference) {
        if (const std::optional<double> r = at(refTaps)) text += plot::SequenceRefReadout(*r);
      }
      return text;
    }
    case kModeZeros: {
      const auto& zeros = ZerosOfTaps();
      const plot::ZeroPlane plane =
          plot::ZeroPlaneFor(plot::ZeroPlotInput{zeros, 0, ZerosOfReference()});
      // The reference's zeros go into the plane, as they do in the drawing, but only zeros of the
      // current taps can be picked.
      const auto k = plot::PickZero(x0, y0, plane, zeros, x, y);
      if (!k) return std::nullopt;
      return plot::ZeroReadout(zeros[*k], m_fs);
    }
    default:
      return std::nullopt;
  }
}

// Designed taps are measured by their design settings, others by the values last accepted in the
// measuring dialog. Empty when dsp::CheckMeasureRequest objects to them.
std::optional<dsp::MeasureRequest> CTapwrightView::MeasureRequestOfTaps() const {
  dsp::MeasureRequest request =
      Designed(m_coeffFacts) ? RequestOf(m_designSettings.band, DesignEdges(m_designSettings), m_fs)
                             : RequestOf(m_measure.band, m_measure.edges, m_fs);
  if (dsp::CheckMeasureRequest(request)) return std::nullopt;
  return request;
}

// This and the four handlers below only switch the mode and ask for a repaint. DrawAnalysis and
// AnalysisReadoutAt each choose by m_displayMode, so a new screen needs a case in both.
void CTapwrightView::OnDrawPhase() {
  m_displayMode = kModePhase;
  Invalidate(true);
}

void CTapwrightView::OnDrawDelay() {
  m_displayMode = kModeDelay;
  Invalidate(true);
}

void CTapwrightView::OnDrawImpulse() {
  m_displayMode = kModeImpulse;
  Invalidate(true);
}

void CTapwrightView::OnDrawStep() {
  m_displayMode = kModeStep;
  Invalidate(true);
}

void CTapwrightView::OnDrawZeros() {
  m_displayMode = kModeZeros;
  Invalidate(true);
}

void CTapwrightView::OnDrawMeasure() {
  if (!m_coeffLoaded) {
    GetHost().MessageBox(
        "測定する係数がありません。「FIRフィルタ」→「係数読み込み」か「フィルタ設計」を選択してくだ"
        "さい。",
        fw::MB_ICONEXCLAMATION);
    return;
  }
  CDlgMeasure dlg;
  dlg.m_band = m_measure.band;
  dlg.m_editEdges = m_measure.edges;
  // The taps of a design: its band, and its transition edges (the
  // equiripple design's own, or the window design's cutoffs widened by the
  // transition width).
  if (Designed(m_coeffFacts)) {
    // These replace the remembered entries each time the dialog opens on designed taps, so edges
    // edited there are not offered again for a design.
    dlg.m_band = m_designSettings.band;
    dlg.m_editEdges = DesignEdges(m_designSettings);
  }
  const double fs = m_fs;
  // A returned text means the entries are refused, nullopt that they are fine. The sampling
  // frequency is captured by value, and the same copy is used for the measurement below.
  dlg.m_check = [fs](const CDlgMeasure& d) -> std::optional<std::string> {
    if (dsp::CheckMeasureRequest(RequestOf(d.m_band, d.m_editEdges, fs))) return kBadEdges;
    return std::nullopt;
  };
  if (dlg.DoModal(GetHost()) != fw::IDOK) return;
  // Stored only after OK, so cancelling keeps the previous entries. MeasureRequestOfTaps uses them
  // for taps that did not come from a design.
  m_measure.band = dlg.m_band;
  m_measure.edges = dlg.m_editEdges;
  const dsp::Measurement m = dsp::Measure(Taps(), RequestOf(dlg.m_band, dlg.m_editEdges, fs));
  GetHost().MessageBox(dsp::MeasurementText(m), fw::MB_ICONINFORMATION);
}
