// Timers for tests: a clock that moves only when the test moves it. A
// test that types into a panel and then moves the clock by 149 ms and by
// 1 ms more sees exactly when the pause is over, and never waits for it.
#pragma once

#include <functional>
#include <map>
#include <memory>

#include "fw/Timer.h"

namespace fw::scripted {

class ScriptedTimers {
 public:
  ScriptedTimers();

  // A timer that runs `task` on the clock of these timers.
  std::unique_ptr<Timer> Create(std::function<void()> task);

  // Moves the clock on by `milliseconds`, running each timer whose time
  // comes, in the order of their times (a task may start timers again,
  // which run too when their time comes within the move).
  void Advance(long long milliseconds);
  long long Now() const;
  // Timers that wait to run.
  int Waiting() const;
  // Timers made and not yet destroyed.
  int Alive() const;

  struct State;

 private:
  std::shared_ptr<State> m_state;
};

}  // namespace fw::scripted
