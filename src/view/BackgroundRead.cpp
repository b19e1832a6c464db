/*
 * Reports how far a read has come and lets a slot accept only its current job. Begin() cancels the
 * old job and makes the new one; the reader's Advanced() then adds bytes and posts a note to the
 * window's thread. At the end Take() clears the slot, and refuses a job that was cancelled or
 * replaced.
 */
#include "view/BackgroundRead.h"

#include <cstdio>

namespace view {

namespace {

// Bytes below a million as they are, more in MB (10^6 bytes).
std::string AmountText(std::uint64_t bytes) {
  char text[48];
  if (bytes < 1000000) {
    std::snprintf(text, sizeof text, "%llu バイト", static_cast<unsigned long long>(bytes));
  } else {
    std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / 1e6);
  }
  return text;
}

}  // namespace

bool PercentAdvanced(const ReadJob& job, int& noted) {
  const std::uint64_t total = job.Total();
  if (total == 0) return false;
  // The cast cuts the fraction off, so 999 of 1000 bytes gives 99.
  const int percent =
      static_cast<int>(100.0 * static_cast<double>(job.Done()) / static_cast<double>(total));
  if (percent == noted) return false;
  noted = percent;
  return true;
}

std::string ReadAmountText(const ReadJob& job) {
  const std::uint64_t done = job.Done();
  const std::uint64_t total = job.Total();
  if (total > 0) return " " + AmountText(done) + " / " + AmountText(total);
  if (done > 0) return " " + AmountText(done);
  return "";
}

std::string ReadStatusText(const ReadJob& job) {
  return "読み込み中 " + job.Name() + ReadAmountText(job) + "（Esc で中止）";
}

void ReadJob::Advanced(std::uint64_t bytes) {
  m_done.fetch_add(bytes);
  if (m_notePending.exchange(true)) return;
  m_tasks->Post([self = shared_from_this()]() {
    // Cleared before the callback, so bytes counted while it runs can post a new note.
    self->m_notePending.store(false);
    if (self->m_onNote) self->m_onNote();
  });
}

ReadSlot::~ReadSlot() { Cancel(); }

std::shared_ptr<ReadJob> ReadSlot::Begin(std::shared_ptr<fw::WindowTasks> tasks, std::string name,
                                         std::function<void()> onProgress) {
  Cancel();
  auto job = std::make_shared<ReadJob>(std::move(name));
  job->m_tasks = std::move(tasks);
  std::weak_ptr<char> alive = m_alive;
  std::weak_ptr<ReadJob> weakJob = job;
  job->m_onNote = [this, alive, weakJob, onProgress = std::move(onProgress)]() {
    // The alive test comes first, since m_job belongs to the slot, which may be gone. The job is
    // held weakly because it owns this callback; a shared pointer would keep it alive for ever.
    if (alive.expired() || weakJob.lock() != m_job) return;
    if (onProgress) onProgress();
  };
  m_job = job;
  return job;
}

void ReadSlot::Cancel() {
  if (!m_job) return;
  m_job->m_cancelled.store(true);
  m_job.reset();
}

bool ReadSlot::Take(const std::shared_ptr<ReadJob>& job) {
  if (job != m_job || job->Cancelled()) return false;
  m_job.reset();
  return true;
}

}  // namespace view
