// A pipe fed from a thread of its own, for the readers of what cannot seek.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <thread>

#include "io/WavBuilder.h"

namespace wavtest {

// Feeds `bytes` into a pipe `chunk` bytes at a time from a thread of its
// own; the read end is handed out.
class PipeFeeder {
 public:
  PipeFeeder(const Bytes& bytes, std::size_t chunk) {
    // A reader that stops early must not end the test with SIGPIPE.
    ::signal(SIGPIPE, SIG_IGN);
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return;
    m_read = fds[0];
    m_thread = std::thread([bytes, chunk, fd = fds[1]] {
      for (std::size_t at = 0; at < bytes.size(); at += chunk) {
        const std::size_t n = std::min(chunk, bytes.size() - at);
        if (::write(fd, bytes.data() + at, n) != static_cast<ssize_t>(n)) break;
      }
      ::close(fd);
    });
  }
  ~PipeFeeder() {
    if (m_thread.joinable()) m_thread.join();
  }
  int ReadEnd() const { return m_read; }

 private:
  int m_read = -1;
  std::thread m_thread;
};

}  // namespace wavtest
