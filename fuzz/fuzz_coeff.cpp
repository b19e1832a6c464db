// Fuzzes the coefficient reader: any bytes, as a whole text and as a text
// that arrives in chunks of varying sizes (the way the file handler feeds
// it), must give the same result, and that result must be the one a
// straightforward tokenizer gets from the grammar the reader documents,
// with each number converted by strtof. Any disagreement aborts.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

#include "io/CoeffFile.h"

namespace {

[[noreturn]] void Fail(const char* what, int index = -1) {
  std::fprintf(stderr, "fuzz_coeff: %s (number %d)\n", what, index);
  std::abort();
}

bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool IsSpace(unsigned char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The reader's grammar taken literally over the whole text: skip white
// space, then the longest prefix of [+-] digits [. digits] [(e|E) [+-]
// digits] with at least one mantissa digit.
io::CoeffParseResult Reference(std::string_view text) {
  io::CoeffParseResult r;
  std::size_t i = 0;
  std::uint64_t line = 1, column = 1;
  auto advance = [&](std::size_t n) {
    for (std::size_t k = 0; k < n; ++k, ++i) {
      if (text[i] == '\n') {
        ++line;
        column = 1;
      } else {
        ++column;
      }
    }
  };
  auto at = [&](std::size_t k) -> unsigned char { return k < text.size() ? text[k] : 0; };
  while (true) {
    if (r.count == io::kMaxCoefficients) {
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
    // strtof reads the same form (the process runs in the C locale); the
    // copy keeps it from reading past the token.
    const std::string token(text.substr(i, j - i));
    r.values[static_cast<std::size_t>(r.count++)] = static_cast<double>(std::strtof(token.c_str(), nullptr));
    advance(j - i);
  }
}

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void Compare(const io::CoeffParseResult& got, const io::CoeffParseResult& want, const char* what) {
  if (got.count != want.count) Fail(what);
  if (got.stop != want.stop) Fail(what);
  if (got.line != want.line || got.column != want.column) Fail(what);
  for (int k = 0; k < io::kMaxCoefficients; ++k) {
    if (!SameBits(got.values[static_cast<std::size_t>(k)], want.values[static_cast<std::size_t>(k)])) {
      Fail(what, k);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const io::CoeffParseResult whole = io::ParseCoefficients(text);
  if (whole.count < 0 || whole.count > io::kMaxCoefficients) Fail("count out of range");
  if (whole.stop == io::CoeffStop::ReadError) Fail("read error from memory");
  if (whole.reason.empty()) Fail("no reason");
  Compare(whole, Reference(text), "differs from the grammar");

  // Chunks of 1 to 7 bytes, the sizes taken from the text itself, so that
  // every number, exponent and line break also falls across a boundary.
  std::size_t offset = 0;
  const io::ChunkReader read = [&](std::span<char> buffer) {
    std::size_t n = offset < size ? 1 + (data[offset] * 7u + offset) % 7u : 0;
    n = std::min({n, buffer.size(), size - offset});
    std::memcpy(buffer.data(), data + offset, n);
    offset += n;
    return io::ChunkRead{n, false, {}};
  };
  Compare(io::ParseCoefficients(read), whole, "chunked reading differs");
  return 0;
}
