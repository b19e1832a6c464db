/*
 * Plays one side of a signal on the host's sound output. Start readies the stream, then gives the
 * device this object as both its source of bytes and its listener; from then on the device pulls
 * through ReadAudio and reports back through the OnAudio methods. A playback ends either by Stop,
 * which halts the device, or by Ended, after the device has halted itself. Both leave m_output
 * null and m_playing false, and m_output is used only while m_playing is true.
 */
#include "view/Playback.h"

#include <algorithm>
#include <cstdio>

#include "io/WavReader.h"
#include "io/WavSamples.h"

namespace {

constexpr const char* kNoOutput =
    "音声出力装置が見つかりません。\n"
    "サウンドサーバー（PulseAudio または PipeWire）が動いているかを確かめてください。";
constexpr const char* kUnsupported =
    "再生できるのは 8、16、24、32 ビットの PCM か 32、64 ビットの浮動小数点の、"
    "モノラルかステレオの信号だけです。";

// What the device is opened for: the rate and channels of the file, the
// samples as the stream hands them out (io::DeviceCoding). Empty for a
// coding the writer does not write.
std::optional<fw::AudioFormat> DeviceFormat(const io::WavFormat& f) {
  fw::AudioFormat format;
  format.sampleRate = static_cast<int>(f.sampleRate);
  format.channels = f.channels;
  // S32 and F32 are both 32 bits wide, so only isFloat tells them apart.
  switch (io::DeviceCoding(io::CodingOf(f))) {
    case io::SampleCoding::U8:
      format.bitsPerSample = 8;
      return format;
    case io::SampleCoding::S16:
      format.bitsPerSample = 16;
      return format;
    case io::SampleCoding::S32:
      format.bitsPerSample = 32;
      return format;
    case io::SampleCoding::F32:
      format.bitsPerSample = 32;
      format.isFloat = true;
      return format;
    default:
      return std::nullopt;
  }
}

}  // namespace

std::string PlaybackTimeText(std::int64_t frame, std::int64_t sampleRate) {
  // Multiplied before dividing to keep the milliseconds: frame 66150 at 44100 Hz gives 1500 ms,
  // "0:01.500".
  const std::int64_t ms = sampleRate > 0 && frame > 0 ? frame * 1000 / sampleRate : 0;
  char text[48];
  std::snprintf(text, sizeof text, "%lld:%02lld.%03lld", static_cast<long long>(ms / 60000),
                static_cast<long long>(ms / 1000 % 60), static_cast<long long>(ms % 1000));
  return text;
}

std::optional<std::string> Playback::Start(const io::PlaybackSignal& signal, io::PlaybackSide side,
                                           std::size_t first) {
  Stop();
  m_failure.clear();
  fw::AudioOutput* output = m_host.Audio();
  if (output == nullptr) return kNoOutput;
  const std::optional<fw::AudioFormat> format = DeviceFormat(signal.format);
  if (!format || signal.format.channels < 1 || signal.format.channels > 2) return kUnsupported;
  switch (m_stream.Start(signal, side, first)) {
    case io::PlaybackStart::Ok:
      break;
    case io::PlaybackStart::Unsupported:
      return kUnsupported;
    // The empty string is still a refusal: only nullopt means that the signal plays.
    case io::PlaybackStart::NoSignal:
    case io::PlaybackStart::PastEnd:
      // The commands are greyed then; nothing to say.
      return std::string();
  }
  // The device comes after the stream, as its thread may ask for bytes as soon as it starts. On a
  // refusal the stream is stopped by hand, because m_playing is still false and Stop would return
  // at once.
  if (std::optional<std::string> refused = output->Start(*format, *this, *this)) {
    m_stream.Stop();
    return refused;
  }
  m_output = output;
  m_playing = true;
  m_side = side;
  m_first = static_cast<std::int64_t>(first);
  m_frameCount = static_cast<std::int64_t>(signal.frameCount);
  m_sampleRate = format->sampleRate;
  return std::nullopt;
}

void Playback::Stop() {
  if (!m_playing) return;
  // The output first, so that its thread no longer reads the stream.
  m_output->Stop();
  m_stream.Stop();
  m_output = nullptr;
  m_playing = false;
}

bool Playback::SwitchSide(io::PlaybackSide side) {
  if (!m_playing || !m_stream.SwitchSide(side)) return false;
  m_side = side;
  return true;
}

std::int64_t Playback::PositionFrame() const {
  if (!m_playing || m_frameCount == 0) return m_first;
  // Started at 1000 in a signal of 5000 frames, 4500 played would give 5500; it is held at 4999.
  return std::min(m_first + m_output->PlayedFrames(), m_frameCount - 1);
}

std::string Playback::StatusText() const {
  const char* side = Side() == io::PlaybackSide::Input    ? "入力"
                     : Side() == io::PlaybackSide::Output ? "出力"
                                                          : "参照";
  return std::string("再生中 ") + side + " " + PlaybackTimeText(PositionFrame(), m_sampleRate) +
         " / " + PlaybackTimeText(m_frameCount, m_sampleRate);
}

void Playback::OnAudioProgress() {
  if (m_playing && onChange) onChange(Change::Progress);
}

void Playback::OnAudioFinished() { Ended(Change::Finished); }

void Playback::OnAudioFailed(const std::string& reason) {
  // Stored before Ended, whose onChange call may ask for FailureReason.
  m_failure = reason;
  Ended(Change::Failed);
}

void Playback::Ended(Change change) {
  // The output has stopped itself.
  m_stream.Stop();
  m_output = nullptr;
  m_playing = false;
  // Called last, so that an owner asking in the callback finds nothing playing.
  if (onChange) onChange(change);
}
