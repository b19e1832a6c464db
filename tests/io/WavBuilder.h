// Small generators of WAV bytes for the tests: chunks with stated sizes
// that may lie, format chunks of every shape, sample data, and a temporary
// folder that removes itself.
#pragma once

#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wavtest {

using Bytes = std::vector<std::uint8_t>;

inline void PutLE16(Bytes& b, std::uint32_t v) {
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}

inline void PutLE32(Bytes& b, std::uint32_t v) {
  PutLE16(b, v & 0xFFFF);
  PutLE16(b, v >> 16);
}

// Byte by byte: gcc 12 at -O3 takes a range insert into a vector that has
// just grown for 4 bytes for a write beyond it (-Wstringop-overflow), on a
// path that never runs.
inline void PutText(Bytes& b, std::string_view text) {
  for (const char c : text) b.push_back(static_cast<std::uint8_t>(c));
}

// "52494646 2a000000" -> the bytes; blanks are for the eye.
inline Bytes Hex(std::string_view text) {
  Bytes b;
  std::string digits;
  for (char c : text) {
    if (c != ' ') digits += c;
  }
  for (std::size_t i = 0; i + 1 < digits.size(); i += 2) {
    b.push_back(static_cast<std::uint8_t>(std::stoul(digits.substr(i, 2), nullptr, 16)));
  }
  return b;
}

inline Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// A chunk: tag, size (the body's length unless `size` says otherwise), body,
// and the pad byte after an odd body when `pad` is set.
inline Bytes Chunk(std::string_view tag, const Bytes& body, std::optional<std::uint32_t> size = {},
                   bool pad = false) {
  Bytes b;
  PutText(b, tag);
  PutLE32(b, size ? *size : static_cast<std::uint32_t>(body.size()));
  b.insert(b.end(), body.begin(), body.end());
  if (pad && body.size() % 2 != 0) b.push_back(0);
  return b;
}

// The 16 fields of a format chunk, with consistent rates, then `extra`.
inline Bytes Fmt(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits,
                 std::uint16_t tag = 1, const Bytes& extra = {}) {
  const std::uint32_t block = channels * ((bits + 7u) / 8u);
  Bytes b;
  PutLE16(b, tag);
  PutLE16(b, channels);
  PutLE32(b, rate);
  PutLE32(b, rate * block);
  PutLE16(b, block);
  PutLE16(b, bits);
  b.insert(b.end(), extra.begin(), extra.end());
  return b;
}

// WAVE_FORMAT_EXTENSIBLE: cbSize 22, valid bits, channel mask and the
// sub-format GUID whose first two bytes are `subFormat`.
inline Bytes ExtensibleFmt(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits,
                           std::uint16_t subFormat = 1) {
  Bytes extra;
  PutLE16(extra, 22);
  PutLE16(extra, bits);
  PutLE32(extra, channels == 1 ? 0x4 : 0x3);
  PutLE16(extra, subFormat);
  for (std::uint8_t c :
       {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}) {
    extra.push_back(c);
  }
  return Fmt(channels, rate, bits, 0xFFFE, extra);
}

// "RIFF", size, "WAVE" and the chunks.
inline Bytes Riff(const Bytes& chunks, std::string_view id = "RIFF", std::string_view form = "WAVE",
                  std::optional<std::uint32_t> size = {}) {
  Bytes b;
  PutText(b, id);
  PutLE32(b, size ? *size : static_cast<std::uint32_t>(4 + chunks.size()));
  PutText(b, form);
  b.insert(b.end(), chunks.begin(), chunks.end());
  return b;
}

inline Bytes Samples16(const std::vector<int>& values) {
  Bytes b;
  for (int v : values) PutLE16(b, static_cast<std::uint32_t>(v) & 0xFFFF);
  return b;
}

// IEEE float samples, 4 and 8 bytes little-endian.
inline Bytes Floats(const std::vector<float>& values) {
  Bytes b;
  for (float v : values) {
    std::uint32_t u = 0;
    std::memcpy(&u, &v, 4);
    PutLE32(b, u);
  }
  return b;
}

inline Bytes Doubles(const std::vector<double>& values) {
  Bytes b;
  for (double v : values) {
    std::uint64_t u = 0;
    std::memcpy(&u, &v, 8);
    PutLE32(b, static_cast<std::uint32_t>(u));
    PutLE32(b, static_cast<std::uint32_t>(u >> 32));
  }
  return b;
}

inline Bytes Samples8(const std::vector<int>& bytes) {
  Bytes b;
  for (int v : bytes) b.push_back(static_cast<std::uint8_t>(v));
  return b;
}

// `count` distinct 16-bit values through both signs; -32768 is left out so
// that a pass through the filter (which clips it to -32767) keeps them all.
inline std::vector<int> Ramp16(int count) {
  std::vector<int> v;
  for (int i = 0; i < count; ++i) v.push_back((i * 4099) % 65535 - 32767);
  return v;
}

// `count` bytes 0x01..0xFF; 0x00 (-128) is left out for the same reason.
inline std::vector<int> Ramp8(int count) {
  std::vector<int> v;
  for (int i = 0; i < count; ++i) v.push_back(1 + (i * 37) % 255);
  return v;
}

// A canonical file: fmt of 16 bytes, then data.
inline Bytes Canonical(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits,
                       const Bytes& data) {
  return Riff(Cat({Chunk("fmt ", Fmt(channels, rate, bits)), Chunk("data", data)}));
}

// A fresh folder under /tmp, removed with everything in it.
class TempDir {
 public:
  TempDir() {
    char name[] = "/tmp/tapwright-wav-XXXXXX";
    const char* made = ::mkdtemp(name);
    m_path = made ? made : "";
  }
  ~TempDir() {
    std::error_code ignored;
    if (!m_path.empty()) std::filesystem::remove_all(m_path, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& Path() const { return m_path; }
  std::string operator/(std::string_view name) const { return m_path + "/" + std::string(name); }

 private:
  std::string m_path;
};

inline void WriteBytes(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

inline Bytes ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Names in a folder, sorted.
inline std::vector<std::string> Listing(const std::string& dir) {
  std::vector<std::string> names;
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ignored)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace wavtest
