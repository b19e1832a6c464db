// A signal for the WAV writer's tests: the format its samples are written
// in, pointing at the caller's channels.
#pragma once

#include <cstdint>
#include <vector>

#include "io/WavWriter.h"

namespace wavtest {

// The channels must outlive the signal.
inline io::WavSignal Signal(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits,
                            const std::vector<double>& left, const std::vector<double>& right) {
  io::WavSignal s;
  s.format.channels = channels;
  s.format.sampleRate = rate;
  s.format.bitsPerSample = bits;
  s.format.blockAlign = static_cast<std::uint16_t>(channels * bits / 8);
  s.format.byteRate = rate * s.format.blockAlign;
  s.frameCount = left.size();
  s.left = left.data();
  s.right = right.data();
  return s;
}

}  // namespace wavtest
