// Byte sources for the file parsers: a forward-only stream of bytes with a
// known total length, read in blocks. A parser never sees a path: it reads a
// memory block in tests and fuzzing, and a file in the command handlers.
//
// The position only moves forward (Read and Skip); Peek looks at the next
// few bytes without consuming them, which is all a chunk scan needs to
// decide between two candidate positions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "io/Outcome.h"

namespace io {

class ByteSource {
 public:
  virtual ~ByteSource() = default;

  // Total length of the source [bytes]; fixed for the life of the source.
  virtual std::uint64_t Size() const = 0;
  // Bytes consumed so far, 0..Size() (Skip may carry it past Size()).
  virtual std::uint64_t Position() const = 0;

  // Copies the next bytes into `buffer` and consumes them. Returns the
  // number copied: all of `buffer` unless the source ends or fails first.
  virtual std::size_t Read(std::span<std::uint8_t> buffer) = 0;
  // Copies what the source has for `buffer` without waiting for more: at
  // least one byte unless it ends or fails. A reader that stops as soon as
  // it has what it wants (the coefficient reader) reads so, and a stream
  // then never waits for a full block that may never come. Sources that
  // have all their bytes at hand read as Read does.
  virtual std::size_t ReadSome(std::span<std::uint8_t> buffer) { return Read(buffer); }
  // Copies up to `buffer.size()` (at most kMaxPeek) next bytes without
  // consuming them; returns the number copied.
  virtual std::size_t Peek(std::span<std::uint8_t> buffer) = 0;
  // Moves the position forward by `count` bytes without reading them.
  // Moving past the end is allowed; later reads then return nothing.
  virtual void Skip(std::uint64_t count) = 0;

  // True once a read failed for another reason than the end of the source
  // (an I/O error); the reason is in FailureReason, in Japanese.
  virtual bool Failed() const { return false; }
  virtual std::string FailureReason() const { return {}; }

  // Bytes left between the position and the end, 0 when past the end.
  std::uint64_t Remaining() const {
    const std::uint64_t size = Size();
    const std::uint64_t pos = Position();
    return pos < size ? size - pos : 0;
  }

  static constexpr std::size_t kMaxPeek = 16;
};

// A source over bytes held by the caller, who keeps them alive.
class MemorySource final : public ByteSource {
 public:
  explicit MemorySource(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}

  std::uint64_t Size() const override { return m_bytes.size(); }
  std::uint64_t Position() const override { return m_pos; }
  std::size_t Read(std::span<std::uint8_t> buffer) override;
  std::size_t Peek(std::span<std::uint8_t> buffer) override;
  void Skip(std::uint64_t count) override;

 private:
  std::span<const std::uint8_t> m_bytes;
  std::uint64_t m_pos = 0;
};

// A regular file opened for reading, read through a buffer of kBufferSize
// bytes; the file is closed when the source is destroyed. The buffer serves
// the small reads of a header and its chunk scan; a read of at least its
// size (the samples, in large blocks) goes straight into the caller's
// memory.
class FileSource final : public ByteSource {
 public:
  static constexpr std::size_t kBufferSize = 64 * 1024;

  // Ok, or CannotOpen (no such file, no permission, a folder, not a
  // regular file) with the reason.
  struct OpenResult : Outcome {
    std::unique_ptr<FileSource> source;
  };
  // Opens `path` (UTF-8). Folders, devices and pipes are refused: their
  // length is not known in advance, and the parsers check every chunk
  // against the real length of the file.
  static OpenResult Open(const std::string& path);
  // The same for an open descriptor of a regular file, read from where it
  // stands to the length the file has now; closed by the source if `owned`
  // (in every case, refused or not), else it must stay open while the
  // source is used. The descriptor's own offset is not moved.
  static OpenResult Open(int fd, bool owned);

  ~FileSource() override;
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;

  std::uint64_t Size() const override { return m_size; }
  std::uint64_t Position() const override { return m_pos; }
  std::size_t Read(std::span<std::uint8_t> buffer) override;
  std::size_t Peek(std::span<std::uint8_t> buffer) override;
  void Skip(std::uint64_t count) override;
  bool Failed() const override { return m_failed; }
  std::string FailureReason() const override { return m_failureReason; }
  // The file's descriptor, open while the source lives.
  int Descriptor() const { return m_fd; }

 private:
  FileSource(int fd, bool owned) : m_fd(fd), m_owned(owned) {}
  // Reads from the file at m_filePos until the buffer holds `wanted`
  // unread bytes or the file ends; false when it could not.
  bool Fill(std::size_t wanted);
  void Fail(int error);
  // `count` cut down to the bytes between m_filePos and the length the file
  // had when it was opened: a file that grows meanwhile is read as it was.
  std::size_t ClampToFile(std::size_t count) const;

  int m_fd;
  bool m_owned;
  std::uint64_t m_size = 0;     // bytes from m_base to the end of the file
  std::uint64_t m_base = 0;     // file offset of position 0
  std::uint64_t m_pos = 0;      // position of the reader
  std::uint64_t m_filePos = 0;  // position of m_buffer[m_end]
  // At most kBufferSize, and no larger than the file needs; not cleared.
  std::unique_ptr<std::uint8_t[]> m_buffer;
  std::size_t m_bufferSize = 0;
  std::size_t m_begin = 0;  // unread bytes are m_buffer[m_begin, m_end)
  std::size_t m_end = 0;
  bool m_failed = false;
  std::string m_failureReason;
};

}  // namespace io
