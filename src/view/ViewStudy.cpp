// Studying the filter on the screen: the values under the mouse, the window
// over the whole signal, either channel, the files loaded, and files from
// outside the menus (the command line, drops).
#include <cstdio>

#include "fw/Format.h"
#include "io/FileKind.h"
#include "io/PathName.h"
#include "plot/AnalysisPlots.h"
#include "plot/FreqRange.h"
#include "plot/Mapping.h"
#include "plot/Pick.h"
#include "plot/Readout.h"
#include "res/resource.h"
#include "view/ScreenLayout.h"
#include "view/TapwrightView.h"
#include "view/WaveNavigation.h"

// Turns mouse, wheel, keyboard and scroll bar input into a moved or zoomed wave window and a
// read-out of the value under the mouse, and loads files named from outside the menus. Moves and
// zooms meet in SetWaveStart and SetWaveSpan, which change the shared study state, then call
// FollowWaveWindow, repaint and refresh the read-out. ReadoutAt picks by display mode, and the
// wave part runs only while this test holds: coefficients and a wave are loaded and the mode is
// none of the others. OnUpdateCmdUi reports the same state to the menus.
bool CTapwrightView::WaveScreenShown() const {
  return m_coeffLoaded && m_displayMode != 0 && m_displayMode != 1 &&
         !IsAnalysisMode(m_displayMode) && !IsSpectrumMode(m_displayMode) && m_waveLoaded;
}

// The sum of two parts: the start derived from m_waveStartPct and the offset the user has moved
// by. With a derived start of 1000 and an offset of 250 the window begins at sample 1250.
// SetWaveStart takes the offset alone, so a caller holding an absolute sample must subtract the
// first part.
long long CTapwrightView::WaveWindowStart() const {
  return plot::WaveStart(m_waveStartPct, m_frameCount) + m_study.waveStart;
}

// A choice of channel 2 is kept while a mono file is loaded but reads as 1 here, so WaveInput and
// WaveOutput give the left buffers then.
int CTapwrightView::WaveChannelShown() const {
  return m_study.waveChannel == 2 && m_channels == 2 ? 2 : 1;
}

const double* CTapwrightView::WaveInput() const {
  return WaveChannelShown() == 2 ? m_inR.get() : m_inL.get();
}

const double* CTapwrightView::WaveOutput() const {
  return WaveChannelShown() == 2 ? m_outR.get() : m_outL.get();
}

void CTapwrightView::OnDrawWaveScaleToday() { SetWaveScale(view::WaveScale::Today); }

void CTapwrightView::OnDrawWaveScaleFile() { SetWaveScale(view::WaveScale::File); }

// The read-out is not refreshed, since the sample values it is made from do not depend on the
// plot's scale.
void CTapwrightView::SetWaveScale(view::WaveScale scale) {
  if (m_study.waveScale == scale) return;
  m_study.waveScale = scale;
  Invalidate(true);
}

// The point is in logical units, as OnMouseMove stores it. An empty result means that nothing
// readable lies under it, and ShowReadout passes that on to the host as it is.
std::optional<std::string> CTapwrightView::ReadoutAt(int x, int y) const {
  if (!m_coeffLoaded) return std::nullopt;
  switch (m_displayMode) {
    case 0: {
      const double scale = ClientScaleNow().Value();
      // Here the drawn points are not those of the stored response tables, so the frequencies are
      // listed again for the current range and client scale, and the response is computed for the
      // picked one alone. The tables m_gainDb and m_phase serve only the case after this block.
      if (!GridResponsePoints(scale)) {
        const std::vector<double> freqs =
            plot::FreqRangePoints(FreqRangeNow(), plot::FreqScreenPointCount(scale));
        const auto i = plot::PickFreqScreenPoint(layout::kFreqX, layout::kFreqY,
                                                 static_cast<int>(freqs.size()), x, y);
        if (!i) return std::nullopt;
        // The values at the point's own frequency.
        const ResponsePoints r = ResponseAtPoints({&freqs[static_cast<std::size_t>(*i)], 1});
        // The reference's gain is read only while a reference is kept; otherwise the read-out gets
        // no second gain.
        const std::optional<double> ref =
            m_reference ? std::optional<double>(r.refGainDb[0]) : std::nullopt;
        return plot::FreqReadout(r.freqs[0], r.gainDb[0], r.phase[0], ref);
      }
      const std::optional<int> i = plot::PickFreqPoint(layout::kFreqX, layout::kFreqY,
                                                       plot::FreqStep(m_fs, m_nyquist), x, y);
      if (!i) return std::nullopt;
      const auto k = static_cast<std::size_t>(*i);
      const std::optional<double> ref =
          m_reference ? std::optional<double>(m_refResponse.gainDb[k]) : std::nullopt;
      return plot::FreqReadout(plot::FreqOfPoint(*i, m_pi, m_fs), m_gainDb[k], m_phase[k], ref);
    }
    case 1: {
      // The pick counts from the first coefficient shown, so the first index is added to it. If
      // the plot begins at -5, item 3 is n = -2, outside the table, and reads as 0.0; item 7 is
      // h[2].
      const std::optional<int> k =
          plot::PickCoeff(layout::kCoeffX, layout::kCoeffY, x, y, m_study.coeffShown);
      if (!k) return std::nullopt;
      // The plot reads an entry outside the table as 0.0; so does the read-out.
      const long long n = plot::CoeffFirstShown(m_coeffXOffset, m_study.coeffShown) + *k;
      const double h = (n >= 0 && n < fw::kMaxTaps) ? m_coeff[static_cast<std::size_t>(n)] : 0.0;
      return plot::CoeffReadout(n, h);
    }
    default:
      if (IsAnalysisMode(m_displayMode)) return AnalysisReadoutAt(x, y);
      if (IsSpectrumMode(m_displayMode)) return SpectrumReadoutAt(x, y);
      break;
  }
  if (!WaveScreenShown()) return std::nullopt;
  // Zoomed out, the values are fetched by WaveSampleValues, which can read a single sample from
  // the file, instead of from the window's buffers as further down.
  if (WaveZoomedOut()) {
    // A column holds span / 500 samples: the read-out names its first.
    const std::optional<long long> n = plot::PickWaveColumnSample(
        layout::kWaveX, layout::kInputY, layout::kOutputY, WaveWindowStart(), m_waveSpan,
        m_frameCount, m_filtered != 0, x, y);
    if (!n) return std::nullopt;
    const auto values = WaveSampleValues(*n);
    if (!values) return std::nullopt;
    const std::optional<int> channel =
        m_channels == 2 ? std::optional<int>(m_study.waveChannel) : std::nullopt;
    return plot::WaveReadout(channel, *n, m_fs, values->first, values->second);
  }
  const double* in = WaveInput();
  if (in == nullptr) return std::nullopt;
  // The output plot is drawn only from a computed output.
  const double* out = m_filtered ? WaveOutput() : nullptr;
  plot::WaveWindow window;
  window.start = WaveWindowStart();
  window.span = m_waveSpan;
  window.xStep = m_waveXStep;
  // The items are the signal's samples in the window, in either box: the
  // output plot's run along the zeros behind a short signal has no input.
  window.length = m_frameCount;
  // The input box is tried first, and the output box only when there is a filtered output, so a
  // point over an undrawn output plot gives no read-out.
  std::optional<long long> n = plot::PickWaveSample(layout::kWaveX, layout::kInputY, window, x, y);
  if (!n && out != nullptr) {
    n = plot::PickWaveSample(layout::kWaveX, layout::kOutputY, window, x, y);
  }
  if (!n) return std::nullopt;
  // The buffers hold the window whatever else they hold.
  const long long held = *n - HeldFirst();
  // The sample number becomes an index into the buffers: with HeldFirst() at 4800, sample 5000 is
  // entry 200. With a reader the buffers hold only m_signal.held samples, so an entry past them
  // gives no read-out instead of a read beyond the end.
  if (held < 0 || (m_signal.reader && held >= m_signal.held)) return std::nullopt;
  const auto j = static_cast<std::size_t>(held);
  const std::optional<int> channel =
      m_channels == 2 ? std::optional<int>(m_study.waveChannel) : std::nullopt;
  return plot::WaveReadout(channel, *n, m_fs, in[j],
                           out != nullptr ? std::optional<double>(out[j]) : std::nullopt);
}

std::string CTapwrightView::LoadedFilesText() const {
  std::string text;
  // A file (its full path) is named by its file name and tap count; a
  // design by its own name, which tells its taps.
  if (m_coeffLoaded && !m_coeffFacts.sourceName.empty()) {
    if (m_coeffFacts.sourceName.find('/') == std::string::npos) {
      text += m_coeffFacts.sourceName;
    } else {
      text += io::NameOf(m_coeffFacts.sourceName) + fw::Format("（%d タップ）", m_tapCount);
    }
    text += view::QuantizedSuffix(m_coeffFacts);
  }
  if (m_reference) {
    if (!text.empty()) text += "  ";
    text += ReferenceText();
  }
  if (m_waveLoaded && !m_waveFacts.sourceName.empty()) {
    if (!text.empty()) text += "  ";
    // A sample rate of zero gives 0.0 seconds instead of a division by zero.
    const double seconds =
        m_sampleRate > 0 ? static_cast<double>(m_frameCount) / m_sampleRate : 0.0;
    text += io::NameOf(m_waveFacts.sourceName) +
            fw::Format("（%d Hz・%d ビット・%d チャンネル・%.3f 秒）", m_sampleRate,
                       m_bitsPerSample, m_channels, seconds);
  }
  return text;
}

// Reads the last mouse point again, so it also serves when the view changes under a mouse at rest.
// The host is told only when the text differs from the one shown last, and a mouse outside the
// view clears the text.
void CTapwrightView::ShowReadout() {
  const std::optional<std::string> text =
      m_study.mouse ? ReadoutAt(m_study.mouse->first, m_study.mouse->second) : std::nullopt;
  if (text == m_study.readoutShown) return;
  m_study.readoutShown = text;
  GetHost().SetMessageText(text);
}

void CTapwrightView::OnMouseMove(int x, int y) {
  m_study.mouse = std::make_pair(LogicalX(x), LogicalY(y));
  ShowReadout();
}

void CTapwrightView::OnMouseLeave() {
  m_study.mouse.reset();
  ShowReadout();
}

// Takes the offset past the start that m_waveStartPct gives, not an absolute sample. It is clamped
// before the comparison, so pushing on at either end of the signal causes no repaint. The offset
// must be stored before FollowWaveWindow and ShowReadout, which work from the window as it now
// stands.
void CTapwrightView::SetWaveStart(long long start) {
  const long long clamped = view::ClampWaveStart(start, m_frameCount, m_waveSpan);
  if (clamped == m_study.waveStart) return;
  m_study.waveStart = static_cast<int>(clamped);
  FollowWaveWindow();
  Invalidate(true);
  ShowReadout();
}

// dx is the column, counted from the plot's left edge, that the zoom is worked out around.
void CTapwrightView::SetWaveSpan(int span, int dx) {
  const int next = view::ZoomWaveSpan(span, 0, m_frameCount);
  // The new start needs the old span as well as the new one, so it is computed before m_waveSpan
  // is overwritten. It is clamped further down against the new span, as the last possible start
  // depends on the span.
  const long long start = view::ZoomWaveStart(m_study.waveStart, m_waveSpan, next, dx);
  if (next == m_waveSpan && start == m_study.waveStart) return;
  // A summary Esc stopped is computed again at a new span.
  if (next != m_waveSpan) m_envelopeSummaries.stopped.reset();
  m_waveSpan = next;
  m_waveXStep = view::WaveXStepOf(next);
  m_study.waveStart = static_cast<int>(view::ClampWaveStart(start, m_frameCount, m_waveSpan));
  FollowWaveWindow();
  Invalidate(true);
  ShowReadout();
}

// Only x matters, as the input and output plots share one horizontal window. False tells the
// caller that the wheel was not used here.
bool CTapwrightView::OnZoomWheel(int notches, int x, int y) {
  (void)y;
  if (!WaveScreenShown()) return false;
  SetWaveSpan(view::ZoomWaveSpan(m_waveSpan, notches, m_frameCount), x - layout::kWaveX);
  return true;
}

// Gives the input and, when a filtered output exists, the output of one sample of the shown
// channel. Empty when n lies outside the signal, the file read fails or there is no input buffer.
std::optional<std::pair<double, std::optional<double>>> CTapwrightView::WaveSampleValues(
    long long n) const {
  if (n < 0 || n >= m_frameCount) return std::nullopt;
  const bool right = m_study.waveChannel == 2 && m_channels == 2;
  if (m_signal.reader) {
    double l = 0, r = 0, ol = 0, orr = 0;
    const view::FileFilter filter = FileFilterOf();
    const pass::PassTaps taps = filter.Taps();
    // One frame is read from the file. The taps are passed only when an output is wanted; with a
    // null pointer the output variables are not used afterwards.
    if (!m_signal.reader
             ->Read(static_cast<std::size_t>(n), 1, &l, &r, m_filtered ? &taps : nullptr, &ol, &orr)
             .Ok()) {
      return std::nullopt;
    }
    return std::make_pair(right ? r : l,
                          m_filtered ? std::optional<double>(right ? orr : ol) : std::nullopt);
  }
  const double* in = WaveInput();
  const double* out = m_filtered ? WaveOutput() : nullptr;
  if (in == nullptr) return std::nullopt;
  // Without a reader the sample number is used directly as the index, with no HeldFirst() taken
  // off.
  const auto j = static_cast<std::size_t>(n);
  return std::make_pair(in[j], out ? std::optional<double>(out[j]) : std::nullopt);
}

// The frequency screen is asked first and takes Backspace and Home only; its other keys return
// false and do not fall through to the wave keys. Home thus resets the zoom there but goes to the
// signal's start on the wave screen.
bool CTapwrightView::OnKeyDown(fw::Key key) {
  if (FreqScreenShown()) {
    if (key == fw::Key::Backspace) {
      ZoomFreqBack();
      return true;
    }
    if (key == fw::Key::Home) {
      ResetFreqZoom();
      Invalidate(true);
      ShowReadout();
      return true;
    }
    return false;
  }
  if (!WaveScreenShown()) return false;
  if (key == fw::Key::Plus || key == fw::Key::Minus) {
    // One key press counts as one wheel notch. With no mouse column to go by, the middle of the
    // plot is used.
    SetWaveSpan(view::ZoomWaveSpan(m_waveSpan, key == fw::Key::Plus ? 1 : -1, m_frameCount),
                plot::kWaveWidth / 2);
    return true;
  }
  view::WaveMove move = view::WaveMove::First;
  switch (key) {
    case fw::Key::Left:
      move = view::WaveMove::LineBack;
      break;
    case fw::Key::Right:
      move = view::WaveMove::LineForward;
      break;
    case fw::Key::PageUp:
      move = view::WaveMove::PageBack;
      break;
    case fw::Key::PageDown:
      move = view::WaveMove::PageForward;
      break;
    case fw::Key::Home:
      move = view::WaveMove::First;
      break;
    case fw::Key::End:
      move = view::WaveMove::Last;
      break;
    default:
      return false;
  }
  SetWaveStart(view::MoveWaveStart(m_study.waveStart, move, m_frameCount, m_waveSpan));
  return true;
}

bool CTapwrightView::OnMouseWheel(int notches) {
  if (!WaveScreenShown()) return false;
  SetWaveStart(view::WheelWaveStart(m_study.waveStart, notches, m_frameCount, m_waveSpan));
  return true;
}

// The bar works in samples: its position is the offset m_study.waveStart and its page is the span.
// OnHScroll hands a position straight to SetWaveStart, so both must stay in this unit. On other
// screens the state goes back with shown false and its remaining fields at their defaults.
fw::ScrollBarState CTapwrightView::GetHScrollState() const {
  fw::ScrollBarState state;
  state.shown = WaveScreenShown();
  if (!state.shown) return state;
  state.max = static_cast<int>(view::LastWaveStart(m_frameCount, m_waveSpan));
  state.page = m_waveSpan;
  state.line = static_cast<int>(view::WaveLineStep(m_waveSpan));
  state.pos = m_study.waveStart;
  return state;
}

void CTapwrightView::OnHScroll(int pos) { SetWaveStart(pos); }

// Flips between 1 and 2, for stereo files only. The window stays where it is, and the read-out
// changes to the other channel's value at the same point.
void CTapwrightView::OnDrawChannel() {
  if (!m_waveLoaded || m_channels != 2) return;
  m_study.waveChannel = m_study.waveChannel == 2 ? 1 : 2;
  Invalidate(true);
  ShowReadout();
}

void CTapwrightView::LoadFiles(const std::vector<std::string>& paths) {
  // The menu commands pass over a chosen file that cannot be opened, as the
  // user sees at once that nothing changed; a file named from outside the
  // window would vanish without a word. It is told in the words of the
  // command line, and the other files load.
  std::string cannotOpen;
  // A file that cannot be opened adds its text to one message and the loop goes on, so three paths
  // with two failures load one file and show one box at the end.
  for (const std::string& path : paths) {
    if (const std::optional<std::string> reason = io::WhyCannotOpen(path)) {
      if (!cannotOpen.empty()) cannotOpen += "\n";
      cannotOpen += "「" + io::NameOf(path) + "」を読み込めませんでした。\n" + *reason;
      continue;
    }
    // Each read cancels the one of its kind before it, so that of several
    // files of a kind the last one stays, as reading them in order leaves it.
    if (io::SniffFile(path) == io::FileKind::Wave) {
      // With a task runner the wave read is started and may still be under way when this method
      // returns; without one it is done in place. A file not recognised as a wave is taken as
      // coefficients.
      if (GetHost().Tasks()) {
        StartWaveRead(path);
      } else {
        ReadWavePath(path);
      }
    } else {
      LoadGivenCoefficientFile(path);
    }
  }
  if (!cannotOpen.empty()) GetHost().MessageBox(cannotOpen, fw::MB_ICONEXCLAMATION);
  ShowReadout();
}

void CTapwrightView::OnDropFiles(const std::vector<std::string>& paths) { LoadFiles(paths); }

// True means that the id was handled and ui filled in; false leaves the item to the caller.
bool CTapwrightView::OnUpdateCmdUi(int id, fw::CmdUi& ui) {
  switch (id) {
    case ID_DRAW_CHANNEL:
      ui.enabled = m_waveLoaded && m_channels == 2;
      return true;
    case ID_DRAW_WAVE_SCALE_TODAY:
      ui.checked = m_study.waveScale == view::WaveScale::Today;
      return true;
    case ID_DRAW_WAVE_SCALE_FILE:
      ui.checked = m_study.waveScale == view::WaveScale::File;
      return true;
    case ID_DRAW_LOG_FREQ:
      ui.checked = m_freqZoom.log;
      return true;
    case ID_INDICATOR_FILES:
      ui.text = LoadedFilesText();
      return true;
    case ID_EDIT_UNDO:
      ui.enabled = m_history.CanUndo();
      // The name is asked for only when there is something to undo; otherwise the plain menu text
      // is set, which also replaces an earlier name.
      ui.text = ui.enabled ? "元に戻す: " + m_history.UndoName() + "(&U)" : "元に戻す(&U)";
      return true;
    case ID_EDIT_REDO:
      ui.enabled = m_history.CanRedo();
      ui.text = ui.enabled ? "やり直し: " + m_history.RedoName() + "(&Y)" : "やり直し(&Y)";
      return true;
    case ID_FIR_REF_KEEP:
      ui.enabled = m_coeffLoaded != 0;
      return true;
    case ID_FIR_REF_DROP:
      ui.enabled = m_reference.has_value();
      return true;
    case ID_FIR_REF_SWAP:
      ui.enabled = m_reference.has_value() && m_coeffLoaded;
      return true;
    case ID_FIR_QUANTIZE:
      ui.enabled = m_coeffLoaded && m_tapCount > 0;
      return true;
    case ID_WAVE_FIXED:
      ui.enabled = m_coeffFacts.quantized.has_value();
      ui.checked = FixedPassActive();
      return true;
    // Handled apart from the other play commands because the item is also hidden while no
    // reference is kept.
    case ID_WAVE_PLAY_REFERENCE:
      ui.enabled = PlayCommandEnabled(id).value_or(false);
      ui.visible = m_reference.has_value();
      return true;
    default:
      if (RecentItemUi(id, ui)) return true;
      // An empty result means that the id is no play command, while a contained false is a play
      // command to be greyed. The test is therefore on the optional and not on its value.
      if (const std::optional<bool> enabled = PlayCommandEnabled(id)) {
        ui.enabled = *enabled;
        return true;
      }
      return false;
  }
}
