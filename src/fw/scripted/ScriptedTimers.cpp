/*
 * Keeps a simulated clock and a map of timers in one shared State. Create adds an entry and hands
 * out a ScriptedTimer that changes it by id; Advance picks the earliest due entry, sets the clock
 * to its time and runs its task, until none is due. Each timer shares ownership of the State, so
 * it may outlive the ScriptedTimers that made it.
 */
#include "fw/scripted/ScriptedTimers.h"

#include <limits>
#include <utility>

namespace fw::scripted {

struct ScriptedTimers::State {
  struct Entry {
    std::function<void()> task;
    bool active = false;
    long long due = 0;
    long long order = 0;  // of the Start, for timers due at the same time
  };
  long long now = 0;
  long long starts = 0;
  int nextId = 0;
  std::map<int, Entry> timers;
};

namespace {

class ScriptedTimer final : public Timer {
 public:
  ScriptedTimer(std::shared_ptr<ScriptedTimers::State> state, int id)
      : m_state(std::move(state)), m_id(id) {}
  ~ScriptedTimer() override { m_state->timers.erase(m_id); }
  void Start(int milliseconds) override {
    auto& entry = m_state->timers.at(m_id);
    // Starting an active timer again replaces its due time and puts it behind others due at the
    // same moment.
    entry.active = true;
    entry.due = m_state->now + (milliseconds > 0 ? milliseconds : 0);
    entry.order = ++m_state->starts;
  }
  void Stop() override { m_state->timers.at(m_id).active = false; }
  bool Active() const override { return m_state->timers.at(m_id).active; }

 private:
  std::shared_ptr<ScriptedTimers::State> m_state;
  int m_id;
};

}  // namespace

ScriptedTimers::ScriptedTimers() : m_state(std::make_shared<State>()) {}

std::unique_ptr<Timer> ScriptedTimers::Create(std::function<void()> task) {
  const int id = m_state->nextId++;
  m_state->timers[id].task = std::move(task);
  return std::make_unique<ScriptedTimer>(m_state, id);
}

void ScriptedTimers::Advance(long long milliseconds) {
  // A negative move counts as 0, which still runs timers already due, such as one started with 0
  // ms.
  const long long until = m_state->now + (milliseconds > 0 ? milliseconds : 0);
  for (;;) {
    int next = -1;
    long long due = std::numeric_limits<long long>::max();
    long long order = 0;
    for (const auto& [id, entry] : m_state->timers) {
      if (!entry.active || entry.due > until) continue;
      if (entry.due < due || (entry.due == due && entry.order < order)) {
        next = id;
        due = entry.due;
        order = entry.order;
      }
    }
    if (next < 0) break;
    // Set before the task runs, so that a restart counts from the due time: a 40 ms timer that
    // restarts itself runs at 40 and 80 in a move of 100.
    m_state->now = due;
    State::Entry& entry = m_state->timers.at(next);
    // Cleared before the call, so that a Start within the task stays in force.
    entry.active = false;
    // The task may destroy its own timer: it runs from a copy.
    const std::function<void()> task = entry.task;
    task();
  }
  m_state->now = until;
}

long long ScriptedTimers::Now() const { return m_state->now; }

int ScriptedTimers::Waiting() const {
  int n = 0;
  for (const auto& [id, entry] : m_state->timers) n += entry.active ? 1 : 0;
  return n;
}

int ScriptedTimers::Alive() const { return static_cast<int>(m_state->timers.size()); }

}  // namespace fw::scripted
