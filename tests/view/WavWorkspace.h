// Looking at the workspace from the WAV tests: every member that a read or
// a write could touch, as one text, so that "unchanged" is one comparison
// whose failure shows what moved.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "fw/scripted/RecordingSurface.h"
#include "fw/scripted/ScriptedHost.h"
#include "res/resource.h"
#include "view/TapwrightView.h"

namespace wavtest {

inline std::string Describe(const CTapwrightView& v) {
  std::ostringstream out;
  out.precision(17);
  out << "coeffXOffset=" << v.m_coeffXOffset << " inAllocated=" << v.m_inAllocated
      << " outAllocated=" << v.m_outAllocated << "\ninL=" << v.m_inL.get()
      << " inR=" << v.m_inR.get() << " outL=" << v.m_outL.get() << " outR=" << v.m_outR.get()
      << "\nwaveSpan=" << v.m_waveSpan << " waveXStep=" << v.m_waveXStep
      << " waveStartPct=" << v.m_waveStartPct << " ampFullScale=" << v.m_ampFullScale
      << "\nchannels=" << v.m_channels << " sampleRate=" << v.m_sampleRate
      << " bitsPerSample=" << v.m_bitsPerSample << " dataBytes=" << v.m_dataBytes
      << " blockAlign=" << v.m_blockAlign << " bytesPerSample=" << v.m_bytesPerSample
      << " byteRate=" << v.m_byteRate << " frameCount=" << v.m_frameCount
      << "\ndisplayMode=" << v.m_displayMode << " coeffLoaded=" << v.m_coeffLoaded
      << " waveLoaded=" << v.m_waveLoaded << " filtered=" << v.m_filtered
      << " coeffFileName=" << v.m_coeffFileName << " tapCount=" << v.m_tapCount << "\nfs=" << v.m_fs
      << " nyquist=" << v.m_nyquist << "\nformatTag=" << v.m_waveFacts.formatTag
      << " subFormat=" << v.m_waveFacts.subFormat << " channelMask=" << v.m_waveFacts.channelMask
      << " floatFullScale=" << v.m_waveFacts.floatFullScale << "\n";
  if (v.m_inL && v.m_inR) {
    out << "in:";
    // A signal read where it is shown: the stretch the buffers hold.
    const long long held = v.m_signal.reader ? v.m_signal.held : v.m_frameCount;
    for (long long i = 0; i < held; ++i) out << ' ' << v.m_inL[i] << '/' << v.m_inR[i];
    out << "\n";
  }
  return out.str();
}

// The calls of one paint of the view.
inline fw::scripted::RecordingSurface PaintOf(CTapwrightView& view) {
  fw::scripted::RecordingSurface surface;
  view.OnDraw(surface);
  return surface;
}

// Plays the side of command `id` from frame `start` to its end, pulled in
// pieces of odd sizes, as a device does: the bytes played.
inline std::vector<std::uint8_t> PlayFrom(CTapwrightView& view, fw::scripted::ScriptedHost& host,
                                          int id, long long start) {
  view.SetWaveStart(start);
  view.OnCmdMsg(id);
  EXPECT_TRUE(host.audio.Active()) << "command " << id;
  std::vector<std::uint8_t> played;
  for (std::vector<std::uint8_t> piece; !(piece = host.audio.Pull(4093)).empty();) {
    played.insert(played.end(), piece.begin(), piece.end());
  }
  view.OnCmdMsg(ID_WAVE_PLAY_STOP);
  return played;
}

}  // namespace wavtest
