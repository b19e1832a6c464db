// Sound output: what the program needs of the desktop's sound server to
// play a signal. The output pulls PCM bytes from a source on a thread of
// its own and tells a listener on the window thread how far it has played
// and when it has ended, so that playing never holds up the window.
//
// The Qt backend plays through Qt Multimedia on the sound server
// (PulseAudio or PipeWire); the scripted backend lets a test pull the bytes
// and say what the device did.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace fw {

// The samples as the device takes them: interleaved, little-endian, left
// before right; 8-bit unsigned, 16- or 32-bit signed integers, or 32-bit
// floats (what a WAV file holds in other codings is converted to one of
// these before it gets here).
struct AudioFormat {
  int sampleRate = 0;     // frames per second [Hz]
  int channels = 0;       // 1 or 2
  int bitsPerSample = 0;  // 8, 16 or 32
  bool isFloat = false;   // 32-bit IEEE floats rather than integers

  int FrameBytes() const { return channels * (bitsPerSample / 8); }
  bool operator==(const AudioFormat&) const = default;
};

// Where a playback's bytes come from.
class AudioSource {
 public:
  virtual ~AudioSource() = default;
  // Called on the output's own thread: fills `out` from the front and
  // returns how many bytes it wrote; 0 means the signal has ended.
  virtual std::size_t ReadAudio(std::span<std::uint8_t> out) = 0;
};

// What a playback tells, always on the window thread.
class AudioListener {
 public:
  virtual ~AudioListener() = default;
  // Some dozens of times a second while playing.
  virtual void OnAudioProgress() {}
  // The source has ended and its last frame has been played; the output
  // has stopped itself.
  virtual void OnAudioFinished() = 0;
  // The device failed while playing; the output has stopped itself.
  // `reason` is one or two lines in Japanese for a message box.
  virtual void OnAudioFailed(const std::string& reason) = 0;
};

class AudioOutput {
 public:
  virtual ~AudioOutput() = default;

  // Opens the default output device for `format` and starts pulling from
  // `source`, replacing any playback that runs. On failure nothing plays
  // and the reason is returned, in Japanese, saying what to check (no
  // device, a format the server refuses). Source and listener must live
  // until the playback has ended or been stopped.
  virtual std::optional<std::string> Start(const AudioFormat& format, AudioSource& source,
                                           AudioListener& listener) = 0;

  // Stops at once. After it returns, neither the source nor the listener
  // is called again for this playback.
  virtual void Stop() = 0;

  // Between a successful Start and the end, a failure or a Stop.
  virtual bool Active() const = 0;

  // Frames the device has played since Start: heard, not merely handed
  // over, so that a position shown follows the sound.
  virtual std::int64_t PlayedFrames() const = 0;
};

}  // namespace fw
