// The bytes that a playback sends to the sound device: the workspace's
// input or filtered output, from a given frame to the end of the signal, as
// interleaved PCM converted exactly as the WAV writer writes it (the same
// function, so the output heard is the file "Wave書き込み" writes), one or
// two channels in any coding the writer writes. The device gets the
// writer's bytes themselves, but for the two codings that sound servers
// take no samples of (DeviceCoding): those it gets widened or narrowed
// from the writer's bytes.
//
// One thread reads (the sound device's), another steers (the window's):
// every member function may be called from either. A read converts only
// the frames it hands out, under a lock that steering takes too, so that a
// steering call waits at most for the conversion of one device buffer.
//
// The sample arrays are the caller's: they must stay valid until the stream
// has been stopped, restarted, or given other arrays by SetOutput (after
// that call returns, no read touches the old ones).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "io/WavReader.h"
#include "io/WavSamples.h"

namespace io {

// The signal read, the filter output, and the output of the reference
// filter (the comparison kept beside the current one).
enum class PlaybackSide { Input, Output, Reference };

// The coding the device gets for samples the writer writes in `written`:
// the same, but 24-bit PCM goes as 32-bit PCM (each written sample shifted
// left by 8 bits, its low byte 0: the same sound, exactly) and 64-bit float
// as 32-bit float (the nearest float of each written value, rounded as the
// 32-bit float writer rounds, NearestFloat). None stays None.
SampleCoding DeviceCoding(SampleCoding written);

// Samples of a signal that is not held in memory, fetched as they are
// played (on the sound device's thread, under the stream's lock).
class PlaybackFeed {
 public:
  virtual ~PlaybackFeed() = default;
  // Whether the output side can be fetched.
  virtual bool HasOutput() const = 0;
  // Whether the reference side can be fetched.
  virtual bool HasReference() const { return false; }
  // Frames [first, first + frames) of `side` into left and right (right
  // unused for mono). False when they could not be had: the playback
  // then ends there.
  virtual bool Fetch(PlaybackSide side, std::size_t first, std::size_t frames, double* left,
                     double* right) = 0;
};

// What a playback can play: the format of the file read and both sides.
struct PlaybackSignal {
  WavFormat format;                    // as read: channels 1..2, a coding of io/WavSamples.h
  std::size_t frameCount = 0;          // frames of each side
  const double* inputLeft = nullptr;   // frameCount samples of channel 1
  const double* inputRight = nullptr;  // channel 2; unused for mono
  // The filtered signal: frameCount samples each, or null while there is
  // none (then only the input can be played).
  const double* outputLeft = nullptr;
  const double* outputRight = nullptr;
  // The reference filter's output: frameCount samples each, or null while
  // there is none.
  const double* referenceLeft = nullptr;
  const double* referenceRight = nullptr;
  // When set, both sides come from it and the arrays above are not read.
  std::shared_ptr<PlaybackFeed> feed;
};

enum class PlaybackStart {
  Ok,
  Unsupported,  // a format the writer does not write
  NoSignal,     // the side asked for has no samples
  PastEnd,      // the first frame lies at or behind the end of the signal
};

class PlaybackStream {
 public:
  PlaybackStream() = default;
  PlaybackStream(const PlaybackStream&) = delete;
  PlaybackStream& operator=(const PlaybackStream&) = delete;

  // Starts playing `side` of `signal` at frame `first` (0 .. frameCount-1).
  // Anything playing before is replaced. On a refusal the stream is stopped.
  PlaybackStart Start(const PlaybackSignal& signal, PlaybackSide side, std::size_t first);

  // Fills `out` with the device bytes that follow and returns how many it wrote:
  // out.size() until the end of the signal, fewer at the end, then 0. Bytes
  // of one frame may be handed out over two reads. 0 while stopped.
  std::size_t Read(std::span<std::uint8_t> out);

  // Plays the other side from the next frame a read starts, so that the
  // signal goes on at the same sample. False (nothing changes) when that
  // side has no samples or nothing plays.
  bool SwitchSide(PlaybackSide side);

  // New filter output (frameCount samples each, or null for none): the next
  // frame read comes from it. While the output side plays and the output is
  // taken away, the stream stops.
  void SetOutput(const double* left, const double* right);

  // The same for the reference's output.
  void SetReference(const double* left, const double* right);
  // A new feed (new filter output of a signal read from its file): the
  // next frame read comes from it.
  void SetFeed(std::shared_ptr<PlaybackFeed> feed);

  // Stops: reads return 0 from now on.
  void Stop();

  bool Playing() const;            // started and not stopped (also at the end)
  bool AtEnd() const;              // every frame has been read
  PlaybackSide Side() const;       // the side the next frame comes from
  std::size_t NextFrame() const;   // the frame the next whole-frame read starts at
  std::size_t FirstFrame() const;  // the frame Start was given
  std::size_t FrameCount() const;  // frames of the signal
  std::size_t FrameBytes() const;  // bytes of one frame as the device gets it
  WavFormat Format() const;        // the format Start was given, as written

 private:
  bool HasSide(PlaybackSide side) const;
  // Encodes `frames` frames from m_next of the side that plays; false when
  // a feed could not give them.
  bool Encode(std::size_t frames, std::uint8_t* out);

  mutable std::mutex m_mutex;
  PlaybackSignal m_signal;
  PlaybackSide m_side = PlaybackSide::Input;
  bool m_playing = false;
  std::size_t m_first = 0;
  std::size_t m_next = 0;  // next whole frame to convert
  // The rest of a device frame that a read could not take whole.
  std::uint8_t m_partial[8] = {};  // two 32-bit samples
  std::size_t m_partialBytes = 0;
  std::size_t m_partialOffset = 0;
  std::vector<double> m_fedL, m_fedR;  // a feed's frames being encoded
};

}  // namespace io
