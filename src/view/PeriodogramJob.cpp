/*
 * Turns a key into spectra in decibels, by one of two ways. A part of the signal goes through a
 * PassReader and SpectrumOfRange; the whole signal, or a file no reader could be had for, is
 * opened and streamed through SpectrumStream. Either way a reference filter costs a second pass
 * over the same frames, with its float taps. A step that fails returns through Failed, with the
 * key and a reason but no levels.
 */
#include "view/PeriodogramJob.h"

#include <cmath>
#include <memory>
#include <utility>

#include "io/PathName.h"
#include "io/WatchedSource.h"
#include "io/WavOpen.h"
#include "pass/PeriodogramPass.h"

namespace view {

namespace {

std::vector<double> Levels(const std::vector<double>& power) {
  std::vector<double> levels(power.size());
  // A power of 0.01 becomes -20 dB; a power of 0 becomes -inf, which is kept.
  for (std::size_t k = 0; k < power.size(); ++k) levels[k] = 10.0 * std::log10(power[k]);
  return levels;
}

SpectrumLines Failed(const SpectrumKey& key, std::string reason) {
  SpectrumLines lines;
  lines.key = key;
  lines.failure = std::move(reason);
  return lines;
}

}  // namespace

SpectrumLines ComputeSpectrum(const SpectrumKey& key, ReadJob* job) {
  const std::string name = io::NameOf(key.path);
  const auto open = [&key] {
    return key.copy ? key.copy->OpenInput() : io::OpenWavFileAnyLength(key.path);
  };
  // A stream's copy is read again as often as it takes, and does not
  // change; a file read again must be the one read.
  if (!key.copy && !key.stamp) {
    return Failed(
        key,
        "「" + name + "」はもう一度読めない（パイプや装置の）ため、スペクトルを計算できません。");
  }
  if (!key.copy && io::StampOf(key.path) != key.stamp) {
    return Failed(key, "「" + name + "」は読み込んだ後に変わりました。読み込み直してください。");
  }
  pass::SpectrumRequest request;
  request.nfft = key.nfft;
  request.channel = key.channel;
  request.from = key.from;
  request.frames = key.frames;
  // The request only points into the key, so the key has to outlive each pass that uses it.
  request.taps = key.taps.data();
  request.tapCount = static_cast<int>(key.taps.size());
  // A part of the signal is read from where it begins, behind the frames
  // its taps reach, not from the file's start.
  std::shared_ptr<const pass::PassReader> reader = key.copy;
  if (!reader) reader = pass::PassReader::Open(key.path).reader;
  // Of 1000 frames, a range from 0 with 1000 is streamed below, while one of 999, or one from
  // frame 1, is read here. The max keeps a negative count from turning into a huge unsigned one.
  if (reader && (key.from > 0 || key.frames < static_cast<std::uint64_t>(
                                                  std::max(reader->Layout().frameCount, 0)))) {
    if (job != nullptr) {
      job->SetTotal(key.frames * static_cast<std::uint64_t>(reader->Layout().bytesPerSample) *
                    static_cast<std::uint64_t>(reader->Layout().format.channels));
    }
    const pass::FixedPass* fixed = key.fixed ? &*key.fixed : nullptr;
    const pass::SpectrumResult result = pass::SpectrumOfRange(*reader, request, fixed, job);
    if (!result.Ok()) return Failed(key, "スペクトルを計算できませんでした。" + result.reason);
    SpectrumLines lines;
    lines.key = key;
    lines.inputDb = Levels(result.input);
    lines.outputDb = Levels(result.output);
    if (!key.refTaps.empty()) {
      // The next pass is given no job, so a cancel is acted on here, before it begins.
      if (job != nullptr && job->Cancelled())
        return Failed(key, "スペクトルの計算を中止しました。");
      request.taps = key.refTaps.data();
      request.tapCount = static_cast<int>(key.refTaps.size());
      const pass::SpectrumResult ref = pass::SpectrumOfRange(*reader, request);
      if (!ref.Ok()) return Failed(key, "スペクトルを計算できませんでした。" + ref.reason);
      lines.refOutputDb = Levels(ref.output);
    }
    return lines;
  }
  io::WavInput input = open();
  if (!input.Ok()) return Failed(key, "「" + name + "」を読み込めませんでした。" + input.reason);
  if (job != nullptr) {
    job->SetTotal(input.samplesToRead * static_cast<std::uint64_t>(input.layout.bytesPerSample));
    // The watching source takes the opened one over and replaces it, so the pass reads through it
    // without knowing of the job.
    input.source = std::make_unique<io::WatchedSource>(std::move(input.source), *job);
  }
  pass::StreamOptions options;
  if (key.fixed) options.fixed = &*key.fixed;
  const pass::SpectrumResult result = pass::SpectrumStream(input, request, options);
  if (!result.Ok()) return Failed(key, "スペクトルを計算できませんでした。" + result.reason);
  SpectrumLines lines;
  lines.key = key;
  lines.inputDb = Levels(result.input);
  lines.outputDb = Levels(result.output);
  if (!key.refTaps.empty()) {
    // The reference's output: the file read once more through its taps.
    if (job != nullptr && job->Cancelled()) return Failed(key, "スペクトルの計算を中止しました。");
    // Opened anew because the first pass has read from the first input; this one is not watched,
    // the job's total counting one read only.
    io::WavInput again = open();
    if (!again.Ok()) return Failed(key, "「" + name + "」を読み込めませんでした。" + again.reason);
    request.taps = key.refTaps.data();
    request.tapCount = static_cast<int>(key.refTaps.size());
    const pass::SpectrumResult ref = pass::SpectrumStream(again, request);
    if (!ref.Ok()) return Failed(key, "スペクトルを計算できませんでした。" + ref.reason);
    lines.refOutputDb = Levels(ref.output);
  }
  return lines;
}

std::string SpectrumProgressText(const ReadJob& job) {
  return "スペクトル計算中 " + job.Name() + ReadAmountText(job);
}

}  // namespace view
