// The block summaries of a signal read where it is shown, computed off the
// window's thread: the extremes of its input and of its output through the
// window's filter, block by block (pass::EnvelopeSummary), from which the
// wave screen zoomed out far draws its envelope reading only the samples
// of the blocks its columns cut. Each side is built once, over the whole
// file, for the file read (the input) and for the filter (the output):
// new coefficients, the fixed-point pass turned on or off and a new read
// make another output summary, and only a new read another input summary.
//
// One computation runs at a time (a ReadSlot): the input first, then the
// output; a newer one cancels the one before, Esc cancels it, and the
// window's thread never waits for it.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "pass/PassEnvelope.h"
#include "plot/Mapping.h"
#include "view/BackgroundRead.h"
#include "view/SignalFile.h"

namespace view {

// What a summary is of: the signal of a reader, and the filter of its
// output (none: the input).
struct SummaryKey {
  std::shared_ptr<const pass::PassReader> reader;
  std::optional<FileFilter> filter;
  bool operator==(const SummaryKey&) const = default;
};

// A summary of a key; or, when it could not be computed, the reason for
// the user (one line), the summary null.
struct ComputedSummary {
  SummaryKey key;
  std::shared_ptr<const pass::EnvelopeSummary> summary;
  std::string failure;
};

// Computes the summary of `key` on the calling thread. With a `job`, the
// work tells it how far it has come and stops when it is cancelled.
// Blocks of `blockFrames` frames.
ComputedSummary ComputeSummary(const SummaryKey& key, std::size_t blockFrames, ReadJob* job);

// The wave screen's line while a summary is computed: "包絡線計算中 NAME
// 12.3 MB / 105.8 MB（Esc で中止）".
std::string SummaryProgressText(const ReadJob& job);

// Windows wider than this [frames] draw their envelope from the summaries
// only, never from every sample on the window's thread: narrower ones, at
// most two blocks a column, cost no more read whole than a summary's cut
// blocks do.
inline constexpr long long kDirectEnvelopeSpan =
    2LL * plot::kWaveWidth * static_cast<long long>(pass::kSummaryBlockFrames);
// The summaries are computed once a window is wider than this [frames], a
// few zoom steps before they are needed.
inline constexpr long long kSummaryStartSpan = kDirectEnvelopeSpan / 8;

// The summaries of the signal shown and their computation.
struct EnvelopeSummaries {
  ReadSlot slot;
  std::optional<SummaryKey> asked;  // the key of the computation started last
  std::optional<ComputedSummary> input, output;
  // The key whose computation Esc cancelled: it is not started again until
  // the window's span changes.
  std::optional<SummaryKey> stopped;
  int notedPercent = -1;  // of the progress last painted
  // kDirectEnvelopeSpan, kSummaryStartSpan and the summaries' blocks;
  // tests set them lower.
  long long directSpan = kDirectEnvelopeSpan;
  long long startSpan = kSummaryStartSpan;
  std::size_t blockFrames = pass::kSummaryBlockFrames;
  // The summary of `key` when it has arrived, else null.
  const pass::EnvelopeSummary* Of(const SummaryKey& key) const;
  // Everything dropped: the signal is another.
  void Reset();
};

}  // namespace view
