// Paint dispatch and printing. Every paint first brings the derived data up
// to date (the frequency response while coefficients are loaded, the filter
// output when it is out of date); the screen then follows from the flags and
// the display mode alone.
#include <algorithm>

#include "pass/PassEnvelope.h"
#include "plot/Plots.h"
#include "view/ScreenLayout.h"
#include "view/TapwrightView.h"

namespace {

void DrawStartScreen(fw::Surface& surface) {
  surface.TextOut(50, 50, "Tapwright.exe");
  surface.TextOut(50, 80, "FIRフィルタの係数を読み込んで描画します。");
  surface.TextOut(50, 110, "「FIRフィルタ」→「係数読み込み」を選択してください。");
  surface.TextOut(50, 140, "Tapwright の開発者による FIR フィルタ学習ツール");
}

}  // namespace

plot::FreqPlotInput CTapwrightView::FreqPlotInputs(const double* gainDb,
                                                   const double* phase) const {
  plot::FreqPlotInput in{std::span<const double>(gainDb, plot::kFreqPoints),
                         std::span<const double>(phase, plot::kFreqPoints),
                         m_fs,
                         m_nyquist,
                         m_freqYMax,
                         m_freqYOffset};
  if (m_reference) {
    in.refGainDb = std::span<const double>(m_refResponse.gainDb.data(), plot::kFreqPoints);
    in.refPhase = std::span<const double>(m_refResponse.phase.data(), plot::kFreqPoints);
  }
  return in;
}

plot::CoeffPlotInput CTapwrightView::CoeffPlotInputs() const {
  return {m_coeff, static_cast<int>(plot::CoeffFirstShown(m_coeffXOffset, m_study.coeffShown)),
          m_coeffYMax, m_study.coeffShown};
}

plot::WavePlotInput CTapwrightView::WavePlotInputs(const double* samples) const {
  const std::size_t frames = static_cast<std::size_t>(std::max(m_frameCount, 0));
  const bool isOutput = samples != nullptr && (samples == m_outL.get() || samples == m_outR.get());
  std::size_t length = frames;
  if (samples == nullptr) {
    length = 0;
  } else if (isOutput) {
    length = m_filtered ? frames + pass::kOutputMargin : 0;
  }
  if (m_signal.reader && samples != nullptr) {
    // The stretch held, up to the end of what the whole buffer would hold.
    const long long behind = static_cast<long long>(length) - m_signal.first;
    length = static_cast<std::size_t>(std::clamp<long long>(behind, 0, m_signal.held));
  }
  return {std::span<const double>(samples, length),
          m_frameCount,
          m_waveSpan,
          m_waveXStep,
          m_waveStartPct,
          m_ampFullScale,
          m_fs,
          m_waveFacts.floatFullScale,
          m_study.waveStart,
          HeldFirst(),
          m_study.waveScale == view::WaveScale::File ? m_waveFacts.fileFullScale : 0.0};
}

void CTapwrightView::DrawFreqResponse(fw::Surface& surface, int x0, int y0, const double* gainDb,
                                      const double* phase) {
  plot::DrawFreqResponse(surface, x0, y0, FreqPlotInputs(gainDb, phase));
}

void CTapwrightView::DrawCoeff(fw::Surface& surface, int a, int b) {
  plot::DrawCoeff(surface, a, b, CoeffPlotInputs());
}

const view::WaveEnvelopeState& CTapwrightView::WaveEnvelope(bool mayWait) {
  view::WaveEnvelopeState& env = m_study.envelope;
  const long long start = WaveWindowStart();
  const bool withOutput = m_filtered != 0;
  if (env.first == start && env.span == m_waveSpan && env.channel == m_study.waveChannel &&
      env.withOutput == withOutput && (mayWait || !(env.inWaiting || env.outWaiting))) {
    return env;
  }
  const std::size_t columns = plot::kWaveWidth;
  env.in.assign(columns, plot::WaveColumn{});
  env.out.assign(columns, plot::WaveColumn{});
  env.first = start;
  env.span = m_waveSpan;
  env.channel = m_study.waveChannel;
  env.withOutput = withOutput;
  env.inWaiting = env.outWaiting = false;
  const int channel = m_study.waveChannel == 2 && m_channels == 2 ? 2 : 1;
  if (m_signal.reader) {
    pass::EnvelopeRequest request;
    request.first = static_cast<std::size_t>(std::max<long long>(start, 0));
    request.span = static_cast<std::size_t>(m_waveSpan);
    request.columns = columns;
    request.channel = channel;
    const view::FileFilter filter = FileFilterOf();
    const pass::PassTaps taps = filter.Taps();
    if (withOutput) request.taps = &taps;
    if (GetHost().Tasks()) {
      // A window with a thread of its own: the summaries are computed
      // there, and a window too wide to read whole here waits for them,
      // drawing what has come.
      UpdateEnvelopeSummary(withOutput);
      request.inputSummary = m_envelopeSummaries.Of(InputSummaryKey());
      if (withOutput) request.outputSummary = m_envelopeSummaries.Of(OutputSummaryKey());
      if (mayWait && m_waveSpan > m_envelopeSummaries.directSpan) {
        if (request.inputSummary == nullptr) {
          env.inWaiting = true;
          env.outWaiting = withOutput;
          return env;
        }
        if (withOutput && request.outputSummary == nullptr) {
          request.taps = nullptr;
          env.outWaiting = true;
        }
      }
    }
    const pass::EnvelopeResult found = pass::WaveEnvelope(*m_signal.reader, request);
    if (!found.Ok()) return env;  // drawn without a trace
    for (std::size_t c = 0; c < columns; ++c) {
      const pass::EnvelopeColumn& col = found.columns[c];
      env.in[c] = {col.inMin, col.inMax, col.inCount > 0 && col.inMin <= col.inMax};
      if (request.taps) {
        env.out[c] = {col.outMin, col.outMax, col.outCount > 0 && col.outMin <= col.outMax};
      }
    }
    return env;
  }
  // Held whole: the buffers' samples, the output's with its zeros behind.
  const double* in = WaveInput();
  const double* out = withOutput ? WaveOutput() : nullptr;
  const long long inLength = m_frameCount;
  const long long outLength = static_cast<long long>(m_frameCount) + pass::kOutputMargin;
  for (std::size_t c = 0; c < columns; ++c) {
    const long long b0 = start + static_cast<long long>(c) * m_waveSpan / plot::kWaveWidth;
    const long long b1 = start + static_cast<long long>(c + 1) * m_waveSpan / plot::kWaveWidth;
    const auto extremes = [&](const double* x, long long length, plot::WaveColumn& col) {
      double lo = pass::EnvelopeColumn::kNoMin, hi = pass::EnvelopeColumn::kNoMax;
      bool any = false;
      for (long long j = std::max(b0, 0LL); j < std::min(b1, length); ++j) {
        const double v = x[j];
        if (v < lo) lo = v;
        if (v > hi) hi = v;
        any = true;
      }
      col = {lo, hi, any && lo <= hi};
    };
    if (in) extremes(in, inLength, env.in[c]);
    if (out) extremes(out, outLength, env.out[c]);
  }
  return env;
}

void CTapwrightView::DrawWave(fw::Surface& surface, int a, int b, const double* samples) {
  plot::WavePlotInput in = WavePlotInputs(samples);
  if (WaveZoomedOut() && samples != nullptr) {
    const bool isOutput = samples == m_outL.get() || samples == m_outR.get();
    // A printed page does not wait: what the summaries do not give yet is
    // read here.
    const view::WaveEnvelopeState& env = WaveEnvelope(!surface.IsPrinting());
    in.columns = isOutput ? std::span<const plot::WaveColumn>(env.out)
                          : std::span<const plot::WaveColumn>(env.in);
    if (isOutput ? env.outWaiting : env.inWaiting) {
      plot::DrawWave(surface, a, b, in);
      surface.TextOut(a + 10, b - 40, EnvelopeNotice());
      return;
    }
  }
  plot::DrawWave(surface, a, b, in);
}

plot::ClientScale CTapwrightView::ClientScaleNow() const {
  return plot::ScaleOfClient(m_client.width, m_client.height);
}

int CTapwrightView::LogicalX(int x) const { return plot::LogicalOfDevice(x, ClientScaleNow()); }

int CTapwrightView::LogicalY(int y) const { return plot::LogicalOfDevice(y, ClientScaleNow()); }

double CTapwrightView::PointScale(const fw::Surface& surface) const {
  return surface.IsPrinting() ? 1.0 : ClientScaleNow().Value();
}

void CTapwrightView::OnSize(int cx, int cy) {
  if (cx == m_client.width && cy == m_client.height) return;
  m_client = {cx, cy};
  // The mouse stays where it was on the screen, which is another logical
  // point now.
  m_study.mouse.reset();
  Invalidate(true);
}

// A client area of another size than the layout's is drawn as the printed
// page is: the surface's mapping enlarges (or shrinks) both axes by the one
// scale s, anchored at the top-left corner, so that texts come in the font
// scaled by s and thin pens scale with it. At s = 1 the surface is left as
// it is.
void CTapwrightView::OnDraw(fw::Surface& surface) {
  const plot::ClientScale scale = ClientScaleNow();
  if (surface.IsPrinting() || scale.IsOne() || scale.numerator <= 0) {
    PaintScreen(surface);
    return;
  }
  const int mode = surface.SetMapMode(fw::MM_ANISOTROPIC);
  surface.SetWindowOrg(0, 0);
  surface.SetWindowExt(scale.denominator, scale.denominator);
  surface.SetViewportOrg(0, 0);
  surface.SetViewportExt(scale.numerator, scale.numerator);
  PaintScreen(surface);
  surface.SetMapMode(mode);
}

void CTapwrightView::PaintScreen(fw::Surface& surface) {
  // Only the wave screen shows a play line.
  if (!surface.IsPrinting()) m_play.paintedLineX = -1;
  if (!m_coeffLoaded) {
    DrawStartScreen(surface);
    return;
  }

  UpdateDerivedData();

  switch (m_displayMode) {
    case 0:
      if (GridResponsePoints(PointScale(surface))) {
        DrawFreqResponse(surface, layout::kFreqX, layout::kFreqY, m_gainDb.data(), m_phase.data());
      } else {
        DrawFreqResponseAt(surface, PointScale(surface));
      }
      break;
    case 1:
      DrawCoeff(surface, layout::kCoeffX, layout::kCoeffY);
      break;
    case kModePhase:
    case kModeDelay:
    case kModeImpulse:
    case kModeStep:
    case kModeZeros:
      DrawAnalysis(surface);
      break;
    case kModeSpectrum:
    case kModeSpectrumWindow:
      if (!m_waveLoaded) {
        surface.TextOut(50, 110, "「Waveファイル」→「Wave読み込み」を選択してください。");
        break;
      }
      DrawSpectrumScreen(surface);
      break;
    default:
      if (!m_waveLoaded) {
        surface.TextOut(50, 110, "「Waveファイル」→「Wave読み込み」を選択してください。");
        break;
      }
      // Both plots show the same channel: the left (or only) one, or the
      // right one of a stereo file when the user switched to it.
      // The second channel is named, so that the screen tells which it shows.
      surface.TextOut(280, 30, WaveChannelShown() == 2 ? "Input Wave (ch 2)" : "Input Wave");
      DrawWave(surface, layout::kWaveX, layout::kInputY, WaveInput());
      // When the filter could not run (no memory for the output), the output
      // buffer is missing or still the previous signal's: the output plot is
      // left out rather than drawn from it.
      if (m_filtered && WaveOutput() != nullptr) {
        surface.TextOut(280, 280, WaveChannelShown() == 2 ? "Output Wave (ch 2)" : "Output Wave");
        DrawWave(surface, layout::kWaveX, layout::kOutputY, WaveOutput());
      }
      DrawPlayLines(surface);
      break;
  }
}

bool CTapwrightView::OnPreparePrinting(fw::PrintInfo& info) { return DoPreparePrinting(info); }

void CTapwrightView::OnBeginPrinting(fw::Surface& surface, fw::PrintInfo& info) {
  (void)surface;
  (void)info;
}

// The page gets a fixed scaling, 5.5 device units per logical unit across
// and 7 down, and a print font of 12 by 6 logical units made from the
// current font; then the screen's own paint draws the page.
void CTapwrightView::OnPrint(fw::Surface& surface, fw::PrintInfo& info) {
  surface.SetMapMode(fw::MM_ANISOTROPIC);
  surface.SetWindowOrg(0, 0);
  surface.SetWindowExt(100, 50);
  surface.SetViewportOrg(0, 0);
  surface.SetViewportExt(550, 350);

  fw::LogFont description = surface.GetCurrentFont();
  description.height = 12;
  description.width = 6;
  fw::Font printFont(surface);
  if (!printFont.CreateFontIndirect(description)) {
    fw::View::OnPrint(surface, info);
    return;
  }
  const fw::FontHandle kept = surface.SelectFont(printFont.Handle());
  fw::View::OnPrint(surface, info);
  // The page's font goes back before the print font is released, so that
  // the surface never holds a deleted font.
  surface.SelectFont(kept);
  printFont.DeleteObject();
}

void CTapwrightView::OnEndPrinting(fw::Surface& surface, fw::PrintInfo& info) {
  (void)surface;
  (void)info;
}
