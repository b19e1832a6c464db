#include "io/WavWriter.h"

#include <algorithm>
#include <array>
#include <vector>

#include "io/LittleEndian.h"

namespace io {

namespace {

constexpr std::size_t kEncodeFrames = 64 * 1024;  // frames per block written
constexpr std::uint64_t kMaxDataBytes = 0xFFFFFFFFull - (kWavHeaderBytes - 8);

// The sample value as the integer that is written: truncated toward zero,
// held inside [low, high], NaN as 0. The value is held before the
// conversion, since converting a NaN or an out-of-range double to an
// integer is undefined; the selections compile without branches.
int ToSample(double value, double low, double high) {
  const double number = value == value ? value : 0.0;
  const double above = number < low ? low : number;
  return static_cast<int>(above > high ? high : above);
}

template <int Width>
void Store(std::uint8_t* p, double value) {
  if constexpr (Width == 2) {
    StoreLE16(p, static_cast<std::uint32_t>(ToSample(value, -32768.0, 32767.0)));
  } else {
    p[0] = static_cast<std::uint8_t>(static_cast<unsigned>(ToSample(value, -128.0, 127.0)) + 128u);
  }
}

// Encodes `frames` frames starting at frame `first` into `out`.
template <int Width>
void EncodeBlock(const WavSignal& signal, std::size_t first, std::size_t frames,
                 std::uint8_t* out) {
  const double* l = signal.left + first;
  if (signal.format.channels == 1) {
    for (std::size_t f = 0; f < frames; ++f) Store<Width>(out + Width * f, l[f]);
    return;
  }
  const double* r = signal.right + first;
  for (std::size_t f = 0; f < frames; ++f) {
    Store<Width>(out + 2 * Width * f, l[f]);
    Store<Width>(out + 2 * Width * f + Width, r[f]);
  }
}

bool WriteHeader(ByteSink& sink, const WavFormat& f, std::uint32_t dataBytes) {
  static constexpr std::uint8_t kRiff[4] = {'R', 'I', 'F', 'F'};
  static constexpr std::uint8_t kWaveFmt[8] = {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
  static constexpr std::uint8_t kData[4] = {'d', 'a', 't', 'a'};
  const auto le32 = [&](std::uint32_t v) { return WriteLE32(static_cast<std::int32_t>(v), sink); };
  return sink.Write(kRiff) && le32(36 + dataBytes) && sink.Write(kWaveFmt) && le32(16) &&
         WriteLE16(kWaveFormatPcm, sink) && WriteLE16(f.channels, sink) && le32(f.sampleRate) &&
         le32(f.byteRate) && WriteLE16(f.blockAlign, sink) && WriteLE16(f.bitsPerSample, sink) &&
         sink.Write(kData) && le32(dataBytes);
}

template <int Width>
bool WriteSamples(ByteSink& sink, const WavSignal& signal) {
  const std::size_t frameBytes = static_cast<std::size_t>(Width) * signal.format.channels;
  std::vector<std::uint8_t> block(std::min(signal.frameCount, kEncodeFrames) * frameBytes);
  for (std::size_t first = 0; first < signal.frameCount; first += kEncodeFrames) {
    const std::size_t frames = std::min(kEncodeFrames, signal.frameCount - first);
    EncodeBlock<Width>(signal, first, frames, block.data());
    if (!sink.Write(std::span(block.data(), frames * frameBytes))) return false;
  }
  return true;
}

}  // namespace

bool WavWritable(const WavFormat& f) {
  return (f.channels == 1 || f.channels == 2) && (f.bitsPerSample == 8 || f.bitsPerSample == 16);
}

std::size_t WavFrameBytes(const WavFormat& f) {
  return std::size_t{f.channels} * (f.bitsPerSample / 8u);
}

void EncodeWavFrames(const WavSignal& signal, std::size_t first, std::size_t frames,
                     std::uint8_t* out) {
  if (signal.format.bitsPerSample == 16) {
    EncodeBlock<2>(signal, first, frames, out);
  } else {
    EncodeBlock<1>(signal, first, frames, out);
  }
}

std::uint64_t WavDataBytes(const WavSignal& signal) {
  const std::uint64_t frameBytes =
      std::uint64_t{signal.format.channels} * (signal.format.bitsPerSample / 8u);
  return static_cast<std::uint64_t>(signal.frameCount) * frameBytes;
}

namespace {

// What the writer can write, checked before anything is written.
WavWriteResult CheckSignal(const WavSignal& signal) {
  if (!WavWritable(signal.format)) {
    return {WavWriteStatus::Unsupported,
            "書き込めるのは 8 ビットまたは 16 ビットのモノラルかステレオの信号だけです。"};
  }
  if (WavDataBytes(signal) > kMaxDataBytes) {
    return {WavWriteStatus::TooLarge, "信号が長すぎて WAV ファイルに書き込めません（4 GB 以上）。"};
  }
  return {};
}

}  // namespace

WavWriteResult WriteWav(ByteSink& sink, const WavSignal& signal) {
  if (WavWriteResult check = CheckSignal(signal); !check.Ok()) return check;
  const std::uint64_t dataBytes = WavDataBytes(signal);
  const bool ok = WriteHeader(sink, signal.format, static_cast<std::uint32_t>(dataBytes)) &&
                  (signal.format.bitsPerSample == 16 ? WriteSamples<2>(sink, signal)
                                                     : WriteSamples<1>(sink, signal));
  if (!ok || sink.Failed()) {
    std::string reason = sink.FailureReason();
    if (reason.empty()) reason = "書き込みに失敗しました。";
    return {WavWriteStatus::WriteFailed, std::move(reason)};
  }
  return {};
}

WavWriteResult WriteWavFile(const std::string& path, const WavSignal& signal) {
  // Checked before the file is touched, so that an existing file stays.
  if (WavWriteResult check = CheckSignal(signal); !check.Ok()) return check;
  WavWriteResult written;
  const SaveResult saved = SaveFile(path, [&](ByteSink& sink) {
    written = WriteWav(sink, signal);
    return written.Ok();
  });
  if (saved.status == SaveStatus::CannotOpen) return {WavWriteStatus::CannotOpen, saved.reason};
  if (!written.Ok()) return written;
  if (saved.status != SaveStatus::Ok) return {WavWriteStatus::WriteFailed, saved.reason};
  return {};
}

}  // namespace io
