// A byte source over a file that is read from its start to its end, of any
// kind that can be read: a regular file, a FIFO or a device. Its length is
// not known in advance (Size() is UINT64_MAX), so it serves readers that
// need none, such as the coefficient reader, which stops as soon as the
// numbers do. It reads in blocks with read(2) and never seeks.
//
// A source that is not a regular file is opened without blocking (a FIFO
// without a writer opens at once) and read with patience: when nothing has
// arrived for the patience (kPatienceMs, a few seconds) since the open or
// since the reader last called Progress, the read fails with a reason, as
// it does when the source has no writer that long. A reader calls Progress
// when it got something it can use, so that a source that sends only what
// it cannot use (endless blanks) also ends. Regular files read as always,
// without a time limit.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "io/ByteSource.h"
#include "io/Outcome.h"

namespace io {

// Milliseconds on a steady clock, for the patience of stream reads.
std::int64_t SteadyNowMs();
// Waits until `fd` has something to read (or has ended), at most until
// `deadlineMs` on SteadyNowMs's clock: 0 then, ETIMEDOUT when the deadline
// came first, or the error number of a failed wait. A FIFO that never had a
// writer reads as ended at once, but this waits for a writer.
int WaitReadable(int fd, std::int64_t deadlineMs);

class StreamSource final : public ByteSource {
 public:
  struct OpenResult : Outcome {
    std::unique_ptr<StreamSource> source;
  };
  static constexpr int kPatienceMs = 3000;

  // Opens `path` (UTF-8) for reading. A folder cannot be opened. The reason
  // is "ファイルを開けません: " and the system's text. `patienceMs` serves
  // the tests of the patience itself.
  static OpenResult Open(const std::string& path, int patienceMs = kPatienceMs);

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
  // The system's text for the error that failed a read, or what the
  // patience says.
  std::string FailureReason() const override { return m_failureReason; }

  // The reader got something it can use: the patience starts again.
  void Progress();
  // True once a read failed because nothing came within the patience.
  bool OutOfPatience() const { return m_outOfPatience; }
  // Not a regular file: read with patience.
  bool IsStream() const { return m_stream; }

 private:
  explicit StreamSource(int fd) : m_fd(fd) {}
  // One read(2) of a stream, waiting at most until the deadline; what
  // read(2) returns, or -1 with m_failed set.
  ssize_t ReadPatiently(std::uint8_t* buffer, std::size_t size);

  int m_fd;
  bool m_stream = false;
  int m_patienceMs = kPatienceMs;
  std::int64_t m_deadlineMs = 0;  // on the monotonic clock
  bool m_outOfPatience = false;
  std::uint64_t m_pos = 0;
  bool m_failed = false;
  bool m_ended = false;
  std::string m_failureReason;
};

}  // namespace io
