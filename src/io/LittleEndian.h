// Little-endian fields of RIFF files, read from a byte source and written to
// a byte sink, and the same encodings on plain byte arrays for block work.
#pragma once

#include <cstdint>

#include "io/ByteSink.h"
#include "io/ByteSource.h"

namespace io {

// Reads 4 bytes b0..b3 and returns b0 + 256 b1 + 65536 b2 + 16777216 b3 as a
// 32-bit signed integer: values of 2^31 and above come out negative. 0 when
// the 4 bytes cannot be read (they are consumed as far as they exist).
std::int32_t ReadLE32(ByteSource& source);
// Reads 2 bytes b0, b1 and returns b0 + 256 b1, 0..65535. 0 when the 2
// bytes cannot be read.
int ReadLE16(ByteSource& source);

// Write the 4 bytes of `value`, least significant first.
bool WriteLE32(std::int32_t value, ByteSink& sink);
// Writes the low 16 bits of `value`, least significant byte first.
bool WriteLE16(int value, ByteSink& sink);
// Writes one byte, (value + 128) mod 256: an 8-bit sample of -128..127 as
// the unsigned byte 0..255 of a WAV file.
bool WriteU8(int value, ByteSink& sink);

// The same fields on bytes in memory; `p` points at the first byte.
inline std::uint32_t LoadLE32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline std::uint16_t LoadLE16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline void StoreLE32(std::uint8_t* p, std::uint32_t value) {
  p[0] = static_cast<std::uint8_t>(value);
  p[1] = static_cast<std::uint8_t>(value >> 8);
  p[2] = static_cast<std::uint8_t>(value >> 16);
  p[3] = static_cast<std::uint8_t>(value >> 24);
}
inline void StoreLE16(std::uint8_t* p, std::uint32_t value) {
  p[0] = static_cast<std::uint8_t>(value);
  p[1] = static_cast<std::uint8_t>(value >> 8);
}

}  // namespace io
