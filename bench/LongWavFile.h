// The 30-minute stereo file at 44100 Hz the streaming and window
// benchmarks read: full-scale noise of 16 bits (or of the bits asked for),
// written once under /tmp and removed at exit.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "io/WavWriter.h"

namespace bench {

inline constexpr std::uint32_t kLongRate = 44100;
inline constexpr std::size_t kLongFrames = 30 * 60 * kLongRate;

struct LongWavFile {
  // The folder is /tmp/PREFIX-XXXXXX.
  explicit LongWavFile(const std::string& prefix, int bitsPerSample = 16) : bits(bitsPerSample) {
    std::string name = "/tmp/" + prefix + "-XXXXXX";
    if (::mkdtemp(name.data())) dir = name;
    input = dir + "/in.wav";
    std::vector<double> left(kLongFrames), right(kLongFrames);
    std::mt19937 random(3);
    const long long top = (1LL << (bits - 1)) - 1;
    std::uniform_int_distribution<long long> sample(-top - 1, top);
    for (std::size_t i = 0; i < kLongFrames; ++i) {
      left[i] = static_cast<double>(sample(random));
      right[i] = static_cast<double>(sample(random));
    }
    io::WavSignal s;
    s.format.channels = 2;
    s.format.sampleRate = kLongRate;
    s.format.bitsPerSample = static_cast<std::uint16_t>(bits);
    s.format.blockAlign = static_cast<std::uint16_t>(2 * (bits / 8));
    s.format.byteRate = 2 * static_cast<std::uint32_t>(bits / 8) * kLongRate;
    s.frameCount = kLongFrames;
    s.left = left.data();
    s.right = right.data();
    written = io::WriteWavFile(input, s).Ok();
  }
  ~LongWavFile() {
    ::unlink(input.c_str());
    ::rmdir(dir.c_str());
  }
  LongWavFile(const LongWavFile&) = delete;
  LongWavFile& operator=(const LongWavFile&) = delete;

  int bits;
  std::string dir, input;
  bool written = false;
};

}  // namespace bench
