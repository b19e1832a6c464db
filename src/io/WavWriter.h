// The WAV writer: a RIFF/WAVE header and the samples, in any coding of
// WavSamples.h, one or two channels. The header is one of three:
//
// - PCM of 8 or 16 bits (also when read from an extensible file), and PCM
//   of 24 or 32 bits with format tag 1: the canonical 44 bytes, a 16-byte
//   PCM "fmt " chunk and the "data" chunk, nothing else;
// - IEEE float (tag 3): an 18-byte "fmt " chunk (extension size 0), a
//   "fact" chunk with the frame count, then "data" (58 bytes);
// - WAVE_FORMAT_EXTENSIBLE of 24 or 32 bits or float: a 40-byte "fmt "
//   chunk with the channel mask given, valid bits equal to the bits per
//   sample, the sub-format GUID given (PCM or IEEE float), then for float
//   the "fact" chunk, then "data" (68 bytes, 80 with "fact").
//
// The header repeats the format fields it is given (those read from the
// source file); the data size and the RIFF size count the whole frames
// written, so the file agrees with itself. Each sample value, a double in
// the file's own units, is encoded as EncodeFrames says: integers are
// truncated toward zero (1.9 -> 1, -1.9 -> -1), held at the ends of their
// range (which the filter never leaves) and NaN is written as 0, rather
// than wrapping into the opposite sign; floats are written unclipped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "io/ByteSink.h"
#include "io/WavReader.h"

namespace io {

inline constexpr std::size_t kWavHeaderBytes = 44;  // the canonical header

struct WavSignal {
  // channels (1 or 2), sampleRate [Hz], byteRate [bytes/s], blockAlign
  // [bytes] and bitsPerSample as written. formatTag and subFormat choose
  // the coding and the header: float when either is 3 (CodingOf), an
  // extensible header when formatTag is 0xFFFE and the samples are wider
  // than 16 bits, else plain PCM (tag 1). channelMask goes into an
  // extensible header; validBits is not used.
  WavFormat format;
  std::size_t frameCount = 0;     // frames written
  const double* left = nullptr;   // frameCount samples of channel 1
  const double* right = nullptr;  // frameCount samples of channel 2; unused for mono
};

// The writers below come to Ok, or Unsupported (a channel count or sample
// width the writer does not write), TooLarge (the data would not fit the
// 32-bit sizes of the header), CannotOpen (the file: nothing was written)
// or WriteFailed (the sink or the file failed; an existing file is
// untouched), with the reason.

// Data size [bytes] of the samples of `signal`: whole frames only.
std::uint64_t WavDataBytes(const WavSignal& signal);

// Bytes of the header written for `format`, up to the first sample: 44, 58,
// 68 or 80.
std::size_t WavHeaderBytes(const WavFormat& format);

// What the writer can write (the format and the data size of `signal`;
// its samples are not looked at): Ok, or Unsupported or TooLarge with the
// reason. Every writer checks this before it writes anything.
Outcome CheckWavSignal(const WavSignal& signal);

// The header of `signal` (its format and frame count) up to the first
// sample, for a writer that encodes the samples itself, block by block,
// with EncodeFrames; false when the sink failed.
bool WriteWavHeader(ByteSink& sink, const WavSignal& signal);

// The header of a streamed output, whose frames may pass what the 32-bit
// sizes hold. The ds64 chunk of RF64 is this much longer than the RIFF
// header of the same format.
inline constexpr std::size_t kDs64ChunkBytes = 36;
// Whether `frames` frames of `format` fit the 32-bit sizes of a RIFF file
// (its RIFF size counts the header too), or at most `maxDataBytes` of data
// when that is given (tests make RF64 files of a few frames so).
bool FitsRiff(const WavFormat& format, std::uint64_t frames, std::uint64_t maxDataBytes = 0);
// The header for exactly `frames` frames: the RIFF header WriteWavHeader
// writes while they fit it, else RF64: "RF64", a "ds64" chunk with the
// 64-bit sizes (of the file less 8 bytes, of the data, the frame count),
// then the same chunks with 0xFFFFFFFF in each size that ds64 holds.
std::vector<std::uint8_t> WavHeaderFor(const WavFormat& format, std::uint64_t frames,
                                       std::uint64_t maxDataBytes = 0);
// The RIFF header of a length that is not known: 0xFFFFFFFF, the mark that
// readers take as "to the end", in the RIFF size, the data size and the
// frame count of "fact".
std::vector<std::uint8_t> OpenWavHeader(const WavFormat& format);

// Whether the writer writes samples of this format: one or two channels in
// one of the sample codings (io/WavSamples.h).
bool WavWritable(const WavFormat& format);

// Bytes of one frame as written: channels * the coding's sample bytes.
std::size_t WavFrameBytes(const WavFormat& format);

// Encodes frames first .. first + frames - 1 of `signal` into `out`
// (frames * WavFrameBytes bytes), interleaved and converted exactly as
// WriteWav writes them: WriteWav encodes its blocks with it. The format
// must be writable and the frames must lie inside the signal's arrays.
void EncodeWavFrames(const WavSignal& signal, std::size_t first, std::size_t frames,
                     std::uint8_t* out);

// Writes the header and the samples into the sink, in blocks.
Outcome WriteWav(ByteSink& sink, const WavSignal& signal);

// Writes the file at `path` (UTF-8) through SaveFile: a regular file is
// replaced only once it has been written whole (io/SaveFile.h).
Outcome WriteWavFile(const std::string& path, const WavSignal& signal);

}  // namespace io
