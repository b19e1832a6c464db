// The waveform plot: a window of m_waveSpan samples as a connected blue
// trace in a box 500 wide and 200 high around the zero axis, with a dotted
// green frame and grid, amplitude labels on the left and time labels below.
//
// The window never reads outside the buffer it is given. The input buffer
// holds m_frameCount samples, the output buffer 1000 more (zeros behind the
// signal). A segment is drawn only when both of its samples lie in the
// buffer, so the trace of a signal shorter than the window stops at its last
// sample, and a window that starts past the end draws no trace at all; the
// output trace of the same signal runs on along the zero axis through the
// zeros its buffer really holds.
#include <algorithm>
#include <optional>

#include "plot/Draw.h"
#include "plot/Label.h"
#include "plot/Mapping.h"
#include "view/TapwrightView.h"

namespace {

constexpr fw::Color kGridColor = 65280;      // (0, 255, 0)
constexpr fw::Color kTraceColor = 16711680;  // (0, 0, 255)

using plot::Line;

// The number of samples that `samples` holds, from which buffer of the
// workspace it is. The output buffer matches m_frameCount only while
// m_filtered is set (after a new read it may still be the previous signal's);
// any other buffer is taken to hold m_frameCount samples, the least that a
// signal buffer of the workspace holds.
long long BufferLength(const CTapwrightView& view, const double* samples) {
  if (samples == nullptr) return 0;
  const long long frames = std::max(view.m_frameCount, 0);
  if (samples == view.m_outL.get() || samples == view.m_outR.get()) {
    return view.m_filtered ? frames + CTapwrightView::kOutputMargin : 0;
  }
  return frames;
}

}  // namespace

void CTapwrightView::DrawWave(fw::Surface& surface, int a, int b, const double* samples) {
  using plot::kWaveHalfHeight;
  using plot::kWaveWidth;

  // Amplitude and time labels. The negated full scale is formed in long long
  // so that no full scale can overflow it; the text is that of "%6d".
  surface.TextOut(a - 55, b - 108, plot::FormatLabel("%7d", m_ampFullScale));
  surface.TextOut(a - 55, b + 92,
                  plot::FormatLabel("%6lld", -static_cast<long long>(m_ampFullScale)));
  surface.TextOut(a - 20, b - 8, "0");
  // The time labels give the times of the window's middle and end within
  // the signal; at the start 0 that is half the window and the whole.
  const long long start = WaveWindowStart();
  surface.TextOut(a + 220, b + 108,
                  plot::FormatLabel("%7.4f", static_cast<double>(start + m_waveSpan / 2) / m_fs));
  surface.TextOut(a + 470, b + 108,
                  plot::FormatLabel("%7.4f", static_cast<double>(start + m_waveSpan) / m_fs));

  fw::Pen pen(surface);

  // Frame and grid, all dotted green.
  pen.CreatePen(fw::PS_DOT, 1, kGridColor);
  fw::PenHandle kept = surface.SelectPen(pen.Handle());
  Line(surface, a, b, a + kWaveWidth, b);
  Line(surface, a, b - kWaveHalfHeight, a + kWaveWidth, b - kWaveHalfHeight);
  Line(surface, a, b + kWaveHalfHeight, a + kWaveWidth, b + kWaveHalfHeight);
  Line(surface, a, b - kWaveHalfHeight, a, b + kWaveHalfHeight);
  for (int x = 125; x <= 375; x += 125) {
    Line(surface, a + x, b - kWaveHalfHeight, a + x, b + kWaveHalfHeight);
  }
  Line(surface, a + kWaveWidth, b - kWaveHalfHeight, a + kWaveWidth, b + kWaveHalfHeight);
  surface.SelectPen(kept);
  pen.DeleteObject();

  // Trace.
  pen.CreatePen(fw::PS_SOLID, 1, kTraceColor);
  kept = surface.SelectPen(pen.Handle());
  const long long length = BufferLength(*this, samples);
  const long long segments = static_cast<long long>(m_waveSpan) - 1;
  // Segments before the buffer's first sample are skipped; the first one
  // past its last sample ends the trace, since every later one is past too.
  for (long long i = start < 0 ? -start : 0; i < segments; ++i) {
    const long long j = start + i;
    if (j + 1 >= length) break;
    const std::optional<int> h1 = plot::WaveHeight(samples[j], m_ampFullScale);
    const std::optional<int> h2 = plot::WaveHeight(samples[j + 1], m_ampFullScale);
    if (!h1 || !h2) continue;
    const std::optional<int> x1 = plot::PixelAtUnits(a, i * m_waveXStep);
    const std::optional<int> y1 = plot::PixelAtUnits(b, *h1);
    const std::optional<int> x2 = plot::PixelAtUnits(a, (i + 1) * m_waveXStep);
    const std::optional<int> y2 = plot::PixelAtUnits(b, *h2);
    if (!x1 || !y1 || !x2 || !y2) continue;
    Line(surface, *x1, *y1, *x2, *y2);
  }
  surface.SelectPen(kept);
  pen.DeleteObject();
}
