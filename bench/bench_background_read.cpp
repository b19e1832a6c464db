// How long the window's thread is held by Wave読み込み, with reads on
// threads of their own (a host with a window thread) and without (the read
// on the window's thread, as the command line still reads):
//
//   Held/1      the command on a host with a window thread: the chooser,
//               the start of the reader; the read itself runs on while the
//               window's thread is free again
//   Held/0      the same command reading where it is asked for: what the
//               window's thread waited for before
//   Delivered   the whole read off the window's thread, from the command
//               to the commit on the window's thread
//
// The file: 60 bytes whose header declares 0x06000000 bytes of 16-bit
// stereo samples (25 M frames, 805 MB of sample buffers), which the reader
// pads with silence; and, with /1 as the second argument, the 30-minute
// file of bench_window (317.5 MB of samples).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <string>

#include "LongWavFile.h"
#include "fw/scripted/ScriptedHost.h"
#include "res/Resources.h"
#include "view/TapwrightView.h"

namespace {

const std::string& ShortFile() {
  static const std::string path = [] {
    const std::string name = "/tmp/tapwright-bench-declared.wav";
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    const auto le = [&](std::uint32_t v, int bytes) {
      for (int i = 0; i < bytes; ++i) out.put(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    const std::uint32_t data = 0x06000000;
    out << "RIFF";
    le(36 + data, 4);
    out << "WAVEfmt ";
    le(16, 4), le(1, 2), le(2, 2), le(44100, 4), le(44100 * 4, 4), le(4, 2), le(16, 2);
    out << "data";
    le(data, 4);
    for (int i = 0; i < 16; ++i) out.put('\x11');
    return name;
  }();
  return path;
}

const bench::LongWavFile& LongFile() {
  static const bench::LongWavFile scratch("tapwright-bench-background");
  return scratch;
}

const std::string& FileOf(const benchmark::State& state) {
  return state.range(1) == 0 ? ShortFile() : LongFile().input;
}

void BM_Held(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    {
      fw::scripted::ScriptedHost host{res::HostResourceTable()};
      host.windowThread = state.range(0) != 0;
      CTapwrightView view(host);
      host.AnswerFile(FileOf(state));
      state.ResumeTiming();
      view.OnWaveRead();
      state.PauseTiming();
      if (std::shared_ptr<const view::ReadJob> job = view.Reads().wave.Job()) {
        host.tasks->RunUntil([&] { return job->Delivered(); });
      }
      if (!view.m_waveLoaded) state.SkipWithError("the file was not read");
    }  // the buffers are released outside the timing
    state.ResumeTiming();
  }
}

void BM_Delivered(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    {
      fw::scripted::ScriptedHost host{res::HostResourceTable()};
      host.windowThread = true;
      CTapwrightView view(host);
      host.AnswerFile(FileOf(state));
      state.ResumeTiming();
      view.OnWaveRead();
      std::shared_ptr<const view::ReadJob> job = view.Reads().wave.Job();
      if (job) host.tasks->RunUntil([&] { return job->Delivered(); });
      state.PauseTiming();
      if (!view.m_waveLoaded) state.SkipWithError("the file was not read");
    }
    state.ResumeTiming();
  }
}

BENCHMARK(BM_Held)
    ->ArgsProduct({{1, 0}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();
BENCHMARK(BM_Delivered)
    ->ArgsProduct({{1}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

}  // namespace
