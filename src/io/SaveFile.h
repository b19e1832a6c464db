// The safe way of saving a file: the bytes a writer produces into a
// ByteSink reach the target only once they are whole, and a failure leaves
// an existing file as it was.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "io/ByteSink.h"
#include "io/Outcome.h"

namespace io {

// A save comes to Ok, CannotOpen (nothing was written: folder missing, a
// folder, read-only...) or WriteFailed (writing, flushing, closing or
// renaming failed), with the reason.

// Writes the bytes that `produce` puts into the sink to the file at `path`
// (UTF-8). `produce` returns false when it could not produce them all.
//
// - A regular file, new or existing, is written to a temporary file in the
//   same folder, flushed to the disk and renamed over the target only after
//   every write and the close succeeded. The temporary file has no name
//   until then where the file system allows (O_TMPFILE), so that nothing
//   is left of it whatever ends the program; elsewhere it is
//   ".<name>.XXXXXX", removed on a failure and on the signals that
//   RemoveTemporariesOnSignals names. On a failure an existing file keeps
//   its bytes. An existing file keeps its permissions, its owner and its
//   extended attributes (its ACL among them); a new one gets 0666 less the
//   umask (or what a file system without permissions, such as FAT, gives
//   every file) and what the folder's default ACL gives.
// - An existing file that may be written but not replaced (its folder is
//   not writable, a sticky folder keeps it from being renamed over, or the
//   temporary file could not be given its owner, permissions or extended
//   attributes) is written in place: the new bytes are first made whole, in
//   the temporary file or, when none can be made there, in memory; then,
//   with the file locked (flock) against another save doing the same, they
//   overwrite the file, which is cut to their length and flushed to the
//   disk. A failure before that step leaves the old bytes as they were, and
//   a file that another save has locked is refused (CannotOpen); the exit
//   signals wait until the step is done. Only SIGKILL or a crash in that
//   step can leave a mix: the old length with the new bytes over part of
//   the old ones, or the new tail behind the old bytes.
// - A symbolic link is followed, also one whose file does not exist yet:
//   the file it names is written and the link stays.
// - In a folder that others may write to and whose sticky bit keeps them
//   from removing what is not theirs (/tmp), a link that belongs neither to
//   this user nor to the folder's owner is not followed, and such a file or
//   named pipe is not written (CannotOpen), as the kernel's
//   fs.protected_symlinks=1 and fs.protected_regular=2 would refuse them,
//   whatever this machine's settings are.
// - An existing file that this process cannot open for writing, a folder,
//   and a path in a folder that does not exist are refused before anything
//   is written (CannotOpen).
// - Anything else that exists (a device such as /dev/null, a named pipe) is
//   written in place and never replaced; a pipe without a reader is refused.
// - Every reason names the system's reason in Japanese (io/SystemError.h).
Outcome SaveFile(const std::string& path, const std::function<bool(ByteSink&)>& produce);

// The save of a whole text: Ok, CannotOpen with the save's reason (nothing
// written), or WriteFailed with the reason of the write that failed (the
// old file then stays as it was).
Outcome SaveText(const std::string& path, std::string_view text);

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

// Writes the bytes that `produce` puts into the sink to the open
// descriptor `fd` (standard output, for "-" on a command line) as `cat`
// writes them: from where the descriptor stands (at the end of a file
// opened for appending), as they come (a pipe or a socket gets them while
// the producer still works), never looked up by name, replaced, cut or
// synced. Ok, or WriteFailed with the reason (a reader that closed the
// pipe, a full disk...), and then what came before the failure stays.
Outcome WriteToDescriptor(int fd, const std::function<bool(ByteSink&)>& produce);
// The same for a producer that writes a file by name: it gets a file in
// memory, whose bytes are then written to `fd`.
Outcome WriteToDescriptorFrom(int fd, const FileProducer& produce);

// Makes the signals that end a program on request (SIGINT, SIGTERM, SIGHUP,
// SIGQUIT, SIGALRM, SIGUSR1, SIGUSR2, SIGXCPU, SIGVTALRM, SIGPROF, SIGPOLL,
// SIGPWR, SIGSTKFLT and the real-time signals) first remove the named
// temporary files of the saves in progress, then end the program as the
// signal would have. A save's steps that must not be cut (a named
// temporary file from its creation to its registration, a file written in
// place, an unnamed temporary from its link to its rename) hold these
// signals for the whole process: a signal taken meanwhile, on whatever
// thread, ends the program as soon as the step is done. A signal that the
// program ignores or handles itself is left alone. The first save does it;
// a program may do it at its start. Calling it again does nothing more.
void RemoveTemporariesOnSignals();

// For tests of the held steps.
enum class HeldStep {
  NamedTemporaryCreated,  // created and not yet registered
  UnnamedLinkedIn,        // linked in under its temporary name, not yet renamed
  InPlaceHalfWritten,     // the new tail behind the old bytes, which are still there
};
struct SaveTestHooks {
  // Called inside the held step, on the saving thread.
  void (*atHeldStep)(HeldStep step) = nullptr;
  // The temporary files are named, as on a file system without O_TMPFILE.
  bool namedTemporaries = false;
};
// Null (the default) for none; the hooks must outlive the saves.
void SetSaveTestHooks(const SaveTestHooks* hooks);
// True once the handler of an exit signal, taken on another thread, waits
// for a held step to end.
bool ExitSignalWaiting();

}  // namespace io
