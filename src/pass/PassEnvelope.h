// Work over long stretches of the pass, read through a PassReader in
// blocks (memory follows the blocks and the threads, not the stretch), cut
// into pieces that threads of their own read side by side: the envelope of
// a wave window zoomed out (the minimum and maximum of the samples of each
// pixel column, input and output, as audio editors draw it), and what the
// pass counts over the whole signal.
#pragma once

#include <cstddef>
#include <limits>
#include <vector>

#include "io/Outcome.h"
#include "pass/PassReader.h"

namespace pass {

// The samples of one column of a channel. `inCount`/`outCount` tell how
// many samples the column has of each (0: none, the column lies past the
// end). NaNs are counted but passed over in the minimum and maximum, which
// stay +inf and -inf (min > max) while the column has no number.
struct EnvelopeColumn {
  double inMin = kNoMin, inMax = kNoMax;
  double outMin = kNoMin, outMax = kNoMax;
  std::size_t inCount = 0, outCount = 0;
  static constexpr double kNoMin = std::numeric_limits<double>::infinity();
  static constexpr double kNoMax = -std::numeric_limits<double>::infinity();
};

struct EnvelopeRequest {
  std::size_t first = 0;    // the window's first frame
  std::size_t span = 0;     // frames of the window, >= columns
  std::size_t columns = 0;  // pixel columns
  int channel = 1;          // 1 or 2
  // The filter of the output; null for the input alone.
  const PassTaps* taps = nullptr;
  unsigned threads = 0;  // 0: one per core this process may use
};

// Column c holds frames [first + c*span/columns, first + (c+1)*span/columns)
// (integer division). Input samples are those of frames before the reader's
// FrameCount(); output samples run on kOutputMargin frames behind it as
// 0.0, as the output buffers of the whole-signal pass do.
struct EnvelopeResult : io::Outcome {
  std::vector<EnvelopeColumn> columns;
};
EnvelopeResult WaveEnvelope(const PassReader& reader, const EnvelopeRequest& request);

// What FilterBuffers counts over every output of the signal (both
// channels): the clipped outputs, or a float file's outputs beyond full
// scale.
struct CountResult : io::Outcome {
  long long counted = 0;
};
CountResult CountWholePass(const PassReader& reader, const PassTaps& taps, unsigned threads = 0);

}  // namespace pass
