// Byte sinks for the file writers, and the safe way of saving a file.
//
// A writer produces its bytes into a ByteSink: a memory block in tests and
// fuzzing, a file through SaveFile in the command handlers. Every write
// reports whether it succeeded; a sink that failed once refuses every later
// write, so a writer may check once at the end.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "io/Outcome.h"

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

// Ok, CannotOpen (nothing was written: folder missing, a folder,
// read-only...) or WriteFailed (writing, flushing, closing or renaming
// failed), with the reason.
using SaveStatus = Status;
using SaveResult = Outcome;

// Writes the bytes that `produce` puts into the sink to the file at `path`
// (UTF-8). `produce` returns false when it could not produce them all.
//
// - A regular file, new or existing, is written to a temporary file
//   ".<name>.XXXXXX" in the same folder, flushed to the disk and renamed
//   over the target only after every write and the close succeeded. On a
//   failure the temporary file is removed and an existing file keeps its
//   bytes. An existing file keeps its permissions (and, where allowed, its
//   owner); a new one gets 0666 less the umask. A symbolic link is followed:
//   the file it names is replaced and the link stays.
// - An existing file that this process cannot open for writing, a folder,
//   and a path in a folder that does not exist are refused before anything
//   is written (CannotOpen).
// - Anything else that exists (a device such as /dev/null, a named pipe) is
//   written in place and never replaced; a pipe without a reader is refused.
SaveResult SaveFile(const std::string& path, const std::function<bool(ByteSink&)>& produce);

}  // namespace io
