// A byte source over a file that is read from its start to its end, of any
// kind that can be read: a regular file, a FIFO or a device. Its length is
// not known in advance (Size() is UINT64_MAX), so it serves readers that
// need none, such as the coefficient reader, which stops as soon as the
// numbers do. It reads in blocks with read(2) and never seeks.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "io/ByteSource.h"
#include "io/Outcome.h"

namespace io {

class StreamSource final : public ByteSource {
 public:
  struct OpenResult : Outcome {
    std::unique_ptr<StreamSource> source;
  };
  // Opens `path` (UTF-8) for reading. A folder cannot be opened. The reason
  // is "ファイルを開けません: " and the system's text.
  static OpenResult Open(const std::string& path);

  ~StreamSource() override;
  StreamSource(const StreamSource&) = delete;
  StreamSource& operator=(const StreamSource&) = delete;

  std::uint64_t Size() const override { return UINT64_MAX; }
  std::uint64_t Position() const override { return m_pos; }
  // Reads until `buffer` is full, the file ends or a read fails.
  std::size_t Read(std::span<std::uint8_t> buffer) override;
  // Not supported: returns 0. The coefficient reader keeps its own window.
  std::size_t Peek(std::span<std::uint8_t> buffer) override;
  // Reads and drops `count` bytes.
  void Skip(std::uint64_t count) override;
  bool Failed() const override { return m_failed; }
  // The system's text for the error that failed a read.
  std::string FailureReason() const override { return m_failureReason; }

 private:
  explicit StreamSource(int fd) : m_fd(fd) {}

  int m_fd;
  std::uint64_t m_pos = 0;
  bool m_failed = false;
  bool m_ended = false;
  std::string m_failureReason;
};

}  // namespace io
