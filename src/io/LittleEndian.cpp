#include "io/LittleEndian.h"

#include <array>

namespace io {

std::int32_t ReadLE32(ByteSource& source) {
  std::array<std::uint8_t, 4> b{};
  if (source.Read(b) != b.size()) return 0;
  // Two's complement by definition since C++20, so the cast is exact.
  return static_cast<std::int32_t>(LoadLE32(b.data()));
}

int ReadLE16(ByteSource& source) {
  std::array<std::uint8_t, 2> b{};
  if (source.Read(b) != b.size()) return 0;
  return LoadLE16(b.data());
}

bool WriteLE32(std::int32_t value, ByteSink& sink) {
  std::array<std::uint8_t, 4> b{};
  StoreLE32(b.data(), static_cast<std::uint32_t>(value));
  return sink.Write(b);
}

bool WriteLE16(int value, ByteSink& sink) {
  std::array<std::uint8_t, 2> b{};
  StoreLE16(b.data(), static_cast<std::uint32_t>(value));
  return sink.Write(b);
}

bool WriteU8(int value, ByteSink& sink) {
  // Unsigned arithmetic wraps, which is the modulo 256 asked for, also for
  // negative values and for values near the ends of the int range.
  const std::array<std::uint8_t, 1> b{
      static_cast<std::uint8_t>(static_cast<unsigned>(value) + 128u)};
  return sink.Write(b);
}

}  // namespace io
