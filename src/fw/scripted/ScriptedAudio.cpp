/*
 * Plays the sound device's part under a test's control. Start borrows a source and a listener,
 * which must outlive the playback; Pull reads from the one, while Play, Finish and Fail report to
 * the other.
 */
#include "fw/scripted/ScriptedAudio.h"

namespace fw::scripted {

std::optional<std::string> ScriptedAudioOutput::Start(const AudioFormat& format,
                                                      AudioSource& source,
                                                      AudioListener& listener) {
  starts.push_back(format);
  // Runs before the refusal check, so even a refused Start ends the playback in progress.
  Stop();
  if (refusal) return refusal;
  m_source = &source;
  m_listener = &listener;
  m_format = format;
  m_played = 0;
  return std::nullopt;
}

void ScriptedAudioOutput::Stop() {
  if (m_source == nullptr) return;
  ++stops;
  m_source = nullptr;
  m_listener = nullptr;
}

std::vector<std::uint8_t> ScriptedAudioOutput::Pull(std::size_t bytes) {
  std::vector<std::uint8_t> out(bytes);
  out.resize(m_source == nullptr ? 0 : m_source->ReadAudio(out));
  return out;
}

void ScriptedAudioOutput::Play(std::int64_t frames) {
  if (m_listener == nullptr) return;
  m_played += frames;
  m_listener->OnAudioProgress();
}

void ScriptedAudioOutput::Finish() {
  // The pointers are cleared before the call, so the listener sees the output inactive and may
  // start a new playback from inside it.
  AudioListener* listener = m_listener;
  m_source = nullptr;
  m_listener = nullptr;
  if (listener != nullptr) listener->OnAudioFinished();
}

void ScriptedAudioOutput::Fail(const std::string& reason) {
  AudioListener* listener = m_listener;
  m_source = nullptr;
  m_listener = nullptr;
  if (listener != nullptr) listener->OnAudioFailed(reason);
}

}  // namespace fw::scripted
