// The fixed-point options of quantize and filter, and the quantize command.
#pragma once

#include <string>
#include <variant>

#include "cli/Options.h"
#include "dsp/FixedPoint.h"

namespace cli {

struct FixedChoice {
  dsp::FixedFormat format;  // B, F, the rounding and the overflow rule
  int accBits = 0;          // --acc-bits; 0 for an accumulator that never overflows
};

// Reads --bits and --frac (or filter's --fixed B,F), --round, --overflow and
// --acc-bits; a usage message when one is out of range or not a choice.
std::variant<FixedChoice, std::string> ParseFixedArgs(const FixedArgs& args);

// Prints the taps of --coeff quantised, one integer per line.
int RunQuantize(const Options& options);

}  // namespace cli
