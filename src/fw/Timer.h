// A one-shot timer of the window's thread: Start (again) runs the task
// once `milliseconds` have passed since the last Start, between the
// window's events; Stop drops what waits. Destroying the timer stops it.
// The host makes it (fw::Host::CreateTimer); the scripted backend's clock
// moves only when a test moves it, so nothing in a test waits for time to
// pass.
#pragma once

namespace fw {

class Timer {
 public:
  virtual ~Timer() = default;
  // Starts the wait from now, dropping one that ran: a task that comes
  // after a pause of `milliseconds` in a run of Starts [ms, >= 0].
  virtual void Start(int milliseconds) = 0;
  virtual void Stop() = 0;
  // Whether the task waits to run.
  virtual bool Active() const = 0;
};

}  // namespace fw
