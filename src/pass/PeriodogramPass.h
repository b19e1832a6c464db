// The power spectra of a WAV input and of the file the filter writes from
// it, streamed: the input is read block by block, and the output is the
// streamed filter pass's own (StreamPass.h), decoded from the bytes it
// writes as they come, so neither signal is held. The memory is that of
// the filter pass and of two spectra (dsp/Welch.h), whatever the length.
//
// Samples are taken in full-scale units: 8-bit (v - 128) / 128, 16-bit
// v / 32768, 24-bit v / 2^23, 32-bit v / 2^31, floats as stored; the
// output as "Wave書き込み" writes it (after its limit and its conversion to
// the file's coding), scaled the same way. A file that ends before its
// data size is padded with silence, as the window reads it.
#pragma once

#include <cstdint>
#include <vector>

#include "io/Outcome.h"
#include "io/WatchedSource.h"
#include "io/WavOpen.h"
#include "pass/PassReader.h"
#include "pass/StreamPass.h"

namespace pass {

struct SpectrumRequest {
  int nfft = 4096;  // dsp::IsWelchSize
  int channel = 0;  // 0: the left (or only) channel, 1: the right
  // The frames [from, from + frames) of the input and of the whole file's
  // output as written, within layout.frameCount.
  std::uint64_t from = 0;
  std::uint64_t frames = 0;
  // The filter; none (tapCount 0): the input's spectrum only.
  const double* taps = nullptr;
  int tapCount = 0;
};

struct SpectrumResult : io::Outcome {
  std::vector<double> input;   // P[k], k = 0..nfft/2
  std::vector<double> output;  // the same of the output; empty without taps
  long long segments = 0;      // segments averaged (a padded one counts)
  // As StreamResult: the data there were; fewer bytes than the layout
  // says when the file or stream ended early.
  std::uint64_t dataBytesFound = 0;
};

// The full-scale unit of a coding: 128, 32768, 2^23, 2^31, or 1 for floats.
double FullScaleUnit(io::SampleCoding coding);

// Reads the samples of `input` (header Ok, source at the first sample) and
// computes the spectra of `request`. Fails as FilterStream fails (with its
// refusal of the signal when the output cannot be written), or with
// NoResources when the spectra's memory cannot be had.
SpectrumResult SpectrumStream(io::WavInput& input, const SpectrumRequest& request,
                              const StreamOptions& options = {});

// The same spectra of the file `reader` reads, computed from the range
// alone: the input is read from the range's first frame, behind the frames
// its taps reach (pass::PassReader), so the cost follows the range and not
// where it lies in the file, and every figure is SpectrumStream's bit for
// bit (the output sums the same products in the same order, and goes
// through the same limit and coding as the file written). `fixed`: the
// fixed-point pass in place of request.taps (a float file is refused as
// Unsupported). `watch`, when given, is told the bytes of the range read
// and ends the read when cancelled (ReadError, io::kReadCancelled).
SpectrumResult SpectrumOfRange(const PassReader& reader, const SpectrumRequest& request,
                               const FixedPass* fixed = nullptr, io::ReadWatch* watch = nullptr);

}  // namespace pass
