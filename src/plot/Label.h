// Labels of the plots: numbers formatted with the C library's printf formats
// ("%10.3f", "%5.1f", "%7d" ...) through fw::Format, so that a label is
// drawn in full however long it turns out (a huge or infinite value
// included).
#pragma once

#include <string>

namespace plot {

// The text printf would produce for `format` and its arguments.
std::string FormatLabel(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace plot
