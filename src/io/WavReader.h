// The WAV reader: RIFF/WAVE files of linear PCM with 8-bit (unsigned),
// 16-, 24- or 32-bit (signed) samples, or of IEEE floating point with 32-
// or 64-bit samples, all little-endian, one or two channels, at any sample
// rate, as other programs write them:
//
// - the "fmt " chunk anywhere before "data" (JUNK, bext, fact, LIST chunks
//   before or between them are passed over), 16 bytes or longer (18, 40);
// - format tag 1 (PCM), 3 (IEEE float), or WAVE_FORMAT_EXTENSIBLE (0xFFFE)
//   whose sub-format is PCM or IEEE float (its valid-bits field is not
//   used: the samples are read at their container width);
// - a pad byte after a chunk of odd size, or none;
// - a data size of 2^31 or more (0xFFFFFFFF, as streaming writers leave it),
//   or 0x7FFFF000 (SoX's mark of a size it did not know), which means that
//   the samples run to the end of the file;
// - a data chunk shorter than its size (the missing samples read as 0.0);
// - the tags "RIFF", "WAVE" and "fmt " in any letter case; "data" is
//   compared exactly, and a chunk tagged "DATA" is passed over.
//
// Refused, each with a one-line reason in Japanese: files that are not
// RIFF/WAVE, RIFX, RF64 (read only with DataSizes::AnyLength), BW64
// and Wave64; formats other than PCM and IEEE
// float (named where the code is one that writers use); channel counts
// other than 1 and 2; sample rates of 0 and of 2^31 Hz and more; sample widths other than 8, 16,
// 24 and 32 bits (PCM) or 32 and 64 bits (float); no
// "fmt " chunk, a "data" chunk before it, or none at all; a chunk (other
// than "data") that reaches past the end of the file; signals too large for
// the workspace or for the memory available.
//
// Samples become doubles in the file's own units (WavSamples.h): 16-bit
// samples -32768..32767, 8-bit samples byte - 128, -128..127, 24- and 32-bit
// samples their integers, floats their values. The left channel (or
// the only one) goes to `left`, the right channel to `right`, which stays
// 0.0 for a mono file.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "fw/SampleBuffer.h"
#include "io/ByteSource.h"
#include "io/Outcome.h"
#include "io/StreamSource.h"
#include "io/WavSamples.h"

namespace io {

// The workspace counts frames in an int, and its output buffers are
// kOutputMarginSamples frames longer than the signal.
inline constexpr std::int64_t kMaxWavFrames = INT32_MAX - kOutputMarginSamples;

// The outcome of each step below: Ok, or a category (CannotOpen, Malformed,
// Unsupported, TooLarge, ReadError) and the reason for the user.

// The highest sample rate read [Hz]: the workspace keeps it in an int.
inline constexpr std::uint32_t kMaxSampleRate = INT32_MAX;

// True for a data size that leaves the length open (the samples run to the
// end of the file): 2^31 and more, and SoX's 0x7FFFF000.
bool DataSizeIsOpen(std::uint32_t declared);

// How a header's data size is taken.
enum class DataSizes {
  // For a signal held whole by a reader that does not ask for more:
  // as DataSizeIsOpen says, at most 2^31 - 1 bytes and kMaxWavFrames
  // frames; RF64 is refused.
  Whole,
  // For a pass that streams the samples (the filter command) and for a
  // file or a stream the window reads (CheckWorkspaceFrames holds its
  // frames to the workspace's count), any length.
  // A size below 2^31 is taken as it is, and a data chunk that ends before
  // it reads as silence up to it (padded, as Whole reads it); a size from
  // 2^31 to 0xFFFFFFFE holds where the data is there, and an earlier end
  // of the data ends the signal there (not padded); 0x7FFFF000 (SoX's mark)
  // and 0xFFFFFFFF (the open mark) run to the end of the data, however
  // long. RF64 files are read: a "data" size of 0xFFFFFFFF stands for the
  // 64-bit size of their "ds64" chunk, taken by the same rules, and one of
  // 0 there (what a writer leaves that could not go back, a pipe) is open.
  AnyLength,
};

// The data length of a stream whose size is left open: not known until the
// stream ends.
inline constexpr std::uint64_t kOpenDataLength = UINT64_MAX;

// The fields of the "fmt " chunk, as stored in the file.
struct WavFormat {
  std::uint16_t formatTag = 0;      // 1 (PCM), 3 (IEEE float) or 0xFFFE (extensible)
  std::uint16_t channels = 0;       // 1 or 2
  std::uint32_t sampleRate = 0;     // [Hz]; 1..kMaxSampleRate
  std::uint32_t byteRate = 0;       // [bytes/s]; not validated
  std::uint16_t blockAlign = 0;     // [bytes per frame]; not validated
  std::uint16_t bitsPerSample = 0;  // 8, 16, 24 or 32 (PCM); 32 or 64 (float)
  // The coding of the samples: formatTag itself, or for an extensible
  // format the code in its sub-format GUID (1 PCM, 3 IEEE float).
  std::uint16_t subFormat = 0;
  // Of an extensible format: the valid bits of a sample (not used) and the
  // speaker positions of the channels; 0 for the others.
  std::uint16_t validBits = 0;
  std::uint32_t channelMask = 0;
};

// The coding of the samples of a format (None when the fields name none
// that this program reads): float when formatTag or subFormat is 3, else
// PCM, of bitsPerSample bits.
SampleCoding CodingOf(const WavFormat& format);

// Where the samples are and how many there are.
struct WavLayout {
  WavFormat format;
  std::uint32_t chunkFormatBytes = 0;   // size field of the "fmt " chunk
  std::uint64_t dataOffset = 0;         // file offset of the first sample byte
  std::uint32_t declaredDataBytes = 0;  // size field of the "data" chunk
  // Data size taken [bytes]: the declared one, or what the file holds from
  // dataOffset on when the declared one leaves it open. 0..2^31 - 1.
  std::int32_t dataBytes = 0;
  // Bytes of the data really in the file: at most dataBytes, fewer when the
  // file ends early. Only the whole frames among them are read.
  std::uint64_t storedBytes = 0;
  SampleCoding coding = SampleCoding::None;
  int bytesPerSample = 0;  // bitsPerSample / 8: 1, 2, 3, 4 or 8
  // Frames (samples per channel): dataBytes / (channels * bytesPerSample),
  // rounded down; 0..kMaxWavFrames.
  int frameCount = 0;

  // Read with DataSizes::AnyLength, where dataBytes and frameCount stop at
  // the int range and these count instead (with Whole they say the same):
  // The data size taken [bytes], any length; kOpenDataLength for a stream
  // whose size is open.
  std::uint64_t dataLength = 0;
  // True when a data chunk that ends before dataLength reads as silence up
  // to it; false when the signal ends where the data ends.
  bool padded = true;
  // True when storedBytes is what the source holds (a file); false for a
  // stream still to be read, where it is only the most it may hold.
  bool lengthKnown = true;
  // The file is RF64 (its sizes in a "ds64" chunk).
  bool rf64 = false;
  // The data size the header states, of an RF64 file the one of "ds64"
  // where "data" points there; kOpenDataLength where AnyLength takes it
  // as open.
  std::uint64_t declaredDataLength = 0;
};

// The frames of the signal a streamed pass of `layout` writes: those of
// the data size taken when padded, else the whole frames stored; for a
// stream whose length is not known the most there may be.
std::uint64_t SignalFrames(const WavLayout& layout);
// True when SignalFrames is exact before the samples are read.
bool SignalFramesKnown(const WavLayout& layout);
// Ok when the frames of the signal (SignalFrames) fit the workspace's
// count, kMaxWavFrames; TooLarge with the count otherwise, as a reading
// with DataSizes::Whole refuses them.
Outcome CheckWorkspaceFrames(const WavLayout& layout);

struct WavHeaderResult : Outcome {
  WavLayout layout;
};

// Reads and checks everything before the first sample, from the start of
// the source, and leaves the source at layout.dataOffset.
WavHeaderResult ParseWavHeader(ByteSource& source, DataSizes sizes = DataSizes::Whole);

// Bytes of the four sample buffers of a signal of `frameCount` frames: the
// two input channels now and the two output channels of the filter, which
// are 1000 frames longer.
std::uint64_t WavBufferBytes(int frameCount);
// The machine's physical memory [bytes]; UINT64_MAX when it is not known.
std::uint64_t PhysicalMemoryBytes();
// The memory that the system can give to new allocations without swapping
// or pushing other programs out [bytes]: the kernel's estimate of available
// memory, at most the physical memory; the physical memory when the
// estimate cannot be read.
std::uint64_t AvailableMemoryBytes();
// The MemAvailable line of a /proc/meminfo text [bytes]; UINT64_MAX when
// the text has none that reads.
std::uint64_t MemAvailableFromText(std::string_view meminfo);
// Ok when the four sample buffers of `layout` fit into `memoryBytes`;
// TooLarge with the amounts otherwise.
Outcome CheckWavMemory(const WavLayout& layout, std::uint64_t memoryBytes);

// Decodes layout.storedBytes of samples from the source, which must stand
// at layout.dataOffset, into `left` and `right` (frameCount elements each;
// their old contents do not matter). Reading stops at the last whole
// sample; every element it does not reach (all of `right` for a mono file)
// is set to 0.0. ReadError when the source failed. `bytesFound`, when
// given, gets the bytes of the data there were: layout.storedBytes, or
// fewer when the source ended before them (a stream).
Outcome DecodeWavSamples(ByteSource& source, const WavLayout& layout, double* left, double* right,
                         std::uint64_t* bytesFound = nullptr,
                         const std::function<bool()>& cancelled = {});

// True when the data ended before the whole frames of its stated size
// (layout.storedBytes short of them): the missing samples read as silence,
// which the user is told of with ShortDataText, naming the bytes stated
// (layout.dataBytes) and the bytes found (layout.storedBytes).
bool DataIsShort(const WavLayout& layout);
std::string ShortDataText(const WavLayout& layout);

// A whole signal: the header and the two channels.
struct WavAudio {
  WavLayout layout;    // storedBytes: the bytes of the data that were read
  SampleBuffer left;   // layout.frameCount samples
  SampleBuffer right;  // layout.frameCount samples, 0.0 for mono
};

struct WavReadResult : Outcome {
  WavAudio audio;
};

struct WavReadOptions {
  // Memory the buffers must fit into [bytes]; 0 means the memory
  // available now (AvailableMemoryBytes).
  std::uint64_t memoryBytes = 0;
  // How long a stream may send nothing [ms] (WavOpen.h).
  int patienceMs = kStreamPatienceMs;
  // Asked now and then while the samples the data did not hold are set to
  // silence: true stops the read with io::kReadCancelled's reason.
  std::function<bool()> cancelled = {};
};

// Memory check, allocation and samples of `layout`, from a source that
// stands at layout.dataOffset.
WavReadResult ReadWavSamples(ByteSource& source, const WavLayout& layout,
                             const WavReadOptions& options = {});
// Header, memory check, allocation and samples in one call.
WavReadResult ParseWav(ByteSource& source, const WavReadOptions& options = {});
WavReadResult ParseWav(std::span<const std::uint8_t> bytes, const WavReadOptions& options = {});

}  // namespace io
