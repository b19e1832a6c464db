/*
 * Formats printf-style arguments into a string by handing the argument list to fw::FormatV.
 */
#include "plot/Label.h"

#include <cstdarg>

#include "fw/Format.h"

namespace plot {

std::string FormatLabel(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = fw::FormatV(format, args);
  va_end(args);
  return text;
}

}  // namespace plot
