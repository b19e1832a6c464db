// fw::Timer on Qt: a single-shot QTimer of the window's thread; the task
// runs from the event loop, between the window's events.
#pragma once

#include <QTimer>
#include <functional>

#include "fw/Timer.h"

namespace fwqt {

class QtTimer final : public fw::Timer {
 public:
  explicit QtTimer(std::function<void()> task);
  ~QtTimer() override;
  void Start(int milliseconds) override;
  void Stop() override;
  bool Active() const override;

 private:
  QTimer m_timer;
  std::function<void()> m_task;
};

}  // namespace fwqt
