/*
 * Converts between numbers and the text of dialog fields, independent of the locale. Formatting
 * and parsing both rest on the to_chars and from_chars family, with a grammar check ahead of the
 * double parser because from_chars would also take "inf" and "nan". The list parser sends each
 * piece through the single-number parser, so both accept the same spellings.
 */
#include "fw/NumberText.h"

#include <charconv>
#include <cmath>

namespace fw {

namespace {

std::string_view TrimBlanks(std::string_view text) {
  const auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Length of the decimal number at the start of `text`, or 0.
std::size_t DecimalNumberLength(std::string_view text) {
  // The digit count spans both sides of the point, so "5." and ".5" pass while "." and "-" give 0.
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < text.size() && IsDigit(text[i])) { ++i; ++digits; }
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && IsDigit(text[i])) { ++i; ++digits; }
  }
  if (digits == 0) return 0;
  // The exponent counts only if it has a digit: for "1e" the length stays 1, which differs from
  // the text's size 2, so ParseDouble refuses it.
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    std::size_t expDigits = 0;
    while (j < text.size() && IsDigit(text[j])) { ++j; ++expDigits; }
    if (expDigits > 0) i = j;
  }
  return i;
}

}  // namespace

std::string FormatDouble(double value) {
  // to_chars may write a NaN with a sign or payload; this keeps one spelling.
  if (std::isnan(value)) return "nan";
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

std::string FormatInt(int value) { return std::to_string(value); }

std::optional<double> ParseDouble(std::string_view text) {
  text = TrimBlanks(text);
  if (DecimalNumberLength(text) != text.size() || text.empty()) return std::nullopt;
  // from_chars takes no leading '+'.
  if (text.front() == '+') text.remove_prefix(1);
  double value = 0.0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<std::vector<double>> ParseDoubleList(std::string_view text,
                                                   std::string_view* badPiece) {
  std::vector<double> values;
  for (;;) {
    // For "1500, 2000" the comma is at 4: "1500" is read, five characters go, and " 2000" is the
    // last piece. After "3000," an empty piece remains and fails.
    const std::size_t comma = text.find(',');
    const std::string_view piece = text.substr(0, comma);
    const std::optional<double> value = ParseDouble(piece);
    if (!value) {
      // A view into the caller's text, valid only as long as that text is.
      if (badPiece) *badPiece = piece;
      return std::nullopt;
    }
    values.push_back(*value);
    if (comma == std::string_view::npos) return values;
    text.remove_prefix(comma + 1);
  }
}

std::optional<int> ParseInt(std::string_view text) {
  text = TrimBlanks(text);
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    // Without this check "+-5" would lose its plus and be read as -5.
    if (!text.empty() && text.front() == '-') return std::nullopt;
  }
  if (text.empty()) return std::nullopt;
  int value = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace fw
