// A sound output for tests: nothing is heard. The test pulls the bytes as
// the device's thread would, says how far the device has played, and ends
// or fails the playback; the listener hears of it at once, on the test's
// thread, as it would on the window thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fw/AudioOutput.h"

namespace fw::scripted {

class ScriptedAudioOutput : public AudioOutput {
 public:
  // Start answers with this reason while it is set (no device, a refused
  // format), and nothing plays.
  std::optional<std::string> refusal;

  std::vector<AudioFormat> starts;  // every Start asked for, refused ones too
  int stops = 0;                    // calls of Stop while active

  std::optional<std::string> Start(const AudioFormat& format, AudioSource& source,
                                   AudioListener& listener) override;
  void Stop() override;
  bool Active() const override { return m_source != nullptr; }
  std::int64_t PlayedFrames() const override { return m_played; }

  // Pulls up to `bytes` bytes from the source, as the device would; empty
  // when nothing plays or the source has ended.
  std::vector<std::uint8_t> Pull(std::size_t bytes);
  // The device has played `frames` more frames: tells the listener.
  void Play(std::int64_t frames);
  // The last frame has been played, or the device failed: the output stops
  // and tells the listener.
  void Finish();
  void Fail(const std::string& reason);

  const AudioFormat& Format() const { return m_format; }

 private:
  AudioSource* m_source = nullptr;
  AudioListener* m_listener = nullptr;
  AudioFormat m_format;
  std::int64_t m_played = 0;
};

}  // namespace fw::scripted
