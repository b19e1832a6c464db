// Numbers as the dialogs show and read them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace fw {

// The shortest text that reads back as the same double: 22050, 100, 0.001,
// 1e-05, -0.5. Infinities and NaN come out as "inf", "-inf", "nan".
std::string FormatDouble(double value);
std::string FormatInt(int value);

// A complete decimal number, blanks around it allowed: an optional sign,
// digits with an optional point and fraction, an optional exponent.
// "inf", "nan", hexadecimal and empty texts are not numbers; a finite text
// whose value overflows a double is not either.
std::optional<double> ParseDouble(std::string_view text);
// A whole decimal number in the range of int, blanks around it allowed.
std::optional<int> ParseInt(std::string_view text);

}  // namespace fw
