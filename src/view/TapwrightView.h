// The view: the whole workspace of Tapwright and every command of the
// program. UpdateDerivedData is the one place where the frequency response
// and the filter output are brought up to date; painting, the write command
// and the command line call it.
//
// The members are public, in the order the workspace declares them, so that
// tests and the command line can look at every one of them.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "fw/Command.h"
#include "fw/Host.h"
#include "fw/SampleBuffer.h"
#include "fw/Surface.h"
#include "fw/View.h"
#include "io/CoeffFile.h"
#include "io/PlaybackStream.h"
#include "pass/FilterPass.h"
#include "plot/Plots.h"
#include "view/Playback.h"

class CTapwrightDoc;

class CTapwrightView : public fw::View {
 public:
  explicit CTapwrightView(fw::Host& host);
  ~CTapwrightView() override;

  // --- Workspace -----------------------------------------------------------
  int m_coeffXOffset;                           // first coefficient shown: 0..300
  int m_inAllocated;                            // flag: the input buffers exist
  int m_outAllocated;                           // flag: the output buffers exist
  SampleBuffer m_inL;                           // input, channel 1: m_frameCount samples
  SampleBuffer m_inR;                           // input, channel 2 (0.0 for mono)
  SampleBuffer m_outL;                          // output, channel 1: m_frameCount + 1000
  SampleBuffer m_outR;                          // output, channel 2
  int m_waveSpan;                               // samples drawn by a wave plot: 500
  int m_waveXStep;                              // units between drawn samples: 1
  int m_waveStartPct;                           // start of the drawn stretch [%]: 0
  int m_waveStart;                              // window's first sample past that start: 0
  int m_waveChannel;                            // channel the wave screen shows: 1 or 2
  int m_ampFullScale;                           // sample value at full plot height
  short m_channels;                             // from the WAV header
  int m_sampleRate;                             // [Hz], from the WAV header
  short m_bitsPerSample;                        // from the WAV header
  int m_dataBytes;                              // data chunk size [bytes]
  short m_blockAlign;                           // [bytes per frame]
  short m_bytesPerSample;                       // m_bitsPerSample / 8
  int m_byteRate;                               // [bytes per second]
  int m_frameCount;                             // samples per channel
  int m_displayMode;                            // 0 response, 1 coefficients, else waves
  int m_coeffLoaded;                            // flag: a coefficient file was read
  int m_waveLoaded;                             // flag: a WAV file was read
  int m_filtered;                               // flag: the output is up to date
  std::string m_coeffFileName;                  // coefficient file chosen last
  std::array<double, pass::kMaxTaps> m_coeff;   // h[0..399]; 0.0 from m_tapCount on
  std::array<double, pass::kMaxTaps> m_gainDb;  // [dB], entries 0..359 used
  std::array<double, pass::kMaxTaps> m_phase;   // [rad], entries 0..359 used
  double m_freqYMax;                            // gain span below the reference [dB]
  double m_freqYOffset;                         // gain at the reference line [dB]
  double m_nyquist;                             // always m_fs / 2.0 [Hz]
  double m_coeffYMax;                           // coefficient at full plot height
  int m_tapCount;                               // coefficients in use: 0..400
  double m_pi;                                  // 3.14159, the grid's value of pi
  double m_fs;                                  // sampling frequency [Hz]
  // The path of the WAV file read last, for the pane of loaded files.
  std::string m_waveSourceName;
  // Output samples that the clip changed in the last filtering pass, over
  // both channels: a statistic of that pass, not part of the saved state.
  long long m_clippedSamples = 0;
  // Where the last coefficient load stopped reading and why, from the one
  // read of the file (tapwright-cli's info tells it): a fact of that read,
  // not part of the saved state.
  struct CoeffStopFacts {
    io::CoeffStop stop = io::CoeffStop::EndOfText;
    std::uint64_t line = 0;  // NotANumber: where the text begins, 1-based
    std::uint64_t column = 0;
    std::string reason;
    int columnsPerLine = 0;  // the numbers stood in rows of this many (see io::CoeffParseResult)
    std::uint64_t columnLines = 0;
    int beyondFloatCount = 0;  // numbers that became +-inf
  };
  CoeffStopFacts m_coeffStopFacts;
  // The coding of the file that was read, beyond m_bitsPerSample, which the
  // write command writes back; the defaults are those of plain PCM.
  std::uint16_t m_formatTag = 1;    // 1 PCM, 3 IEEE float, 0xFFFE extensible
  std::uint16_t m_subFormat = 1;    // 1 PCM or 3 IEEE float (extensible: its GUID's)
  std::uint32_t m_channelMask = 0;  // speaker positions of an extensible file
  // Of a float file: the sample value at full plot height in the file's own
  // units, 10000 / 32768 (where a 16-bit file has 10000), which takes the
  // place of m_ampFullScale; 0.0 for integer files.
  double m_floatFullScale = 0.0;
  // What the coefficients came from, for the window to name: the path of
  // the file loaded last, or the name of the design ("ローパス 窓関数法
  // Hamming 31 タップ"); empty before either.
  std::string m_coeffSourceName;
  // The design dialog's values as OK left them, offered the next time.
  int m_designBand = 0;    // 0 lowpass, 1 highpass, 2 bandpass, 3 bandstop
  int m_designMethod = 2;  // a CDlgDesign::Method: Hamming window
  int m_designTaps = 31;
  std::vector<double> m_designEdges{2000.0};  // [Hz]
  double m_designBeta = 5.0;
  double m_designTransition = 500.0;  // [Hz]
  double m_designRipple = 0.0;        // [dB]
  double m_designAtten = 0.0;         // [dB]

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
  // Brings the derived data up to date: while coefficients are loaded, the
  // frequency response (every call) and, when a signal is loaded and the
  // output is out of date, the filter output. Nothing without coefficients.
  void UpdateDerivedData();

  // --- Commands ----------------------------------------------------------------
  void OnFirLoad();
  void OnFirFs();
  void OnFirDesign();
  void OnFirSave();
  // Puts taps into the workspace as loading a file of them would: each
  // rounded to a 32-bit float, the rest of the table 0.0, m_tapCount,
  // m_coeffLoaded set, m_filtered cleared; `sourceName` names them. Taps
  // beyond 400 are not taken.
  void TakeCoefficients(std::span<const double> taps, const std::string& sourceName);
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
  // The loads of the menu commands without their choosers: `path` is what
  // the chooser would have returned. Each ends with a repaint request.
  void LoadCoefficientFile(const std::string& path);
  // Coefficients in other tools' forms (io/CoeffImport.h, io/CoeffExport.h).
  void OnFirImport();
  void OnFirExport();
  // Imports the file and commits its taps as a load does; the message says
  // what was read (after `preface`), or why nothing changed.
  void ImportCoefficientFile(const std::string& path, const std::string& preface);
  // A coefficient file from outside (the command line, a drop): loaded as
  // the load command loads it when it reads it to its end, else imported.
  void LoadGivenCoefficientFile(const std::string& path);
  void ReadWavePath(const std::string& path);
  // Loads each file by its content, in order: a RIFF file as WAV, anything
  // else as coefficients.
  void LoadFiles(const std::vector<std::string>& paths);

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
  // The buffers of the channel the wave screen shows.
  const double* WaveInput() const;
  const double* WaveOutput() const;
  // Moves the window (within the signal) and repaints when it moved.
  void SetWaveStart(long long start);

  void OnMouseMove(int x, int y) override;
  void OnMouseLeave() override;
  bool OnKeyDown(fw::Key key) override;
  bool OnMouseWheel(int notches) override;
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
  // Starts `side` at frame `first`. False when it could not: after the one
  // message box that says why (no sound device, a refused format).
  bool StartPlayback(io::PlaybackSide side, std::size_t first);
  void StopPlayback();
  // Both sides of the loaded signal as the playback reads them; the output
  // only while it is up to date.
  io::PlaybackSignal PlaybackSignalOf() const;
  // The format of the signal read, as the writer and the playback take it.
  io::WavFormat WaveFormatOf() const;
  const Playback& GetPlayback() const { return m_playback; }
  Playback& GetPlayback() { return m_playback; }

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

  // The plots over the workspace, each relative to the origin it is given.
  void DrawFreqResponse(fw::Surface& surface, int x0, int y0, const double* gainDb,
                        const double* phase);
  void DrawCoeff(fw::Surface& surface, int a, int b);
  void DrawWave(fw::Surface& surface, int a, int b, const double* samples);
  // The x of the play position on the wave screen, or -1 while nothing
  // plays or the position lies outside the drawn window.
  int PlayLineX() const;
  // Draws the play line across both wave plots where PlayLineX says; not
  // on a printed page.
  void DrawPlayLines(fw::Surface& surface);

  CTapwrightDoc* GetDocument() const;

 private:
  // The user has been told that the output buffers could not be had, for
  // the input buffer m_outOfMemoryInput, so that every paint does not tell
  // again. A WAV read brings a new input buffer; a coefficient load and a
  // pass that succeeds clear the flag.
  bool m_outOfMemoryShown = false;
  const double* m_outOfMemoryInput = nullptr;

  // Shows the read-out at the last mouse point in the message pane, or
  // gives the pane back when there is none.
  void ShowReadout();
  std::optional<std::pair<int, int>> m_mouse;  // last point in the view
  std::optional<std::string> m_readoutShown;   // what the pane shows of ours
  void OnPlaybackChange(Playback::Change change);
  // The side that Space plays; the input until the output has been played.
  io::PlaybackSide m_lastPlayed = io::PlaybackSide::Input;
  // The x of the play line on the screen as last painted, -1 for none.
  int m_paintedPlayLineX = -1;
  // Last, so that it stops before the buffers it reads go.
  Playback m_playback;
};
