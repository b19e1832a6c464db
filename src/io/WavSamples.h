// The sample codings of the WAV files that Tapwright reads and writes, and
// the decoding and encoding of whole frames between their bytes and the
// doubles of the workspace. The reader, the writer and any other path that
// moves samples in blocks share these functions.
//
// Codings (all little-endian, channels interleaved left first):
//   PCM 8 bit    unsigned bytes; the value is byte - 128, -128..127
//   PCM 16 bit   signed, -32768..32767
//   PCM 24 bit   signed, -8388608..8388607
//   PCM 32 bit   signed, -2147483648..2147483647
//   float 32 bit IEEE 754 single, the value as it is (full scale +-1.0)
//   float 64 bit IEEE 754 double, the value as it is
// Integer samples are doubles in the file's own integer units, not scaled.
#pragma once

#include <cstddef>
#include <cstdint>

namespace io {

inline constexpr std::uint16_t kWaveFormatPcm = 1;
inline constexpr std::uint16_t kWaveFormatFloat = 3;
inline constexpr std::uint16_t kWaveFormatExtensible = 0xFFFE;

enum class SampleCoding : std::uint8_t {
  None,  // not a coding of this program
  U8,
  S16,
  S24,
  S32,
  F32,
  F64,
};

// The coding of samples of `bitsPerSample` bits, as integers (PCM) or as
// floating point numbers; None for any other width (16-bit float
// included).
SampleCoding CodingOf(bool isFloat, int bitsPerSample);

// Bytes of one sample: 1, 2, 3, 4 or 8; 0 for None.
int SampleBytes(SampleCoding coding);

bool IsFloatCoding(SampleCoding coding);

// Full scale of the coding [its own units]: 2^(bits - 1) - 1 for integers
// (127 .. 2147483647), the limit that the filter holds every output within;
// 1.0 for floating point.
double FullScale(SampleCoding coding);

// The number of values[0..count) strictly beyond +-FullScale(coding); a
// NaN is not.
long long CountBeyondFullScale(SampleCoding coding, const double* values, std::size_t count);

// The nearest float to `value`, as IEEE 754 rounds: beyond the largest
// float up to the midpoint to the next power of two it is the largest
// float, from the midpoint on (a tie goes to the even neighbour, the
// infinity) an infinity; a NaN stays a NaN. 32-bit float samples are
// encoded with it.
float NearestFloat(double value);

// Decodes `frames` whole frames of `channels` (1 or 2) channels from
// `bytes` (frames * channels * SampleBytes(coding) of them) into
// left[0..frames) and, for two channels, right[0..frames). `right` is not
// touched for one channel. The values are exact.
void DecodeFrames(SampleCoding coding, int channels, const std::uint8_t* bytes, std::size_t frames,
                  double* left, double* right);

// Encodes `frames` frames from left[0..frames) and, for two channels,
// right[0..frames) into `bytes` (frames * channels * SampleBytes(coding)).
// Integers are truncated toward zero (1.9 -> 1, -1.9 -> -1), held inside
// the coding's range (the filter's symmetric limit lies inside it) and a
// NaN is written as 0. 32-bit floats are the nearest float (an infinity
// beyond its range); 64-bit floats are the values as they are; floats are
// never held. When `beyondFullScale` is given, it is increased by the
// number of values strictly beyond +-FullScale(coding) (a NaN is not).
void EncodeFrames(SampleCoding coding, int channels, const double* left, const double* right,
                  std::size_t frames, std::uint8_t* bytes, long long* beyondFullScale = nullptr);

}  // namespace io
