// fw::AudioOutput on Qt Multimedia: a QAudioSink on the default output
// device of the sound server, in pull mode, on a thread of its own, so that
// a long paint or a modal dialog on the window thread never starves it.
//
// - Start refuses, with a Japanese message that says what to check, when
//   the server has no output device or refuses the format, and before it
//   asks for a device, a sample rate outside 50..384000 Hz (what Qt 6.4's
//   PulseAudio sink plays; it crashes below).
// - The position is the sink's processed time, which follows what the
//   server has played.
// - The end: once the source has returned 0, the playback ends when the
//   processed time has reached every frame handed over. The sink's Idle
//   state is no sign of it (Qt 6.4 reports Idle some 180 ms before the last
//   sound is heard, and stopping then cuts that sound off). Should the
//   processed time stand still for a second after the source ended, the
//   playback ends anyway.
// - A sink that stops with an error is a failure of the device, and so is
//   one whose processed time stands still for three seconds before the
//   source ended. (Qt 6.4's PulseAudio sink given a buffer of 40 ms or less
//   never starts the stream; 100 ms plays.)
// - The listener is called from a timer on the thread that called Start
//   (the window thread), 40 times a second.
#pragma once

#include <QObject>
#include <QTimer>
#include <atomic>
#include <cstdint>
#include <memory>

#include "fw/AudioOutput.h"

class QThread;

namespace fwqt {

class AudioWorker;

class QtAudioOutput : public QObject, public fw::AudioOutput {
  Q_OBJECT

 public:
  // bufferMs [ms]: the sink's buffer; what is handed over ahead of what is
  // heard, so a side switch is heard at most this much later.
  explicit QtAudioOutput(int bufferMs = 100);
  ~QtAudioOutput() override;

  std::optional<std::string> Start(const fw::AudioFormat& format, fw::AudioSource& source,
                                   fw::AudioListener& listener) override;
  void Stop() override;
  bool Active() const override { return m_listener != nullptr; }
  std::int64_t PlayedFrames() const override;

 private:
  void Poll();
  void EnsureThread();

  int m_bufferMs;
  QThread* m_thread = nullptr;
  AudioWorker* m_worker = nullptr;  // lives on m_thread
  QTimer m_poll;
  fw::AudioListener* m_listener = nullptr;
  fw::AudioFormat m_format;
  std::int64_t m_lastPlayed = -1;
  int m_stillPolls = 0;  // polls in a row without progress
};

// Ends the process with `exitCode` once Qt Multimedia has been used, and
// returns it otherwise. Qt 6.4's PulseAudio backend may abort in its own
// teardown at process exit, when the server's last events still arrive
// (libpulse asserts in its dispatcher): a process that has played ends here,
// after the program has released all it holds, with the C streams flushed
// and without the libraries' static destructors.
int EndProcessAfterSound(int exitCode);

}  // namespace fwqt
