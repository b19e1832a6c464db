// The coefficient reader as one check over any bytes: the text parsed whole
// and parsed as it arrives in chunks of varying sizes (the way the file
// reader feeds it) must give the same result, and that result must be the
// one a straightforward tokenizer gets from the grammar the reader
// documents, with each number converted by strtof.
//
// The fuzzer aborts on a disagreement; the regression tests run their
// reproducers through the same check.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

#include "io/CoeffFile.h"

namespace fuzzcheck {

namespace detail {

inline bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
inline bool IsSpace(unsigned char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The reader's grammar taken literally over the whole text: skip white
// space, then the longest prefix of [+-] digits [. digits] [(e|E) [+-]
// digits] with at least one mantissa digit.
inline io::CoeffParseResult ReferenceCoefficients(std::string_view text) {
  io::CoeffParseResult r;
  std::size_t i = 0;
  std::uint64_t line = 1, column = 1;
  const auto advance = [&](std::size_t n) {
    for (std::size_t k = 0; k < n; ++k, ++i) {
      if (text[i] == '\n') {
        ++line;
        column = 1;
      } else {
        ++column;
      }
    }
  };
  const auto at = [&](std::size_t k) -> unsigned char {
    return k < text.size() ? static_cast<unsigned char>(text[k]) : 0;
  };
  // A byte-order mark at the very start is passed over, and not counted as
  // columns.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") i = 3;
  while (true) {
    if (r.count == fw::kMaxTaps) {
      r.stop = io::CoeffStop::Full;
      return r;
    }
    while (i < text.size() && IsSpace(at(i))) advance(1);
    if (i == text.size()) {
      r.stop = io::CoeffStop::EndOfText;
      return r;
    }
    std::size_t j = i;
    if (at(j) == '+' || at(j) == '-') ++j;
    std::size_t mantissaDigits = 0;
    while (IsDigit(at(j))) ++j, ++mantissaDigits;
    if (at(j) == '.') {
      std::size_t k = j + 1;
      while (IsDigit(at(k))) ++k, ++mantissaDigits;
      if (mantissaDigits > 0) j = k;
    }
    if (mantissaDigits == 0) {
      r.stop = io::CoeffStop::NotANumber;
      r.line = line;
      r.column = column;
      return r;
    }
    if (at(j) == 'e' || at(j) == 'E') {
      std::size_t k = j + 1;
      if (at(k) == '+' || at(k) == '-') ++k;
      if (IsDigit(at(k))) {
        while (IsDigit(at(k))) ++k;
        j = k;
      }
    }
    // strtof reads the same form in the C locale, which the fuzzer and the
    // tests run in; the copy keeps it from reading past the token.
    const std::string token(text.substr(i, j - i));
    const float value = std::strtof(token.c_str(), nullptr);
    if (std::isinf(value)) ++r.beyondFloatCount;
    r.values[static_cast<std::size_t>(r.count++)] = static_cast<double>(value);
    advance(j - i);
  }
}

// `rows`: also the shape of the lines, which the grammar's tokenizer does
// not work out.
inline std::string Compare(const io::CoeffParseResult& got, const io::CoeffParseResult& want,
                           const char* what, bool rows) {
  const std::string w(what);
  if (got.count != want.count) {
    return w + ": count " + std::to_string(got.count) + " instead of " + std::to_string(want.count);
  }
  if (got.stop != want.stop) return w + ": stop";
  if (got.line != want.line || got.column != want.column) return w + ": line or column";
  if (rows && (got.columnsPerLine != want.columnsPerLine || got.columnLines != want.columnLines)) {
    return w + ": rows";
  }
  if (got.beyondFloatCount != want.beyondFloatCount) return w + ": numbers beyond float";
  for (std::size_t k = 0; k < got.values.size(); ++k) {
    if (std::memcmp(&got.values[k], &want.values[k], sizeof(double)) != 0) {
      return w + ": number " + std::to_string(k);
    }
  }
  return {};
}

// Hands out the text 1 to 7 bytes per read, the sizes taken from the text
// itself, as a pipe hands out what has arrived.
class TrickleSource final : public io::ByteSource {
 public:
  TrickleSource(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
  std::uint64_t Size() const override { return UINT64_MAX; }
  std::uint64_t Position() const override { return m_offset; }
  std::size_t Read(std::span<std::uint8_t> buffer) override {
    std::size_t n = m_offset < m_size ? 1 + (m_data[m_offset] * 7u + m_offset) % 7u : 0;
    n = std::min({n, buffer.size(), m_size - m_offset});
    if (n > 0) std::memcpy(buffer.data(), m_data + m_offset, n);  // data is null for no bytes
    m_offset += n;
    return n;
  }
  std::size_t Peek(std::span<std::uint8_t>) override { return 0; }
  void Skip(std::uint64_t) override {}

 private:
  const std::uint8_t* m_data;
  std::size_t m_size;
  std::size_t m_offset = 0;
};

}  // namespace detail

// Empty when the text passes; else what disagreed.
inline std::string CheckCoefficients(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const io::CoeffParseResult whole = io::ParseCoefficients(text);
  if (whole.count < 0 || whole.count > fw::kMaxTaps) return "count out of range";
  if (whole.stop == io::CoeffStop::ReadError) return "read error from memory";
  if (whole.reason.empty()) return "no reason";
  if (std::string e = detail::Compare(whole, detail::ReferenceCoefficients(text),
                                      "differs from the grammar", false);
      !e.empty()) {
    return e;
  }

  // Chunks of 1 to 7 bytes, the sizes taken from the text itself, so that
  // every number, exponent and line break also falls across a boundary.
  detail::TrickleSource source(data, size);
  return detail::Compare(io::ParseCoefficients(source), whole, "chunked reading differs", true);
}

}  // namespace fuzzcheck
