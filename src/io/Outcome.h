// The one vocabulary of the readers and writers of io: what a step came to
// (a category) and, when it failed, one line for the user that says why.
#pragma once

#include <string>

namespace io {

enum class Status {
  Ok,
  CannotOpen,   // the file could not be opened for reading
  Malformed,    // not a file of the format, or a damaged one
  Unsupported,  // a file of the format of a kind this reader does not read
  TooLarge,     // more samples than the workspace or the memory can hold
  ReadError,    // the file could not be read to its end (an I/O error)
  WriteFailed,  // writing, flushing, closing or renaming failed; an existing
                // file is untouched
  NoResources,  // the memory or the threads for the work could not be had
};

// Ok, or a category and the reason for the user.
struct Outcome {
  Status status = Status::Ok;
  std::string reason;  // one line in Japanese; empty for Ok
  bool Ok() const { return status == Status::Ok; }
};

}  // namespace io
