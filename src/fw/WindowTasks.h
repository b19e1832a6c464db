// Work done off the window's thread comes back to it through a task queue:
// a reader on a thread of its own posts its result (and, while it reads,
// how far it has come), and the window's thread runs the task between its
// events, where it may change the workspace and draw. The window's thread
// never waits for the threads that post.
//
// Post may be called from any thread, also after the window has gone: the
// task is then dropped, unrun. Tasks run on the window's thread, one at a
// time, in the order they were posted.
#pragma once

#include <functional>

namespace fw {

class WindowTasks {
 public:
  virtual ~WindowTasks() = default;
  virtual void Post(std::function<void()> task) = 0;
};

}  // namespace fw
