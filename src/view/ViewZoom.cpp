// The zoom of the frequency screens: the range they show, the mouse and
// keys that change it, the logarithmic axis, and the gain range set from
// the plot.
#include <algorithm>
#include <cmath>

#include "dsp/FreqResponse.h"
#include "plot/AnalysisPlots.h"
#include "plot/FreqRange.h"
#include "plot/Mapping.h"
#include "plot/Pick.h"
#include "plot/Readout.h"
#include "view/ScreenLayout.h"
#include "view/TapwrightView.h"

namespace {

// Inside the box of a frequency screen (all of them stand where the
// response does, 360 x 240), frame included.
bool InFreqScreenBox(int x, int y) { return plot::InFreqBox(layout::kFreqX, layout::kFreqY, x, y); }

}  // namespace

// Both halves matter to the mouse handlers below: a frequency mode without loaded coefficients has
// no curve to zoom, so they decline the event.
bool CTapwrightView::FreqScreenShown() const {
  return m_coeffLoaded && IsFreqScreenMode(m_displayMode);
}

plot::FreqRange CTapwrightView::FreqRangeNow() const {
  return {m_freqLo, m_freqHi, m_freqZoom.log};
}

// The exact comparisons can hold because ResetFreqZoom assigns 0.0 and m_nyquist themselves. One
// zoom, the logarithmic axis or another drawing scale makes this false.
bool CTapwrightView::GridResponsePoints(double scale) const {
  return scale == 1.0 && m_freqLo == 0.0 && m_freqHi == m_nyquist && !m_freqZoom.log;
}

// The old range goes on the back list before it is overwritten. An unchanged range returns first,
// so a wheel turn at the limit adds no duplicate step to go back through.
void CTapwrightView::ZoomFreqTo(double lo, double hi) {
  if (lo == m_freqLo && hi == m_freqHi) return;
  m_freqZoom.back.emplace_back(m_freqLo, m_freqHi);
  m_freqLo = lo;
  m_freqHi = hi;
  Invalidate(true);
  ShowReadout();
}

// The last range must be copied out before pop_back destroys it. The list holds only lo and hi, so
// going back leaves the logarithmic setting as it is.
void CTapwrightView::ZoomFreqBack() {
  if (m_freqZoom.back.empty()) return;
  std::tie(m_freqLo, m_freqHi) = m_freqZoom.back.back();
  m_freqZoom.back.pop_back();
  Invalidate(true);
  ShowReadout();
}

// Dropping the list makes a reset final: ZoomFreqBack then has nothing to return to. Nothing is
// redrawn here; OnDoubleClick does that itself.
void CTapwrightView::ResetFreqZoom() {
  m_freqLo = 0.0;
  m_freqHi = m_nyquist;
  m_freqZoom.back.clear();
  m_freqZoom.drag.reset();
}

// Only the axis flag flips; the range and its back list stay.
void CTapwrightView::OnDrawLogFreq() {
  m_freqZoom.log = !m_freqZoom.log;
  Invalidate(true);
  ShowReadout();
}

void CTapwrightView::ZoomGainTo(double topDb, double bottomDb) {
  const auto [span, offset] = plot::GainRangeShowing(topDb, bottomDb);
  // The wheel scales by a power of two, which can overflow or shrink to nothing, so such a range
  // is dropped before it reaches the settings.
  if (!std::isfinite(span) || !std::isfinite(offset) || !(span > 0.0)) return;
  ChangeSettings("レンジ", [&]() {
    m_freqYMax = span;
    m_freqYOffset = offset;
  });
  Invalidate(true);
  ShowReadout();
}

CTapwrightView::ResponsePoints CTapwrightView::ResponseAtPoints(
    std::span<const double> freqs) const {
  ResponsePoints r;
  r.freqs.assign(freqs.begin(), freqs.end());
  const int count = static_cast<int>(freqs.size());
  std::vector<double> omegas(freqs.size());
  // Hz to radians per sample: 12000 Hz at a rate of 48000 gives pi/2.
  for (std::size_t i = 0; i < freqs.size(); ++i) omegas[i] = 2 * M_PI * freqs[i] / m_fs;
  r.gainDb.resize(freqs.size());
  r.phase.resize(freqs.size());
  // The clamp keeps the read of m_coeff within kMaxTaps whatever the tap count says.
  dsp::FrequencyResponseAt(m_coeff.data(), std::clamp(m_tapCount, 0, fw::kMaxTaps), omegas.data(),
                           count, r.gainDb.data(), r.phase.data());
  // Without a reference both reference arrays stay empty.
  if (m_reference) {
    r.refGainDb.resize(freqs.size());
    r.refPhase.resize(freqs.size());
    dsp::FrequencyResponseAt(m_reference->taps.data(), static_cast<int>(m_reference->taps.size()),
                             omegas.data(), count, r.refGainDb.data(), r.refPhase.data());
  }
  return r;
}

void CTapwrightView::DrawFreqResponseAt(fw::Surface& surface, double scale) {
  // The points and in.range below both come from FreqRangeNow, so the curve and its axis cover the
  // same range.
  const std::vector<double> freqs =
      plot::FreqRangePoints(FreqRangeNow(), plot::FreqScreenPointCount(scale));
  const ResponsePoints r = ResponseAtPoints(freqs);
  plot::FreqPlotInput in = FreqPlotInputs(m_gainDb.data(), m_phase.data());
  in.gainDb = r.gainDb;
  in.phase = r.phase;
  in.refGainDb = r.refGainDb;
  in.refPhase = r.refPhase;
  in.pointCount = static_cast<int>(freqs.size());
  in.range = FreqRangeNow();
  plot::DrawFreqResponse(surface, layout::kFreqX, layout::kFreqY, in);
}

bool CTapwrightView::OnButtonDown(fw::MouseButton button, int x, int y, unsigned modifiers) {
  if (!FreqScreenShown()) return false;
  const int lx = LogicalX(x), ly = LogicalY(y);
  // The right button steps back wherever it is pressed; the box test comes only after it.
  if (button == fw::MouseButton::Right) {
    ZoomFreqBack();
    return true;
  }
  if (!InFreqScreenBox(lx, ly)) return false;
  // The gain axis belongs to the response screen alone.
  const bool gain = (modifiers & fw::kShift) != 0 && m_displayMode == 0;
  // Shift is read at the press and kept in the drag, so letting go of it before the button changes
  // nothing.
  m_freqZoom.drag = view::FreqZoom::Drag{lx, ly, gain};
  return true;
}

bool CTapwrightView::OnButtonUp(fw::MouseButton button, int x, int y, unsigned modifiers) {
  (void)modifiers;
  if (button != fw::MouseButton::Left || !m_freqZoom.drag) return false;
  // Copied, because the reset on the next line destroys the stored drag.
  const view::FreqZoom::Drag drag = *m_freqZoom.drag;
  m_freqZoom.drag.reset();
  // The screen may have changed while the button was down; the drag is then dropped, but the
  // release still counts as handled.
  if (!FreqScreenShown()) return true;
  const int lx = LogicalX(x), ly = LogicalY(y);
  if (drag.gain) {
    // A movement of less than 2 rows is a click, not a range.
    if (std::abs(ly - drag.y) < 2) return true;
    const int y0 = layout::kFreqY;
    // Rows grow downward, so the smaller y is the higher gain. A release above the box is held at
    // its edge: a drag from y0 + 50 to y0 - 30 gives y0 to y0 + 50.
    const int top = std::clamp(std::min(ly, drag.y), y0, y0 + plot::kFreqHeight);
    const int bottom = std::clamp(std::max(ly, drag.y), y0, y0 + plot::kFreqHeight);
    // Tested again, since the clamp can shorten the drag.
    if (bottom - top < 2) return true;
    ZoomGainTo(plot::GainAtRow(y0, top, m_freqYMax, m_freqYOffset),
               plot::GainAtRow(y0, bottom, m_freqYMax, m_freqYOffset));
    return true;
  }
  const auto range = plot::DraggedRange(FreqRangeNow(), drag.x - layout::kFreqX,
                                        lx - layout::kFreqX, plot::kFreqWidth, m_nyquist);
  if (range) ZoomFreqTo(range->lo, range->hi);
  return true;
}

bool CTapwrightView::OnDoubleClick(int x, int y) {
  if (!FreqScreenShown() || !InFreqScreenBox(LogicalX(x), LogicalY(y))) return false;
  m_freqZoom.drag.reset();
  ResetFreqZoom();
  Invalidate(true);
  ShowReadout();
  return true;
}

// Modifiers are compared whole, so Ctrl and Shift together match no case and the result is false.
bool CTapwrightView::OnMouseWheelAt(int notches, int x, int y, unsigned modifiers) {
  if (modifiers == fw::kNoModifier) return OnMouseWheel(notches);
  // The coefficient screen widens from its 100 slots to every tap.
  if (modifiers == fw::kControl && m_coeffLoaded && m_displayMode == 1) {
    const int shown = plot::CoeffShownAfterWheel(m_study.coeffShown, notches, m_tapCount);
    if (shown != m_study.coeffShown) {
      m_study.coeffShown = shown;
      Invalidate(true);
      ShowReadout();
    }
    return true;
  }
  if (modifiers == fw::kControl && WaveScreenShown()) {
    return OnZoomWheel(notches, LogicalX(x), LogicalY(y));
  }
  if (!FreqScreenShown()) return false;
  const int lx = LogicalX(x), ly = LogicalY(y);
  if (!InFreqScreenBox(lx, ly)) return false;
  if (modifiers == fw::kControl) {
    const plot::FreqRange zoomed =
        plot::WheelZoom(FreqRangeNow(), lx - layout::kFreqX, plot::kFreqWidth, notches, m_nyquist);
    ZoomFreqTo(zoomed.lo, zoomed.hi);
    return true;
  }
  if (modifiers == fw::kShift && m_displayMode == 0) {
    const int y0 = layout::kFreqY;
    const double at = plot::GainAtRow(y0, ly, m_freqYMax, m_freqYOffset);
    const double top = plot::GainAtRow(y0, y0, m_freqYMax, m_freqYOffset);
    const double bottom = plot::GainAtRow(y0, y0 + plot::kFreqHeight, m_freqYMax, m_freqYOffset);
    const double factor = std::pow(2.0, -notches);
    // Both ends move toward or away from the gain under the pointer, which keeps its relative
    // place. One notch up halves the distances: with 0 to -100 dB shown and the pointer at -20,
    // the new ends are -10 and -60.
    ZoomGainTo(at + (top - at) * factor, at + (bottom - at) * factor);
    return true;
  }
  return false;
}
