// Text from the C library's printf formats ("%10.3f", "%7d" ...), into a
// string sized by a first measuring call, so that a text is never cut
// however long it turns out (a huge or infinite value included).
#pragma once

#include <cstdarg>
#include <string>

namespace fw {

// The text printf would produce for `format` and its arguments.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string FormatV(const char* format, va_list args) __attribute__((format(printf, 1, 0)));
// One double in `format` ("%.6f", "%.9g" ...), NaN as "nan" whatever its sign
// bit, so that a zero of the response never prints "-nan".
std::string FormatNumber(const char* format, double value);

}  // namespace fw
