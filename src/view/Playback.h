// One playback of the workspace's signal: the stream of bytes (input or
// filtered output, from a frame on) fed to the host's sound output, and
// where it has got to.
//
// It runs on the window thread but for the stream, which the output's own
// thread reads. The owner is told of every change (the position moved, the
// playback ended or failed) through `onChange`, on the window thread; the
// owner keeps the sample arrays alive as PlaybackStream.h says.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "fw/AudioOutput.h"
#include "fw/Host.h"
#include "io/PlaybackStream.h"

// "m:ss.mmm" for the time of frame `frame` at `sampleRate` [Hz], truncated
// to the millisecond; minutes go on past 59. "0:00.000" for a rate of 0.
std::string PlaybackTimeText(std::int64_t frame, std::int64_t sampleRate);

class Playback : public fw::AudioSource, public fw::AudioListener {
 public:
  enum class Change { Progress, Finished, Failed };

  explicit Playback(fw::Host& host) : m_host(host) {}
  ~Playback() override { Stop(); }
  Playback(const Playback&) = delete;
  Playback& operator=(const Playback&) = delete;

  // Starts `side` of `signal` at frame `first`, replacing what plays. On a
  // refusal (no sound output, a format the device refuses, nothing to
  // play) nothing plays and the reason, in Japanese, is returned.
  std::optional<std::string> Start(const io::PlaybackSignal& signal, io::PlaybackSide side,
                                   std::size_t first);
  // Stops what plays; nothing when nothing does.
  void Stop();
  // The other side from the next frame handed to the device; false when
  // nothing plays or that side has no samples.
  bool SwitchSide(io::PlaybackSide side);
  // New filter output (or none): heard from the next device buffer on.
  void SetOutput(const double* left, const double* right) { m_stream.SetOutput(left, right); }
  void SetReference(const double* left, const double* right) { m_stream.SetReference(left, right); }
  // The same for a signal read from its file.
  void SetFeed(std::shared_ptr<io::PlaybackFeed> feed) { m_stream.SetFeed(std::move(feed)); }

  bool Playing() const { return m_playing; }
  io::PlaybackSide Side() const { return m_side; }
  // The frame being heard: the first frame plus what the device has
  // played, never past the last frame.
  std::int64_t PositionFrame() const;
  // "再生中 入力 0:12.345 / 3:00.000": the side, the time heard and the
  // length of the signal.
  std::string StatusText() const;
  // Why the last playback failed, for a message box; empty otherwise.
  const std::string& FailureReason() const { return m_failure; }

  std::function<void(Change)> onChange;

  // fw::AudioSource, on the output's thread.
  std::size_t ReadAudio(std::span<std::uint8_t> out) override { return m_stream.Read(out); }
  // fw::AudioListener, on the window thread.
  void OnAudioProgress() override;
  void OnAudioFinished() override;
  void OnAudioFailed(const std::string& reason) override;

 private:
  void Ended(Change change);

  fw::Host& m_host;
  io::PlaybackStream m_stream;
  fw::AudioOutput* m_output = nullptr;  // the output that plays, while one does
  bool m_playing = false;
  // What the window thread shows, kept here so that a paint never waits
  // for the stream's lock, which the device's thread holds while it reads.
  io::PlaybackSide m_side = io::PlaybackSide::Input;
  std::int64_t m_first = 0;
  std::int64_t m_frameCount = 0;
  std::int64_t m_sampleRate = 0;
  std::string m_failure;
};
