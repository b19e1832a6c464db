// The playback commands: thin handlers around the view's one Playback. The
// sound device reads the workspace's sample buffers on its own thread; the
// buffers it reads stay alive until it has been given others (FilterWave)
// or has stopped (a new WAV read, the view's end).
#include <algorithm>
#include <array>
#include <optional>

#include "dsp/FirFilter.h"
#include "io/WavSamples.h"
#include "pass/FilterPass.h"
#include "plot/PlayLine.h"
#include "res/resource.h"
#include "view/ScreenLayout.h"
#include "view/TapwrightView.h"

namespace {

constexpr const char* kPlayNotFiltered =
    "フィルタ出力を計算できなかったため、出力は再生できません。\n"
    "他のアプリケーションを終了するか、短いWaveファイルを読み込んでから、もう一度お試しください。";

// Playing starts at the first sample of the drawn wave window.
std::size_t PlayStart(const CTapwrightView& v) {
  const long long start = v.WaveWindowStart();
  return start > 0 ? static_cast<std::size_t>(start) : 0;
}

}  // namespace

io::PlaybackSignal CTapwrightView::PlaybackSignalOf() const {
  io::PlaybackSignal s;
  s.format = WaveFormatOf();
  s.frameCount = m_frameCount > 0 ? static_cast<std::size_t>(m_frameCount) : 0;
  if (m_signal.reader) {
    // Fetched from the file as it plays.
    s.feed = FileFeedOf();
    return s;
  }
  s.inputLeft = m_inL.get();
  s.inputRight = m_inR.get();
  if (m_filtered) {
    s.outputLeft = m_outL.get();
    s.outputRight = m_outR.get();
  }
  if (m_refOutput.valid) {
    s.referenceLeft = m_refOutput.left.get();
    s.referenceRight = m_refOutput.right.get();
  }
  return s;
}

bool CTapwrightView::StartPlayback(io::PlaybackSide side, std::size_t first) {
  if (std::optional<std::string> refused = m_play.playback.Start(PlaybackSignalOf(), side, first)) {
    if (!refused->empty()) GetHost().MessageBox(*refused, fw::MB_ICONEXCLAMATION);
    return false;
  }
  m_play.lastPlayed = side;
  ShowStatus();
  return true;
}

void CTapwrightView::StopPlayback() {
  if (!m_play.playback.Playing()) return;
  m_play.playback.Stop();
  OnPlaybackChange(Playback::Change::Finished);
}

void CTapwrightView::OnWavePlayInput() {
  if (!m_waveLoaded) return;
  if (m_play.playback.Playing()) {
    if (m_play.playback.SwitchSide(io::PlaybackSide::Input))
      m_play.lastPlayed = io::PlaybackSide::Input;
    ShowStatus();
    return;
  }
  StartPlayback(io::PlaybackSide::Input, PlayStart(*this));
}

void CTapwrightView::OnWavePlayOutput() {
  if (!m_waveLoaded || !m_coeffLoaded) return;
  // The command may come before the paint that brings the output up to date.
  UpdateDerivedData();
  if (!m_filtered) {
    GetHost().MessageBox(kPlayNotFiltered, fw::MB_ICONEXCLAMATION);
    return;
  }
  if (m_play.playback.Playing()) {
    if (m_play.playback.SwitchSide(io::PlaybackSide::Output))
      m_play.lastPlayed = io::PlaybackSide::Output;
    ShowStatus();
    return;
  }
  StartPlayback(io::PlaybackSide::Output, PlayStart(*this));
}

void CTapwrightView::OnWavePlayReference() {
  if (!m_waveLoaded || !m_reference) return;
  SyncReferenceOutput(true);
  if (!m_refOutput.valid && !m_signal.reader) {
    GetHost().MessageBox(kPlayNotFiltered, fw::MB_ICONEXCLAMATION);
    return;
  }
  if (m_play.playback.Playing()) {
    if (m_play.playback.SwitchSide(io::PlaybackSide::Reference))
      m_play.lastPlayed = io::PlaybackSide::Reference;
    ShowStatus();
    return;
  }
  StartPlayback(io::PlaybackSide::Reference, PlayStart(*this));
}

void CTapwrightView::SyncReferenceOutput(bool force) {
  // A signal read where it is shown plays the reference through its feed,
  // from the file, with the taps kept now.
  if (m_signal.reader && m_waveLoaded) {
    if (!m_reference && m_play.playback.Playing() &&
        m_play.playback.Side() == io::PlaybackSide::Reference) {
      StopPlayback();
    }
    if (m_play.playback.Playing()) m_play.playback.SetFeed(FileFeedOf());
    if (m_refOutput.valid) {
      m_play.playback.SetReference(nullptr, nullptr);
      m_refOutput = {};
    }
    return;
  }
  if (!m_reference || !m_waveLoaded) {
    if (m_play.playback.Playing() && m_play.playback.Side() == io::PlaybackSide::Reference) {
      StopPlayback();
    }
    if (!m_refOutput.valid) return;
    // The playback lets go of the old output before it is released.
    m_play.playback.SetReference(nullptr, nullptr);
    m_refOutput = {};
    return;
  }
  if (m_refOutput.valid && m_refOutput.taps == m_reference->taps) return;
  if (!force && !m_play.playback.Playing()) {
    if (m_refOutput.valid) {
      m_play.playback.SetReference(nullptr, nullptr);
      m_refOutput = {};
    }
    return;
  }
  const std::size_t frames = m_frameCount > 0 ? static_cast<std::size_t>(m_frameCount) : 0;
  const int taps = static_cast<int>(m_reference->taps.size());
  std::optional<fw::WaitCursor> wait;
  if (dsp::IsLongFilterPass(frames, taps, 2)) wait.emplace(GetHost());
  view::ReferenceOutput made;
  made.left = AllocateZeroedSamples(frames + pass::kOutputMargin);
  made.right = AllocateZeroedSamples(frames + pass::kOutputMargin);
  if (!made.left || !made.right) {
    m_play.playback.SetReference(nullptr, nullptr);
    m_refOutput = {};
    return;
  }
  const std::array<dsp::FirChannel, 2> channels{{
      {m_inL.get(), made.left.get()},
      {m_inR.get(), made.right.get()},
  }};
  const io::SampleCoding coding =
      io::CodingOf(m_waveFacts.subFormat == io::kWaveFormatFloat, m_bitsPerSample);
  // The reference is always heard through the float pass.
  pass::FilterBuffers(m_reference->taps.data(), taps, coding, m_bitsPerSample, channels, frames);
  made.taps = m_reference->taps;
  made.valid = true;
  // The old buffers stay alive until the playback has the new ones.
  view::ReferenceOutput old = std::move(m_refOutput);
  m_refOutput = std::move(made);
  m_play.playback.SetReference(m_refOutput.left.get(), m_refOutput.right.get());
}

// Esc: a read that runs is cancelled first, then the wave envelope's
// summary computed, and what plays goes on.
void CTapwrightView::OnWavePlayStop() {
  if (ReadsRunning()) {
    CancelReads();
    return;
  }
  if (StopEnvelopeSummary()) return;
  StopPlayback();
}

bool CTapwrightView::ReadsRunning() const { return m_reads.Running(); }

void CTapwrightView::CancelReads() {
  m_reads.wave.Cancel();
  m_reads.coeff.Cancel();
  ShowStatus();
  GetHost().UpdateCommandUi();
}

std::string CTapwrightView::StatusLine() const {
  if (std::shared_ptr<const view::ReadJob> job = m_reads.wave.Job()) return ReadStatusText(*job);
  if (std::shared_ptr<const view::ReadJob> job = m_reads.coeff.Job()) return ReadStatusText(*job);
  return m_play.playback.Playing() ? m_play.playback.StatusText() : std::string();
}

void CTapwrightView::ShowStatus() { GetHost().SetStatusText(StatusLine()); }

void CTapwrightView::OnWavePlayToggle() {
  if (m_play.playback.Playing()) {
    StopPlayback();
  } else if (m_play.lastPlayed == io::PlaybackSide::Output) {
    OnWavePlayOutput();
  } else if (m_play.lastPlayed == io::PlaybackSide::Reference && m_reference) {
    OnWavePlayReference();
  } else {
    OnWavePlayInput();
  }
}

std::optional<bool> CTapwrightView::PlayCommandEnabled(int id) const {
  switch (id) {
    case ID_WAVE_PLAY_INPUT:
    case ID_WAVE_PLAY_TOGGLE:
      return m_waveLoaded != 0;
    case ID_WAVE_PLAY_OUTPUT:
      return m_waveLoaded != 0 && m_coeffLoaded != 0;
    case ID_WAVE_PLAY_REFERENCE:
      return m_waveLoaded != 0 && m_reference.has_value();
    case ID_WAVE_PLAY_STOP:
      return m_play.playback.Playing() || ReadsRunning() || m_envelopeSummaries.slot.Running();
    default:
      return std::nullopt;
  }
}

int CTapwrightView::PlayLineX() const {
  if (!m_play.playback.Playing() || !WaveScreenShown()) return -1;
  const std::optional<int> dx = plot::PlayLineOffset(WaveWindowStart(), m_waveSpan, m_waveXStep,
                                                     m_play.playback.PositionFrame());
  return dx ? layout::kWaveX + *dx : -1;
}

void CTapwrightView::DrawPlayLines(fw::Surface& surface) {
  // Only the screen shows where the sound is; a printed page does not.
  if (surface.IsPrinting()) return;
  const int x = PlayLineX();
  m_play.paintedLineX = x;
  if (x < 0) return;
  plot::DrawPlayLine(surface, layout::kWaveX, layout::kInputY, x - layout::kWaveX);
  if (m_filtered && WaveOutput() != nullptr) {
    plot::DrawPlayLine(surface, layout::kWaveX, layout::kOutputY, x - layout::kWaveX);
  }
}

void CTapwrightView::OnPlaybackChange(Playback::Change change) {
  if (change == Playback::Change::Progress) {
    ShowStatus();
    // The window follows the sound: it pages on when the play line reaches
    // its right edge (or stands before it), so the line is always seen.
    if (WaveScreenShown()) {
      const long long at = m_play.playback.PositionFrame();
      const long long start = WaveWindowStart();
      if (at >= start + m_waveSpan || at < start) {
        SetWaveStart(at - (WaveWindowStart() - m_study.waveStart));
      }
    }
    // A repaint only when the line moves, comes or goes.
    if (PlayLineX() != m_play.paintedLineX) Invalidate(true);
    return;
  }
  ShowStatus();
  GetHost().UpdateCommandUi();
  if (m_play.paintedLineX >= 0) Invalidate(true);
  if (change == Playback::Change::Failed) {
    GetHost().MessageBox(m_play.playback.FailureReason(), fw::MB_ICONEXCLAMATION);
  }
}
