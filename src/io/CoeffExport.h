// The coefficients written in the forms other tools read, each of which the
// import (io/CoeffImport.h) reads back to the same taps, bit for bit:
//
// - csv:    a header line "n,h", then one line "n,h[n]" per tap;
// - c:      a C header, "static const double h[N] = { ... };" holding the
//           taps exactly ("%.17g"), then the same taps as
//           "static const float h_float[N] = { ...f };";
// - matlab: a MATLAB/Octave script, "b = [ ... ];", a column;
// - python: "h = np.array([ ... ], dtype=np.float32)" after "import numpy";
// - json:   a list of numbers.
//
// The taps are 32-bit floats held in doubles; except in the C double array,
// each is written with nine significant digits ("%.9g"), which gives back
// the same float. An infinite tap (from a number beyond the float range) is
// written 1e+39 (negative: -1e+39), which reads back as the same infinity.
// In C, Python and JSON every number has a point or an exponent ("-0.0",
// "1.0"), so that none is an integer.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "io/Outcome.h"

namespace io {

enum class ExportFormat { Csv, C, Matlab, Python, Json };

// The format of a name on the command line: csv, c, matlab, python, json.
std::optional<ExportFormat> ExportFormatNamed(std::string_view name);
// The format of a file name's extension (.csv, .h, .m, .py, .json; in any
// letter case).
std::optional<ExportFormat> ExportFormatOfPath(std::string_view path);
// The extension the format's files get, without the point.
const char* ExportExtension(ExportFormat format);

// The text of the file. The taps must hold no NaN and at least one tap.
std::string ExportText(ExportFormat format, std::span<const double> taps);

// Writes the file at `path` (UTF-8) through SaveFile: a regular file is
// replaced only once it has been written whole. Unsupported (no taps, or a
// NaN: nothing written), CannotOpen or WriteFailed, with the reason.
Outcome WriteExportFile(const std::string& path, ExportFormat format, std::span<const double> taps);

}  // namespace io
