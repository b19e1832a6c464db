// fw::WindowTasks on Qt: a task posted from any thread becomes a queued
// call on an object of the window's thread, which runs it from the event
// loop. Close (on the window's thread, when the host goes) deletes that
// object: Qt drops the calls still queued for it, and later posts are
// dropped here.
#pragma once

#include <QObject>
#include <functional>
#include <mutex>

#include "fw/WindowTasks.h"

namespace fwqt {

class QtWindowTasks final : public fw::WindowTasks {
 public:
  // On the window's thread.
  QtWindowTasks();
  ~QtWindowTasks() override;

  void Post(std::function<void()> task) override;
  void Close();

 private:
  std::mutex m_mutex;
  QObject* m_receiver;  // lives on the window's thread; null once closed
};

}  // namespace fwqt
