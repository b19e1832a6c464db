// The window's task queue for tests: tasks posted from any thread wait in
// the queue until the test, which plays the window's thread, runs them. So
// a test decides when a reader's progress and result arrive, and nothing
// in it waits for a time to pass.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

#include "fw/WindowTasks.h"

namespace fw::scripted {

class ScriptedTasks final : public WindowTasks {
 public:
  void Post(std::function<void()> task) override;

  // Runs the tasks posted so far, in order, on the calling thread; tasks
  // that they post wait for the next call. How many ran.
  std::size_t RunPosted();
  // Waits until a task is in the queue, then runs the tasks posted so far.
  // False when none came within `limit`: a test that would wait for ever
  // fails instead.
  bool WaitAndRun(std::chrono::milliseconds limit = std::chrono::seconds(30));
  // Runs what comes until `done` holds after a run; false when the queue
  // stayed empty for `limit` before it did.
  bool RunUntil(const std::function<bool()>& done,
                std::chrono::milliseconds limit = std::chrono::seconds(30));
  std::size_t Pending() const;
  std::size_t Posted() const;  // every task ever posted
  // The window is gone: the tasks waiting are dropped, and so is every task
  // posted later (a reader still running when its test ends). A task holds
  // its job, and the job these tasks, so a task kept would keep them all.
  void Close();

 private:
  mutable std::mutex m_mutex;
  std::condition_variable m_posted;
  std::deque<std::function<void()>> m_queue;
  std::size_t m_count = 0;
  bool m_closed = false;
};

}  // namespace fw::scripted
