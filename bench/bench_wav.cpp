// Reading and writing three-minute stereo files: 16-bit at 44100 Hz
// (31.75 MB of samples), 24-bit at 48000 Hz (49.4 MB) and 32-bit float at
// 48000 Hz (65.9 MB): parsing from a file on disk (in the page cache) and
// from memory, the read command as the user runs it, and writing to a file
// (flushed to the disk, as the write command does) and to memory.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fw/scripted/ScriptedHost.h"
#include "io/ByteSink.h"
#include "io/WavOpen.h"
#include "io/WavReader.h"
#include "io/WavWriter.h"
#include "res/Resources.h"
#include "view/TapwrightView.h"

namespace {

// The files measured.
enum Kind { kPcm16At44100, kPcm24At48000, kFloat32At48000 };

// A folder under /tmp holding the test file, removed at exit.
struct Scratch {
  // mkdtemp writes the folder's real name over the six X, so name has to be a writable array and
  // not a pointer to a literal. dir is taken from it only when the call succeeds.
  Scratch() {
    char name[] = "/tmp/tapwright-bench-wav-XXXXXX";
    if (::mkdtemp(name)) dir = name;
    input = dir + "/in.wav";
    output = dir + "/out.wav";
  }
  // rmdir removes only an empty folder, so both files have to go first. If no benchmark wrote
  // out.wav, its unlink just fails and the result is ignored.
  ~Scratch() {
    ::unlink(input.c_str());
    ::unlink(output.c_str());
    ::rmdir(dir.c_str());
  }
  // A copy's destructor would delete the folder while the first object still names files in it.
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  std::string dir, input, output;
};

// A ramp through the whole range of the coding, its negation on the right.
std::vector<std::uint8_t> MakeFile(Kind kind) {
  const std::uint32_t rate = kind == kPcm16At44100 ? 44100 : 48000;
  const std::size_t frames = std::size_t{180} * rate;
  const std::uint16_t bits = kind == kPcm24At48000 ? 24 : kind == kFloat32At48000 ? 32 : 16;
  // The ramp below is counted in 16-bit steps up to 32767. Times 256 its peak is 8388352, inside
  // the 24-bit limit of 8388607; divided by 32768 it stays just under 1.0 for the float coding.
  const double scale = kind == kPcm24At48000 ? 256.0 : kind == kFloat32At48000 ? 1.0 / 32768 : 1.0;
  std::vector<double> left(frames), right(frames);
  for (std::size_t i = 0; i < frames; ++i) {
    // 7919 shares no factor with 65535, so each run of 65535 frames visits every value from -32767
    // to 32767 once, in a scattered order: frame 0 gives -32767 and frame 1 gives -24848. The
    // range is symmetric, so the negated right channel fits the coding too.
    left[i] = static_cast<double>(static_cast<int>((i * 7919) % 65535) - 32767) * scale;
    right[i] = -left[i];
  }
  io::WavSignal s;
  s.format.formatTag = kind == kFloat32At48000 ? io::kWaveFormatFloat : io::kWaveFormatPcm;
  s.format.subFormat = s.format.formatTag;
  s.format.channels = 2;
  s.format.sampleRate = rate;
  s.format.bitsPerSample = bits;
  // Bytes in one frame of two channels, multiplied before the division: 2 * 24 / 8 is 6, which
  // makes byteRate 288000 at 48000 Hz.
  s.format.blockAlign = static_cast<std::uint16_t>(2 * bits / 8);
  s.format.byteRate = rate * s.format.blockAlign;
  s.frameCount = frames;
  // The signal only borrows these pointers, so both vectors must live until WriteWav has returned.
  s.left = left.data();
  s.right = right.data();
  io::MemorySink sink;
  io::WriteWav(sink, s);
  return sink.Bytes();
}

// The same file twice: bytes for parsing from memory, and scratch.input for the benchmarks that
// need a path.
struct BenchFile {
  std::vector<std::uint8_t> bytes;
  Scratch scratch;
};

// The file of `kind`, in memory and on disk, made once.
const BenchFile& File(Kind kind) {
  // Entries stay until the program exits, when their Scratch destructors clear the folders. The
  // references handed out stay valid as other kinds are added, because each BenchFile has its own
  // allocation.
  static std::map<Kind, std::unique_ptr<BenchFile>> files;
  std::unique_ptr<BenchFile>& file = files[kind];
  if (!file) {
    file = std::make_unique<BenchFile>();
    file->bytes = MakeFile(kind);
    // The stream closes at the end of this block, so the file is flushed before a caller opens its
    // path.
    std::ofstream out(file->scratch.input, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(file->bytes.data()),
              static_cast<std::streamsize>(file->bytes.size()));
  }
  return *file;
}

void BM_ParseWavFromFile(benchmark::State& state, Kind kind) {
  // Fetched ahead of the loop so that making the file is not timed.
  const std::string& path = File(kind).scratch.input;
  for (auto _ : state) {
    // The result lives for one iteration, so allocating and releasing the sample buffers is part
    // of the measured time.
    io::WavReadResult r = io::ReadWavFile(path);
    if (!r.Ok()) state.SkipWithError(r.reason.c_str());
    benchmark::DoNotOptimize(r.audio.left.get());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * File(kind).bytes.size()));
}
// The name after the slash and the kind are bound here, one registration for each coding.
// Wall-clock time includes waits for the disk or for other threads, which the calling thread's CPU
// time would leave out.
BENCHMARK_CAPTURE(BM_ParseWavFromFile, pcm16_44100, kPcm16At44100)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_ParseWavFromFile, pcm24_48000, kPcm24At48000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_ParseWavFromFile, float32_48000, kFloat32At48000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_ParseWavFromMemory(benchmark::State& state, Kind kind) {
  for (auto _ : state) {
    io::WavReadResult r = io::ParseWav(File(kind).bytes);
    if (!r.Ok()) state.SkipWithError(r.reason.c_str());
    benchmark::DoNotOptimize(r.audio.left.get());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * File(kind).bytes.size()));
}
BENCHMARK_CAPTURE(BM_ParseWavFromMemory, pcm16_44100, kPcm16At44100)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_ParseWavFromMemory, pcm24_48000, kPcm24At48000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_ParseWavFromMemory, float32_48000, kFloat32At48000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_ReadCommand(benchmark::State& state, Kind kind) {
  // Host and view outlive the loop, so from the second iteration on the command runs in a view
  // that already holds a signal.
  fw::scripted::ScriptedHost host{res::HostResourceTable()};
  CTapwrightView view(host);
  for (auto _ : state) {
    // The path is supplied anew for each run of the command, before OnWaveRead asks for it.
    host.AnswerFile(File(kind).scratch.input);
    view.OnWaveRead();
    // Any message counts as a failed read, and the first one becomes the error text.
    if (!host.messages.empty()) state.SkipWithError(host.messages.front().text.c_str());
    benchmark::DoNotOptimize(view.m_inL.get());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * File(kind).bytes.size()));
}
BENCHMARK_CAPTURE(BM_ReadCommand, pcm16_44100, kPcm16At44100)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_ReadCommand, pcm24_48000, kPcm24At48000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_ReadCommand, float32_48000, kFloat32At48000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Writes audio back in the format it was parsed with, to the file at path or, when path is null,
// to memory. The signal points into audio, which must stay alive for the call.
io::Outcome WriteTo(const std::string* path, const io::WavAudio& audio) {
  io::WavSignal s;
  s.format = audio.layout.format;
  s.frameCount = static_cast<std::size_t>(audio.layout.frameCount);
  s.left = audio.left.get();
  s.right = audio.right.get();
  if (path) return io::WriteWavFile(*path, s);
  // A new sink for each call, so its growth from empty is timed, and its bytes are dropped on
  // return.
  io::MemorySink sink;
  return io::WriteWav(sink, s);
}

void BM_WriteWavFile(benchmark::State& state, Kind kind) {
  // Parsed once, outside the timing, and kept because every write reads its sample buffers.
  const io::WavReadResult read = io::ParseWav(File(kind).bytes);
  for (auto _ : state) {
    const io::Outcome w = WriteTo(&File(kind).scratch.output, read.audio);
    if (!w.Ok()) state.SkipWithError(w.reason.c_str());
  }
  // Counts the whole file, header included, so the rates of reading and writing compare directly.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * File(kind).bytes.size()));
}
BENCHMARK_CAPTURE(BM_WriteWavFile, pcm16_44100, kPcm16At44100)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_WriteWavFile, pcm24_48000, kPcm24At48000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_WriteWavFile, float32_48000, kFloat32At48000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_WriteWavMemory(benchmark::State& state, Kind kind) {
  const io::WavReadResult read = io::ParseWav(File(kind).bytes);
  for (auto _ : state) {
    const io::Outcome w = WriteTo(nullptr, read.audio);
    if (!w.Ok()) state.SkipWithError(w.reason.c_str());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * File(kind).bytes.size()));
}
BENCHMARK_CAPTURE(BM_WriteWavMemory, pcm16_44100, kPcm16At44100)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_WriteWavMemory, pcm24_48000, kPcm24At48000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_WriteWavMemory, float32_48000, kFloat32At48000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
