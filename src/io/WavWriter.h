// The WAV writer: the canonical 44-byte RIFF/WAVE header (a 16-byte PCM
// "fmt " chunk and the "data" chunk, nothing else) and the samples, 8-bit
// (unsigned) or 16-bit (signed, little-endian), one or two channels.
//
// The header repeats the format fields it is given (those read from the
// source file); the data size and the RIFF size count the whole frames
// written, so the file agrees with itself. Each sample value, a double in
// the file's own integer units, is truncated toward zero (1.9 -> 1,
// -1.9 -> -1) and written as 16 bits, or as the byte (value + 128) mod 256
// for 8-bit files. Values outside the sample range (-32768..32767,
// -128..127), which the filter never produces, are held at its ends, and a
// NaN is written as 0, rather than wrapping into the opposite sign.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "io/ByteSink.h"
#include "io/WavReader.h"

namespace io {

inline constexpr std::size_t kWavHeaderBytes = 44;

struct WavSignal {
  // channels (1 or 2), sampleRate [Hz], byteRate [bytes/s], blockAlign
  // [bytes] and bitsPerSample (8 or 16) as written; formatTag is not used:
  // the file is always plain PCM (1).
  WavFormat format;
  std::size_t frameCount = 0;     // frames written
  const double* left = nullptr;   // frameCount samples of channel 1
  const double* right = nullptr;  // frameCount samples of channel 2; unused for mono
};

// Ok, or Unsupported (a channel count or sample width the writer does not
// write), TooLarge (the data would not fit the 32-bit sizes of the header),
// CannotOpen (the file: nothing was written) or WriteFailed (the sink or
// the file failed; an existing file is untouched), with the reason.
using WavWriteStatus = Status;
using WavWriteResult = Outcome;

// Data size [bytes] of the samples of `signal`: whole frames only.
std::uint64_t WavDataBytes(const WavSignal& signal);

// Whether the writer writes samples of this format: 1 or 2 channels of 8 or
// 16 bits.
bool WavWritable(const WavFormat& format);

// Bytes of one frame as written: channels * (bitsPerSample / 8).
std::size_t WavFrameBytes(const WavFormat& format);

// Encodes frames first .. first + frames - 1 of `signal` into `out`
// (frames * WavFrameBytes bytes), interleaved and converted exactly as
// WriteWav writes them. The format must be writable and the frames must lie
// inside the signal's arrays.
void EncodeWavFrames(const WavSignal& signal, std::size_t first, std::size_t frames,
                     std::uint8_t* out);

// Writes the header and the samples into the sink, in blocks.
WavWriteResult WriteWav(ByteSink& sink, const WavSignal& signal);

// Writes the file at `path` (UTF-8) through SaveFile: a regular file is
// replaced only once it has been written whole (ByteSink.h).
WavWriteResult WriteWavFile(const std::string& path, const WavSignal& signal);

}  // namespace io
