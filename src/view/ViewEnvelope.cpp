// The block summaries behind the wave screen zoomed out far: which the
// window needs, their computation off the window's thread, its stop by Esc
// and the line a plot shows while it waits.
#include <utility>

#include "io/PathName.h"
#include "view/TapwrightView.h"

view::SummaryKey CTapwrightView::InputSummaryKey() const { return {m_signal.reader, std::nullopt}; }

view::SummaryKey CTapwrightView::OutputSummaryKey() const {
  return {m_signal.reader, FileFilterOf()};
}

void CTapwrightView::UpdateEnvelopeSummary(bool withOutput) {
  if (!m_signal.reader || m_waveSpan <= m_envelopeSummaries.startSpan) return;
  std::shared_ptr<fw::WindowTasks> tasks = GetHost().Tasks();
  if (!tasks) return;
  view::EnvelopeSummaries& s = m_envelopeSummaries;
  // The input first: the input plot draws as soon as it has come.
  std::optional<view::SummaryKey> key;
  const view::SummaryKey input = InputSummaryKey();
  if (!s.input || s.input->key != input) {
    key = input;
  } else if (withOutput) {
    view::SummaryKey output = OutputSummaryKey();
    if (!s.output || s.output->key != output) key = std::move(output);
  }
  if (!key || (s.slot.Running() && s.asked == key) || s.stopped == key) return;
  s.asked = key;
  s.notedPercent = -1;
  // Starting cancels the computation that runs: its result is dropped.
  s.slot.Start<view::ComputedSummary>(
      std::move(tasks), io::NameOf(m_waveFacts.sourceName),
      [key = *key, block = s.blockFrames](view::ReadJob& job) {
        return view::ComputeSummary(key, block, &job);
      },
      [this](view::ComputedSummary computed) {
        std::optional<view::ComputedSummary>& kept =
            computed.key.filter ? m_envelopeSummaries.output : m_envelopeSummaries.input;
        kept = std::move(computed);
        m_study.envelope.Clear();
        GetHost().UpdateCommandUi();
        if (WaveScreenShown()) Invalidate(true);
      },
      [this]() {
        // The plots' line is painted again once a percent more is done.
        const auto job = m_envelopeSummaries.slot.Job();
        if (!job || !view::PercentAdvanced(*job, m_envelopeSummaries.notedPercent)) return;
        if (WaveScreenShown() && m_waveSpan > m_envelopeSummaries.directSpan) Invalidate(true);
      });
  GetHost().UpdateCommandUi();
}

bool CTapwrightView::StopEnvelopeSummary() {
  view::EnvelopeSummaries& s = m_envelopeSummaries;
  if (!s.slot.Running()) return false;
  s.slot.Cancel();
  s.stopped = s.asked;
  m_study.envelope.Clear();
  GetHost().UpdateCommandUi();
  if (WaveScreenShown()) Invalidate(true);
  return true;
}

std::string CTapwrightView::EnvelopeNotice() const {
  const view::EnvelopeSummaries& s = m_envelopeSummaries;
  if (const auto job = s.slot.Job()) return view::SummaryProgressText(*job);
  if (s.stopped) return "包絡線の計算を中止しました（表示の幅を変えると再開します）。";
  for (const std::optional<view::ComputedSummary>* computed : {&s.input, &s.output}) {
    if (*computed && !(*computed)->failure.empty()) return (*computed)->failure;
  }
  return "";
}
