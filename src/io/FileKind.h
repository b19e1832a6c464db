// Which reader a file from outside goes to (a file named on the command
// line or dropped on the window), judged by its content alone, whatever its
// name: a file that begins with "RIFF" (in any letter case) is read as WAV,
// anything else as a coefficient file. A named pipe or a device, whose
// first bytes cannot be looked at without taking them from the reader, is
// judged by its name instead: ".wav" (in any case) is WAV. The readers
// themselves then decide whether they take it.
#pragma once

#include <span>
#include <string>

namespace io {

enum class FileKind { Wave, Coefficients };

// From the first bytes of a file (any number; fewer than four is not RIFF).
FileKind SniffFileKind(std::span<const char> head);

// Opens `path` (UTF-8) and sniffs its first bytes; a file that cannot be
// opened or read counts as coefficients, whose loader passes it over as the
// menu command would.
FileKind SniffFile(const std::string& path);

// True for a regular file, which a second read gives again (a pipe or a
// device would give other bytes, or none).
bool CanReadAgain(const std::string& path);

}  // namespace io
