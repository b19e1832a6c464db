// The view's derived data: the frequency response and the filter output,
// thin wrappers around the pure functions, and the one function that brings
// both up to date.
#include <algorithm>
#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "dsp/FirFilter.h"
#include "dsp/FreqResponse.h"
#include "fw/Format.h"
#include "io/PathName.h"
#include "io/WavSamples.h"
#include "pass/FilterPass.h"
#include "pass/PassEnvelope.h"
#include "view/TapwrightView.h"

namespace {

constexpr const char* kStretchFailed = "「%s」を読めませんでした。\n%s";

constexpr const char* kOutputMemoryMessage =
    "フィルタ出力信号を格納するメモリを確保できませんでした。\n"
    "他のアプリケーションを終了するか、短いWaveファイルを読み込んでから、もう一度お試しください。";

constexpr const char* kFixedOff = "\n「固定小数点で処理」を外して、浮動小数点で処理します。";

}  // namespace

void CTapwrightView::UpdateDerivedData() {
  if (!m_coeffLoaded) return;
  CalcFreqResponse(m_gainDb.data(), m_phase.data());
  if (m_reference) {
    dsp::FrequencyResponse(m_reference->taps.data(), static_cast<int>(m_reference->taps.size()),
                           m_pi, m_refResponse.gainDb.data(), m_refResponse.phase.data());
  }
  if (m_waveLoaded && !m_filtered) FilterWave();
  SyncReferenceOutput();
  UpdateSpectrum();
}

pass::FixedPass CTapwrightView::FixedPassOfTaps() const {
  const view::QuantizedFacts& q = *m_coeffFacts.quantized;
  pass::FixedPass fixed;
  fixed.q = q.q;
  fixed.frac = q.format.frac;
  fixed.rounding = q.format.rounding;
  return fixed;
}

void CTapwrightView::CalcFreqResponse(double* gainDb, double* phase) {
  dsp::FrequencyResponse(m_coeff.data(), std::clamp(m_tapCount, 0, fw::kMaxTaps), m_pi, gainDb,
                         phase);
}

view::FileFilter CTapwrightView::FileFilterOf() const {
  view::FileFilter filter;
  filter.h.assign(m_coeff.begin(), m_coeff.begin() + std::clamp(m_tapCount, 0, fw::kMaxTaps));
  if (FixedPassActive()) filter.fixed = FixedPassOfTaps();
  return filter;
}

std::shared_ptr<view::FileFeed> CTapwrightView::FileFeedOf() const {
  std::optional<view::FileFilter> output;
  if (m_filtered) output = FileFilterOf();
  std::optional<view::FileFilter> reference;
  // The reference is always heard through the float pass.
  if (m_reference) reference = view::FileFilter{m_reference->taps, std::nullopt};
  return std::make_shared<view::FileFeed>(m_signal.reader, std::move(output), std::move(reference));
}

bool CTapwrightView::ReadSignalStretch(bool withOutput) {
  if (!m_signal.reader) return true;
  // The window and as much again on either side, so that moving it by a
  // page or less reads nothing.
  // A window zoomed out draws its envelope, which reads the file itself.
  const long long span = std::clamp(m_waveSpan, 1, plot::kWaveWidth);
  const long long start = std::max<long long>(WaveWindowStart(), 0);
  const long long first = std::max<long long>(start - span, 0);
  const long long count = 3 * span + 1;
  SampleBuffer inL = AllocateSamples(static_cast<std::size_t>(count));
  SampleBuffer inR = AllocateSamples(static_cast<std::size_t>(count));
  SampleBuffer outL = AllocateSamples(static_cast<std::size_t>(count));
  SampleBuffer outR = AllocateSamples(static_cast<std::size_t>(count));
  if (!inL || !inR || !outL || !outR) return false;
  const view::FileFilter filter = FileFilterOf();
  const pass::PassTaps taps = filter.Taps();
  long long counted = 0;
  const io::Outcome read = m_signal.reader->Read(
      static_cast<std::size_t>(first), static_cast<std::size_t>(count), inL.get(), inR.get(),
      withOutput ? &taps : nullptr, outL.get(), outR.get(), &counted);
  if (!read.Ok()) {
    GetHost().MessageBox(
        fw::Format(kStretchFailed, io::NameOf(m_waveFacts.sourceName).c_str(), read.reason.c_str()),
        fw::MB_ICONEXCLAMATION);
    return false;
  }
  if (!withOutput) std::fill(outL.get(), outL.get() + count, 0.0);
  if (!withOutput) std::fill(outR.get(), outR.get() + count, 0.0);
  m_inL = std::move(inL);
  m_inR = std::move(inR);
  m_outL = std::move(outL);
  m_outR = std::move(outR);
  m_inAllocated = 1;
  m_outAllocated = 1;
  m_signal.first = first;
  m_signal.held = count;
  return true;
}

void CTapwrightView::FollowWaveWindow() {
  if (!m_signal.reader || !m_waveLoaded) return;
  const long long start = WaveWindowStart();
  const long long span = std::clamp(m_waveSpan, 1, plot::kWaveWidth);
  if (start >= m_signal.first && start + span <= m_signal.first + m_signal.held) return;
  ReadSignalStretch(m_filtered && m_coeffLoaded);
}

std::optional<long long> CTapwrightView::WholePassCount() const {
  if (!m_filtered) return std::nullopt;
  if (!m_signal.reader) return m_passFacts.clippedSamples;
  const view::FileFilter filter = FileFilterOf();
  const pass::CountResult count = pass::CountWholePass(*m_signal.reader, filter.Taps());
  if (!count.Ok()) return std::nullopt;
  return count.counted;
}

void CTapwrightView::FilterWave() {
  m_study.envelope.Clear();
  const io::SampleCoding coding =
      io::CodingOf(m_waveFacts.subFormat == io::kWaveFormatFloat, m_bitsPerSample);
  if (m_passChoice.fixedPoint && m_coeffFacts.quantized && io::IsFloatCoding(coding)) {
    // A float file read while the fixed-point pass is chosen: it is filtered
    // in floating point, and the user is told that the choice is off.
    m_passChoice.fixedPoint = false;
    GetHost().MessageBox(pass::RefuseFixed(coding).value_or("") + kFixedOff,
                         fw::MB_ICONEXCLAMATION);
  }
  if (m_signal.reader) {
    // Only the stretch drawn is filtered; playing and writing read the
    // rest from the file as they go.
    if (!ReadSignalStretch(true)) return;
    m_passFacts.clippedSamples = 0;
    m_passFacts.outOfMemoryShown = false;
    m_filtered = 1;
    m_play.playback.SetFeed(FileFeedOf());
    return;
  }
  const std::size_t frames = m_frameCount > 0 ? static_cast<std::size_t>(m_frameCount) : 0;
  const int taps = std::clamp(m_tapCount, 0, fw::kMaxTaps);
  constexpr std::size_t kChannels = 2;

  std::optional<fw::WaitCursor> wait;
  if (dsp::IsLongFilterPass(frames, taps, kChannels)) wait.emplace(GetHost());

  // A playback may be reading the old output on the sound device's thread:
  // it stays alive until the playback has been given the new one.
  SampleBuffer oldL = std::move(m_outL);
  SampleBuffer oldR = std::move(m_outR);
  if (!AllocOutputBuffers()) {
    m_outL = std::move(oldL);
    m_outR = std::move(oldR);
    // No output to show: m_filtered stays 0 and the next paint tries again,
    // but the user hears about it once per signal.
    wait.reset();
    m_passFacts.clippedSamples = 0;
    if (!m_passFacts.outOfMemoryShown || m_passFacts.outOfMemoryInput != m_inL.get()) {
      m_passFacts.outOfMemoryShown = true;
      m_passFacts.outOfMemoryInput = m_inL.get();
      GetHost().MessageBox(kOutputMemoryMessage, fw::MB_ICONEXCLAMATION);
    }
    return;
  }
  m_passFacts.outOfMemoryShown = false;

  const std::array<dsp::FirChannel, kChannels> channels{{
      {m_inL.get(), m_outL.get()},
      {m_inR.get(), m_outR.get()},
  }};
  if (FixedPassActive()) {
    m_passFacts.clippedSamples =
        pass::FilterBuffersFixed(FixedPassOfTaps(), m_bitsPerSample, channels, frames);
  } else {
    m_passFacts.clippedSamples =
        pass::FilterBuffers(m_coeff.data(), taps, coding, m_bitsPerSample, channels, frames);
  }
  m_filtered = 1;
  // The new filter is heard from the next device buffer on.
  m_play.playback.SetOutput(m_outL.get(), m_outR.get());
}
