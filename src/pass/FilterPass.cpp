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
      dsp::FilterAndClip(h, std::clamp(tapCount, 0, fw::kMaxTaps), ClipLimit(coding, bitsPerSample),
                         channels, frames, options);
  if (!io::IsFloatCoding(coding)) return clipped;
  long long beyond = 0;
  for (const dsp::FirChannel& channel : channels) {
    beyond += io::CountBeyondFullScale(coding, channel.output, frames);
  }
  return beyond;
}

}  // namespace pass
