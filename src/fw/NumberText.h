// Numbers as the dialogs show and read them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
// Numbers separated by commas, each read as ParseDouble reads it, as the
// design's frequencies are typed ("1500, 2000"): an empty piece ("3000,") is
// no number. std::nullopt at the first piece that is not a number, which
// `badPiece`, when given, then shows as typed, blanks included.
std::optional<std::vector<double>> ParseDoubleList(std::string_view text,
                                                   std::string_view* badPiece = nullptr);
// A whole decimal number in the range of int, blanks around it allowed.
std::optional<int> ParseInt(std::string_view text);

}  // namespace fw
