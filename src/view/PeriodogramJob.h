// The spectra of the spectrum screen, computed off the window's thread.
//
// They are the spectra of `tapwright-cli spectrum` (pass/PeriodogramPass.h):
// the WAV file the window read is read again, streamed, and filtered by the
// streamed pass, whose output is what "Wave書き込み" writes from the window's
// own; so the screen's figures are the command line's, and they cost the
// memory of the pass whatever the file's length. A part of the signal (the
// window item's) is read from where it begins, behind the frames its taps
// reach (pass::SpectrumOfRange), with the same figures. The file must be the one
// read: a file changed since (another stamp, io::FileStamp) or one that
// cannot be read again (a pipe, a device) gives a reason in place of the
// spectra.
//
// One computation runs at a time (a ReadSlot): a newer one cancels the one
// before, and the window's thread never waits for it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dsp/Welch.h"
#include "io/FileKind.h"
#include "pass/FilterPass.h"
#include "pass/PassReader.h"
#include "view/BackgroundRead.h"

namespace view {

// What the spectra are of: the file as it was read, the taps, the channel,
// the range of frames, the transform's size.
struct SpectrumKey {
  std::string path;
  std::optional<io::FileStamp> stamp;  // none: the file cannot be read again
  // A stream read from its copy where it is shown (SignalFile.h): the
  // copy is read in place of `path`.
  std::shared_ptr<const pass::PassReader> copy;
  std::vector<double> taps;  // at least one (a filter of none outputs silence)
  // The bit-true pass of quantised taps, in place of the float one, when the
  // window filters so (固定小数点で処理).
  std::optional<pass::FixedPass> fixed;
  int channel = 0;         // 0: the left (or only) channel, 1: the right
  std::uint64_t from = 0;  // the frames [from, from + frames)
  std::uint64_t frames = 0;
  int nfft = dsp::kWelchDefaultSize;
  // The reference filter's taps, whose output spectrum is computed too;
  // empty while none is kept.
  std::vector<double> refTaps;
  bool operator==(const SpectrumKey&) const = default;
};

// The spectra of a key: 10 log10 P[k] of the input and of the output
// [dBFS], k = 0..nfft/2 (-inf where P is 0); or, when they could not be
// computed, the reason for the user (one line), the levels empty.
struct SpectrumLines {
  SpectrumKey key;
  std::vector<double> inputDb;
  std::vector<double> outputDb;
  std::vector<double> refOutputDb;  // of the reference's output; empty without one
  std::string failure;
};

// Computes the spectra of `key` on the calling thread. With a `job`, the
// read tells it how far it has come and stops when it is cancelled.
SpectrumLines ComputeSpectrum(const SpectrumKey& key, ReadJob* job);

// The spectrum screen's line while its spectra are computed: "スペクトル計算中
// NAME 12.3 MB / 105.8 MB".
std::string SpectrumProgressText(const ReadJob& job);

// The spectrum screen's computation and its last result.
struct SpectrumScreen {
  ReadSlot slot;
  std::optional<SpectrumKey> asked;    // the key of the computation started last
  std::optional<SpectrumLines> lines;  // the last that arrived
  int notedPercent = -1;               // of the progress last painted
};

}  // namespace view
