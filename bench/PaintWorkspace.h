// The workspace the paint benchmarks draw: 400 taps and a three-minute
// stereo signal at 44100 Hz whose filter output is already up to date.
#pragma once

#include <cstdlib>
#include <random>

#include "fw/scripted/ScriptedHost.h"
#include "res/Resources.h"
#include "view/TapwrightView.h"

namespace bench {

inline constexpr int kPaintFrames = 180 * 44100;

// One workspace for every benchmark: filtering three minutes once is the
// expensive part of the set-up, and no paint changes the workspace.
inline CTapwrightView& PaintWorkspace() {
  static fw::scripted::ScriptedHost host{res::HostResourceTable()};
  static CTapwrightView* view = [] {
    auto* v = new CTapwrightView(host);
    std::mt19937 random(7);
    std::uniform_real_distribution<double> tap(-0.1, 0.1);
    for (int n = 0; n < fw::kMaxTaps; ++n) v->m_coeff[n] = tap(random);
    v->m_tapCount = fw::kMaxTaps;
    v->m_coeffLoaded = 1;
    v->m_frameCount = kPaintFrames;
    v->m_bitsPerSample = 16;
    v->m_channels = 2;
    v->m_ampFullScale = 10000;
    v->m_fs = 44100.0;
    v->m_nyquist = v->m_fs / 2.0;
    if (!v->AllocInputBuffers()) std::abort();
    std::uniform_int_distribution<int> sample(-32768, 32767);
    for (int j = 0; j < kPaintFrames; ++j) {
      v->m_inL[j] = sample(random);
      v->m_inR[j] = sample(random);
    }
    v->m_waveLoaded = 1;
    v->FilterWave();
    if (!v->m_filtered) std::abort();
    v->CalcFreqResponse(v->m_gainDb.data(), v->m_phase.data());
    return v;
  }();
  return *view;
}

}  // namespace bench
