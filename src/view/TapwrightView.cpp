#include "view/TapwrightView.h"

#include "res/resource.h"
#include "view/TapwrightDoc.h"

CTapwrightView::CTapwrightView(fw::Host& host)
    : fw::View(host), m_coeffFileName("coeff0.txt"), m_play(host) {
  m_play.playback.onChange = [this](Playback::Change change) { OnPlaybackChange(change); };
  m_fs = 0.0;
  SetSamplingFrequency(22050.0);
  m_coeffXOffset = 0;
  m_inAllocated = 0;
  m_outAllocated = 0;
  m_waveSpan = 500;
  m_waveXStep = 1;
  m_waveStartPct = 0;
  m_ampFullScale = 10000;
  m_channels = 1;
  m_sampleRate = 22050;
  m_bitsPerSample = 8;
  m_dataBytes = 22050;
  m_blockAlign = 1;
  m_bytesPerSample = 1;
  m_byteRate = 22050;
  m_frameCount = 22050;
  m_displayMode = 0;
  m_coeffLoaded = 0;
  m_waveLoaded = 0;
  m_filtered = 0;
  for (double& h : m_coeff) h = 0.0;
  // The response arrays have no defined contents before the first paint
  // with coefficients; zero them so that nothing reads indeterminate values.
  m_gainDb.fill(0.0);
  m_phase.fill(0.0);
  m_freqYMax = 100.0;
  m_freqYOffset = 0.0;
  m_coeffYMax = 1.0;
  m_tapCount = 10;
  m_pi = 3.14159;
}

void CTapwrightView::SetSamplingFrequency(double fs) {
  const bool changed = !(fs == m_fs);
  m_fs = fs;
  m_nyquist = m_fs / 2.0;
  // A new sampling frequency shows its whole range again; putting back the
  // same one (an undo of another setting) keeps the zoom.
  if (changed) ResetFreqZoom();
  // The design panel says at which frequency its next design is made.
  if (m_designPanel) m_designPanel->ShowSamplingFrequency(m_fs);
}

// The buffers release themselves; the flags only say whether they exist.
// The design panel closes first: its designs go into this view.
CTapwrightView::~CTapwrightView() {
  if (m_designPanel) m_designPanel->Close();
}

namespace {

// Two zero-filled buffers of `count` doubles, or none at all.
bool AllocatePair(long long count, SampleBuffer& left, SampleBuffer& right) {
  if (count < 0) return false;
  const auto n = static_cast<std::size_t>(count);
  SampleBuffer l = AllocateZeroedSamples(n);
  if (!l) return false;
  SampleBuffer r = AllocateZeroedSamples(n);
  if (!r) return false;
  left = std::move(l);
  right = std::move(r);
  return true;
}

}  // namespace

bool CTapwrightView::AllocInputBuffers() {
  if (!AllocatePair(m_frameCount, m_inL, m_inR)) return false;
  m_inAllocated = 1;
  return true;
}

bool CTapwrightView::AllocOutputBuffers() {
  if (!AllocatePair(static_cast<long long>(m_frameCount) + pass::kOutputMargin, m_outL, m_outR)) {
    return false;
  }
  m_outAllocated = 1;
  return true;
}

std::span<const fw::CommandEntry<CTapwrightView>> CTapwrightView::CommandTable() {
  static const fw::CommandEntry<CTapwrightView> table[] = {
      {ID_FIR_LOAD, &CTapwrightView::OnFirLoad},
      {ID_FIR_FS, &CTapwrightView::OnFirFs},
      {ID_FIR_DESIGN, &CTapwrightView::OnFirDesign},
      {ID_FIR_SAVE, &CTapwrightView::OnFirSave},
      {ID_FIR_IMPORT, &CTapwrightView::OnFirImport},
      {ID_FIR_EXPORT, &CTapwrightView::OnFirExport},
      {ID_FILE_SAVE_PICTURE, &CTapwrightView::OnFileSavePicture},
      {ID_DRAW_SAVE_VALUES, &CTapwrightView::OnDrawSaveValues},
      {ID_DRAW_RANGE, &CTapwrightView::OnDrawRange},
      {ID_DRAW_SWITCH, &CTapwrightView::OnDrawSwitch},
      {ID_WAVE_WRITE, &CTapwrightView::OnWaveWrite},
      {ID_WAVE_READ, &CTapwrightView::OnWaveRead},
      {ID_DRAW_CHANNEL, &CTapwrightView::OnDrawChannel},
      {ID_DRAW_WAVE_SCALE_TODAY, &CTapwrightView::OnDrawWaveScaleToday},
      {ID_DRAW_WAVE_SCALE_FILE, &CTapwrightView::OnDrawWaveScaleFile},
      {ID_DRAW_PHASE, &CTapwrightView::OnDrawPhase},
      {ID_DRAW_DELAY, &CTapwrightView::OnDrawDelay},
      {ID_DRAW_IMPULSE, &CTapwrightView::OnDrawImpulse},
      {ID_DRAW_STEP, &CTapwrightView::OnDrawStep},
      {ID_DRAW_ZEROS, &CTapwrightView::OnDrawZeros},
      {ID_DRAW_MEASURE, &CTapwrightView::OnDrawMeasure},
      {ID_DRAW_SPECTRUM, &CTapwrightView::OnDrawSpectrum},
      {ID_DRAW_SPECTRUM_WINDOW, &CTapwrightView::OnDrawSpectrumWindow},
      {ID_DRAW_LOG_FREQ, &CTapwrightView::OnDrawLogFreq},
      {ID_FIR_REF_KEEP, &CTapwrightView::OnFirKeepReference},
      {ID_FIR_REF_DROP, &CTapwrightView::OnFirDropReference},
      {ID_FIR_REF_SWAP, &CTapwrightView::OnFirSwapReference},
      {ID_FIR_QUANTIZE, &CTapwrightView::OnFirQuantize},
      {ID_WAVE_FIXED, &CTapwrightView::OnWaveFixed},
      {ID_EDIT_UNDO, &CTapwrightView::OnEditUndo},
      {ID_EDIT_REDO, &CTapwrightView::OnEditRedo},
      {ID_WAVE_PLAY_INPUT, &CTapwrightView::OnWavePlayInput},
      {ID_WAVE_PLAY_OUTPUT, &CTapwrightView::OnWavePlayOutput},
      {ID_WAVE_PLAY_STOP, &CTapwrightView::OnWavePlayStop},
      {ID_WAVE_PLAY_TOGGLE, &CTapwrightView::OnWavePlayToggle},
      {ID_WAVE_PLAY_REFERENCE, &CTapwrightView::OnWavePlayReference},
      {ID_FILE_PRINT, &CTapwrightView::OnFilePrint},
      {ID_FILE_PRINT_DIRECT, &CTapwrightView::OnFilePrintDirect},
      {ID_FILE_PRINT_PREVIEW, &CTapwrightView::OnFilePrintPreview},
  };
  return table;
}

bool CTapwrightView::OnCmdMsg(int id) {
  if (id >= ID_FIR_RECENT_FIRST && id < ID_FIR_RECENT_FIRST + static_cast<int>(kRecentFiles)) {
    OpenRecentFile(view::ChooserKind::Coefficients,
                   static_cast<std::size_t>(id - ID_FIR_RECENT_FIRST));
  } else if (id >= ID_WAVE_RECENT_FIRST &&
             id < ID_WAVE_RECENT_FIRST + static_cast<int>(kRecentFiles)) {
    OpenRecentFile(view::ChooserKind::Wave, static_cast<std::size_t>(id - ID_WAVE_RECENT_FIRST));
  } else if (!fw::DispatchCommand(*this, CommandTable(), id)) {
    return false;
  }
  // A command may change what lies under the mouse (another screen, other
  // ranges, other taps): the read-out follows at once, not at the next move.
  ShowReadout();
  return true;
}

CTapwrightDoc* CTapwrightView::GetDocument() const {
  return static_cast<CTapwrightDoc*>(GetDocumentBase());
}
