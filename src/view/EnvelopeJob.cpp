/*
 * Computes the block summary of a reader's input, or of its output through a filter, and finds an
 * arrived one by its key. ComputeSummary stores the key before anything can fail, so every result
 * says what it is of. A failed result keeps a null summary, which Of passes over.
 */
#include "view/EnvelopeJob.h"

#include <utility>

namespace view {

ComputedSummary ComputeSummary(const SummaryKey& key, std::size_t blockFrames, ReadJob* job) {
  ComputedSummary computed;
  computed.key = key;
  // Without a reader the result has neither a summary nor a reason.
  if (!key.reader) return computed;
  const pass::PassReader& reader = *key.reader;
  // Progress is counted in bytes, as the total below is: a 16-bit stereo frame counts 2 * 2 = 4.
  const auto frameBytes = static_cast<std::uint64_t>(reader.Layout().format.channels == 2 ? 2 : 1) *
                          static_cast<std::uint64_t>(reader.Layout().bytesPerSample);
  pass::SummaryRequest request;
  request.blockFrames = blockFrames;
  pass::PassTaps taps;
  if (key.filter) {
    taps = key.filter->Taps();
    request.taps = &taps;
  }
  if (job != nullptr) {
    job->SetTotal(reader.SamplesToRead() *
                  static_cast<std::uint64_t>(reader.Layout().bytesPerSample));
    request.advanced = [job, frameBytes](std::size_t frames) {
      job->Advanced(frames * frameBytes);
      // False asks the pass to stop; the result then says `stopped`, which is told apart from a
      // failure below.
      return !job->Cancelled();
    };
  }
  pass::SummaryResult result = pass::SummariseSignal(reader, request);
  if (result.stopped) {
    computed.failure = "包絡線の計算を中止しました。";
  } else if (!result.Ok()) {
    computed.failure = "包絡線を計算できませんでした。" + result.reason;
  } else {
    computed.summary = std::make_shared<const pass::EnvelopeSummary>(std::move(result.summary));
  }
  return computed;
}

std::string SummaryProgressText(const ReadJob& job) {
  return "包絡線計算中 " + job.Name() + ReadAmountText(job) + "（Esc で中止）";
}

const pass::EnvelopeSummary* EnvelopeSummaries::Of(const SummaryKey& key) const {
  for (const std::optional<ComputedSummary>* computed : {&input, &output}) {
    if (*computed && (*computed)->key == key && (*computed)->summary)
      return (*computed)->summary.get();
  }
  return nullptr;
}

void EnvelopeSummaries::Reset() {
  slot.Cancel();
  asked.reset();
  input.reset();
  output.reset();
  stopped.reset();
  notedPercent = -1;
}

}  // namespace view
