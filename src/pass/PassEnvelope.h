// Work over long stretches of the pass, read through a PassReader in
// blocks (memory follows the blocks and the threads, not the stretch), cut
// into pieces that threads of their own read side by side: the envelope of
// a wave window zoomed out (the minimum and maximum of the samples of each
// pixel column, input and output, as audio editors draw it), the block
// extremes that let a wide window's envelope read only the samples of the
// blocks its columns cut, and what the pass counts over the whole signal.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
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

// The extremes of one side of a signal, the input or the output through
// one filter, block by block: the least and the greatest sample of each
// block of BlockFrames() frames of each channel (NaNs passed over, as the
// envelope passes them), and the same of each group of kSummaryGroupBlocks
// blocks. Built once over the whole signal by SummariseSignal; an envelope
// then takes the blocks a column holds whole from here.
inline constexpr std::size_t kSummaryBlockFrames = 1024;
inline constexpr std::size_t kSummaryGroupBlocks = 64;

class EnvelopeSummary {
 public:
  std::size_t Frames() const { return m_frames; }  // of the signal: the reader's FrameCount()
  std::size_t BlockFrames() const { return m_blockFrames; }
  std::size_t Blocks() const { return m_blocks; }
  bool HasChannel(int channel) const { return channel == 1 || m_channels == 2; }
  // The extremes of blocks [b0, b1) of `channel` (1 or 2) taken into lo and
  // hi in the order of the frames, as a loop over their samples takes them.
  void Take(int channel, std::size_t b0, std::size_t b1, double& lo, double& hi) const;
  std::size_t Bytes() const;  // the memory it holds

 private:
  friend struct SummaryBuilder;
  std::size_t m_frames = 0;
  std::size_t m_blockFrames = kSummaryBlockFrames;
  std::size_t m_blocks = 0;
  int m_channels = 1;
  // [channel][block], and [channel][group].
  std::array<std::vector<double>, 2> m_lo, m_hi, m_groupLo, m_groupHi;
};

struct SummaryRequest {
  const PassTaps* taps = nullptr;  // the output's filter; null: the input
  std::size_t blockFrames = kSummaryBlockFrames;
  unsigned threads = 0;  // 0: one per core this process may use
  // Told of every stretch done (its frames), from any of the threads;
  // returns false to stop the work. May be empty.
  std::function<bool(std::size_t)> advanced;
};

struct SummaryResult : io::Outcome {
  EnvelopeSummary summary;
  bool stopped = false;  // `advanced` stopped it: the summary is not whole
};
SummaryResult SummariseSignal(const PassReader& reader, const SummaryRequest& request);

struct EnvelopeRequest {
  std::size_t first = 0;    // the window's first frame
  std::size_t span = 0;     // frames of the window, >= columns
  std::size_t columns = 0;  // pixel columns
  int channel = 1;          // 1 or 2
  // The filter of the output; null for the input alone.
  const PassTaps* taps = nullptr;
  unsigned threads = 0;  // 0: one per core this process may use
  // The summary of the input, and with taps that of the output through
  // them, of this reader's signal: a column then reads only the samples of
  // the blocks it cuts, and takes the others' extremes from the
  // summaries, which gives the very same columns. Used only when each
  // side asked for has one that covers the channel; else every sample is
  // read.
  const EnvelopeSummary* inputSummary = nullptr;
  const EnvelopeSummary* outputSummary = nullptr;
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
