#include "fw/Format.h"

#include <cmath>
#include <cstdio>

namespace fw {

std::string FormatV(const char* format, va_list args) {
  va_list measure;
  va_copy(measure, args);
  const int length = std::vsnprintf(nullptr, 0, format, measure);
  va_end(measure);
  std::string text;
  if (length > 0) {
    // The string's own terminator slot takes the NUL that vsnprintf writes.
    text.resize(static_cast<std::size_t>(length));
    std::vsnprintf(text.data(), text.size() + 1, format, args);
  }
  return text;
}

std::string Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = FormatV(format, args);
  va_end(args);
  return text;
}

std::string FormatNumber(const char* format, double value) {
  if (std::isnan(value)) return "nan";
  // One call into a buffer that holds any double in the usual formats (%.6f of
  // the largest double is 317 characters), as tables of 65537 lines want it
  // fast; a longer text is measured and made whole.
  char buffer[512];
  const int n = std::snprintf(buffer, sizeof buffer, format, value);
  if (n < 0) return "nan";
  if (static_cast<std::size_t>(n) < sizeof buffer)
    return std::string(buffer, static_cast<std::size_t>(n));
  return Format(format, value);
}

}  // namespace fw
