// The spectrum screens: the commands that show them, the computation of
// their spectra off the window's thread, the plot's inputs and the values
// under the mouse.
#include <algorithm>
#include <cmath>

#include "dsp/Analysis.h"
#include "fw/Format.h"
#include "io/PathName.h"
#include "plot/AnalysisPlots.h"
#include "plot/PeriodogramPlot.h"
#include "view/ScreenLayout.h"
#include "view/TapwrightView.h"

namespace {

// The frequencies of the lines of a spectrum of `nfft` at `fs`: k fs / N.
std::vector<double> LineFreqs(std::size_t count, int nfft, double fs) {
  std::vector<double> f(count);
  for (std::size_t k = 0; k < count; ++k) f[k] = static_cast<double>(k) * fs / nfft;
  return f;
}

// The response is computed anew at this one frequency, not read off the drawn curve. f becomes
// radians per sample: fs / 4 gives pi / 2.
double GainAt(std::span<const double> taps, double f, double fs) {
  const double omega[] = {2 * M_PI * f / fs};
  return dsp::GainDb(dsp::ResponseAt(taps, omega).front());
}

}  // namespace

void CTapwrightView::OnDrawSpectrum() {
  m_displayMode = kModeSpectrum;
  Invalidate(true);
  ShowReadout();
}

void CTapwrightView::OnDrawSpectrumWindow() {
  m_displayMode = kModeSpectrumWindow;
  Invalidate(true);
  ShowReadout();
}

// The key gathers what the spectra are computed from, and lines with an equal key are used again.
// m_fs is not put in: the lines' frequencies are worked out from it at each use. There is no key
// outside the spectrum modes or while the coefficients or the wave are missing.
std::optional<view::SpectrumKey> CTapwrightView::SpectrumKeyOf() const {
  if (!IsSpectrumMode(m_displayMode) || !m_coeffLoaded || !m_waveLoaded) return std::nullopt;
  view::SpectrumKey key;
  key.path = m_waveFacts.sourceName;
  key.stamp = m_waveFacts.stamp;
  // A stream that is read from its copy has one to read again.
  if (!key.stamp && m_signal.reader) key.copy = m_signal.reader;
  const std::span<const double> taps = Taps();
  key.taps.assign(taps.begin(), taps.end());
  // No taps filter to silence, as the window's pass does; one zero tap
  // writes the same.
  if (key.taps.empty()) key.taps.push_back(0.0);
  if (FixedPassActive()) key.fixed = FixedPassOfTaps();
  if (m_reference) {
    key.refTaps = m_reference->taps;
    // Empty refTaps are left to mean no reference, so a reference without taps also gets one zero
    // tap.
    if (key.refTaps.empty()) key.refTaps.push_back(0.0);
  }
  // The key counts channels from 0, m_study.waveChannel from 1; a 2 falls back to the first
  // channel when the file is not stereo.
  key.channel = m_study.waveChannel == 2 && m_channels == 2 ? 1 : 0;
  const auto frames = static_cast<std::uint64_t>(std::max(m_frameCount, 0));
  if (m_displayMode == kModeSpectrumWindow) {
    const auto start = static_cast<std::uint64_t>(std::max(WaveWindowStart(), 0LL));
    // The window is cut to the signal: with 1000 frames, a start of 900 and a span of 400 give 100
    // frames from 900. A start of 1200 gives 0 frames from 1000, so the unsigned subtraction
    // cannot wrap.
    key.from = std::min(start, frames);
    key.frames = std::min<std::uint64_t>(frames - key.from,
                                         static_cast<std::uint64_t>(std::max(m_waveSpan, 0)));
  } else {
    key.frames = frames;
  }
  return key;
}

// Lines whose key no longer matches stay held but are not returned, so a change of taps or channel
// hides them at once. A failed result counts as current too, so callers test failure. The pointer
// goes into m_spectrum.lines and is good until that is set again.
const view::SpectrumLines* CTapwrightView::CurrentSpectrum() const {
  const std::optional<view::SpectrumKey> key = SpectrumKeyOf();
  if (!key || !m_spectrum.lines || m_spectrum.lines->key != *key) return nullptr;
  return &*m_spectrum.lines;
}

void CTapwrightView::UpdateSpectrum() {
  std::optional<view::SpectrumKey> key = SpectrumKeyOf();
  if (!key || CurrentSpectrum() != nullptr) return;
  // A repeated call for the key already being computed leaves that run alone; without this, each
  // call would cancel it and start over.
  if (m_spectrum.slot.Running() && m_spectrum.asked == key) return;
  m_spectrum.asked = key;
  std::shared_ptr<fw::WindowTasks> tasks = GetHost().Tasks();
  if (!tasks) {
    // Without a thread the spectra are computed before this call returns, with no job to report
    // progress to.
    m_spectrum.lines = view::ComputeSpectrum(*key, nullptr);
    return;
  }
  m_spectrum.notedPercent = -1;
  // Starting cancels the computation that runs: its result is dropped.
  m_spectrum.slot.Start<view::SpectrumLines>(
      std::move(tasks), io::NameOf(key->path),
      [key = *key](view::ReadJob& job) { return view::ComputeSpectrum(key, &job); },
      [this](view::SpectrumLines lines) {
        // Stored even if the screen has moved on meanwhile; CurrentSpectrum compares the keys
        // before the lines are used.
        m_spectrum.lines = std::move(lines);
        Invalidate(true);
        ShowReadout();
      },
      [this]() {
        // The screen's line is painted again once a percent more is done.
        const auto job = m_spectrum.slot.Job();
        if (!job || !view::PercentAdvanced(*job, m_spectrum.notedPercent)) return;
        if (IsSpectrumMode(m_displayMode)) Invalidate(true);
      });
}

// The gain curve comes from the current taps at the plot's own points, so it is drawn even while
// the spectra are still being computed.
void CTapwrightView::DrawSpectrumScreen(fw::Surface& surface) const {
  const plot::FreqRange range = FreqRangeNow();
  const std::vector<double> points = AnalysisFreqs(PointScale(surface));
  std::vector<double> gain(points.size());
  std::vector<double> omegas(points.size());
  for (std::size_t i = 0; i < points.size(); ++i) omegas[i] = 2 * M_PI * points[i] / m_fs;
  const std::vector<dsp::ResponseSample> response = dsp::ResponseAt(Taps(), omegas);
  for (std::size_t i = 0; i < response.size(); ++i) gain[i] = dsp::GainDb(response[i]);

  plot::SpectrumPlotInput in;
  in.gainDb = gain;
  in.lo = range.lo;
  in.hi = range.hi;
  in.log = range.log;
  std::vector<double> freqs;
  const view::SpectrumLines* lines = CurrentSpectrum();
  if (lines != nullptr && lines->failure.empty()) {
    freqs = LineFreqs(lines->inputDb.size(), lines->key.nfft, m_fs);
    in.freqs = freqs;
    in.inputDb = lines->inputDb;
    in.outputDb = lines->outputDb;
    in.refOutputDb = lines->refOutputDb;
  } else if (lines != nullptr) {
    in.notice = lines->failure;
  } else if (const auto job = m_spectrum.slot.Job()) {
    in.notice = view::SpectrumProgressText(*job);
  }
  plot::DrawSpectrum(surface, layout::kFreqX, layout::kFreqY, in);
}

// The columns follow what was computed: output and reference come in when their lists are not
// empty, and the same flags steer header and rows. There is no text without a current result or
// when it failed.
std::optional<std::string> CTapwrightView::SpectrumValuesCsv() const {
  const view::SpectrumLines* lines = CurrentSpectrum();
  if (lines == nullptr || !lines->failure.empty()) return std::nullopt;
  const std::vector<double> freqs = LineFreqs(lines->inputDb.size(), lines->key.nfft, m_fs);
  const plot::FreqRange range = FreqRangeNow();
  const double low = plot::DrawnLow(range);
  const bool output = !lines->outputDb.empty();
  const bool ref = !lines->refOutputDb.empty();
  std::string text = "f_hz,input_dbfs";
  if (output) text += ",output_dbfs";
  text += ",gain_db";
  if (ref) text += ",ref_output_dbfs";
  text += '\n';
  for (std::size_t i = 0; i < freqs.size(); ++i) {
    // Rows cover the drawn range, both ends included.
    if (freqs[i] < low || freqs[i] > range.hi) continue;
    text += fw::FormatNumber("%.6f", freqs[i]);
    text += ',' + fw::FormatNumber("%.9g", lines->inputDb[i]);
    if (output) text += ',' + fw::FormatNumber("%.9g", lines->outputDb[i]);
    text += ',' + fw::FormatNumber("%.9g", GainAt(Taps(), freqs[i], m_fs));
    if (ref) text += ',' + fw::FormatNumber("%.9g", lines->refOutputDb[i]);
    text += '\n';
  }
  return text;
}

std::optional<std::string> CTapwrightView::SpectrumReadoutAt(int x, int y) const {
  const view::SpectrumLines* lines = CurrentSpectrum();
  if (lines == nullptr || !lines->failure.empty()) return std::nullopt;
  const std::vector<double> freqs = LineFreqs(lines->inputDb.size(), lines->key.nfft, m_fs);
  const auto k =
      plot::PickSpectrumLine(layout::kFreqX, layout::kFreqY, freqs, FreqRangeNow(), x, y);
  if (!k) return std::nullopt;
  const auto i = static_cast<std::size_t>(*k);
  // NAN stands for a missing output value when the output list is empty.
  const double out = i < lines->outputDb.size() ? lines->outputDb[i] : NAN;
  std::string text =
      plot::SpectrumReadout(freqs[i], lines->inputDb[i], out, GainAt(Taps(), freqs[i], m_fs));
  if (i < lines->refOutputDb.size()) text += plot::SpectrumRefReadout(lines->refOutputDb[i]);
  return text;
}
