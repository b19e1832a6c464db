// A pipe fed from a thread of its own, for the readers of what cannot seek.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <string>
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

// A named pipe in a folder of the test, whose writer, on a thread of its
// own, sends the bytes of a file once the reader has opened it.
class FifoFeeder {
 public:
  bool Start(const std::string& path, const Bytes& bytes) {
    // A reader that stops early must not end the test with SIGPIPE.
    ::signal(SIGPIPE, SIG_IGN);
    if (::mkfifo(path.c_str(), 0600) != 0) return false;
    m_path = path;
    m_writer = std::thread([path, bytes] {
      const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
      if (fd < 0) return;
      for (std::size_t at = 0; at < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + at, bytes.size() - at);
        if (n <= 0) break;
        at += static_cast<std::size_t>(n);
      }
      ::close(fd);
    });
    return true;
  }
  ~FifoFeeder() {
    if (!m_writer.joinable()) return;
    // A reader that never came: one of its own ends the writer's wait.
    const int reader = ::open(m_path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    m_writer.join();
    if (reader >= 0) ::close(reader);
  }

 private:
  std::string m_path;
  std::thread m_writer;
};

}  // namespace wavtest
