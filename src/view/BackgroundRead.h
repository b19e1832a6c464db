// Reads that may last longer than a moment (a large file, a slow pipe or
// device) run on a thread of their own, so that the window keeps
// answering; the window's thread never waits for them.
//
// A ReadSlot holds the one read of its kind that runs (WAV files,
// coefficient files): a newer read cancels the one before, and Cancel (Esc)
// cancels it. The reader reads into locals only. Its result comes back
// through the host's task queue and is committed to the workspace all at
// once, on the window's thread, unless the read was cancelled or a newer
// one started meanwhile: a cancelled read changes nothing. While it reads,
// it tells the window's thread how far it has come (at most one such note
// waits in the queue at a time).
//
// A cancelled reader stops at its next look at the job (WatchedSource),
// and in any case posts into nothing: its thread ends on its own, holding
// only what it read.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include "fw/WindowTasks.h"
#include "io/WatchedSource.h"

namespace view {

// What a reader and the window's thread share.
class ReadJob final : public io::ReadWatch, public std::enable_shared_from_this<ReadJob> {
 public:
  explicit ReadJob(std::string name) : m_name(std::move(name)) {}

  // On the reader's thread: `bytes` more read; the total to read [bytes],
  // 0 while it is not known.
  void Advanced(std::uint64_t bytes) override;
  void SetTotal(std::uint64_t bytes) { m_total.store(bytes); }
  bool Cancelled() const override { return m_cancelled.load(); }

  const std::string& Name() const { return m_name; }  // the file's name, for the user
  std::uint64_t Done() const { return m_done.load(); }
  std::uint64_t Total() const { return m_total.load(); }
  // True once the reader's result has reached the window's thread, taken
  // or dropped: its thread has done all it does.
  bool Delivered() const { return m_delivered; }

 private:
  friend class ReadSlot;

  const std::string m_name;
  std::atomic<bool> m_cancelled{false};
  std::atomic<std::uint64_t> m_done{0};
  std::atomic<std::uint64_t> m_total{0};
  std::atomic<bool> m_notePending{false};
  // Set before the thread starts, then only read.
  std::shared_ptr<fw::WindowTasks> m_tasks;
  std::function<void()> m_onNote;  // on the window's thread
  bool m_delivered = false;        // on the window's thread
};

class ReadSlot {
 public:
  ReadSlot() = default;
  ~ReadSlot();
  ReadSlot(const ReadSlot&) = delete;
  ReadSlot& operator=(const ReadSlot&) = delete;

  // Starts `read` on a thread of its own, after cancelling the read that
  // runs. `commit` gets its result on the window's thread through `tasks`
  // unless it was cancelled by then; `onProgress` runs there when the
  // reader has come further. Where no thread can be had, the read runs
  // here and now.
  template <typename Result>
  void Start(std::shared_ptr<fw::WindowTasks> tasks, std::string name,
             std::function<Result(ReadJob&)> read, std::function<void(Result)> commit,
             std::function<void()> onProgress);

  // The result of the read that runs will be dropped, and the reader told
  // to stop. Nothing else changes.
  void Cancel();
  bool Running() const { return m_job != nullptr; }
  // The read that runs, or null.
  std::shared_ptr<const ReadJob> Job() const { return m_job; }

 private:
  std::shared_ptr<ReadJob> Begin(std::shared_ptr<fw::WindowTasks> tasks, std::string name,
                                 std::function<void()> onProgress);
  // On the window's thread: whether the result of `job` is to be taken.
  bool Take(const std::shared_ptr<ReadJob>& job);

  std::shared_ptr<ReadJob> m_job;
  // Tasks check it before they touch the slot, which may have gone.
  std::shared_ptr<char> m_alive = std::make_shared<char>();
};

// The reads of the window: one WAV read and one coefficient load at a
// time, each cancelling the one of its kind before.
struct BackgroundReads {
  ReadSlot wave;
  ReadSlot coeff;
  bool Running() const { return wave.Running() || coeff.Running(); }
};

// The status bar's line of a read: "読み込み中 NAME 12.3 MB / 105.8 MB（Esc で
// 中止）", the bytes alone while the total is not known.
std::string ReadStatusText(const ReadJob& job);
// How far a job has come: " 12.3 MB / 105.8 MB", " 12.3 MB" while the
// total is not known, empty before anything was read.
std::string ReadAmountText(const ReadJob& job);
// True when `job` has come to a whole percent other than `noted`, which it
// then becomes: a progress line is painted again only as its figure
// changes. False while the total is not known.
bool PercentAdvanced(const ReadJob& job, int& noted);

template <typename Result>
void ReadSlot::Start(std::shared_ptr<fw::WindowTasks> tasks, std::string name,
                     std::function<Result(ReadJob&)> read, std::function<void(Result)> commit,
                     std::function<void()> onProgress) {
  std::shared_ptr<ReadJob> job = Begin(tasks, std::move(name), std::move(onProgress));
  std::weak_ptr<char> alive = m_alive;
  auto deliver = [this, alive, job, commit](std::shared_ptr<Result> result) {
    job->m_delivered = true;
    if (alive.expired() || !Take(job)) return;
    commit(std::move(*result));
  };
  try {
    std::thread([job, tasks, read, deliver]() {
      auto result = std::make_shared<Result>(read(*job));
      tasks->Post([deliver, result]() { deliver(result); });
    }).detach();
  } catch (const std::system_error&) {
    // No thread to be had: the read runs on this one.
    deliver(std::make_shared<Result>(read(*job)));
  }
}

}  // namespace view
