// Which reader a file from outside goes to (a file named on the command
// line or dropped on the window), judged by its content alone, whatever its
// name: a file that begins with "RIFF" is read as WAV, anything else as a
// coefficient file. The readers themselves then decide whether they take it.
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

}  // namespace io
