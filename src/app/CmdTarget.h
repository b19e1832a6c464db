// Something that takes commands by id: the application, whose command table
// the frame consults after the view's.
#pragma once

class CCmdTarget {
 public:
  virtual ~CCmdTarget() = default;
  // Runs the handler of `id`; false when this target's table has none.
  virtual bool OnCmdMsg(int id) = 0;
};
