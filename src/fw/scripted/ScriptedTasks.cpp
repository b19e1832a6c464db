/*
 * Moves tasks from posting threads to the thread that runs them, through one queue under a mutex.
 * Tasks are run and destroyed outside the lock, so they may call back into this object.
 */
#include "fw/scripted/ScriptedTasks.h"

#include <utility>

namespace fw::scripted {

void ScriptedTasks::Post(std::function<void()> task) {
  // A task dropped after Close() is destroyed when this returns, outside
  // the lock: what it holds may be freed there.
  std::function<void()> dropped;
  {
    std::lock_guard lock(m_mutex);
    // Counted even after Close(), so Posted() also includes dropped tasks.
    ++m_count;
    if (m_closed) {
      dropped = std::move(task);
    } else {
      m_queue.push_back(std::move(task));
    }
  }
  m_posted.notify_all();
}

std::size_t ScriptedTasks::RunPosted() {
  std::deque<std::function<void()>> ready;
  {
    std::lock_guard lock(m_mutex);
    ready.swap(m_queue);
  }
  // The swap emptied the queue, so a task that posts here neither deadlocks nor lengthens this
  // loop.
  for (std::function<void()>& task : ready) task();
  return ready.size();
}

bool ScriptedTasks::WaitAndRun(std::chrono::milliseconds limit) {
  {
    std::unique_lock lock(m_mutex);
    if (!m_posted.wait_for(lock, limit, [this] { return !m_queue.empty(); })) return false;
  }
  RunPosted();
  return true;
}

bool ScriptedTasks::RunUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  RunPosted();
  while (!done()) {
    // The limit applies to each wait, not to the whole: with 30 s, two tasks arriving 20 s apart
    // are both in time.
    if (!WaitAndRun(limit)) return false;
  }
  return true;
}

void ScriptedTasks::Close() {
  std::deque<std::function<void()>> dropped;
  {
    std::lock_guard lock(m_mutex);
    m_closed = true;
    dropped.swap(m_queue);
  }
}

std::size_t ScriptedTasks::Pending() const {
  std::lock_guard lock(m_mutex);
  return m_queue.size();
}

std::size_t ScriptedTasks::Posted() const {
  std::lock_guard lock(m_mutex);
  return m_count;
}

}  // namespace fw::scripted
