// The 30-minute 16-bit stereo file at 44100 Hz the streaming and window
// benchmarks read: full-scale noise, written once under /tmp and removed
// at exit.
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
  explicit LongWavFile(const std::string& prefix) {
    std::string name = "/tmp/" + prefix + "-XXXXXX";
    if (::mkdtemp(name.data())) dir = name;
    input = dir + "/in.wav";
    std::vector<double> left(kLongFrames), right(kLongFrames);
    std::mt19937 random(3);
    std::uniform_int_distribution<int> sample(-32768, 32767);
    for (std::size_t i = 0; i < kLongFrames; ++i) {
      left[i] = sample(random);
      right[i] = sample(random);
    }
    io::WavSignal s;
    s.format.channels = 2;
    s.format.sampleRate = kLongRate;
    s.format.bitsPerSample = 16;
    s.format.blockAlign = 4;
    s.format.byteRate = 4 * kLongRate;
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

  std::string dir, input;
  bool written = false;
};

}  // namespace bench
