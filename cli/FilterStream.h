// The filter command's streamed pass: reads the WAV input block by block
// and writes what the window's write command writes, in constant memory.
#pragma once

#include <string>

#include "cli/Commands.h"
#include "cli/Progress.h"
#include "pass/FilterPass.h"

namespace cli {

// After the coefficients were loaded into `ws`: filters `wave` ("-" is
// standard input) into `output` ("-" is standard output), through the
// fixed-point pass `fixed` when given (a float input is refused before
// anything is written). Prints the one error line and returns kExitFailed
// on a failure, else kExitOk.
int StreamFilter(Workspace& ws, const std::string& wave, const std::string& output,
                 Progress& progress, const pass::FixedPass* fixed = nullptr);

}  // namespace cli
