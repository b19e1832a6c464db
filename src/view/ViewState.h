// The view's state beyond the described workspace, in small values grouped
// by what each serves: the facts of the files loaded and of the last pass,
// the study of the screen, the play control. Each starts at the value that
// shows the described screens as they are.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dsp/FixedPoint.h"
#include "fw/Host.h"
#include "fw/Limits.h"
#include "fw/SampleBuffer.h"
#include "fw/View.h"
#include "io/CoeffFile.h"
#include "io/FileKind.h"
#include "io/PlaybackStream.h"
#include "pass/FilterPass.h"
#include "plot/Plots.h"
#include "view/Playback.h"
#include "view/SignalFile.h"

namespace view {

// Where a coefficient load stopped reading and why, from the one read of
// the file (tapwright-cli's info tells it).
struct CoeffStopFacts {
  io::CoeffStop stop = io::CoeffStop::EndOfText;
  std::uint64_t line = 0;  // NotANumber: where the text begins, 1-based
  std::uint64_t column = 0;
  std::string reason;
  int columnsPerLine = 0;  // the numbers stood in rows of this many (see io::CoeffParseResult)
  std::uint64_t columnLines = 0;
  int beyondFloatCount = 0;  // numbers that became +-inf
  bool operator==(const CoeffStopFacts&) const = default;
};

// Taps that are the values q[n] / 2^F of a fixed-point format: the format,
// the integers, and the float taps they were quantised from (what a new
// quantisation starts from again).
struct QuantizedFacts {
  dsp::FixedFormat format;
  std::vector<std::int64_t> q;
  std::vector<double> floatTaps;
  bool operator==(const QuantizedFacts&) const = default;
};

// What the coefficients came from, and where their last load stopped.
struct CoeffFacts {
  // The path of the file loaded last, or the name of the design ("ローパス
  // 窓関数法 Hamming 31 タップ"), for the window to name; empty before either.
  std::string sourceName;
  CoeffStopFacts stop;
  // Set while the taps are a quantisation of float ones; a load or a
  // design brings float taps again.
  std::optional<QuantizedFacts> quantized;
  bool operator==(const CoeffFacts&) const = default;
};

// What the pane adds to the name of quantised taps ("・固定小数点 12 ビット
// （小数部 11 ビット）"); empty for float taps.
std::string QuantizedSuffix(const CoeffFacts& facts);

// The filter kept for comparison: its taps h[0..N-1] and what they came
// from, drawn in grey under the current filter while it is kept.
struct ReferenceFilter {
  std::vector<double> taps;
  CoeffFacts facts;
  bool operator==(const ReferenceFilter&) const = default;
};

// The reference's response, at the points of the current one's.
struct ReferenceResponse {
  std::array<double, fw::kMaxTaps> gainDb{};  // [dB], entries 0..359 used
  std::array<double, fw::kMaxTaps> phase{};   // [rad], entries 0..359 used
};

// Everything a change of the coefficients changes, as the undo history
// keeps it before and after: the taps in use, whether any are loaded, what
// they came from, and the reference.
struct FilterState {
  std::array<double, fw::kMaxTaps> coeff{};
  int tapCount = 0;
  int coeffLoaded = 0;
  CoeffFacts facts;
  std::string coeffFileName;  // the coefficient file chosen last
  // The response as it stood: before the first load nothing has computed
  // it, and undoing that load brings back those values too.
  std::array<double, fw::kMaxTaps> gainDb{};
  std::array<double, fw::kMaxTaps> phase{};
  std::optional<ReferenceFilter> reference;
  bool operator==(const FilterState&) const = default;
};

// The values the settings dialogs set: sampling frequency, display mode,
// plot ranges.
struct SettingsState {
  double fs = 0.0;
  int displayMode = 0;
  double coeffYMax = 0.0;
  int coeffXOffset = 0;
  double freqYMax = 0.0;
  double freqYOffset = 0.0;
  bool operator==(const SettingsState&) const = default;
};

// The file read last, beyond the header fields of the workspace: its path
// and the coding that the write command writes back. The defaults are
// those of plain PCM.
struct WaveFacts {
  std::string sourceName;         // the path read, for the pane of loaded files
  std::uint16_t formatTag = 1;    // 1 PCM, 3 IEEE float, 0xFFFE extensible
  std::uint16_t subFormat = 1;    // 1 PCM or 3 IEEE float (extensible: its GUID's)
  std::uint32_t channelMask = 0;  // speaker positions of an extensible file
  // Of a float file: the sample value at full plot height in the file's own
  // units, 10000 / 32768 (where a 16-bit file has 10000), which takes the
  // place of m_ampFullScale; 0.0 for integer files.
  double floatFullScale = 0.0;
  // The file's own full scale in its units: 128 for 8-bit, 32768 for
  // 16-bit, 2^23 for 24-bit, 2^31 for 32-bit files, 1.0 for float files.
  double fileFullScale = 32768.0;
  // The file as it was read, so that a later read of it (the spectrum) can
  // tell that it is the same; none for a pipe or a device.
  std::optional<io::FileStamp> stamp;
};

// The last filtering pass: a statistic of it and the one message about
// output buffers that could not be had.
struct PassFacts {
  // Outputs the pass counted over both channels: those the clip changed, or
  // of a float file those beyond full scale.
  long long clippedSamples = 0;
  // The user has been told that the output buffers could not be had, for
  // the input buffer `outOfMemoryInput`, so that every paint does not tell
  // again. A WAV read brings a new input buffer; a coefficient load and a
  // pass that succeeds clear the flag.
  bool outOfMemoryShown = false;
  const double* outOfMemoryInput = nullptr;
};

// The kinds of file whose choosers each open in the folder last used for
// their kind; coefficient and WAV files also keep the last ones opened.
enum class ChooserKind { Coefficients, Wave, Picture, Values };

// The wave screen's vertical scale: what each format has always drawn at
// full height (10000 for 16-bit files), or the file's own full scale.
enum class WaveScale { Today, File };
// The envelope of a wave window zoomed out (more samples than columns),
// one column per unit of the box, as computed for the window, channel and
// output it names; cleared whenever the signal or its output changes.
struct WaveEnvelopeState {
  long long first = -1;  // the window's first sample; -1: none computed
  int span = 0;
  int channel = 0;
  bool withOutput = false;
  std::vector<plot::WaveColumn> in, out;
  // The plot waits for its summary: no trace, the notice in its place.
  bool inWaiting = false, outWaiting = false;
  void Clear() { first = -1; }
};

// Studying the screen: the wave window moved over the signal, the channel
// shown, and the read-out under the mouse.
struct StudyState {
  int waveStart = 0;                         // the window's first sample past m_waveStartPct's
  int waveChannel = 1;                       // channel the wave screen shows: 1 or 2
  WaveScale waveScale = WaveScale::Today;    // the wave screen's vertical scale
  int coeffShown = 100;                      // coefficients the coefficient screen shows
  std::optional<std::pair<int, int>> mouse;  // last point in the view
  std::optional<std::string> readoutShown;   // what the message pane shows of ours
  WaveEnvelopeState envelope;                // of the window zoomed out
};

// The reference filter's output over the signal read, for playing it: the
// float pass of the reference's taps, made while something plays and kept
// until the taps or the signal change.
struct ReferenceOutput {
  SampleBuffer left;
  SampleBuffer right;
  std::vector<double> taps;  // the taps it was made with
  bool valid = false;
};

// The client area the window paints: its screens are drawn at the scale
// of its size (plot::ScaleOfClient), 1 at the size the window opens with.
struct ClientArea {
  int width = fw::kClientWidth;  // [pixels]
  int height = fw::kClientHeight;
};

// The zoom of the frequency screens beyond the range itself (the
// workspace's m_freqLo and m_freqHi): the ranges it stepped from, the
// logarithmic axis, and a drag across the plot under way.
struct FreqZoom {
  std::vector<std::pair<double, double>> back;  // earlier ranges [Hz], the latest last
  bool log = false;                             // 対数周波数軸: off
  struct Drag {
    int x = 0;  // where the button went down [logical units]
    int y = 0;
    bool gain = false;  // Shift held: the gain axis
  };
  std::optional<Drag> drag;
};

// How the filter pass works: in floating point, as described, or (with
// quantised taps and an integer file) bit-true as fixed-point hardware does.
struct PassChoice {
  bool fixedPoint = false;  // Waveファイル → 固定小数点で処理
};

// The play commands' state: the one playback, the side Space plays (the
// input until the output has been played) and the play line as last
// painted.
struct PlayControl {
  explicit PlayControl(fw::Host& host) : playback(host) {}
  Playback playback;
  io::PlaybackSide lastPlayed = io::PlaybackSide::Input;
  int paintedLineX = -1;  // x on the screen, -1 for none
};

}  // namespace view
