// The safe way of saving a file: the bytes a writer produces into a
// ByteSink reach the target only once they are whole, and a failure leaves
// an existing file as it was.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "io/ByteSink.h"
#include "io/Outcome.h"

namespace io {

// A save comes to Ok, CannotOpen (nothing was written: folder missing, a
// folder, read-only...) or WriteFailed (writing, flushing, closing or
// renaming failed), with the reason.

// Writes the bytes that `produce` puts into the sink to the file at `path`
// (UTF-8). `produce` returns false when it could not produce them all.
//
// - A regular file, new or existing, is written to a temporary file
//   ".<name>.XXXXXX" in the same folder, flushed to the disk and renamed
//   over the target only after every write and the close succeeded. On a
//   failure the temporary file is removed and an existing file keeps its
//   bytes. An existing file keeps its permissions and its owner; a new one
//   gets 0666 less the umask (or what a file system without permissions,
//   such as FAT, gives every file).
// - An existing file that may be written but not replaced (its folder is
//   not writable, a sticky folder keeps it from being renamed over, or the
//   temporary file could not be given its owner or permissions) is written
//   in place: the new bytes are first made whole, in the temporary file
//   or, when none can be made there, in memory; then they overwrite the
//   file, which is cut to their length and flushed to the disk. A failure
//   before that step leaves the old bytes as they were; the interrupt,
//   terminate and hang-up signals wait until the step is done.
// - A symbolic link is followed, also one whose file does not exist yet:
//   the file it names is written and the link stays.
// - An existing file that this process cannot open for writing, a folder,
//   and a path in a folder that does not exist are refused before anything
//   is written (CannotOpen).
// - Anything else that exists (a device such as /dev/null, a named pipe) is
//   written in place and never replaced; a pipe without a reader is refused.
Outcome SaveFile(const std::string& path, const std::function<bool(ByteSink&)>& produce);

// Makes a file whole at the path it is given and returns nullopt, or a
// reason in Japanese why it could not. The path names a file of this save
// alone (no other program sees it), open for writing and reading by name;
// the producer may truncate it and must leave in it exactly the bytes to
// be saved.
using FileProducer = std::function<std::optional<std::string>(const std::string& scratchPath)>;

// The same save for a producer that writes a file by name rather than into
// a sink (a printer that prints into a file): it gets the temporary file
// beside the target, or, where the save writes in place, a file in memory
// whose bytes are then written.
Outcome SaveFileFrom(const std::string& path, const FileProducer& produce);

// Makes the interrupt, terminate and hang-up signals (SIGINT, SIGTERM,
// SIGHUP) first remove the temporary files of the saves in progress, then
// end the program as the signal would have. A signal that the program
// ignores or handles itself is left alone. The first save does it; a
// program may do it at its start. Calling it again does nothing more.
void RemoveTemporariesOnSignals();

}  // namespace io
