// The view's derived data: the frequency response and the filter output,
// thin wrappers around the pure functions, and the one function that brings
// both up to date.
#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>

#include "dsp/FirFilter.h"
#include "dsp/FreqResponse.h"
#include "io/WavSamples.h"
#include "pass/FilterPass.h"
#include "view/TapwrightView.h"

namespace {

constexpr const char* kOutputMemoryMessage =
    "フィルタ出力信号を格納するメモリを確保できませんでした。\n"
    "他のアプリケーションを終了するか、短いWaveファイルを読み込んでから、もう一度お試しください。";

}  // namespace

void CTapwrightView::UpdateDerivedData() {
  if (!m_coeffLoaded) return;
  CalcFreqResponse(m_gainDb.data(), m_phase.data());
  if (m_reference) {
    dsp::FrequencyResponse(m_reference->taps.data(), static_cast<int>(m_reference->taps.size()),
                           m_pi, m_refResponse.gainDb.data(), m_refResponse.phase.data());
  }
  if (m_waveLoaded && !m_filtered) FilterWave();
  UpdateSpectrum();
}

void CTapwrightView::CalcFreqResponse(double* gainDb, double* phase) {
  dsp::FrequencyResponse(m_coeff.data(), std::clamp(m_tapCount, 0, fw::kMaxTaps), m_pi, gainDb,
                         phase);
}

void CTapwrightView::FilterWave() {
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
  const io::SampleCoding coding =
      io::CodingOf(m_waveFacts.subFormat == io::kWaveFormatFloat, m_bitsPerSample);
  m_passFacts.clippedSamples =
      pass::FilterBuffers(m_coeff.data(), taps, coding, m_bitsPerSample, channels, frames);
  m_filtered = 1;
  // The new filter is heard from the next device buffer on.
  m_play.playback.SetOutput(m_outL.get(), m_outR.get());
}
