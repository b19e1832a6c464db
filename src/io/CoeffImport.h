// Coefficient files as other tools write them, recognised by their content:
//
// - numbers one per line, or in one row, separated by blanks, commas,
//   semicolons or tabs, with a header line of names above them, comments
//   after "#" or "%" and comment lines that begin with ";" (SoX's and
//   MATLAB's habits), numbers in double quotes (spreadsheets);
// - two columns whose first counts 0, 1, 2, ...: an index and the taps, of
//   which the second column is taken (at least 3 such lines, or fewer under
//   a header line that names two columns). Two columns that are no such
//   index (a frequency response, for instance), and tables of more columns,
//   are refused;
// - a MATLAB/Octave matrix, "b = [ ... ];" or "[ ... ]", its numbers
//   separated by commas, blanks or semicolons, over several lines joined by
//   "..." (a row or a column, not a matrix of both);
// - Octave's text format ("# name: b", "# type: matrix", "# rows: 1", ...);
// - numpy's .npy files: float32 or float64, one dimension, either byte order;
// - C initialisers ("static const double h[N] = { ... };", float suffixes),
//   Python ("h = np.array([ ... ])") and JSON lists, as the export writes them;
// - a UTF-8 byte-order mark and Windows line ends anywhere above.
//
// Each number is rounded once to a 32-bit float, as a coefficient file's
// numbers are (io/CoeffFile.h), and widened to double. More than 400
// numbers are refused with their count, never cut.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "io/CoeffFile.h"
#include "io/Outcome.h"
#include "io/StreamSource.h"

namespace io {

// Ok (the taps hold what the file gave), Malformed (no form above fits, or
// a form that is refused: the reason says why), TooLarge (more than 400
// numbers, or a file too large for a coefficient file), CannotOpen,
// ReadError.
struct CoeffImportResult : Outcome {
  std::vector<double> taps;  // h[0..], at most 400
  std::string format;        // the form recognised, in Japanese
  // What was read, for the user: the form, the count, what was skipped.
  std::string report;
};

// A file larger than this is no coefficient file of any of the forms.
inline constexpr std::size_t kMaxImportBytes = 16 * 1024 * 1024;

CoeffImportResult ImportCoefficients(std::span<const std::uint8_t> bytes);
CoeffImportResult ImportCoefficients(std::string_view text);

// Reads the file at `path` (UTF-8, a regular file, a FIFO or a device read
// with the patience of io/StreamSource.h) whole and imports it.
CoeffImportResult ImportCoefficientFile(const std::string& path,
                                        int patienceMs = kStreamPatienceMs);

// A coefficient file from outside (the command line, a drop): read as the
// load reads it and, when the load would stop in it (text that is not a
// number, or more than 400 numbers) and it is a regular file, which a
// second read gives again, imported as well.
struct GivenCoefficientFile {
  CoeffFileResult loaded;
  std::optional<CoeffImportResult> imported;
};
GivenCoefficientFile ReadGivenCoefficientFile(const std::string& path);

}  // namespace io
