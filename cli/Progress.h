// The progress line of a long command on a terminal: one line on stderr,
// rewritten in place and erased at the end. Nothing is written when stderr
// is not a terminal, so pipes and log files get only the error lines.
#pragma once

#include <string>

namespace cli {

class Progress {
 public:
  explicit Progress(bool enabled) : m_enabled(enabled) {}
  ~Progress() { Done(); }
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  // Shows the step now running, e.g. "filtering". The filter reports no
  // progress of its own, so the steps are the whole story.
  void Step(const std::string& what);
  // Erases the line.
  void Done();

  // Erases a progress line that may be showing, before an error line; does
  // nothing unless stderr is a terminal.
  static void ClearLine();

 private:
  bool m_enabled;
  bool m_showing = false;
};

}  // namespace cli
