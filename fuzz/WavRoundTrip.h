// The whole way a signal travels through the program, as one check over
// any bytes: read them (from memory, and as a file through the same byte
// source the read command uses), filter the signal with a small fixed
// filter, write the output as a WAV file into memory, read that file again,
// and check that everything agrees:
//
// - both reads of the input give the same verdict, layout and samples, and
//   the samples are those of the bytes at the data offset;
// - for one input in four, the same file with a JUNK chunk inserted in
//   front, long enough that the chunks behind it straddle the end of the
//   file source's buffer, reads the same in both ways as the input itself;
// - the filter gives the bits of the literal direct-form loop (clipped for
//   integer files, not for float files) and leaves the 1000 zeros behind
//   the signal alone; its clip count, or for float files the count of
//   values beyond +-1.0, is the loop's;
// - the written file reads back with the same format fields and frame
//   count, with the header its coding asks for (44 bytes of plain PCM up
//   to 16 bits), and its samples are the filtered values truncated toward
//   zero, or the nearest float, or the doubles themselves.
//
// The fuzzer aborts on a disagreement; the regression tests run their
// reproducers through the same check.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "dsp/FirFilter.h"
#include "io/ByteSink.h"
#include "io/ByteSource.h"
#include "io/LittleEndian.h"
#include "io/WavOpen.h"
#include "io/WavReader.h"
#include "io/WavWriter.h"

namespace fuzzcheck {

// The reader allocates the sample buffers for the frame count that the
// header declares, also when the data chunk is cut short: a file of a few
// bytes may rightly ask for gigabytes, as long as they fit into the
// machine. The check lets the reader's own memory check refuse anything
// beyond this bound instead (256 KiB of buffers: about 7700 frames), so
// that every accepted input is fast and no allocation nears libFuzzer's
// -malloc_limit_mb; any other allocation that grows with a header field is
// still caught by that limit.
inline constexpr std::uint64_t kWavMemoryBound = 256 * 1024;

inline constexpr std::array<double, 3> kRoundTripTaps = {0.75, 0.5, -0.25};
inline constexpr std::size_t kOutputMargin = 1000;  // as the workspace's output buffers

namespace detail {

inline bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

inline std::string At(const char* what, std::uint64_t where) {
  return std::string(what) + " (at " + std::to_string(where) + ")";
}

// A file in memory that FileSource opens by path, like any file on disk.
class MemoryFile {
 public:
  MemoryFile() : m_fd(::memfd_create("tapwright-check", MFD_CLOEXEC)) {
    if (m_fd >= 0) m_path = "/proc/self/fd/" + std::to_string(m_fd);
  }
  ~MemoryFile() {
    if (m_fd >= 0) ::close(m_fd);
  }
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;

  // The path of a file that holds exactly the bytes; empty on a failure.
  std::string Hold(const std::uint8_t* data, std::size_t size) {
    if (m_fd < 0 || ::ftruncate(m_fd, 0) != 0) return {};
    std::size_t done = 0;
    while (done < size) {
      const ssize_t n = ::pwrite(m_fd, data + done, size - done, static_cast<off_t>(done));
      if (n <= 0) return {};
      done += static_cast<std::size_t>(n);
    }
    return m_path;
  }

 private:
  int m_fd;
  std::string m_path;
};

inline std::string CompareReads(const io::WavReadResult& a, const io::WavReadResult& b) {
  if (a.status != b.status) return "memory and file reads disagree on the verdict";
  if (!a.Ok()) return {};
  const io::WavLayout& x = a.audio.layout;
  const io::WavLayout& y = b.audio.layout;
  if (std::memcmp(&x.format, &y.format, sizeof x.format) != 0) return "format fields differ";
  if (x.dataOffset != y.dataOffset || x.declaredDataBytes != y.declaredDataBytes ||
      x.dataBytes != y.dataBytes || x.storedBytes != y.storedBytes ||
      x.frameCount != y.frameCount || x.chunkFormatBytes != y.chunkFormatBytes) {
    return "layouts differ";
  }
  const auto n = static_cast<std::size_t>(x.frameCount);
  if (std::memcmp(a.audio.left.get(), b.audio.left.get(), n * sizeof(double)) != 0) {
    return "left channels differ";
  }
  if (std::memcmp(a.audio.right.get(), b.audio.right.get(), n * sizeof(double)) != 0) {
    return "right channels differ";
  }
  return {};
}

inline bool IsFloat(const io::WavFormat& f) { return f.formatTag == 3 || f.subFormat == 3; }

// One sample at p as its coding defines it, written out without the
// reader's decoders.
inline double SampleOf(const std::uint8_t* p, int bytes, bool isFloat) {
  if (isFloat && bytes == 4) {
    float v;
    std::memcpy(&v, p, 4);
    return static_cast<double>(v);
  }
  if (isFloat) {
    double v;
    std::memcpy(&v, p, 8);
    return v;
  }
  switch (bytes) {
    case 1:
      return static_cast<double>(int{p[0]} - 128);
    case 2:
      return static_cast<double>(static_cast<std::int16_t>(io::LoadLE16(p)));
    case 3: {
      const std::int64_t u = std::int64_t{p[0]} + 256 * std::int64_t{p[1]} + 65536 * std::int64_t{p[2]};
      return static_cast<double>(u >= 8388608 ? u - 16777216 : u);
    }
    default:
      return static_cast<double>(static_cast<std::int32_t>(io::LoadLE32(p)));
  }
}

// The layout must describe the bytes, and the samples must be the bytes at
// the data offset in their coding, interleaved left first; 0.0 where the
// file holds no whole sample.
inline std::string CheckAgainstBytes(const io::WavAudio& audio, const std::uint8_t* data,
                                     std::size_t size) {
  const io::WavLayout& l = audio.layout;
  const io::WavFormat& f = l.format;
  if (f.channels != 1 && f.channels != 2) return "channel count";
  const bool isFloat = IsFloat(f);
  const int b = f.bitsPerSample;
  if (isFloat ? b != 32 && b != 64 : b != 8 && b != 16 && b != 24 && b != 32) return "bit depth";
  if (l.bytesPerSample != f.bitsPerSample / 8) return "bytes per sample";
  if (f.formatTag == 0xFFFE ? f.subFormat != 1 && f.subFormat != 3 : f.subFormat != f.formatTag) {
    return "sub-format";
  }
  if (l.dataBytes < 0 || l.frameCount < 0 || l.frameCount > io::kMaxWavFrames) return "sizes";
  const std::uint64_t frameBytes =
      std::uint64_t{f.channels} * static_cast<std::uint64_t>(l.bytesPerSample);
  const auto frames = static_cast<std::uint64_t>(l.frameCount);
  const auto dataBytes = static_cast<std::uint64_t>(l.dataBytes);
  if (frames != dataBytes / frameBytes)
    return "frame count is not the data size over the frame size";
  if (l.dataOffset > size) return "data offset beyond the input";
  if (l.storedBytes != std::min<std::uint64_t>(dataBytes, size - l.dataOffset)) {
    return "stored bytes are not what the input holds of the data";
  }

  const std::uint8_t* p = data + l.dataOffset;
  const auto bps = static_cast<std::uint64_t>(l.bytesPerSample);
  for (std::uint64_t j = 0; j < frames; ++j) {
    for (std::uint64_t c = 0; c < 2; ++c) {
      const double got = c == 0 ? audio.left[j] : audio.right[j];
      double want = 0.0;
      const std::uint64_t s = j * f.channels + c;
      if (c < f.channels && (s + 1) * bps <= l.storedBytes) {
        want = SampleOf(p + bps * s, static_cast<int>(bps), isFloat);
      }
      if (!SameBits(got, want)) {
        return At(
            c == 0 ? "left sample differs from its bytes" : "right sample differs from its bytes",
            j);
      }
    }
  }
  return {};
}

// The filter as it is defined, one channel; returns the count of values
// beyond `fullScale` before the clip.
inline long long LiteralFilter(const double* in, double* out, std::size_t frames, double limit,
                               double fullScale) {
  long long clipped = 0;
  for (std::size_t j = 0; j < frames; ++j) {
    double y = 0.0;
    for (std::size_t k = 0; k < kRoundTripTaps.size(); ++k) {
      const double x = j >= k ? in[j - k] : 0.0;
      y = x * kRoundTripTaps[k] + y;
    }
    if (y > fullScale || y < -fullScale) ++clipped;
    if (y > limit) y = limit;
    if (y < -limit) y = -limit;
    out[j] = y;
  }
  return clipped;
}

// The nearest float to v, as IEEE 754 rounds it, as a double: beyond the
// largest float the midpoint to 2^128 decides between it and infinity.
inline double NearestFloat(double v) {
  constexpr double kMax = std::numeric_limits<float>::max();
  constexpr double kMid = 0x1.ffffffp127;
  if (std::isnan(v) || (v >= -kMax && v <= kMax)) return static_cast<double>(static_cast<float>(v));
  const double magnitude = std::fabs(v) >= kMid ? std::numeric_limits<double>::infinity() : kMax;
  return v < 0 ? -magnitude : magnitude;
}

// What a filtered value reads back as, once written.
inline double Written(double v, const io::WavFormat& f) {
  if (!IsFloat(f)) return std::trunc(v) + 0.0;  // + 0.0: trunc(-0.5) is -0.0, a sample 0.0
  return f.bitsPerSample == 32 ? NearestFloat(v) : v;
}

inline bool SameSample(double a, double b) { return (std::isnan(a) && std::isnan(b)) || SameBits(a, b); }

inline std::string CheckRewrite(const io::WavAudio& in, const std::vector<double>& outL,
                                const std::vector<double>& outR) {
  const auto frames = static_cast<std::size_t>(in.layout.frameCount);
  const io::WavFormat& f = in.layout.format;
  io::WavSignal signal;
  signal.format = f;
  signal.frameCount = frames;
  signal.left = outL.data();
  signal.right = outR.data();
  io::MemorySink sink;
  if (!io::WriteWav(sink, signal).Ok()) return "writing a signal that was read failed";
  const std::vector<std::uint8_t>& bytes = sink.Bytes();
  const std::uint64_t dataBytes = io::WavDataBytes(signal);
  const bool isFloat = IsFloat(f);
  const bool extensible = f.formatTag == 0xFFFE && f.bitsPerSample > 16;
  const std::uint32_t fmtBytes = extensible ? 40 : isFloat ? 18 : 16;
  const std::size_t headerBytes = 12 + 8 + fmtBytes + (isFloat ? 12 : 0) + 8;
  if (bytes.size() != headerBytes + dataBytes) return "written length";
  if (io::LoadLE32(&bytes[4]) != bytes.size() - 8 || io::LoadLE32(&bytes[headerBytes - 4]) != dataBytes) {
    return "written sizes";
  }

  io::WavReadOptions options;
  options.memoryBytes = kWavMemoryBound;
  const io::WavReadResult again = io::ParseWav(std::span(bytes.data(), bytes.size()), options);
  if (!again.Ok()) return "the written file cannot be read: " + again.reason;
  const io::WavLayout& a = again.audio.layout;
  const std::uint16_t tag = extensible ? 0xFFFE : isFloat ? 3 : 1;
  if (a.format.formatTag != tag || a.format.subFormat != (isFloat ? 3 : 1)) return "written format tag";
  if (a.format.channelMask != (extensible ? f.channelMask : 0)) return "written channel mask";
  if (a.format.channels != f.channels || a.format.sampleRate != f.sampleRate ||
      a.format.byteRate != f.byteRate || a.format.blockAlign != f.blockAlign ||
      a.format.bitsPerSample != f.bitsPerSample) {
    return "format fields do not survive the round trip";
  }
  if (a.chunkFormatBytes != fmtBytes || a.dataOffset != headerBytes) return "written layout";
  if (a.frameCount != in.layout.frameCount) return "frame count does not survive the round trip";
  if (static_cast<std::uint64_t>(a.dataBytes) != dataBytes || a.storedBytes != dataBytes) {
    return "data size does not survive the round trip";
  }
  for (std::size_t j = 0; j < frames; ++j) {
    if (!SameSample(again.audio.left[j], Written(outL[j], f))) {
      return At("left sample is not the filtered one written", j);
    }
    const double wantR = f.channels == 2 ? Written(outR[j], f) : 0.0;
    if (!SameSample(again.audio.right[j], wantR)) {
      return At("right sample is not the filtered one written", j);
    }
  }
  return {};
}

// The input with a JUNK chunk after "RIFF", size, "WAVE", so long that
// the rest begins a few bytes before the end of the file source's buffer,
// in memory and in a memory file. Both are kept from one input to the next:
// the JUNK body is zeros that stay, and only the bytes that differ are
// written again (the header, the chunk's size, the rest of the input, and
// zeros where the rest of the last input lay), so that an input costs what
// its own bytes cost, not the buffer's length.
class ShiftedInput {
 public:
  ShiftedInput() : m_fd(::memfd_create("tapwright-check-shifted", MFD_CLOEXEC)) {
    if (m_fd >= 0) m_path = "/proc/self/fd/" + std::to_string(m_fd);
  }
  ~ShiftedInput() {
    if (m_fd >= 0) ::close(m_fd);
  }
  ShiftedInput(const ShiftedInput&) = delete;
  ShiftedInput& operator=(const ShiftedInput&) = delete;

  // False when the input does not begin like a WAV file, or on a failure.
  bool Hold(const std::uint8_t* data, std::size_t size) {
    if (m_fd < 0 || size < 12 || std::memcmp(data, "RIFF", 4) != 0 ||
        std::memcmp(data + 8, "WAVE", 4) != 0) {
      return false;
    }
    // An even size, so that no pad byte comes into question; the rest then
    // begins 1 to 64 bytes before the buffer's end.
    const std::size_t before = 1 + size % 63;
    std::size_t junk = io::FileSource::kBufferSize - before - 20;
    junk -= junk % 2;
    const std::size_t restAt = 20 + junk;
    const std::size_t length = restAt + size - 12;
    if (m_bytes.size() < length) m_bytes.resize(length, 0);
    // The last input's rest may lie inside this JUNK body.
    std::fill(m_bytes.begin() + static_cast<std::ptrdiff_t>(m_restBegin),
              m_bytes.begin() + static_cast<std::ptrdiff_t>(m_restEnd), 0);
    if (!Put(m_restBegin, m_bytes.data() + m_restBegin, m_restEnd - m_restBegin)) return false;
    std::memcpy(m_bytes.data(), data, 12);
    std::memcpy(m_bytes.data() + 12, "JUNK", 4);
    io::StoreLE32(m_bytes.data() + 16, static_cast<std::uint32_t>(junk));
    std::memcpy(m_bytes.data() + restAt, data + 12, size - 12);
    m_restBegin = restAt;
    m_restEnd = length;
    m_length = length;
    if (!Put(0, m_bytes.data(), 20) || !Put(restAt, m_bytes.data() + restAt, size - 12)) {
      return false;
    }
    return ::ftruncate(m_fd, static_cast<off_t>(length)) == 0;
  }

  std::span<const std::uint8_t> Bytes() const { return {m_bytes.data(), m_length}; }
  const std::string& Path() const { return m_path; }
  std::uint64_t Shift(std::size_t size) const { return m_length - size; }

 private:
  bool Put(std::size_t offset, const std::uint8_t* bytes, std::size_t count) {
    std::size_t done = 0;
    while (done < count) {
      const ssize_t n =
          ::pwrite(m_fd, bytes + done, count - done, static_cast<off_t>(offset + done));
      if (n <= 0) return false;
      done += static_cast<std::size_t>(n);
    }
    return true;
  }

  int m_fd;
  std::string m_path;
  std::vector<std::uint8_t> m_bytes;
  std::size_t m_length = 0;
  std::size_t m_restBegin = 0;  // where the last input's rest lies
  std::size_t m_restEnd = 0;
};

// `shifted` is `plain` read from the input behind a JUNK chunk that moves
// everything behind it by `shift` bytes: the same verdict, and the same signal
// that begins that much later in the file.
inline std::string CompareShifted(const io::WavReadResult& plain, const io::WavReadResult& shifted,
                                  std::uint64_t shift) {
  if (plain.status != shifted.status) return "a JUNK chunk in front changes the verdict";
  if (!plain.Ok()) return {};
  io::WavLayout moved = shifted.audio.layout;
  moved.dataOffset -= shift;
  const io::WavLayout& x = plain.audio.layout;
  if (std::memcmp(&x.format, &moved.format, sizeof x.format) != 0 ||
      x.dataOffset != moved.dataOffset || x.declaredDataBytes != moved.declaredDataBytes ||
      x.dataBytes != moved.dataBytes || x.storedBytes != moved.storedBytes ||
      x.frameCount != moved.frameCount || x.chunkFormatBytes != moved.chunkFormatBytes) {
    return "a JUNK chunk in front changes the layout";
  }
  const auto n = static_cast<std::size_t>(x.frameCount);
  if (std::memcmp(plain.audio.left.get(), shifted.audio.left.get(), n * sizeof(double)) != 0 ||
      std::memcmp(plain.audio.right.get(), shifted.audio.right.get(), n * sizeof(double)) != 0) {
    return "a JUNK chunk in front changes the samples";
  }
  return {};
}

}  // namespace detail

// Empty when the bytes pass the whole round trip (a refused file passes
// when both reads refuse it, with a reason); else what disagreed.
inline std::string CheckWavRoundTrip(const std::uint8_t* data, std::size_t size) {
  static detail::MemoryFile file;
  io::WavReadOptions options;
  options.memoryBytes = kWavMemoryBound;

  const io::WavReadResult read = io::ParseWav(std::span(data, size), options);
  const std::string path = file.Hold(data, size);
  if (path.empty()) return "the input could not be put into a memory file";
  if (std::string e = detail::CompareReads(read, io::ReadWavFile(path, options)); !e.empty())
    return e;
  // A quarter of the inputs, chosen by their length, also cross the file
  // source's buffer boundary; every input would halve the fuzzer's speed.
  if (size % 4 == 0) {
    static detail::ShiftedInput shifted;
    if (shifted.Hold(data, size)) {
      const std::uint64_t shift = shifted.Shift(size);
      const io::WavReadResult fromMemory = io::ParseWav(shifted.Bytes(), options);
      if (std::string e = detail::CompareShifted(read, fromMemory, shift); !e.empty()) return e;
      if (std::string e =
              detail::CompareShifted(read, io::ReadWavFile(shifted.Path(), options), shift);
          !e.empty()) {
        return "file source: " + e;
      }
    }
  }
  if (!read.Ok()) return read.reason.empty() ? "a refusal without a reason" : std::string();
  const io::WavAudio& in = read.audio;
  if (std::string e = detail::CheckAgainstBytes(in, data, size); !e.empty()) return e;

  // Filter both channels into buffers 1000 frames longer, as the view does.
  const auto frames = static_cast<std::size_t>(in.layout.frameCount);
  // Float files are not clipped; their count is of the values beyond 1.0.
  const bool isFloat = detail::IsFloat(in.layout.format);
  const double limit = isFloat ? std::numeric_limits<double>::infinity()
                               : dsp::OutputLimit(in.layout.format.bitsPerSample);
  const double fullScale = isFloat ? 1.0 : limit;
  std::vector<double> outL(frames + kOutputMargin, 0.0), outR(frames + kOutputMargin, 0.0);
  const std::array<dsp::FirChannel, 2> channels{
      {{in.left.get(), outL.data()}, {in.right.get(), outR.data()}}};
  dsp::FirOptions filterOptions;
  filterOptions.threads = 1;
  long long clipped = dsp::FilterAndClip(kRoundTripTaps.data(), static_cast<int>(kRoundTripTaps.size()),
                                         limit, channels, frames, filterOptions);
  if (isFloat) {
    clipped = io::CountBeyondFullScale(in.layout.coding, outL.data(), frames) +
              io::CountBeyondFullScale(in.layout.coding, outR.data(), frames);
  }
  std::vector<double> refL(frames), refR(frames);
  const long long refClipped =
      detail::LiteralFilter(in.left.get(), refL.data(), frames, limit, fullScale) +
      detail::LiteralFilter(in.right.get(), refR.data(), frames, limit, fullScale);
  if (clipped != refClipped) return "clip count differs from the literal loop";
  for (std::size_t j = 0; j < frames; ++j) {
    if (!detail::SameSample(outL[j], refL[j]) || !detail::SameSample(outR[j], refR[j])) {
      return detail::At("filter differs from the literal loop", j);
    }
  }
  for (std::size_t j = frames; j < frames + kOutputMargin; ++j) {
    if (outL[j] != 0.0 || outR[j] != 0.0) return detail::At("filter wrote behind the signal", j);
  }
  return detail::CheckRewrite(in, outL, outR);
}

}  // namespace fuzzcheck
