/*
 * Turns a list of filter taps into source or data text for other tools and saves it. A format is
 * chosen by name or by a path's extension, ExportText hands the taps to the one builder for that
 * format, and WriteExportFile checks the taps before it passes the finished text to SaveText. The
 * builders share the small number formatters at the top, which differ in digits and in whether a
 * point is forced. There is no shared state; the text is built whole in memory.
 */
#include "io/CoeffExport.h"

#include <charconv>
#include <cmath>
#include <cstdint>

#include "io/CoeffWriter.h"
#include "io/SaveFile.h"

namespace io {

namespace {

// The exact value of the float tap as a double literal; +-inf as the other
// forms write it.
std::string ExactDouble(double value) {
  // Narrowing first drops whatever a double holds beyond float precision, so the double array in C
  // describes the same taps as the float one.
  const float f = static_cast<float>(value);
  if (std::isinf(f)) return FormatCoefficient(value);
  char buffer[40];
  // Seventeen significant digits identify any double: the float nearest 0.1 comes out as
  // 0.10000000149011612. to_chars ignores the process locale, so the point is never a comma, and
  // sign, digits and exponent fit the 40 bytes with room to spare.
  const std::to_chars_result r = std::to_chars(
      buffer, buffer + sizeof buffer, static_cast<double>(f), std::chars_format::general, 17);
  return std::string(buffer, r.ptr);
}

// The text with a point where it has neither point nor exponent: in C,
// Python and JSON "-0" is the integer 0, which loses the sign of -0.0, and
// "1f" is no C literal.
std::string WithPoint(std::string text) {
  if (text.find_first_of(".e") == std::string::npos) text += ".0";
  return text;
}

// A C float literal: the nine digits with the suffix.
std::string FloatLiteral(double value) { return WithPoint(FormatCoefficient(value)) + "f"; }

std::string Header(std::size_t n, const char* comment) {
  return std::string(comment) + " FIR filter coefficients, " + std::to_string(n) +
         (n == 1 ? " tap" : " taps") + ", written by Tapwright.\n";
}

std::string Csv(std::span<const double> taps) {
  std::string text = "n,h\n";
  for (std::size_t i = 0; i < taps.size(); ++i) {
    text += std::to_string(i) + "," + FormatCoefficient(taps[i]) + "\n";
  }
  return text;
}

std::string CArrays(std::span<const double> taps) {
  const std::string n = std::to_string(taps.size());
  std::string text = Header(taps.size(), "/*");
  // Header ends in a newline, so inserting one character before the end closes the comment on its
  // own line.
  text.insert(text.size() - 1, " */");
  text += "static const double h[" + n + "] = {\n";
  for (const double v : taps) text += "    " + WithPoint(ExactDouble(v)) + ",\n";
  text += "};\n\nstatic const float h_float[" + n + "] = {\n";
  for (const double v : taps) text += "    " + FloatLiteral(v) + ",\n";
  return text + "};\n";
}

std::string Matlab(std::span<const double> taps) {
  std::string text = Header(taps.size(), "%") + "b = [\n";
  // One number per line makes each a row, hence a column vector. No point is forced, since a plain
  // literal is already a double here.
  for (const double v : taps) text += "  " + FormatCoefficient(v) + "\n";
  return text + "];\n";
}

std::string Python(std::span<const double> taps) {
  std::string text = Header(taps.size(), "#") + "import numpy as np\n\nh = np.array([\n";
  for (const double v : taps) text += "    " + WithPoint(FormatCoefficient(v)) + ",\n";
  return text + "], dtype=np.float32)\n";
}

std::string Json(std::span<const double> taps) {
  std::string text = "[\n";
  for (std::size_t i = 0; i < taps.size(); ++i) {
    // JSON allows no comma after the last element, unlike the C and Python lists above.
    text += "  " + WithPoint(FormatCoefficient(taps[i])) + (i + 1 < taps.size() ? ",\n" : "\n");
  }
  return text + "]\n";
}

// Maps ASCII letters only, whatever the locale; bytes of UTF-8 names pass unchanged.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::optional<ExportFormat> ExportFormatNamed(std::string_view name) {
  if (name == "csv") return ExportFormat::Csv;
  if (name == "c") return ExportFormat::C;
  if (name == "matlab") return ExportFormat::Matlab;
  if (name == "python") return ExportFormat::Python;
  if (name == "json") return ExportFormat::Json;
  return std::nullopt;
}

std::optional<ExportFormat> ExportFormatOfPath(std::string_view path) {
  const std::size_t dot = path.rfind('.');
  const std::size_t slash = path.rfind('/');
  // A dot before the last slash belongs to a folder: "out.d/taps" has no extension, while
  // "out.d/taps.CSV" gives csv.
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) {
    return std::nullopt;
  }
  std::string ext;
  for (const char c : path.substr(dot + 1)) ext += Lower(c);
  if (ext == "csv") return ExportFormat::Csv;
  if (ext == "h") return ExportFormat::C;
  if (ext == "m") return ExportFormat::Matlab;
  if (ext == "py") return ExportFormat::Python;
  if (ext == "json") return ExportFormat::Json;
  return std::nullopt;
}

const char* ExportExtension(ExportFormat format) {
  switch (format) {
    case ExportFormat::Csv:
      return "csv";
    case ExportFormat::C:
      return "h";
    case ExportFormat::Matlab:
      return "m";
    case ExportFormat::Python:
      return "py";
    case ExportFormat::Json:
      return "json";
  }
  // Reached only by a value outside the enumerators.
  return "txt";
}

std::string ExportText(ExportFormat format, std::span<const double> taps) {
  switch (format) {
    case ExportFormat::Csv:
      return Csv(taps);
    case ExportFormat::C:
      return CArrays(taps);
    case ExportFormat::Matlab:
      return Matlab(taps);
    case ExportFormat::Python:
      return Python(taps);
    case ExportFormat::Json:
      return Json(taps);
  }
  return {};
}

Outcome WriteExportFile(const std::string& path, ExportFormat format,
                        std::span<const double> taps) {
  // Checked before the file is touched, so that an existing file stays.
  if (taps.empty()) return {Status::Unsupported, "係数が 0 個なので書き出せません。"};
  // Infinities pass, as they have a written form that reads back; a single NaN refuses the whole
  // export.
  for (const double v : taps) {
    if (std::isnan(v)) {
      return {Status::Unsupported, "係数に数でない値（NaN）があるため書き出せません。"};
    }
  }
  return SaveText(path, ExportText(format, taps));
}

}  // namespace io
