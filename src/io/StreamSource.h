// A byte source over a descriptor that cannot seek or whose length is not
// known in advance: a pipe, a FIFO, a device, a socket, a terminal. It is
// read front to back through a buffer and never seeks; Size() is
// UINT64_MAX. Read fills the caller's buffer unless the stream ends or
// fails first; ReadSome returns what has arrived.
//
// Patience: a read waits for bytes at most `patienceMs` (kNoLimit: as long
// as it takes) since bytes last arrived, and then fails with a reason, as
// it does when the stream has no writer that long. A reader that can tell
// what it can use from what it cannot (the coefficient reader, which must
// also end on endless blanks) calls JudgeProgress once: from then on only
// its calls of Progress start the patience again.
//
// OpenForReading is the one way in for readers that take any readable
// path or descriptor: a regular file becomes a FileSource (known length,
// no patience needed), anything else a StreamSource, and so does a regular
// file whose length is 0 (the files of /proc have their bytes all the same).
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "io/ByteSource.h"
#include "io/Outcome.h"

namespace io {

// The patience of a stream read from a path [ms]: a named pipe or a
// device that sends nothing for this long ends the read.
inline constexpr int kStreamPatienceMs = 3000;

// Milliseconds on a steady clock, for the patience of stream reads.
std::int64_t SteadyNowMs();
// No deadline for WaitReadable: it waits as long as it takes.
inline constexpr std::int64_t kNoDeadline = INT64_MAX;
// Waits until `fd` has something to read (or has ended), at most until
// `deadlineMs` on SteadyNowMs's clock: 0 then, ETIMEDOUT when the deadline
// came first, or the error number of a failed wait. A FIFO that never had a
// writer reads as ended at once, but this waits for a writer.
int WaitReadable(int fd, std::int64_t deadlineMs);

class StreamSource final : public ByteSource {
 public:
  static constexpr int kNoLimit = -1;
  static constexpr std::size_t kBufferSize = 256 * 1024;

  // Reads `fd` from where it stands, which it closes when destroyed if
  // `owned`. `patienceMs`: kNoLimit, or 0 and more.
  StreamSource(int fd, bool owned, int patienceMs);
  ~StreamSource() override;
  StreamSource(const StreamSource&) = delete;
  StreamSource& operator=(const StreamSource&) = delete;

  std::uint64_t Size() const override { return UINT64_MAX; }
  std::uint64_t Position() const override { return m_pos; }
  std::size_t Read(std::span<std::uint8_t> buffer) override;
  std::size_t ReadSome(std::span<std::uint8_t> buffer) override;
  std::size_t Peek(std::span<std::uint8_t> buffer) override;
  // Reads and drops `count` bytes; past the end the position still moves.
  void Skip(std::uint64_t count) override;
  bool Failed() const override { return m_failed; }
  std::string FailureReason() const override { return m_failureReason; }

  // The next `count` bytes without consuming them: fewer only where the
  // stream ends or fails first. Valid until the next call on the source.
  std::span<const std::uint8_t> Ahead(std::size_t count);

  // From now on only Progress starts the patience again.
  void JudgeProgress() { m_readerJudges = true; }
  // The reader got something it can use: the patience starts again.
  void Progress();
  // Asked while a read waits (a few times a second): when it says true,
  // the read fails at once with io::kReadCancelled's reason instead of
  // waiting on (a reader on a thread of its own that the user cancelled).
  void SetCancel(std::function<bool()> cancelled) { m_cancelled = std::move(cancelled); }

  // True once a read failed because nothing came within the patience.
  bool OutOfPatience() const { return m_outOfPatience; }
  int PatienceMs() const { return m_patienceMs; }

 private:
  // One read(2), waiting for bytes within the patience; what read(2)
  // returns, or -1 with m_failed set. 0 sets m_ended.
  ssize_t ReadOnce(std::uint8_t* buffer, std::size_t size);
  // Reads until `count` bytes are buffered or the stream ends or fails.
  void Fill(std::size_t count);
  std::size_t Buffered() const { return m_buffer.size() - m_begin; }

  int m_fd;
  bool m_owned;
  int m_patienceMs;
  bool m_readerJudges = false;
  std::function<bool()> m_cancelled;
  std::int64_t m_deadlineMs = kNoDeadline;  // on SteadyNowMs's clock
  bool m_outOfPatience = false;
  std::vector<std::uint8_t> m_buffer;  // unread bytes are m_buffer[m_begin, end)
  std::size_t m_begin = 0;
  std::uint64_t m_pos = 0;
  bool m_ended = false;
  bool m_failed = false;
  std::string m_failureReason;
};

// A source opened for reading: a FileSource for a regular file, else a
// StreamSource, which `stream` then also points to. CannotOpen with the
// one wording of io/SystemError.h.
struct ReadOpenResult : Outcome {
  std::unique_ptr<ByteSource> source;
  StreamSource* stream = nullptr;
};

// Opens `path` (UTF-8) without blocking, so that a FIFO without a writer
// opens at once and its reads wait with `patienceMs`. A folder cannot be
// opened.
ReadOpenResult OpenForReading(const std::string& path, int patienceMs = kStreamPatienceMs);
// The same for an open descriptor, read from where it stands, which the
// source closes if `owned` (also when it is refused).
ReadOpenResult OpenForReading(int fd, bool owned, int patienceMs);

}  // namespace io
