// The waveform plot.
#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "fw/Format.h"
#include "plot/Draw.h"
#include "plot/Mapping.h"
#include "plot/Plots.h"

namespace {

constexpr fw::Color kGridColor = 65280;      // (0, 255, 0)
constexpr fw::Color kTraceColor = 16711680;  // (0, 0, 255)
constexpr int kLabelCharWidth = 8;           // a half-width character of the screen's font

using plot::Line;

// Decimals of a float file's full-scale labels: as many as fill the seven
// characters of the positive label's field ("0.30518"), none from 10^6 on.
int FloatLabelDecimals(double fullScale) {
  int integerDigits = 1;
  for (double p = 10.0; p <= fullScale && integerDigits < 7; p *= 10.0) ++integerDigits;
  return integerDigits >= 6 ? 0 : 6 - integerDigits;
}

// A file's full scale (128 up to 2^31, a power of two) and its negation,
// right-aligned in the fields of 7 and 6 characters ("  32768", "-32768");
// a full scale too long for its field is written as the power of two it is
// ("   2^31", " -2^31").
std::pair<std::string, std::string> FileScaleLabels(long long value) {
  std::string top = fw::Format("%7lld", value);
  if (top.size() <= 7) return {top, fw::Format("%6lld", -value)};
  int power = 0;
  while (power < 62 && (1LL << power) < value) ++power;
  return {fw::Format("%7s", fw::Format("2^%d", power).c_str()),
          fw::Format("%6s", fw::Format("-2^%d", power).c_str())};
}

}  // namespace

namespace plot {

void DrawWave(fw::Surface& surface, int a, int b, const WavePlotInput& in) {
  using plot::kWaveHalfHeight;
  using plot::kWaveWidth;

  // Amplitude and time labels. The negated full scale is formed in long long
  // so that no full scale can overflow it; the text is that of "%6d". A
  // float file's full scale is labelled in the same fields, with decimals.
  const bool isFloat = in.floatFullScale > 0.0;
  const bool fileScale = in.fileFullScale > 0.0;
  const double fullScale = fileScale ? in.fileFullScale
                           : isFloat ? in.floatFullScale
                                     : in.ampFullScale;
  if (isFloat) {
    const int decimals = FloatLabelDecimals(fullScale);
    surface.TextOut(a - 55, b - 108, fw::Format("%7.*f", decimals, fullScale));
    surface.TextOut(a - 55, b + 92, fw::Format("%6.*f", decimals, -fullScale));
  } else if (fileScale) {
    // A label still longer than its field ("-8388608") starts as many
    // half-width characters further left, so that it ends where the field
    // ends, before the box.
    const auto [top, bottom] = FileScaleLabels(static_cast<long long>(fullScale));
    surface.TextOut(a - 55 - kLabelCharWidth * std::max(0, static_cast<int>(top.size()) - 7),
                    b - 108, top);
    surface.TextOut(a - 55 - kLabelCharWidth * std::max(0, static_cast<int>(bottom.size()) - 6),
                    b + 92, bottom);
  } else {
    surface.TextOut(a - 55, b - 108, fw::Format("%7d", in.ampFullScale));
    surface.TextOut(a - 55, b + 92, fw::Format("%6lld", -static_cast<long long>(in.ampFullScale)));
  }
  surface.TextOut(a - 20, b - 8, "0");
  // The time labels give the times of the window's middle and end within
  // the signal; at the start 0 that is half the window and the whole.
  const long long start = plot::WaveStart(in.startPct, in.frameCount) + in.startSample;
  surface.TextOut(a + 220, b + 108,
                  fw::Format("%7.4f", static_cast<double>(start + in.span / 2) / in.fs));
  surface.TextOut(a + 470, b + 108,
                  fw::Format("%7.4f", static_cast<double>(start + in.span) / in.fs));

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
  if (in.span > kWaveWidth) {
    // The envelope: each column from its greatest sample down to its least,
    // both ends drawn.
    const std::size_t columns = std::min<std::size_t>(in.columns.size(), kWaveWidth);
    for (std::size_t c = 0; c < columns; ++c) {
      const WaveColumn& col = in.columns[c];
      if (!col.shown) continue;
      const std::optional<int> top = plot::WaveHeight(col.max, fullScale);
      const std::optional<int> bottom = plot::WaveHeight(col.min, fullScale);
      if (!top || !bottom) continue;
      const int x = a + static_cast<int>(c);
      Line(surface, x, b + *top, x, b + *bottom + 1);
    }
    surface.SelectPen(kept);
    pen.DeleteObject();
    return;
  }
  const std::span<const double> samples = in.samples;
  const auto length = static_cast<long long>(samples.size());
  const long long segments = static_cast<long long>(in.span) - 1;
  // Segments before the buffer's first sample are skipped; the first one
  // past its last sample ends the trace, since every later one is past too.
  // Sample j of the signal is samples[j - bufferFirst].
  const long long from = start - in.bufferFirst;
  for (long long i = from < 0 ? -from : 0; i < segments; ++i) {
    const long long j = from + i;
    if (j + 1 >= length) break;
    const std::optional<int> h1 = plot::WaveHeight(samples[static_cast<std::size_t>(j)], fullScale);
    const std::optional<int> h2 =
        plot::WaveHeight(samples[static_cast<std::size_t>(j + 1)], fullScale);
    if (!h1 || !h2) continue;
    const std::optional<int> x1 = plot::PixelAtUnits(a, i * in.xStep);
    const std::optional<int> y1 = plot::PixelAtUnits(b, *h1);
    const std::optional<int> x2 = plot::PixelAtUnits(a, (i + 1) * in.xStep);
    const std::optional<int> y2 = plot::PixelAtUnits(b, *h2);
    if (!x1 || !y1 || !x2 || !y2) continue;
    Line(surface, *x1, *y1, *x2, *y2);
  }
  surface.SelectPen(kept);
  pen.DeleteObject();
}

}  // namespace plot
