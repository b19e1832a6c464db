// The playback stream's cost per device buffer: how long converting one
// buffer of the filter output takes (under the lock that a side switch
// waits for), against the time the buffer lasts when played.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "io/PlaybackStream.h"

namespace {

// Three minutes of 16-bit stereo at 44.1 kHz, read in buffers of `frames`.
void BM_PlaybackRead16Stereo(benchmark::State& state) {
  const std::size_t frames = 44100 * 180;
  std::vector<double> left(frames), right(frames);
  for (std::size_t i = 0; i < frames; ++i) {
    left[i] = static_cast<double>(i % 65536) - 32768.25;
    right[i] = -left[i] / 3.0;
  }
  io::PlaybackSignal signal;
  signal.format.formatTag = 1;
  signal.format.channels = 2;
  signal.format.bitsPerSample = 16;
  signal.format.sampleRate = 44100;
  signal.frameCount = frames;
  signal.inputLeft = signal.outputLeft = left.data();
  signal.inputRight = signal.outputRight = right.data();
  const auto bufferFrames = static_cast<std::size_t>(state.range(0));
  std::vector<std::uint8_t> buffer(bufferFrames * 4);
  io::PlaybackStream stream;
  stream.Start(signal, io::PlaybackSide::Output, 0);
  for (auto _ : state) {
    if (stream.Read(buffer) < buffer.size()) stream.Start(signal, io::PlaybackSide::Output, 0);
    benchmark::DoNotOptimize(buffer.data());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * bufferFrames));
  state.counters["buffer_ms"] = static_cast<double>(bufferFrames) * 1000.0 / 44100.0;
}
BENCHMARK(BM_PlaybackRead16Stereo)->Arg(1024)->Arg(4410);

}  // namespace
