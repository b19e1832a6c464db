// The filter pass, streamed: reads a WAV input block by
// block, filters it and writes the file that "Wave書き込み(S)" writes after
// "Wave読み込み(L)" of the same input (the same header, samples, clip and
// length), in memory that does not grow with the length of the signal.
//
// Three stages overlap: one thread reads the next blocks' bytes while the
// filter threads decode, filter and encode the blocks read (each block cut
// into pieces that the threads take in turn), and the calling thread writes
// the blocks done, in order. The last tapCount - 1 input samples of each
// channel carry over into the next block, so every output sums the taps the
// window's pass sums, in the same order: the bits are the same.
//
// Memory: eight blocks of bytes in flight (read ahead, filtering, being
// written) and, per filter thread, one piece of doubles: about 20 MB at the
// defaults on 15 cores (16-bit stereo), whatever the length of the input.
// Large blocks keep the hand-overs between the threads few: each costs a
// wake-up, which on a busy machine waits for a core.
#pragma once

#include <cstddef>
#include <cstdint>

#include "io/ByteSink.h"
#include "io/Outcome.h"
#include "io/WavOpen.h"
#include "pass/FilterPass.h"

namespace pass {

struct StreamOptions {
  std::size_t blockFrames = 262144;  // frames read and written at a time, >= 1
  // Frames of a piece that one filter thread takes; 0 chooses by the block
  // size and the threads. Tests set it small to put piece edges among taps.
  std::size_t pieceFrames = 0;
  unsigned threads = 0;  // filter threads; 0: one per core this process may use
  // A fixed-point pass in place of the float one (see pass/FilterPass.h):
  // its taps are filtered, h and tapCount are not read. A float input is
  // refused as Unsupported before anything is written.
  const FixedPass* fixed = nullptr;
  // Data bytes beyond which the output is RF64; 0: beyond what RIFF's
  // 32-bit sizes hold. Tests set it small to write RF64 of a few frames.
  std::uint64_t maxRiffDataBytes = 0;
};

// What the pass came to: Ok; ReadError when the input failed while its
// samples were read; the writer's refusal when it cannot write the signal
// (see CheckWavSignal); WriteFailed when the sink failed; NoResources when
// the pass's buffers or threads could not be had.
struct StreamResult : io::Outcome {
  long long clippedSamples = 0;  // as the window counts them (see FilterBuffers)
  // The bytes of the data there were, as WavLayout::storedBytes counts them:
  // fewer than the input's layout says when a stream ended early.
  std::uint64_t dataBytesFound = 0;
  std::uint64_t framesWritten = 0;
};

// Filters the samples of `input` (header Ok, source at the first sample)
// through h[0..tapCount-1] under the rules of pass/FilterPass.h and writes
// the whole WAV file into `sink`. On a failure the sink may hold a part of
// the file.
//
// Its length is that of the input's signal (io::SignalFrames): padded
// with silence where the layout says so, else ending with the data. The
// header states it exactly when it is known before the samples are read
// (RF64 when the data passes what RIFF's 32-bit sizes hold, WavWriter.h);
// otherwise it is written with the sizes open (io::OpenWavHeader) and,
// where the sink can be rewritten, given the exact sizes at the end, also
// RF64 then, with the samples moved back behind the longer header.
StreamResult FilterStream(io::WavInput& input, const double* h, int tapCount, io::ByteSink& sink,
                          const StreamOptions& options = {});

}  // namespace pass
