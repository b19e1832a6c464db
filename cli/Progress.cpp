/*
 * Rewrites one stderr line in place with a carriage return and an erase sequence; m_showing makes
 * a repeated Done, such as the destructor's, write nothing.
 */
#include "cli/Progress.h"

#include <unistd.h>

#include <cstdio>

namespace cli {

void Progress::Step(const std::string& what) {
  if (!m_enabled) return;
  std::fprintf(stderr, "\r\033[Ktapwright-cli: %s…", what.c_str());
  std::fflush(stderr);
  m_showing = true;
}

void Progress::Done() {
  if (!m_showing) return;
  std::fprintf(stderr, "\r\033[K");
  std::fflush(stderr);
  m_showing = false;
}

void Progress::ClearLine() {
  if (::isatty(STDERR_FILENO) != 1) return;
  std::fprintf(stderr, "\r\033[K");
}

}  // namespace cli
