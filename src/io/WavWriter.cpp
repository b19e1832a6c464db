/*
 * Turns a signal held as doubles per channel into the bytes of a WAV file. Header bytes for the
 * plain, 64-bit and open-ended forms start from one builder, which lays the chunks out through a
 * moving pointer. The size checks ask that same builder for the header length, so limits and bytes
 * agree. A whole write goes check, header, then blocks of encoded frames, and the file version
 * runs this inside SaveFile. Converting samples and replacing the file are left to the functions
 * called.
 */
#include "io/WavWriter.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "io/LittleEndian.h"
#include "io/SaveFile.h"

namespace io {

namespace {

constexpr std::size_t kEncodeFrames = 64 * 1024;  // frames per block written
// The longest header, extensible float: 12 bytes of RIFF and WAVE, 48 for fmt, 12 for fact and 8
// for data. BuildHeader does no bounds check, so a longer layout needs a larger value here.
constexpr std::size_t kMaxHeaderBytes = 80;

enum class HeaderKind { Canonical, Float, Extensible };

HeaderKind KindOf(const WavFormat& f) {
  // Tested before the float coding, so extensible float keeps its mask and GUID. An extensible
  // format of 16 bits or fewer falls through to the plain kinds.
  if (f.formatTag == kWaveFormatExtensible && f.bitsPerSample > 16) return HeaderKind::Extensible;
  if (IsFloatCoding(CodingOf(f))) return HeaderKind::Float;
  return HeaderKind::Canonical;
}

bool Supported(const WavFormat& f) {
  return (f.channels == 1 || f.channels == 2) && CodingOf(f) != SampleCoding::None;
}

// The header for `dataBytes` bytes of samples, into `out`; returns its length.
std::size_t BuildHeader(const WavFormat& f, std::uint32_t frames, std::uint32_t dataBytes,
                        std::array<std::uint8_t, kMaxHeaderBytes>& out) {
  const HeaderKind kind = KindOf(f);
  const bool isFloat = IsFloatCoding(CodingOf(f));
  const std::uint32_t fmtBytes = kind == HeaderKind::Canonical ? 16
                                 : kind == HeaderKind::Float   ? 18
                                                               : 40;
  std::uint8_t* p = out.data();
  const auto tag = [&](const char(&text)[5]) {
    std::memcpy(p, text, 4);
    p += 4;
  };
  const auto le16 = [&](std::uint32_t v) {
    StoreLE16(p, v);
    p += 2;
  };
  const auto le32 = [&](std::uint32_t v) {
    StoreLE32(p, v);
    p += 4;
  };
  tag("RIFF");
  le32(0);  // the RIFF size, filled in below
  tag("WAVE");
  tag("fmt ");
  le32(fmtBytes);
  le16(kind == HeaderKind::Canonical ? kWaveFormatPcm
       : kind == HeaderKind::Float   ? kWaveFormatFloat
                                     : kWaveFormatExtensible);
  le16(f.channels);
  le32(f.sampleRate);
  le32(f.byteRate);
  le16(f.blockAlign);
  le16(f.bitsPerSample);
  if (kind == HeaderKind::Float) le16(0);
  if (kind == HeaderKind::Extensible) {
    // The extension's length: 2 bytes of valid bits, 4 of channel mask and 16 of GUID. With this
    // field and the 16 basic bytes it makes the 40 of fmtBytes.
    le16(22);
    le16(f.bitsPerSample);
    le32(f.channelMask);
    static constexpr std::array<std::uint8_t, 14> kGuidTail = {
        0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    le16(isFloat ? kWaveFormatFloat : kWaveFormatPcm);
    std::memcpy(p, kGuidTail.data(), kGuidTail.size());
    p += kGuidTail.size();
  }
  if (isFloat) {
    tag("fact");
    le32(4);
    le32(frames);
  }
  tag("data");
  le32(dataBytes);
  const auto length = static_cast<std::size_t>(p - out.data());
  // The RIFF size leaves out the first 8 bytes: a 44-byte header with 1000 data bytes gives 1036.
  // With dataBytes at 0xFFFFFFFF the sum wraps, so callers that pass this mark write the field
  // themselves.
  StoreLE32(out.data() + 4, static_cast<std::uint32_t>(length - 8 + dataBytes));
  return length;
}

bool WriteSamples(ByteSink& sink, const WavSignal& signal) {
  const SampleCoding coding = CodingOf(signal.format);
  const int channels = signal.format.channels;
  const std::size_t frameBytes =
      static_cast<std::size_t>(SampleBytes(coding)) * static_cast<std::size_t>(channels);
  std::vector<std::uint8_t> block(std::min(signal.frameCount, kEncodeFrames) * frameBytes);
  for (std::size_t first = 0; first < signal.frameCount; first += kEncodeFrames) {
    // The last block may be short: 150000 frames go out as 65536, 65536 and 18928.
    const std::size_t frames = std::min(kEncodeFrames, signal.frameCount - first);
    EncodeWavFrames(signal, first, frames, block.data());
    if (!sink.Write(std::span(block.data(), frames * frameBytes))) return false;
  }
  return true;
}

}  // namespace

std::uint64_t WavDataBytes(const WavSignal& signal) {
  const std::uint64_t frameBytes = std::uint64_t{signal.format.channels} *
                                   static_cast<std::uint64_t>(SampleBytes(CodingOf(signal.format)));
  return static_cast<std::uint64_t>(signal.frameCount) * frameBytes;
}

bool WavWritable(const WavFormat& format) { return Supported(format); }

std::size_t WavFrameBytes(const WavFormat& format) {
  return std::size_t{format.channels} * static_cast<std::size_t>(SampleBytes(CodingOf(format)));
}

void EncodeWavFrames(const WavSignal& signal, std::size_t first, std::size_t frames,
                     std::uint8_t* out) {
  const int channels = signal.format.channels;
  EncodeFrames(CodingOf(signal.format), channels, signal.left + first,
               channels == 2 ? signal.right + first : nullptr, frames, out);
}

std::size_t WavHeaderBytes(const WavFormat& format) {
  std::array<std::uint8_t, kMaxHeaderBytes> header{};
  // The length depends on the format alone, so zero counts do for measuring.
  return BuildHeader(format, 0, 0, header);
}

Outcome CheckWavSignal(const WavSignal& signal) {
  if (!Supported(signal.format)) {
    return {Status::Unsupported,
            "書き込めるのは 8、16、24、32 ビットの PCM か 32、64 ビットの浮動小数点の、"
            "モノラルかステレオの信号だけです。"};
  }
  // The RIFF size also counts the header less 8 bytes. For 44 bytes the data may reach 4294967295
  // - 36 = 4294967259 bytes.
  const std::uint64_t maxDataBytes = 0xFFFFFFFFull - (WavHeaderBytes(signal.format) - 8);
  if (WavDataBytes(signal) > maxDataBytes) {
    return {Status::TooLarge, "信号が長すぎて WAV ファイルに書き込めません（4 GB 以上）。"};
  }
  return {};
}

bool FitsRiff(const WavFormat& format, std::uint64_t frames, std::uint64_t maxDataBytes) {
  const std::uint64_t riffMax = 0xFFFFFFFFull - (WavHeaderBytes(format) - 8);
  const std::uint64_t most = maxDataBytes != 0 ? std::min(maxDataBytes, riffMax) : riffMax;
  const std::uint64_t frameBytes = WavFrameBytes(format);
  // Dividing keeps a huge frame count from overflowing a product. With 4-byte frames and a 44-byte
  // header the limit is 4294967259 / 4 = 1073741814 frames.
  return frameBytes == 0 || frames <= most / frameBytes;
}

std::vector<std::uint8_t> WavHeaderFor(const WavFormat& format, std::uint64_t frames,
                                       std::uint64_t maxDataBytes) {
  std::array<std::uint8_t, kMaxHeaderBytes> header{};
  const std::uint64_t dataBytes = frames * WavFrameBytes(format);
  if (FitsRiff(format, frames, maxDataBytes)) {
    const std::size_t length = BuildHeader(format, static_cast<std::uint32_t>(frames),
                                           static_cast<std::uint32_t>(dataBytes), header);
    return {header.begin(), header.begin() + static_cast<std::ptrdiff_t>(length)};
  }
  // This header serves as the template: its chunks after WAVE are copied behind ds64, with the
  // marks already in the data size and the fact count.
  const std::size_t length = BuildHeader(format, 0xFFFFFFFFu, 0xFFFFFFFFu, header);
  std::vector<std::uint8_t> out(length + kDs64ChunkBytes);
  std::memcpy(out.data(), "RF64", 4);
  StoreLE32(out.data() + 4, 0xFFFFFFFFu);
  std::memcpy(out.data() + 8, header.data() + 8, 4);  // "WAVE"
  std::uint8_t* p = out.data() + 12;
  const auto le64 = [&](std::uint64_t v) {
    StoreLE32(p, static_cast<std::uint32_t>(v));
    StoreLE32(p + 4, static_cast<std::uint32_t>(v >> 32));
    p += 8;
  };
  std::memcpy(p, "ds64", 4);
  // A chunk size leaves out its own 8-byte head: 28 bytes remain for three 64-bit numbers and the
  // 32-bit table count.
  StoreLE32(p + 4, kDs64ChunkBytes - 8);
  p += 8;
  le64(out.size() - 8 + dataBytes);
  le64(dataBytes);
  le64(frames);
  StoreLE32(p, 0);  // no table of other chunks' sizes
  p += 4;
  std::memcpy(p, header.data() + 12, length - 12);
  return out;
}

std::vector<std::uint8_t> OpenWavHeader(const WavFormat& format) {
  std::array<std::uint8_t, kMaxHeaderBytes> header{};
  const std::size_t length = BuildHeader(format, 0xFFFFFFFFu, 0xFFFFFFFFu, header);
  // Needed because the builder's sum has wrapped, to 35 for a 44-byte header.
  StoreLE32(header.data() + 4, 0xFFFFFFFFu);
  return {header.begin(), header.begin() + static_cast<std::ptrdiff_t>(length)};
}

// Both counts are narrowed to 32 bits, so CheckWavSignal must have passed before the call.
bool WriteWavHeader(ByteSink& sink, const WavSignal& signal) {
  std::array<std::uint8_t, kMaxHeaderBytes> header{};
  // The frame count of the "fact" chunk fits: the data size is below 4 GB.
  const std::size_t headerBytes =
      BuildHeader(signal.format, static_cast<std::uint32_t>(signal.frameCount),
                  static_cast<std::uint32_t>(WavDataBytes(signal)), header);
  return sink.Write(std::span(header.data(), headerBytes));
}

Outcome WriteWav(ByteSink& sink, const WavSignal& signal) {
  if (Outcome check = CheckWavSignal(signal); !check.Ok()) return check;
  const bool ok = WriteWavHeader(sink, signal) && WriteSamples(sink, signal);
  if (!ok || sink.Failed()) {
    std::string reason = sink.FailureReason();
    if (reason.empty()) reason = "書き込みに失敗しました。";
    return {Status::WriteFailed, std::move(reason)};
  }
  return {};
}

Outcome WriteWavFile(const std::string& path, const WavSignal& signal) {
  // Checked before the file is touched, so that an existing file stays.
  if (Outcome check = CheckWavSignal(signal); !check.Ok()) return check;
  Outcome written;
  const Outcome saved = SaveFile(path, [&](ByteSink& sink) {
    // Kept outside the callback, because SaveFile hands back its own outcome and takes just a yes
    // or no from here.
    written = WriteWav(sink, signal);
    return written.Ok();
  });
  if (saved.status == Status::CannotOpen) return {Status::CannotOpen, saved.reason};
  // The writer's reason comes before SaveFile's, which at this point may only reflect the false it
  // was given.
  if (!written.Ok()) return written;
  if (saved.status != Status::Ok) return {Status::WriteFailed, saved.reason};
  return {};
}

}  // namespace io
