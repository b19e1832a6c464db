// The rules of the filter pass, written once for the window's pass over
// whole buffers and for the streamed pass of the command line:
//
// - at most fw::kMaxTaps taps; a count beyond is cut to it, a negative one sums
//   no tap;
// - integer outputs are clipped to +-(2^(bits - 1) - 1), the largest value
//   of the file's samples (see dsp::OutputLimit);
// - float outputs are not clipped; what is counted of them is the values
//   beyond full scale (+-1.0), which the window reports as it reports the
//   clipped samples of an integer file;
// - the output buffers of a whole-buffer pass are kOutputMargin samples
//   longer than the signal: the zeros behind it, which the pass leaves
//   alone.
#pragma once

#include <cstddef>
#include <span>

#include "dsp/FirDesign.h"
#include "dsp/FirFilter.h"
#include "fw/Limits.h"
#include "fw/SampleBuffer.h"
#include "io/CoeffFile.h"
#include "io/WavSamples.h"

namespace pass {

// Zeros behind the output signal of a whole-buffer pass [samples].
inline constexpr int kOutputMargin = kOutputMarginSamples;

// The clip limit of a pass whose output is written in `coding` with
// `bitsPerSample` bits: infinity for a float coding, else
// dsp::OutputLimit(bitsPerSample).
double ClipLimit(io::SampleCoding coding, int bitsPerSample);

// Filters `frames` frames of each channel through h[0..tapCount-1]
// (tapCount held to 0..fw::kMaxTaps) under the rules above. Returns what the
// window counts: for a float coding the outputs beyond full scale, else the
// outputs that the clip changed, over all channels.
long long FilterBuffers(const double* h, int tapCount, io::SampleCoding coding, int bitsPerSample,
                        std::span<const dsp::FirChannel> channels, std::size_t frames,
                        const dsp::FirOptions& options = {});

}  // namespace pass
