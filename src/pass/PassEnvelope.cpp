#include "pass/PassEnvelope.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <system_error>
#include <thread>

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
  for (std::thread& t : started) t.join();
}

// A NaN fails both comparisons: it is counted, not taken.
void Add(double v, double& lo, double& hi, std::size_t& count) {
  if (v < lo) lo = v;
  if (v > hi) hi = v;
  ++count;
}

}  // namespace

EnvelopeResult WaveEnvelope(const PassReader& reader, const EnvelopeRequest& request) {
  EnvelopeResult result;
  const std::size_t columns = request.columns;
  const std::size_t span = std::max(request.span, columns);
  result.columns.assign(columns, EnvelopeColumn{});
  if (columns == 0) return result;
  const std::size_t first = request.first;
  const std::size_t frames = reader.FrameCount();
  const auto begin = [&](std::size_t c) { return first + c * span / columns; };
  const auto columnOf = [&](std::size_t j) { return ((j - first + 1) * columns - 1) / span; };

  PassTaps taps;
  if (request.taps) {
    taps = *request.taps;
    taps.onlyChannel = request.channel == 2 ? 2 : 1;
  }
  const bool right = request.channel == 2;
  const std::size_t end = std::min(first + span, frames);
  if (first < end) {
    const std::size_t count = end - first;
    const int tapCount = request.taps ? static_cast<int>(taps.Reach() + 1) : 1;
    const unsigned threads = dsp::FilterThreadCount(count, tapCount, 1, request.threads);
    const std::size_t pieces =
        std::min<std::size_t>(std::size_t{threads} * kPiecesPerThread, columns);
    // Each piece is a run of whole columns, with columns of its own.
    std::vector<std::vector<EnvelopeColumn>> found(pieces);
    std::vector<io::Outcome> outcomes(pieces);
    RunPieces(pieces, threads, [&](std::size_t p) {
      const std::size_t c0 = columns * p / pieces, c1 = columns * (p + 1) / pieces;
      const std::size_t f0 = begin(c0), f1 = std::min(begin(c1), end);
      std::vector<EnvelopeColumn>& cols = found[p];
      cols.assign(c1 - c0, EnvelopeColumn{});
      if (f0 >= f1) return;
      outcomes[p] = reader.Stream(f0, f1 - f0, request.taps ? &taps : nullptr, kBlockFrames,
                                  [&](const PassBlock& b) {
                                    const double* in = right ? b.inR : b.inL;
                                    const double* out = right ? b.outR : b.outL;
                                    std::size_t c = columnOf(b.first);
                                    std::size_t next = begin(c + 1);
                                    for (std::size_t i = 0; i < b.frames; ++i) {
                                      const std::size_t j = b.first + i;
                                      while (j >= next) next = begin(++c + 1);
                                      EnvelopeColumn& col = cols[c - c0];
                                      Add(in[i], col.inMin, col.inMax, col.inCount);
                                      if (out) Add(out[i], col.outMin, col.outMax, col.outCount);
                                    }
                                    return true;
                                  });
    });
    for (std::size_t p = 0; p < pieces; ++p) {
      if (!outcomes[p].Ok()) {
        static_cast<io::Outcome&>(result) = outcomes[p];
        return result;
      }
      const std::size_t c0 = columns * p / pieces;
      std::copy(found[p].begin(), found[p].end(),
                result.columns.begin() + static_cast<std::ptrdiff_t>(c0));
    }
  }
  // The output's zeros behind the signal.
  if (request.taps) {
    const std::size_t zerosEnd = std::min(first + span, frames + kOutputMargin);
    for (std::size_t j = std::max(first, frames); j < zerosEnd;) {
      const std::size_t c = columnOf(j);
      const std::size_t stop = std::min(begin(c + 1), zerosEnd);
      EnvelopeColumn& col = result.columns[c];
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
    result.counted += counted[p];
  }
  return result;
}

}  // namespace pass
