// The view: the whole workspace of Tapwright and every command of the
// program. UpdateDerivedData is the one place where the frequency response
// and the filter output are brought up to date; painting, the write command
// and the command line call it.
//
// The members are public, in the order the workspace declares them, so that
// tests and the command line can look at every one of them.
#pragma once

#include <array>
#include <complex>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "dialogs/DlgDesign.h"
#include "dialogs/DlgQuantize.h"
#include "dsp/Analysis.h"
#include "dsp/FixedPoint.h"
#include "fw/Command.h"
#include "fw/Host.h"
#include "fw/Limits.h"
#include "fw/SampleBuffer.h"
#include "fw/Surface.h"
#include "fw/View.h"
#include "io/CoeffFile.h"
#include "io/CoeffImport.h"
#include "io/PlaybackStream.h"
#include "pass/FilterPass.h"
#include "plot/Mapping.h"
#include "plot/Plots.h"
#include "view/BackgroundRead.h"
#include "view/CommandHistory.h"
#include "view/EnvelopeJob.h"
#include "view/PeriodogramJob.h"
#include "view/Playback.h"
#include "view/ViewState.h"

class CTapwrightDoc;

class CTapwrightView : public fw::View {
 public:
  explicit CTapwrightView(fw::Host& host);
  ~CTapwrightView() override;

  // --- Workspace -----------------------------------------------------------
  int m_coeffXOffset;  // first coefficient shown: 0..300
  int m_inAllocated;   // flag: the input buffers exist
  int m_outAllocated;  // flag: the output buffers exist
  // The samples drawn: the whole signal (the output 1000 samples longer),
  // or of a long signal read where it is shown the stretch m_signal says.
  SampleBuffer m_inL;                         // input, channel 1: m_frameCount samples
  SampleBuffer m_inR;                         // input, channel 2 (0.0 for mono)
  SampleBuffer m_outL;                        // output, channel 1: m_frameCount + 1000
  SampleBuffer m_outR;                        // output, channel 2
  int m_waveSpan;                             // samples drawn by a wave plot: 500
  int m_waveXStep;                            // units between drawn samples: 1
  int m_waveStartPct;                         // start of the drawn stretch [%]: 0
  int m_ampFullScale;                         // sample value at full plot height
  short m_channels;                           // from the WAV header
  int m_sampleRate;                           // [Hz], from the WAV header
  short m_bitsPerSample;                      // from the WAV header
  std::int64_t m_dataBytes;                   // data chunk size [bytes], any length
  short m_blockAlign;                         // [bytes per frame]
  short m_bytesPerSample;                     // m_bitsPerSample / 8
  int m_byteRate;                             // [bytes per second]
  int m_frameCount;                           // samples per channel
  int m_displayMode;                          // 0 response, 1 coefficients, else waves
  int m_coeffLoaded;                          // flag: a coefficient file was read
  int m_waveLoaded;                           // flag: a WAV file was read
  int m_filtered;                             // flag: the output is up to date
  std::string m_coeffFileName;                // coefficient file chosen last
  std::array<double, fw::kMaxTaps> m_coeff;   // h[0..399]; 0.0 from m_tapCount on
  std::array<double, fw::kMaxTaps> m_gainDb;  // [dB], entries 0..359 used
  std::array<double, fw::kMaxTaps> m_phase;   // [rad], entries 0..359 used
  double m_freqYMax;                          // gain span below the reference [dB]
  double m_freqYOffset;                       // gain at the reference line [dB]
  double m_nyquist;                           // always m_fs / 2.0 [Hz]
  double m_coeffYMax;                         // coefficient at full plot height
  int m_tapCount;                             // coefficients in use: 0..400
  double m_pi;                                // 3.14159, the grid's value of pi
  double m_fs;                                // sampling frequency [Hz]
  double m_freqLo;                            // left edge of the frequency screens [Hz]: 0
  double m_freqHi;                            // their right edge [Hz]: m_nyquist

  // --- Beyond the workspace ------------------------------------------------
  view::CoeffFacts m_coeffFacts;  // what the coefficients came from
  view::WaveFacts m_waveFacts;    // the coding of the file read, its path
  view::PassFacts m_passFacts;    // what the last filtering pass counted
  // A long signal's file and the stretch of it the sample buffers hold.
  view::SignalWindow m_signal;
  // The design panel's values as its last design read them, offered the
  // next time it opens.
  CDlgDesign::Settings m_designSettings;
  view::StudyState m_study;   // the wave window, the channel shown, the read-out
  view::ClientArea m_client;  // the size the window paints, and so its scale
  view::FreqZoom m_freqZoom;  // the zoom's history, the log axis, a drag
  // The filter kept for comparison (none at start) and its response, brought
  // up to date with the current one's.
  std::optional<view::ReferenceFilter> m_reference;
  view::ReferenceResponse m_refResponse;
  // The fixed-point dialog's values as OK left them, offered the next time.
  CDlgQuantize::Settings m_quantizeSettings;
  view::PassChoice m_passChoice;      // float or bit-true fixed-point pass
  view::ReferenceOutput m_refOutput;  // the reference's output, while it is played

  // --- Buffers ---------------------------------------------------------------
  // Both allocate two zero-filled channels (the output 1000 elements longer)
  // and release the old ones. False when memory cannot be had: the old
  // buffers then stay as they were.
  bool AllocInputBuffers();
  bool AllocOutputBuffers();

  // --- Signal processing -------------------------------------------------------
  // Sets m_fs [Hz] and m_nyquist, which is always half of it.
  void SetSamplingFrequency(double fs);

  // Fills entries 0..359 of both arrays from m_coeff and m_tapCount.
  void CalcFreqResponse(double* gainDb, double* phase);
  // Filters both input channels into the output buffers; sets m_filtered.
  void FilterWave();
  // The filter in use as a pass over the file reads it: the fixed-point
  // pass with FixedPassActive, else the float taps.
  view::FileFilter FileFilterOf() const;
  // The playback feed of a signal read where it is shown: the input, the
  // output while there is one, and the reference filter's output (float)
  // while a reference is kept.
  std::shared_ptr<view::FileFeed> FileFeedOf() const;
  // Of a signal read where it is shown: reads the stretch around the drawn
  // window into the sample buffers, with the filter's output when
  // `withOutput`. False (the buffers as they were) when the file could not
  // be read; the user has been told.
  bool ReadSignalStretch(bool withOutput);
  // After the window moved: reads the stretch when the buffers do not hold
  // the window.
  void FollowWaveWindow();
  // The signal's frame in element 0 of the sample buffers.
  long long HeldFirst() const { return m_signal.reader ? m_signal.first : 0; }
  // What the pass counts over the whole signal (see m_passFacts): computed
  // over the file for a signal read where it is shown. Empty while the
  // output is not up to date or the file could not be read.
  std::optional<long long> WholePassCount() const;
  // Brings the derived data up to date: while coefficients are loaded, the
  // frequency response (every call) and, when a signal is loaded and the
  // output is out of date, the filter output. Nothing without coefficients.
  void UpdateDerivedData();

  // --- Commands ----------------------------------------------------------------
  void OnFirLoad();
  void OnFirFs();
  // Opens the design panel beside the window, or brings the open one to
  // the front: each pause in the user's changes designs again.
  void OnFirDesign();
  // What the panel's values design at m_fs: a refusal changes nothing; a
  // design becomes the coefficients, as a load would (one step of the undo
  // history), and brings its report.
  CDlgDesign::Outcome DesignFromPanel(const CDlgDesign::Settings& settings);
  // The design panel while it is open, else null.
  CDlgDesign* DesignPanel() const {
    return m_designPanel && m_designPanel->IsOpen() ? m_designPanel.get() : nullptr;
  }
  void OnFirSave();
  // Puts taps into the workspace as loading a file of them would: each
  // rounded to a 32-bit float, the rest of the table 0.0, m_tapCount,
  // m_coeffLoaded set, m_filtered cleared; `sourceName` names them. Taps
  // beyond 400 are not taken. One step of the undo history, named
  // `undoName`.
  void TakeCoefficients(std::span<const double> taps, const std::string& sourceName,
                        const std::string& undoName = "フィルタ設計");
  // What every change of the taps in m_coeff and m_tapCount commits: the
  // flags, the name of their source, and the output that plays.
  void CommitCoefficients(const std::string& sourceName);
  void OnDrawSwitch();
  void OnDrawRange();
  void OnWaveRead();
  void OnWaveWrite();
  void ReadWaveFile();
  void WriteWaveFile();
  void OnDrawChannel();
  // The wave screen's vertical scale: what each format has always drawn at
  // (10000 for 16-bit files), or the file's own full scale, in its units.
  void OnDrawWaveScaleToday();
  void OnDrawWaveScaleFile();
  void SetWaveScale(view::WaveScale scale);
  // The analysis screens: each shows its screen (display modes 3..7). The
  // display dialog has no button for them; choosing one there goes back.
  void OnDrawPhase();
  void OnDrawDelay();
  void OnDrawImpulse();
  void OnDrawStep();
  void OnDrawZeros();
  // Measures the gain in the bands of a dialog and shows the figures.
  void OnDrawMeasure();
  // The loads of the menu commands without their choosers: `path` is what
  // the chooser would have returned. Each ends with a repaint request.
  void LoadCoefficientFile(const std::string& path);
  // Coefficients in other tools' forms (io/CoeffImport.h, io/CoeffExport.h).
  void OnFirImport();
  void OnFirExport();
  // The current screen as a PNG, SVG or PDF file, by the name's extension.
  void OnFileSavePicture();
  // The values of the current screen, at its drawn points, as a CSV file
  // with the columns of tapwright-cli analyze --csv.
  void OnDrawSaveValues();
  // That file's text; none on a screen without values (the start screen,
  // the wave screen before a read).
  std::optional<std::string> ShownValuesCsv();
  // Commits the imported taps as a load does; the message says what was
  // read (after `preface`), or why nothing changed.
  void CommitImport(const std::string& path, const io::CoeffImportResult& imported,
                    const std::string& preface);
  // A coefficient file from outside (the command line, a drop): loaded as
  // the load command loads it when it reads it to its end, else imported;
  // off the window's thread where there is one.
  void LoadGivenCoefficientFile(const std::string& path);
  void CommitGivenCoefficientFile(const std::string& path, io::GivenCoefficientFile&& given);
  // What the window shows after a read off its thread was committed.
  void AfterBackgroundLoad();
  void ReadWavePath(const std::string& path);
  // Loads each file by its content, in order: a RIFF file as WAV, anything
  // else as coefficients. Files that cannot be opened are named in one
  // message box, each with the system's reason, and the others load.
  void LoadFiles(const std::vector<std::string>& paths);

  // --- The reference filter and the undo history -------------------------------
  // Keeps the current taps and what they came from as the reference, drops
  // it, or swaps the two; each is one step of the undo history.
  void OnFirKeepReference();
  void OnFirDropReference();
  void OnFirSwapReference();
  // Undo and redo of the last change of the coefficients or the settings.
  void OnEditUndo();
  void OnEditRedo();
  // Makes `taps` (what they came from: `facts`) the reference, replacing a
  // kept one. Inside ChangeFilter it is part of that change; alone it is a
  // change of its own, undone as 「比較用に保持」.
  void SetReference(std::span<const double> taps, const view::CoeffFacts& facts);
  // Runs `change`, which may change the coefficients and the reference in
  // any number of steps, as one step of the undo history named `undoName`.
  // Changes nested inside it join it. A change that leaves everything as it
  // was is not kept.
  void ChangeFilter(const std::string& undoName, const std::function<void()>& change);
  // The same for the values of the settings dialogs.
  void ChangeSettings(const std::string& undoName, const std::function<void()>& change);
  // The states the history keeps, and putting one back (with a repaint).
  view::FilterState FilterStateOf() const;
  void ApplyFilterState(const view::FilterState& state);
  view::SettingsState SettingsStateOf() const;
  void ApplySettingsState(const view::SettingsState& state);
  const view::CommandHistory& History() const { return m_history; }
  // The pane's name of the reference ("比較: coeff0.txt（10 タップ）"); empty
  // while none is kept.
  std::string ReferenceText() const;

  // --- Fixed point ---------------------------------------------------------------
  // FIRフィルタ → 固定小数点化: the dialog, then QuantizeCurrent with its
  // values and the report in a message box.
  void OnFirQuantize();
  // Makes the taps in use (or, when they are quantised already, the float
  // taps they came from) the integers of `format` as the current taps,
  // q[n] / 2^F exactly, and the float taps the reference, in one step of the
  // undo history. Returns the report: the largest tap error, the taps that
  // overflowed and, where the bands are known, the stopband attenuation
  // lost. Nothing happens (empty) without taps.
  std::string QuantizeCurrent(const dsp::FixedFormat& format);
  // Waveファイル → 固定小数点で処理: switches the pass between float and
  // bit-true fixed point; a float file is refused with a message.
  void OnWaveFixed();
  // Whether the next pass is the fixed-point one: the item is on, the taps
  // are quantised and the file holds integers.
  bool FixedPassActive() const;
  // The fixed-point pass of the quantised taps (with FixedPassActive).
  pass::FixedPass FixedPassOfTaps() const;
  // The bands the taps in use are measured in: a design's own, else those
  // the measure dialog was left with; none when neither is known.
  std::optional<dsp::MeasureRequest> MeasureRequestOfTaps() const;

  // --- The folders and files used last ---------------------------------------
  // Runs the chooser of `kind` in the folder last used for that kind (kept
  // in the user's settings; with none kept the chooser is as it always
  // was) and keeps the chosen file's folder for the next time.
  std::optional<std::string> ChooseFile(view::ChooserKind kind, fw::FileDialogRequest request);
  // The last coefficient or WAV files opened, newest first: at most four.
  std::vector<std::string> RecentFiles(view::ChooserKind kind) const;
  // Puts a file that was opened first in the list of its kind.
  void RememberOpened(view::ChooserKind kind, const std::string& path);
  // Opens entry `index` (0 the newest) of the list of its kind: a
  // coefficient file as a file from outside the menus, a WAV file as the
  // read command reads it.
  void OpenRecentFile(view::ChooserKind kind, std::size_t index);
  static constexpr std::size_t kRecentFiles = 4;
  // The menu items of the lists and the separators above them: shown only
  // while the list holds files; false for other ids.
  bool RecentItemUi(int id, fw::CmdUi& ui) const;

  // --- Reads off the window's thread ------------------------------------------
  // Where the host has a window thread (fw::Host::Tasks), the read and load
  // commands, dropped files and files named at start read on a thread of
  // their own and commit what they read when it arrives; meanwhile the
  // window answers and the status bar tells how far the read has come.
  // Without one (the command line) they read at once.
  void StartWaveRead(const std::string& path);
  void StartCoefficientLoad(const std::string& path);
  // Whether a read runs off the window's thread.
  bool ReadsRunning() const;
  // Esc: drops the reads that run, which change nothing.
  void CancelReads();
  // The reads that run, for the tests to follow.
  const view::BackgroundReads& Reads() const { return m_reads; }
  // The status bar's text of the view: how far the reads have come, else
  // what plays, else none.
  std::string StatusLine() const;
  void ShowStatus();

  // --- Studying the screen -------------------------------------------------------
  // The text of the status bar's message pane with the mouse at client
  // point (x, y): the values of the item drawn nearest the mouse's x in the
  // plot box under it; none outside every box.
  std::optional<std::string> ReadoutAt(int x, int y) const;
  // The text of the pane of loaded files; empty before anything is loaded.
  std::string LoadedFilesText() const;
  // Whether the wave screen with its plots is what the paint shows.
  bool WaveScreenShown() const;
  // Buffer index of the drawn window's first sample.
  long long WaveWindowStart() const;
  // The channel the wave screen shows: 1, or 2 of a stereo file switched to.
  int WaveChannelShown() const;
  // The buffers of the channel the wave screen shows.
  const double* WaveInput() const;
  const double* WaveOutput() const;
  // Moves the window (within the signal) and repaints when it moved.
  void SetWaveStart(long long start);
  // Zooms the wave window to `span` samples (held within 50 and the whole
  // signal), keeping the sample at box position `dx` (0..500) in place;
  // m_waveXStep follows (view/WaveNavigation.h). Repaints.
  void SetWaveSpan(int span, int dx = 0);
  // Whether the window shows more samples than its box has columns: it
  // then draws the envelope of each column.
  bool WaveZoomedOut() const { return m_waveSpan > plot::kWaveWidth; }
  // The envelope of the drawn window, computed when it is out of date:
  // through the file's reader for a signal read where it is shown, from
  // the buffers of one held whole. With `mayWait`, a window wider than
  // view::kDirectEnvelopeSpan on a window with a thread of its own waits
  // for the summaries (view/EnvelopeJob.h) it lacks; without, every
  // column is computed, from the summaries there are and the samples.
  const view::WaveEnvelopeState& WaveEnvelope(bool mayWait = true);
  // The block summaries of a signal read where it is shown
  // (view/EnvelopeJob.h): what the input's and the output's through the
  // current filter are of.
  view::SummaryKey InputSummaryKey() const;
  view::SummaryKey OutputSummaryKey() const;
  // Starts, on a window with a thread of its own, the computation of the
  // first summary the window lacks (the input's, then with `withOutput`
  // the output's) once it is zoomed out beyond view::kSummaryStartSpan;
  // not while that one is computed or Esc stopped it.
  void UpdateEnvelopeSummary(bool withOutput);
  // Esc while a summary is computed: it stops, and is not started again
  // until the window's span changes. False when none was computed.
  bool StopEnvelopeSummary();
  // The line a wave plot waiting for its summary shows: the progress, the
  // stop, or why it could not be computed.
  std::string EnvelopeNotice() const;
  view::EnvelopeSummaries m_envelopeSummaries;
  // The input and output values of signal sample n of the channel shown
  // (the output while it is up to date).
  std::optional<std::pair<double, std::optional<double>>> WaveSampleValues(long long n) const;

  // The scale the client area is drawn at (1 at 640 x 520), and a device
  // pixel of the client area as the logical unit under it.
  plot::ClientScale ClientScaleNow() const;
  int LogicalX(int x) const;
  int LogicalY(int y) const;
  // The scale the frequency screens choose their point count by: the
  // window's on the screen, 1 on a printed page.
  double PointScale(const fw::Surface& surface) const;

  void OnSize(int cx, int cy) override;
  bool OnButtonDown(fw::MouseButton button, int x, int y, unsigned modifiers) override;
  bool OnButtonUp(fw::MouseButton button, int x, int y, unsigned modifiers) override;
  bool OnDoubleClick(int x, int y) override;
  bool OnMouseWheelAt(int notches, int x, int y, unsigned modifiers) override;

  // --- The zoom of the frequency screens -----------------------------------------
  // The response, the continuous phase and the delays (and every later
  // screen over frequency) show m_freqLo..m_freqHi, on a logarithmic axis
  // while 対数周波数軸 is checked. A drag across the plot chooses a range,
  // Ctrl+wheel zooms around the mouse, the right button or Backspace steps
  // back, Home or a double click goes back to 0..m_nyquist; Shift+drag and
  // Shift+wheel set the gain range of the ranges dialog.
  static bool IsFreqScreenMode(int mode) {
    return mode == 0 || mode == kModePhase || mode == kModeDelay || IsSpectrumMode(mode);
  }
  bool FreqScreenShown() const;
  plot::FreqRange FreqRangeNow() const;
  // Whether the response screen draws the 180 grid points of its
  // computation: at the default range, linear, at scale 1.
  bool GridResponsePoints(double scale) const;
  // Sets the range, keeping the one before for a step back; repaints.
  void ZoomFreqTo(double lo, double hi);
  void ZoomFreqBack();
  // 0..m_nyquist without history: what a new read or sampling frequency
  // gives, and Home.
  void ResetFreqZoom();
  void OnDrawLogFreq();
  // The gain range of the response plot set to show top..bottom [dB].
  void ZoomGainTo(double topDb, double bottomDb);
  // The mouse's point arrives in device pixels and is kept in logical units.
  void OnMouseMove(int x, int y) override;
  void OnMouseLeave() override;
  bool OnKeyDown(fw::Key key) override;
  bool OnMouseWheel(int notches) override;
  // Ctrl+wheel on the wave screen at logical (x, y): zooms the window
  // around the sample under the mouse.
  bool OnZoomWheel(int notches, int x, int y);
  fw::ScrollBarState GetHScrollState() const override;
  void OnHScroll(int pos) override;
  void OnDropFiles(const std::vector<std::string>& paths) override;
  bool OnUpdateCmdUi(int id, fw::CmdUi& ui) override;

  // Playback: the input, the filter output (what Wave書き込み writes),
  // stop, and the key that plays or stops the side played last. Choosing
  // the other side while one plays goes on at the same sample.
  void OnWavePlayInput();
  void OnWavePlayOutput();
  void OnWavePlayStop();
  void OnWavePlayToggle();
  // 参照の出力を再生: the output of the reference filter (its float pass);
  // the item is in the menu only while a reference is kept.
  void OnWavePlayReference();
  // Brings the reference's output up to date for the playback while
  // something plays (or `force`), and hands it over; drops it when there is
  // no reference or no signal.
  void SyncReferenceOutput(bool force = false);
  // Starts `side` at frame `first`. False when it could not: after the one
  // message box that says why (no sound device, a refused format).
  bool StartPlayback(io::PlaybackSide side, std::size_t first);
  void StopPlayback();
  // Both sides of the loaded signal as the playback reads them; the output
  // only while it is up to date.
  io::PlaybackSignal PlaybackSignalOf() const;
  // The format of the signal read, as the writer and the playback take it.
  io::WavFormat WaveFormatOf() const;
  const Playback& GetPlayback() const { return m_play.playback; }
  Playback& GetPlayback() { return m_play.playback; }

  bool OnCmdMsg(int id) override;
  // Whether a playback command can be chosen now; empty for other ids.
  std::optional<bool> PlayCommandEnabled(int id) const;
  static std::span<const fw::CommandEntry<CTapwrightView>> CommandTable();

  // --- Painting and printing ----------------------------------------------------
  void OnDraw(fw::Surface& surface) override;
  bool OnPreparePrinting(fw::PrintInfo& info) override;
  void OnBeginPrinting(fw::Surface& surface, fw::PrintInfo& info) override;
  void OnPrint(fw::Surface& surface, fw::PrintInfo& info) override;
  void OnEndPrinting(fw::Surface& surface, fw::PrintInfo& info) override;

  // What the plots draw, gathered from the workspace. A wave plot reads
  // only what `samples` holds: m_frameCount samples for the input buffer,
  // 1000 more for the output buffer while it is up to date, none while it
  // is not (after a new read it may still be the previous signal's).
  plot::FreqPlotInput FreqPlotInputs(const double* gainDb, const double* phase) const;
  plot::CoeffPlotInput CoeffPlotInputs() const;
  plot::WavePlotInput WavePlotInputs(const double* samples) const;

  // The plots of the three screens over the workspace, each relative to the
  // origin it is given: what the paint calls, at the origins of
  // view/ScreenLayout.h.
  void DrawFreqResponse(fw::Surface& surface, int x0, int y0, const double* gainDb,
                        const double* phase);
  // The response at the points of the zoomed, logarithmic or enlarged
  // screen (point scale `scale`): their frequencies [Hz], gain [dB] and
  // phase [rad], of the current filter and of the reference.
  struct ResponsePoints {
    std::vector<double> freqs, gainDb, phase, refGainDb, refPhase;
  };
  ResponsePoints ResponseAtPoints(std::span<const double> freqs) const;
  void DrawFreqResponseAt(fw::Surface& surface, double scale);
  void DrawCoeff(fw::Surface& surface, int a, int b);
  void DrawWave(fw::Surface& surface, int a, int b, const double* samples);
  // The x of the play position on the wave screen, or -1 while nothing
  // plays or the position lies outside the drawn window.
  int PlayLineX() const;
  // Draws the play line across both wave plots where PlayLineX says; not
  // on a printed page.
  void DrawPlayLines(fw::Surface& surface);

  // --- The analysis screens ----------------------------------------------------
  // Display modes 3..7: continuous phase, group delay, impulse and step
  // response, zeros.
  static constexpr int kModePhase = 3, kModeDelay = 4, kModeImpulse = 5, kModeStep = 6,
                       kModeZeros = 7;
  static bool IsAnalysisMode(int mode) { return mode >= kModePhase && mode <= kModeZeros; }
  // The taps in use, h[0..m_tapCount-1].
  std::span<const double> Taps() const;
  // The zeros of the taps in use; computed once for each set of taps.
  const std::vector<std::complex<double>>& ZerosOfTaps() const;
  // The zeros of the reference's taps, computed once for each; none while
  // no reference is kept.
  const std::vector<std::complex<double>>& ZerosOfReference() const;
  // The points of the frequency screens [Hz]: 0 up to m_nyquist at the
  // point scale `scale` (the window's, PointScale).
  std::vector<double> AnalysisFreqs(double scale) const;
  // Draws the analysis screen of m_displayMode.
  void DrawAnalysis(fw::Surface& surface) const;
  // Every screen, drawn in the surface's logical units.
  void PaintScreen(fw::Surface& surface);
  // The read-out of the analysis screen of m_displayMode at (x, y).
  std::optional<std::string> AnalysisReadoutAt(int x, int y) const;
  // The measure dialog's values as OK left them, offered the next time
  // unless a design has been made since.
  struct MeasureChoice {
    int band = 0;               // 0 lowpass, 1 highpass, 2 bandpass, 3 bandstop
    std::vector<double> edges;  // [Hz]
  };
  MeasureChoice m_measure;

  // --- The spectrum screens ------------------------------------------------------
  // Display mode 8: the spectra of the input and of the output of the
  // channel shown, of the whole signal; 9: the same of the wave screen's
  // window. Computed off the window's thread (view/PeriodogramJob.h).
  static constexpr int kModeSpectrum = 8, kModeSpectrumWindow = 9;
  static bool IsSpectrumMode(int mode) {
    return mode == kModeSpectrum || mode == kModeSpectrumWindow;
  }
  void OnDrawSpectrum();
  void OnDrawSpectrumWindow();
  // What the spectra of the screen shown are of; none on another screen or
  // before a signal and coefficients are loaded.
  std::optional<view::SpectrumKey> SpectrumKeyOf() const;
  // Starts the computation of the screen's spectra when those shown or
  // under way are not of SpectrumKeyOf; without a window thread, computes
  // them here and now.
  void UpdateSpectrum();
  // The spectra for the screen: those of the current key, or none while
  // they are computed.
  const view::SpectrumLines* CurrentSpectrum() const;
  const view::SpectrumScreen& Spectrum() const { return m_spectrum; }
  void DrawSpectrumScreen(fw::Surface& surface) const;
  std::optional<std::string> SpectrumReadoutAt(int x, int y) const;
  // The lines the screen draws (those within its frequency range) as CSV in
  // the columns of tapwright-cli spectrum --csv, with the filter's gain at
  // each line; none while the spectra are computed or could not be.
  std::optional<std::string> SpectrumValuesCsv() const;

  CTapwrightDoc* GetDocument() const;

 private:
  // The zeros of the taps they were computed for.
  struct ZeroCache {
    std::vector<double> taps;
    std::vector<std::complex<double>> zeros;
    bool valid = false;
  };
  mutable ZeroCache m_zeroCache;
  mutable ZeroCache m_refZeroCache;
  view::CommandHistory m_history;
  int m_changeDepth = 0;  // ChangeFilter and ChangeSettings calls under way
  // Shows the read-out at the last mouse point in the message pane, or
  // gives the pane back when there is none.
  void ShowReadout();
  void OnPlaybackChange(Playback::Change change);
  // Takes what a coefficient load read, with its messages, and asks for a
  // repaint.
  void CommitCoefficientFile(const std::string& path, io::CoeffFileResult&& file);
  // The reads that run off the window's thread; their results are dropped
  // once the view has gone.
  view::BackgroundReads m_reads;
  view::SpectrumScreen m_spectrum;
  // The design panel, once opened; it closes when the view goes.
  std::unique_ptr<CDlgDesign> m_designPanel;
  // Last, so that the playback stops before the buffers it reads go.
  view::PlayControl m_play;
};
