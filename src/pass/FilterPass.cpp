/*
 * Runs the FIR filter over whole buffers, in floating point or bit-true fixed point, and returns
 * how many outputs were out of range. Both paths hold the tap count to kMaxTaps before handing the
 * work to dsp. Integer codings report clipped outputs, float codings those beyond full scale.
 * Callers of the fixed path ask RefuseFixed first, because FilterBuffersFixed does not look at the
 * coding.
 */
#include "pass/FilterPass.h"

#include <algorithm>
#include <limits>

namespace pass {

double ClipLimit(io::SampleCoding coding, int bitsPerSample) {
  return io::IsFloatCoding(coding) ? std::numeric_limits<double>::infinity()
                                   : dsp::OutputLimit(bitsPerSample);
}

long long FilterBuffers(const double* h, int tapCount, io::SampleCoding coding, int bitsPerSample,
                        std::span<const dsp::FirChannel> channels, std::size_t frames,
                        const dsp::FirOptions& options) {
  const long long clipped =
      dsp::FilterAndClip(h, std::clamp(tapCount, 0, kMaxTaps), ClipLimit(coding, bitsPerSample),
                         channels, frames, options);
  // An infinite limit clips no float output, so those are counted in a second scan of the finished
  // buffers.
  if (!io::IsFloatCoding(coding)) return clipped;
  long long beyond = 0;
  for (const dsp::FirChannel& channel : channels) {
    beyond += io::CountBeyondFullScale(coding, channel.output, frames);
  }
  return beyond;
}

std::optional<std::string> RefuseFixed(io::SampleCoding coding) {
  if (io::IsFloatCoding(coding) || coding == io::SampleCoding::None) {
    return "浮動小数点のWAVファイルは固定小数点で処理できません。";
  }
  return std::nullopt;
}

long long FilterBuffersFixed(const FixedPass& fixed, int bitsPerSample,
                             std::span<const dsp::FirChannel> channels, std::size_t frames,
                             const dsp::FirOptions& options) {
  dsp::FixedFir fir;
  fir.q = std::span(fixed.q.data(), std::min<std::size_t>(fixed.q.size(), kMaxTaps));
  fir.frac = fixed.frac;
  fir.rounding = fixed.rounding;
  fir.accBits = fixed.accBits;
  fir.accOverflow = fixed.accOverflow;
  fir.outputBits = bitsPerSample;
  return dsp::FilterFixed(fir, channels, frames, options);
}

}  // namespace pass
