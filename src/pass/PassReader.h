// The filter pass, read where it is wanted: any stretch of the input of a
// WAV file and of the pass's output for it, read from the file when it is
// asked for, in memory that follows the stretch and not the file.
//
// The output of frame j sums the taps over the input frames j - k, which
// for a stretch that starts at frame `first` reach back into the frames
// before it: those are read too (at most tapCount - 1 of them), so every
// output sums the same products in the same order as the window's pass
// over the whole signal, and has its bits. Frames between the data found
// and the frames of the header are silence (0.0), as the whole-signal read
// pads them; the output behind the last frame is 0.0, as the zeros behind
// the output buffers of the whole-signal pass.
//
// The header is read for any length (io::DataSizes::AnyLength: sizes of
// 2^31 bytes and more, open sizes, RF64), as the streamed filter reads it.
//
// The file is read through io::OpenWav on a descriptor of its own for each
// stretch (pread: the reads of several threads do not meet), so a reader
// may be used from any number of threads at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "io/Outcome.h"
#include "io/WatchedSource.h"
#include "io/WavOpen.h"
#include "pass/FilterPass.h"

namespace pass {

// The filter a stretch goes through: the taps h[0..tapCount-1] under the
// float rules, or a fixed-point pass (then h and tapCount are not read).
struct PassTaps {
  const double* h = nullptr;
  int tapCount = 0;
  const FixedPass* fixed = nullptr;
  // 1 or 2: only that channel's output is computed (the other's is not
  // handed out); 0 both.
  int onlyChannel = 0;
  // Threads that filter each block (dsp::FirOptions::threads; 0: one per
  // core). The bits do not depend on them.
  unsigned threads = 1;
  // Input frames before an output that its taps reach: tapCount - 1 (of
  // the fixed pass's taps), 0 for no tap.
  std::size_t Reach() const;
};

// One block of a stretch as Stream hands it out: `frames` frames from
// frame `first`, the input of both channels (right 0.0 for mono) and,
// when taps were given, the output.
struct PassBlock {
  std::size_t first = 0;
  std::size_t frames = 0;
  const double* inL = nullptr;
  const double* inR = nullptr;
  const double* outL = nullptr;  // null without taps (or for the channel left out)
  const double* outR = nullptr;
  long long counted = 0;  // what FilterBuffers counts of the block's outputs
};

class PassReader {
 public:
  // Opens the regular file at `path` (UTF-8) through io::OpenWav. Ok with
  // the reader; the door's refusal (CannotOpen, the header's reason), or
  // Unsupported when the file is not a regular file, which cannot be read
  // twice.
  struct OpenResult : io::Outcome {
    std::shared_ptr<PassReader> reader;
  };
  static OpenResult Open(const std::string& path);
  // The same for a descriptor of a regular file, read from where it stands;
  // closed with the reader when `owned` (also when refused).
  static OpenResult Open(int fd, bool owned);
  // The signal of a stream whose header has been read (`input`, opened
  // with WavOpenOptions::keepHead), read from a copy: its bytes before the
  // samples and the data it holds go into a scratch file of this process
  // (io::OpenScratchFile) as they are read from input.source, which
  // `watch`, when given, follows and may cancel; a stream that OpenWav has
  // already copied to a file is read from that file. The reader then reads
  // the copy as a regular file of the same bytes (for any length): what the
  // whole read of the stream gives, and for a header that does not tell
  // the length (an open size, 2^31 bytes and more) the data to where the
  // stream or its size ends. Blocks of zero bytes are holes in the copy.
  // Ok with the reader;
  // Unsupported, with `input` as it was, when no scratch file can be had
  // for it (none can be made in the temporary folder, or it has no room
  // for the data): the caller reads the stream another way; ReadError with
  // the reason when the stream or the copy failed after the copy began
  // (also when it was cancelled), and `input` is spent.
  static OpenResult Spool(io::WavInput& input, io::ReadWatch* watch = nullptr);

  ~PassReader();
  PassReader(const PassReader&) = delete;
  PassReader& operator=(const PassReader&) = delete;

  // The header as read when the reader was opened.
  const io::WavLayout& Layout() const { return m_layout; }
  // Frames of the signal: those of the header (io::SignalFrames), of
  // any count.
  std::size_t FrameCount() const { return m_frames; }
  // Whole samples the file holds of the data (over both channels).
  std::uint64_t SamplesToRead() const { return m_samplesToRead; }

  // The file through a door of its own, standing at the first sample (the
  // streamed pass of the write command reads it); the door's refusal when
  // the file cannot be read again.
  io::WavInput OpenInput() const;

  // Frames [first, first + count) of the input into inL and inR (count
  // elements each; inR 0.0 for a mono file) and, when `taps` is given, of
  // the output into outL and outR. Frames at and behind FrameCount() are
  // 0.0 in both. ReadError when the file could not be read, NoResources
  // when memory could not be had. `counted` gets what FilterBuffers counts
  // of the outputs of the stretch (frames before FrameCount()). With
  // taps->onlyChannel, the other channel's output pointer may be null.
  io::Outcome Read(std::size_t first, std::size_t count, double* inL, double* inR,
                   const PassTaps* taps, double* outL, double* outR,
                   long long* counted = nullptr) const;

  // Frames [first, first + count) block by block in order (blockFrames at
  // a time, the last block shorter), each handed to `visit` while its
  // buffers are valid; `visit` returns false to stop early (then the
  // outcome is Ok). Frames behind FrameCount() are not visited. Memory:
  // the blocks and the taps' reach, whatever `count`.
  io::Outcome Stream(std::size_t first, std::size_t count, const PassTaps* taps,
                     std::size_t blockFrames,
                     const std::function<bool(const PassBlock&)>& visit) const;

 private:
  PassReader(int fd, const io::WavLayout& layout, std::uint64_t samplesToRead);

  int m_fd;
  io::WavLayout m_layout;
  std::size_t m_frames = 0;
  std::uint64_t m_samplesToRead = 0;
};

}  // namespace pass
