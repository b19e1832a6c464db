/*
 * Reduces a signal, and its filtered output when taps are given, to minimum and maximum values,
 * and counts the outputs a whole pass reports. Work is split into pieces that threads take in
 * turn; each piece writes its own slots, and the results are joined after the threads end.
 * SummariseSignal stores extremes per block and per group of blocks. WaveEnvelope can then read
 * just the samples at column edges and take the rest from those summaries. Without usable
 * summaries it streams each frame in view.
 */
#include "pass/PassEnvelope.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <new>
#include <system_error>
#include <thread>
#include <utility>

#include "dsp/FirFilter.h"

namespace pass {

namespace {

constexpr std::size_t kBlockFrames = 65536;
constexpr unsigned kPiecesPerThread = 4;

// Runs work(p) for p = 0..pieces-1 on `threads` threads (the calling one
// among them), each taking the next piece left.
void RunPieces(std::size_t pieces, unsigned threads, const std::function<void(std::size_t)>& work) {
  std::atomic<std::size_t> next{0};
  const auto loop = [&] {
    for (std::size_t p = next++; p < pieces; p = next++) work(p);
  };
  std::vector<std::thread> started;
  for (unsigned t = 1; t < threads; ++t) {
    try {
      started.emplace_back(loop);
    } catch (const std::system_error&) {
      break;  // fewer threads: the ones there are take every piece
    }
  }
  loop();
  // The threads use next, loop and the caller's work by reference, so they must end before this
  // returns.
  for (std::thread& t : started) t.join();
}

// A NaN fails both comparisons: it is counted, not taken.
void Add(double v, double& lo, double& hi, std::size_t& count) {
  if (v < lo) lo = v;
  if (v > hi) hi = v;
  ++count;
}

// The extremes of a later stretch taken into those of the one before it.
void Extend(double lo, double hi, double& intoLo, double& intoHi) {
  // Strict comparisons keep the earlier value on a tie, such as 0.0 against -0.0, so taking
  // stretches in frame order matches a sample-by-sample scan.
  if (lo < intoLo) intoLo = lo;
  if (hi > intoHi) intoHi = hi;
}

void Merge(const EnvelopeColumn& later, EnvelopeColumn& into) {
  Extend(later.inMin, later.inMax, into.inMin, into.inMax);
  Extend(later.outMin, later.outMax, into.outMin, into.outMax);
  into.inCount += later.inCount;
  into.outCount += later.outCount;
}

// Where the blocks of a summary fall in a column of frames [a, b): the
// blocks [w0, w1) lie in it whole (none when w0 == w1); the frames
// [a, headEnd) before them and [tailBegin, b) after them are read.
struct ColumnCut {
  std::size_t a = 0, b = 0;
  std::size_t headEnd = 0, tailBegin = 0;
  std::size_t w0 = 0, w1 = 0;
};

}  // namespace

// Widens lo and hi by blocks [b0, b1) instead of resetting them, so a caller can carry extremes
// over from earlier frames. Channel 2 of a mono summary reads the first channel.
void EnvelopeSummary::Take(int channel, std::size_t b0, std::size_t b1, double& lo,
                           double& hi) const {
  const std::size_t ch = channel == 2 && m_channels == 2 ? 1 : 0;
  const std::vector<double>& blockLo = m_lo[ch];
  const std::vector<double>& blockHi = m_hi[ch];
  const std::vector<double>& groupLo = m_groupLo[ch];
  const std::vector<double>& groupHi = m_groupHi[ch];
  b1 = std::min(b1, m_blocks);
  for (std::size_t b = b0; b < b1;) {
    // A group replaces its blocks only when it starts here and ends within b1. Were a group 64
    // blocks, [60, 200) would take blocks 60 to 63, two groups, then blocks 192 to 199.
    if (b % kSummaryGroupBlocks == 0 && b + kSummaryGroupBlocks <= b1) {
      const std::size_t g = b / kSummaryGroupBlocks;
      Extend(groupLo[g], groupHi[g], lo, hi);
      b += kSummaryGroupBlocks;
    } else {
      Extend(blockLo[b], blockHi[b], lo, hi);
      ++b;
    }
  }
}

std::size_t EnvelopeSummary::Bytes() const {
  std::size_t bytes = 0;
  for (std::size_t ch = 0; ch < 2; ++ch) {
    bytes += (m_lo[ch].capacity() + m_hi[ch].capacity() + m_groupLo[ch].capacity() +
              m_groupHi[ch].capacity()) *
             sizeof(double);
  }
  return bytes;
}

struct SummaryBuilder {
  static SummaryResult Build(const PassReader& reader, const SummaryRequest& request);
};

// Streams the signal once and keeps one minimum and maximum per block and channel, of the output
// when taps are given and of the input otherwise. Groups are folded from the finished blocks at
// the end.
SummaryResult SummaryBuilder::Build(const PassReader& reader, const SummaryRequest& request) {
  SummaryResult result;
  EnvelopeSummary& s = result.summary;
  const std::size_t frames = reader.FrameCount();
  const std::size_t block = std::max<std::size_t>(request.blockFrames, 1);
  s.m_frames = frames;
  s.m_blockFrames = block;
  // Rounded up so that a short last block counts: 1000 frames in blocks of 256 make 4, the last of
  // 232 frames.
  s.m_blocks = frames / block + (frames % block != 0 ? 1 : 0);
  s.m_channels = reader.Layout().format.channels == 2 ? 2 : 1;
  const auto channels = static_cast<std::size_t>(s.m_channels);
  const std::size_t groups =
      s.m_blocks / kSummaryGroupBlocks + (s.m_blocks % kSummaryGroupBlocks != 0 ? 1 : 0);
  try {
    for (std::size_t ch = 0; ch < channels; ++ch) {
      s.m_lo[ch].assign(s.m_blocks, EnvelopeColumn::kNoMin);
      s.m_hi[ch].assign(s.m_blocks, EnvelopeColumn::kNoMax);
      s.m_groupLo[ch].assign(groups, EnvelopeColumn::kNoMin);
      s.m_groupHi[ch].assign(groups, EnvelopeColumn::kNoMax);
    }
  } catch (const std::bad_alloc&) {
    result.status = io::Status::NoResources;
    result.reason = "波形の包絡線のメモリを確保できませんでした。";
    return result;
  }
  if (frames == 0) return result;

  PassTaps taps;
  if (request.taps) {
    taps = *request.taps;
    taps.onlyChannel = channels == 2 ? 0 : 1;
  }
  const int tapCount = request.taps ? static_cast<int>(taps.Reach() + 1) : 1;
  const unsigned threads = dsp::FilterThreadCount(frames, tapCount, channels, request.threads);
  // Each piece is a run of whole groups, whose blocks it alone writes.
  const std::size_t groupFrames = block * kSummaryGroupBlocks;
  const std::size_t pieces = std::min<std::size_t>(std::size_t{threads} * kPiecesPerThread, groups);
  std::vector<io::Outcome> outcomes(pieces);
  std::atomic<bool> stop{false};
  RunPieces(pieces, threads, [&](std::size_t p) {
    // Bounds come from one formula, so neighbours meet with no gap: 9 groups in 4 pieces start at
    // 0, 2, 4 and 6. No two pieces share a block, so the arrays need no lock.
    const std::size_t f0 = groups * p / pieces * groupFrames;
    const std::size_t f1 = std::min(groups * (p + 1) / pieces * groupFrames, frames);
    if (f0 >= f1 || stop.load()) return;
    outcomes[p] = reader.Stream(
        f0, f1 - f0, request.taps ? &taps : nullptr, kBlockFrames, [&](const PassBlock& b) {
          if (stop.load()) return false;
          const std::array<const double*, 2> x = request.taps
                                                     ? std::array<const double*, 2>{b.outL, b.outR}
                                                     : std::array<const double*, 2>{b.inL, b.inR};
          for (std::size_t i = 0; i < b.frames;) {
            const std::size_t j = b.first + i;
            const std::size_t k = j / block;
            // The run ends with the summary block or the streamed block, whichever is first. With
            // summary blocks of 1000, frame 65536 lies in block 65, whose run ends after 464
            // frames.
            const std::size_t n = std::min(b.frames - i, (k + 1) * block - j);
            for (std::size_t ch = 0; ch < channels; ++ch) {
              // Loaded from the array, since an earlier streamed block may have covered part of
              // this summary block.
              double lo = s.m_lo[ch][k], hi = s.m_hi[ch][k];
              const double* v = x[ch] + i;
              for (std::size_t t = 0; t < n; ++t) {
                if (v[t] < lo) lo = v[t];
                if (v[t] > hi) hi = v[t];
              }
              s.m_lo[ch][k] = lo;
              s.m_hi[ch][k] = hi;
            }
            i += n;
          }
          // Called on whichever thread finished the block, so the callback must bear concurrent
          // calls.
          if (request.advanced && !request.advanced(b.frames)) {
            // The flag is shared: other pieces end at their next block or do not start.
            stop.store(true);
            return false;
          }
          return true;
        });
  });
  for (const io::Outcome& outcome : outcomes) {
    if (!outcome.Ok()) {
      // Outcomes are looked at in frame order, so the earliest failing piece gives the reason. The
      // summary is left incomplete.
      static_cast<io::Outcome&>(result) = outcome;
      return result;
    }
  }
  // A stopped summary may have blocks that were not fully read, so callers must check this before
  // using it.
  result.stopped = stop.load();
  for (std::size_t ch = 0; ch < channels; ++ch) {
    for (std::size_t k = 0; k < s.m_blocks; ++k) {
      const std::size_t g = k / kSummaryGroupBlocks;
      Extend(s.m_lo[ch][k], s.m_hi[ch][k], s.m_groupLo[ch][g], s.m_groupHi[ch][g]);
    }
  }
  return result;
}

SummaryResult SummariseSignal(const PassReader& reader, const SummaryRequest& request) {
  return SummaryBuilder::Build(reader, request);
}

// Cuts the requested span into columns and finds the extremes and sample counts of each, by
// reading every sample or by combining summaries with the column edges. Both ways fill the same
// columns, and the zeros behind the output follow last.
EnvelopeResult WaveEnvelope(const PassReader& reader, const EnvelopeRequest& request) {
  EnvelopeResult result;
  const std::size_t columns = request.columns;
  // At least one frame per column, so no column is empty and columnOf does not skip one.
  const std::size_t span = std::max(request.span, columns);
  result.columns.assign(columns, EnvelopeColumn{});
  if (columns == 0) return result;
  const std::size_t first = request.first;
  const std::size_t frames = reader.FrameCount();
  const auto begin = [&](std::size_t c) { return first + c * span / columns; };
  // The inverse of begin. With 10 frames from 0 in 4 columns, the columns begin at 0, 2, 5 and 7,
  // and frame 4 gives (5 * 4 - 1) / 10 = 1.
  const auto columnOf = [&](std::size_t j) { return ((j - first + 1) * columns - 1) / span; };

  PassTaps taps;
  if (request.taps) {
    taps = *request.taps;
    taps.onlyChannel = request.channel == 2 ? 2 : 1;
  }
  const bool right = request.channel == 2;
  const std::size_t end = std::min(first + span, frames);
  const EnvelopeSummary* inSummary = request.inputSummary;
  const EnvelopeSummary* outSummary = request.outputSummary;
  // Only the length, channel and block size are compared. The caller must see to it that the
  // summaries belong to this signal and these taps.
  const auto covers = [&](const EnvelopeSummary* summary) {
    return summary != nullptr && summary->Frames() == frames &&
           summary->HasChannel(request.channel) && summary->BlockFrames() > 0;
  };
  // Both summaries need one block size, because a single cut of each column is used for both.
  const bool summarised =
      covers(inSummary) && (!request.taps || (covers(outSummary) && outSummary->BlockFrames() ==
                                                                        inSummary->BlockFrames()));
  const int tapCount = request.taps ? static_cast<int>(taps.Reach() + 1) : 1;
  // Each piece is a run of whole columns, with columns of its own.
  const auto runPieces = [&](std::size_t frameCount,
                             const std::function<io::Outcome(std::size_t, std::size_t)>& piece) {
    const unsigned threads = dsp::FilterThreadCount(frameCount, tapCount, 1, request.threads);
    const std::size_t pieces =
        std::min<std::size_t>(std::size_t{threads} * kPiecesPerThread, columns);
    std::vector<io::Outcome> outcomes(pieces);
    RunPieces(pieces, threads, [&](std::size_t p) {
      outcomes[p] = piece(columns * p / pieces, columns * (p + 1) / pieces);
    });
    for (const io::Outcome& outcome : outcomes) {
      if (!outcome.Ok()) return outcome;
    }
    return io::Outcome{};
  };
  // The samples of frames [f0, f1), each into the column into(c, j) names
  // (c the frame j's column).
  const auto readInto = [&](std::size_t f0, std::size_t f1, const auto& into) {
    return reader.Stream(f0, f1 - f0, request.taps ? &taps : nullptr,
                         std::min(f1 - f0, kBlockFrames), [&](const PassBlock& b) {
                           const double* in = right ? b.inR : b.inL;
                           const double* out = right ? b.outR : b.outL;
                           std::size_t c = columnOf(b.first);
                           std::size_t next = begin(c + 1);
                           for (std::size_t i = 0; i < b.frames; ++i) {
                             const std::size_t j = b.first + i;
                             while (j >= next) next = begin(++c + 1);
                             EnvelopeColumn& col = into(c, j);
                             Add(in[i], col.inMin, col.inMax, col.inCount);
                             if (out) Add(out[i], col.outMin, col.outMax, col.outCount);
                           }
                           return true;
                         });
  };
  if (first < end && !summarised) {
    const io::Outcome read = runPieces(end - first, [&](std::size_t c0, std::size_t c1) {
      const std::size_t f0 = begin(c0), f1 = std::min(begin(c1), end);
      if (f0 >= f1) return io::Outcome{};
      return readInto(
          f0, f1, [&](std::size_t c, std::size_t) -> EnvelopeColumn& { return result.columns[c]; });
    });
    if (!read.Ok()) {
      static_cast<io::Outcome&>(result) = read;
      return result;
    }
  } else if (first < end) {
    // The blocks a column holds whole come from the summaries; the samples
    // before them (the head) and after them (the tail) are read, each run
    // of them once, and taken in the order of the frames.
    const std::size_t block = inSummary->BlockFrames();
    const std::size_t blocks = inSummary->Blocks();
    std::vector<ColumnCut> cuts(columns);
    std::size_t exact = 0;
    for (std::size_t c = 0; c < columns; ++c) {
      ColumnCut& cut = cuts[c];
      cut.a = std::min(begin(c), end);
      cut.b = std::min(begin(c + 1), end);
      cut.headEnd = cut.tailBegin = cut.b;
      if (cut.a < cut.b) {
        const std::size_t w0 = cut.a / block + (cut.a % block != 0 ? 1 : 0);
        // A short last block counts as whole when the column reaches the signal's end. With blocks
        // of 100, column [250, 620) holds blocks 3 to 5, head [250, 300) and tail [600, 620); if
        // the signal ended at 620, block 6 would replace the tail.
        const std::size_t w1 = cut.b == frames ? blocks : cut.b / block;
        if (w0 < w1) {
          cut.w0 = w0;
          cut.w1 = w1;
          cut.headEnd = w0 * block;
          cut.tailBegin = std::min(w1 * block, cut.b);
        }
      }
      exact += (cut.headEnd - cut.a) + (cut.b - cut.tailBegin);
    }
    std::vector<EnvelopeColumn> heads(columns), tails(columns);
    const io::Outcome read = runPieces(exact, [&](std::size_t c0, std::size_t c1) {
      std::vector<std::pair<std::size_t, std::size_t>> runs;
      const auto add = [&](std::size_t f0, std::size_t f1) {
        if (f0 >= f1) return;
        // A tail and the next column's head can touch: [600, 620) and [620, 700) become one run
        // and one Stream call.
        if (!runs.empty() && runs.back().second == f0) {
          runs.back().second = f1;
        } else {
          runs.emplace_back(f0, f1);
        }
      };
      for (std::size_t c = c0; c < c1; ++c) {
        add(cuts[c].a, cuts[c].headEnd);
        add(cuts[c].tailBegin, cuts[c].b);
      }
      for (const auto& [f0, f1] : runs) {
        const io::Outcome outcome =
            readInto(f0, f1, [&](std::size_t c, std::size_t j) -> EnvelopeColumn& {
              // A run can cross columns and parts, but frames of whole blocks are not in it, so
              // one comparison tells head from tail.
              return j < cuts[c].headEnd ? heads[c] : tails[c];
            });
        if (!outcome.Ok()) return outcome;
      }
      return io::Outcome{};
    });
    if (!read.Ok()) {
      static_cast<io::Outcome&>(result) = read;
      return result;
    }
    for (std::size_t c = 0; c < columns; ++c) {
      const ColumnCut& cut = cuts[c];
      EnvelopeColumn col = heads[c];
      if (cut.w0 < cut.w1) {
        // Cut at the signal's end for a short last block: blocks 3 to 6 of 100 in 620 frames hold
        // 320.
        const std::size_t whole = std::min(cut.w1 * block, frames) - cut.w0 * block;
        inSummary->Take(request.channel, cut.w0, cut.w1, col.inMin, col.inMax);
        col.inCount += whole;
        if (request.taps) {
          outSummary->Take(request.channel, cut.w0, cut.w1, col.outMin, col.outMax);
          col.outCount += whole;
        }
      }
      Merge(tails[c], col);
      result.columns[c] = col;
    }
  }
  // The output's zeros behind the signal.
  if (request.taps) {
    const std::size_t zerosEnd = std::min(first + span, frames + kOutputMargin);
    for (std::size_t j = std::max(first, frames); j < zerosEnd;) {
      const std::size_t c = columnOf(j);
      const std::size_t stop = std::min(begin(c + 1), zerosEnd);
      EnvelopeColumn& col = result.columns[c];
      // One zero sets the extremes for the stretch and the rest are added to the count: 5 zeros
      // are one Add and 4 more. The input has no samples here.
      Add(0.0, col.outMin, col.outMax, col.outCount);
      col.outCount += stop - j - 1;
      j = stop;
    }
  }
  return result;
}

CountResult CountWholePass(const PassReader& reader, const PassTaps& taps, unsigned threads) {
  CountResult result;
  const std::size_t frames = reader.FrameCount();
  if (frames == 0) return result;
  PassTaps both = taps;
  both.onlyChannel = 0;
  const unsigned used =
      dsp::FilterThreadCount(frames, static_cast<int>(both.Reach() + 1), 2, threads);
  const std::size_t pieces = std::size_t{used} * kPiecesPerThread;
  std::vector<long long> counted(pieces, 0);
  std::vector<io::Outcome> outcomes(pieces);
  RunPieces(pieces, used, [&](std::size_t p) {
    const std::size_t f0 = frames * p / pieces, f1 = frames * (p + 1) / pieces;
    if (f0 >= f1) return;
    outcomes[p] = reader.Stream(f0, f1 - f0, &both, kBlockFrames, [&](const PassBlock& b) {
      counted[p] += b.counted;
      return true;
    });
  });
  for (std::size_t p = 0; p < pieces; ++p) {
    if (!outcomes[p].Ok()) {
      static_cast<io::Outcome&>(result) = outcomes[p];
      return result;
    }
    // Summed after the threads have ended, so no counter is shared. After a failure the count is
    // partial and must not be used.
    result.counted += counted[p];
  }
  return result;
}

}  // namespace pass
