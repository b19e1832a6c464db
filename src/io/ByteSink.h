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
};

// Collects the bytes in memory. It fails only when memory runs out.
class MemorySink final : public ByteSink {
 public:
  bool Write(std::span<const std::uint8_t> bytes) override;
  bool Failed() const override { return m_failed; }
  std::string FailureReason() const override;

  const std::vector<std::uint8_t>& Bytes() const { return m_bytes; }

 private:
  std::vector<std::uint8_t> m_bytes;
  bool m_failed = false;
};

}  // namespace io
