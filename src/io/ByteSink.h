// Byte sinks for the file writers.
//
// A writer produces its bytes into a ByteSink: a memory block in tests and
// fuzzing, a file through SaveFile (io/SaveFile.h) in the command
// handlers. Every write reports whether it succeeded; a sink that failed
// once refuses every later write, so a writer may check once at the end.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace io {

class ByteSink {
 public:
  virtual ~ByteSink() = default;

  // Appends `bytes`; false when they could not all be written.
  virtual bool Write(std::span<const std::uint8_t> bytes) = 0;
  virtual bool Failed() const = 0;
  // Why the sink failed, in Japanese; empty while it has not.
  virtual std::string FailureReason() const { return {}; }

  // Whether the bytes written may be written again: true for a regular
  // file written from where it stood (not one opened for appending) and
  // for memory; false for a pipe, a socket or a device, which only take
  // what comes next.
  virtual bool CanRewrite() const { return false; }
  // Writes `bytes` over those written at `offset` (counted from the first
  // byte this sink took); the next Write still goes behind the last byte.
  // Only where CanRewrite; false when it could not.
  virtual bool WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes);
  // Moves every byte written from `offset` on `count` bytes further back,
  // so that `count` bytes at `offset` may then be written over (WriteAt);
  // the bytes written grow by `count`. Only where CanRewrite.
  virtual bool Insert(std::uint64_t offset, std::uint64_t count);
};

// Collects the bytes in memory. It fails only when memory runs out. It
// may be rewritten unless made as a stream (Rewrite::No), which tests use
// to stand for a pipe.
class MemorySink final : public ByteSink {
 public:
  enum class Rewrite { Yes, No };
  explicit MemorySink(Rewrite rewrite = Rewrite::Yes) : m_rewrite(rewrite == Rewrite::Yes) {}

  bool Write(std::span<const std::uint8_t> bytes) override;
  bool Failed() const override { return m_failed; }
  std::string FailureReason() const override;
  bool CanRewrite() const override { return m_rewrite; }
  bool WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) override;
  bool Insert(std::uint64_t offset, std::uint64_t count) override;

  const std::vector<std::uint8_t>& Bytes() const { return m_bytes; }

 private:
  std::vector<std::uint8_t> m_bytes;
  bool m_rewrite = true;
  bool m_failed = false;
};

}  // namespace io
