// The view's derived data: the frequency response and the filter output,
// thin wrappers around the pure functions, and the one function that brings
// both up to date.
#include <algorithm>
#include <array>
#include <cstddef>
#include <limits>
#include <optional>

#include "dsp/FirFilter.h"
#include "dsp/FreqResponse.h"
#include "io/WavSamples.h"
#include "view/TapwrightView.h"

namespace {

constexpr const char* kOutputMemoryMessage =
    "フィルタ出力信号を格納するメモリを確保できませんでした。\n"
    "他のアプリケーションを終了するか、短いWaveファイルを読み込んでから、もう一度お試しください。";

}  // namespace

void CTapwrightView::UpdateDerivedData() {
  if (!m_coeffLoaded) return;
  CalcFreqResponse(m_gainDb.data(), m_phase.data());
  if (m_waveLoaded && !m_filtered) FilterWave();
}

void CTapwrightView::CalcFreqResponse(double* gainDb, double* phase) {
  dsp::FrequencyResponse(m_coeff.data(), std::clamp(m_tapCount, 0, kMaxTaps), m_pi, gainDb, phase);
}

void CTapwrightView::FilterWave() {
  const std::size_t frames = m_frameCount > 0 ? static_cast<std::size_t>(m_frameCount) : 0;
  const int taps = std::clamp(m_tapCount, 0, kMaxTaps);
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
    m_clippedSamples = 0;
    if (!m_outOfMemoryShown || m_outOfMemoryInput != m_inL.get()) {
      m_outOfMemoryShown = true;
      m_outOfMemoryInput = m_inL.get();
      GetHost().MessageBox(kOutputMemoryMessage, fw::MB_ICONEXCLAMATION);
    }
    return;
  }
  m_outOfMemoryShown = false;

  const std::array<dsp::FirChannel, kChannels> channels{{
      {m_inL.get(), m_outL.get()},
      {m_inR.get(), m_outR.get()},
  }};
  // Float files are not clipped; their count is of the values beyond +-1.0.
  const io::SampleCoding coding =
      io::CodingOf(m_subFormat == io::kWaveFormatFloat, m_bitsPerSample);
  const bool isFloat = io::IsFloatCoding(coding);
  const double limit =
      isFloat ? std::numeric_limits<double>::infinity() : dsp::OutputLimit(m_bitsPerSample);
  m_clippedSamples = dsp::FilterAndClip(m_coeff.data(), taps, limit, channels, frames);
  if (isFloat) {
    m_clippedSamples = io::CountBeyondFullScale(coding, m_outL.get(), frames) +
                       io::CountBeyondFullScale(coding, m_outR.get(), frames);
  }
  m_filtered = 1;
  // The new filter is heard from the next device buffer on.
  m_playback.SetOutput(m_outL.get(), m_outR.get());
}
