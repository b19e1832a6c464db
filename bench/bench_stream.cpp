// The streamed filter pass of tapwright-cli filter without its file
// output: a 30-minute 16-bit stereo file at 44100 Hz (in the page cache)
// read, filtered and encoded into a sink that drops the bytes, by block
// size (frames) and tap count, on every core. Also the reading alone (the
// pass with no taps is nearly that) to tell the stages apart.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "io/ByteSink.h"
#include "io/WavStream.h"
#include "io/WavWriter.h"
#include "view/WaveStream.h"

namespace {

constexpr std::uint32_t kRate = 44100;
constexpr std::size_t kFrames = 30 * 60 * kRate;

struct Scratch {
  Scratch() {
    char name[] = "/tmp/tapwright-bench-stream-XXXXXX";
    if (::mkdtemp(name)) dir = name;
    input = dir + "/in.wav";
    std::vector<double> left(kFrames), right(kFrames);
    std::mt19937 random(3);
    std::uniform_int_distribution<int> sample(-32768, 32767);
    for (std::size_t i = 0; i < kFrames; ++i) {
      left[i] = sample(random);
      right[i] = sample(random);
    }
    io::WavSignal s;
    s.format.channels = 2;
    s.format.sampleRate = kRate;
    s.format.bitsPerSample = 16;
    s.format.blockAlign = 4;
    s.format.byteRate = 4 * kRate;
    s.frameCount = kFrames;
    s.left = left.data();
    s.right = right.data();
    written = io::WriteWavFile(input, s).Ok();
  }
  ~Scratch() {
    ::unlink(input.c_str());
    ::rmdir(dir.c_str());
  }
  std::string dir, input;
  bool written = false;
};

const Scratch& File() {
  static const Scratch scratch;
  return scratch;
}

class DropSink final : public io::ByteSink {
 public:
  bool Write(std::span<const std::uint8_t> bytes) override {
    total += bytes.size();
    return true;
  }
  bool Failed() const override { return false; }
  std::uint64_t total = 0;
};

void BM_StreamToNowhere(benchmark::State& state) {
  if (!File().written) state.SkipWithError("the 30-minute file could not be written");
  const int taps = static_cast<int>(state.range(1));
  std::vector<double> h(static_cast<std::size_t>(std::max(taps, 1)));
  std::mt19937 random(7);
  std::uniform_real_distribution<double> tap(-0.1, 0.1);
  for (double& v : h) v = static_cast<float>(tap(random));
  WaveStreamOptions options;
  options.blockFrames = static_cast<std::size_t>(state.range(0));
  for (auto _ : state) {
    io::WavInputResult opened = io::OpenWavInput(File().input);
    if (opened.status != io::OpenStatus::Ok || !opened.input.header.Ok()) {
      state.SkipWithError("the file could not be read");
      break;
    }
    DropSink sink;
    const WaveStreamResult r = FilterWaveStream(opened.input, h.data(), taps, sink, options);
    if (!r.Ok()) state.SkipWithError(r.reason.c_str());
    benchmark::DoNotOptimize(sink.total);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(kFrames * 4));
}

}  // namespace

BENCHMARK(BM_StreamToNowhere)
    ->ArgNames({"block", "taps"})
    ->ArgsProduct({{16384, 65536, 131072, 262144}, {0, 31, 400}})
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
