// The filter command's streamed pass: reads the WAV input block by block
// and writes what the window's write command writes, in constant memory.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "cli/Commands.h"
#include "cli/Progress.h"
#include "io/WavOpen.h"
#include "pass/FilterPass.h"

namespace cli {

// The opening steps of the streamed commands (filter, spectrum): tells the
// progress that `wave` is read, opens it ("-" is standard input, which
// waits for its writer as long as it takes) and reads its header, its data
// size taken as `sizes` says for a stream; a regular file's for any
// length, as the window takes it. On a refusal prints the one error line (the
// system's reason for a file that cannot be opened, else the window's
// message) and returns nothing.
std::optional<io::WavInput> OpenStreamedInput(const std::string& wave, Progress& progress,
                                              io::DataSizes sizes = io::DataSizes::Whole);
// The window's message for a refused file.
void PrintRefusal(const std::string& path, const std::string& reason);
// After a streamed pass that found `dataBytesFound` bytes of samples: the
// warning that the file is shorter than its header says, when it is and
// its size was taken as padded.
void WarnIfShort(const std::string& wave, const io::WavLayout& layout,
                 std::uint64_t dataBytesFound);

// After the coefficients were loaded into `ws`: filters `wave` ("-" is
// standard input) into `output` ("-" is standard output), through the
// fixed-point pass `fixed` when given (a float input is refused before
// anything is written). Prints the one error line and returns kExitFailed
// on a failure, else kExitOk.
int StreamFilter(Workspace& ws, const std::string& wave, const std::string& output,
                 Progress& progress, const pass::FixedPass* fixed = nullptr);

}  // namespace cli
