// Reading and writing a three-minute 16-bit stereo file at 44100 Hz
// (31.75 MB of samples): parsing from a file on disk (in the page cache)
// and from memory, the read command as the user runs it, and writing to a
// file (flushed to the disk, as the write command does) and to memory.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "fw/scripted/ScriptedHost.h"
#include "io/ByteSink.h"
#include "io/WavReader.h"
#include "io/WavWriter.h"
#include "res/Resources.h"
#include "view/TapwrightView.h"

namespace {

constexpr std::uint32_t kRate = 44100;
constexpr std::size_t kFrames = 180 * kRate;

// A folder under /tmp holding the test file, removed at exit.
struct Scratch {
  Scratch() {
    char name[] = "/tmp/tapwright-bench-wav-XXXXXX";
    if (::mkdtemp(name)) dir = name;
    input = dir + "/in.wav";
    output = dir + "/out.wav";
  }
  ~Scratch() {
    ::unlink(input.c_str());
    ::unlink(output.c_str());
    ::rmdir(dir.c_str());
  }
  std::string dir, input, output;
};

std::vector<std::uint8_t> MakeFile() {
  std::vector<double> left(kFrames), right(kFrames);
  for (std::size_t i = 0; i < kFrames; ++i) {
    left[i] = static_cast<double>(static_cast<int>((i * 7919) % 65535) - 32767);
    right[i] = -left[i];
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
  io::MemorySink sink;
  io::WriteWav(sink, s);
  return sink.Bytes();
}

const std::vector<std::uint8_t>& File() {
  static const std::vector<std::uint8_t> bytes = MakeFile();
  return bytes;
}

Scratch& Files() {
  static Scratch scratch;
  static const bool written = [] {
    std::ofstream out(scratch.input, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(File().data()),
              static_cast<std::streamsize>(File().size()));
    return static_cast<bool>(out);
  }();
  (void)written;
  return scratch;
}

void BM_ParseWavFromFile(benchmark::State& state) {
  const std::string& path = Files().input;
  for (auto _ : state) {
    io::WavReadResult r = io::ReadWavFile(path);
    if (!r.Ok()) state.SkipWithError(r.reason.c_str());
    benchmark::DoNotOptimize(r.audio.left.get());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * File().size()));
}
BENCHMARK(BM_ParseWavFromFile)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ParseWavFromMemory(benchmark::State& state) {
  for (auto _ : state) {
    io::WavReadResult r = io::ParseWav(File());
    if (!r.Ok()) state.SkipWithError(r.reason.c_str());
    benchmark::DoNotOptimize(r.audio.left.get());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * File().size()));
}
BENCHMARK(BM_ParseWavFromMemory)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadCommand(benchmark::State& state) {
  fw::scripted::ScriptedHost host{res::HostResourceTable()};
  CTapwrightView view(host);
  for (auto _ : state) {
    host.AnswerFile(Files().input);
    view.OnWaveRead();
    if (!host.messages.empty()) state.SkipWithError(host.messages.front().text.c_str());
    benchmark::DoNotOptimize(view.m_inL.get());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * File().size()));
}
BENCHMARK(BM_ReadCommand)->Unit(benchmark::kMillisecond)->UseRealTime();

io::WavWriteResult WriteTo(const std::string* path, const io::WavAudio& audio) {
  io::WavSignal s;
  s.format = audio.layout.format;
  s.frameCount = static_cast<std::size_t>(audio.layout.frameCount);
  s.left = audio.left.get();
  s.right = audio.right.get();
  if (path) return io::WriteWavFile(*path, s);
  io::MemorySink sink;
  return io::WriteWav(sink, s);
}

void BM_WriteWavFile(benchmark::State& state) {
  const io::WavReadResult read = io::ParseWav(File());
  for (auto _ : state) {
    const io::WavWriteResult w = WriteTo(&Files().output, read.audio);
    if (!w.Ok()) state.SkipWithError(w.reason.c_str());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * File().size()));
}
BENCHMARK(BM_WriteWavFile)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WriteWavMemory(benchmark::State& state) {
  const io::WavReadResult read = io::ParseWav(File());
  for (auto _ : state) {
    const io::WavWriteResult w = WriteTo(nullptr, read.audio);
    if (!w.Ok()) state.SkipWithError(w.reason.c_str());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * File().size()));
}
BENCHMARK(BM_WriteWavMemory)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
