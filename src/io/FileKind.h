// Which reader a file from outside goes to (a file named on the command
// line or dropped on the window), judged by its content alone, whatever its
// name: a file that begins with "RIFF" or "RF64" (in any letter case) is
// read as WAV, anything else as a coefficient file. A named pipe or a device, whose
// first bytes cannot be looked at without taking them from the reader, is
// judged by its name instead: ".wav" (in any case) is WAV. The readers
// themselves then decide whether they take it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace io {

// How far the first bytes of a file agree with the start of a RIFF/WAVE
// file: "RIFF", a size, "WAVE", the tags in any letter case, as the WAV
// reader takes them. The one sniffer of the program: it decides which
// reader a file goes to, how far a stream is read before its header is
// refused, and the reader's own first refusals.
enum class RiffSniff {
  NotRiff,    // the bytes there are do not begin with "RIFF"
  Short,      // fewer than 12 bytes, all that are there agreeing
  OtherForm,  // "RIFF", a size and another form type than "WAVE"
  Wave,       // "RIFF", a size, "WAVE"
};
RiffSniff SniffRiff(std::span<const std::uint8_t> head);

enum class FileKind { Wave, Coefficients };

// From the first bytes of a file (any number; fewer than four is not RIFF).
FileKind SniffFileKind(std::span<const char> head);

// Why a file from outside cannot be read, before any reader tries it: the
// one wording of a file that cannot be opened (CannotOpenReason) with the
// system's reason, or nothing when it can be opened. A folder cannot. Only
// a regular file is opened for the check: opening a pipe would take its
// writer's data or leave it without a reader, so a pipe or a device is
// asked whether it may be read.
std::optional<std::string> WhyCannotOpen(const std::string& path);

// Opens `path` (UTF-8) and sniffs its first bytes; a file that cannot be
// opened or read counts as coefficients, whose loader passes it over as the
// menu command would.
FileKind SniffFile(const std::string& path);

// True for a regular file, which a second read gives again (a pipe or a
// device would give other bytes, or none).
bool CanReadAgain(const std::string& path);

// What tells a regular file apart from the same path later: the file it
// names and its size and time of last change. Two stamps that differ mean
// another file or other contents; equal stamps, as far as the system tells,
// the same bytes.
struct FileStamp {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t size = 0;
  std::int64_t changedNs = 0;  // the last change of the contents [ns since 1970]
  bool operator==(const FileStamp&) const = default;
};

// The stamp of the regular file at `path`; nothing for another kind of file
// or one that cannot be looked at.
std::optional<FileStamp> StampOf(const std::string& path);

}  // namespace io
