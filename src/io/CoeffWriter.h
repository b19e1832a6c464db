// The coefficient file writer: one number per line, h[0] first, each the
// coefficient rounded to a 32-bit float and written with nine significant
// digits ("%.9g" in the C locale: 0.100000001, -0.00123456791, 1e-05), which
// is enough for the reader (CoeffFile.h) to give back the same float, bit
// for bit. Every line ends in "\n"; zero taps make an empty file.
//
// A float beyond the range (+-inf, from a file that held 1e39) is written as
// 1e+39 or -1e+39, which reads back as the same infinity; -0 is written as
// "-0". A NaN, which no coefficient file can give, cannot be written.
#pragma once

#include <span>
#include <string>

#include "io/ByteSink.h"
#include "io/Outcome.h"

namespace io {

// Both writers come to Ok, or Unsupported (a coefficient is a NaN: nothing
// was written), CannotOpen (the file: nothing was written) or WriteFailed
// (the sink or the file failed; an existing file is untouched), with the
// reason.

// The text of one coefficient, without the line break.
std::string FormatCoefficient(double value);

// Writes the lines into the sink.
Outcome WriteCoefficients(ByteSink& sink, std::span<const double> h);

// Writes the file at `path` (UTF-8) through SaveFile: a regular file is
// replaced only once it has been written whole (io/SaveFile.h).
Outcome WriteCoefficientFile(const std::string& path, std::span<const double> h);

}  // namespace io
