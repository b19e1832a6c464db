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
//
// The fixed-point pass (dsp/FixedPoint.h) takes the file's samples as the
// integers they are stored as (8-bit ones as v - 128), filters them bit-true
// and holds the outputs to the file's two's-complement range
// [-2^(bits - 1), 2^(bits - 1) - 1]; what it counts is the outputs that range
// held. Float files have no integers to give it and are refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "dsp/FirDesign.h"
#include "dsp/FirFilter.h"
#include "dsp/FixedPoint.h"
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

// The taps and arithmetic of a fixed-point pass.
struct FixedPass {
  std::vector<std::int64_t> q;  // the quantised taps, at most fw::kMaxTaps
  int frac = 15;                // their fraction bits: the output's shift
  dsp::Rounding rounding = dsp::Rounding::NearestAway;
  int accBits = 0;  // 0: an accumulator that never overflows
  dsp::Overflow accOverflow = dsp::Overflow::Saturate;
  bool operator==(const FixedPass&) const = default;
};

// Nothing when a fixed-point pass can filter samples of `coding`, else the
// message that refuses the file.
std::optional<std::string> RefuseFixed(io::SampleCoding coding);

// FilterBuffers for a fixed-point pass over a file of integer `coding`
// (one RefuseFixed does not refuse) and `bitsPerSample`.
long long FilterBuffersFixed(const FixedPass& fixed, int bitsPerSample,
                             std::span<const dsp::FirChannel> channels, std::size_t frames,
                             const dsp::FirOptions& options = {});

}  // namespace pass
