// Fuzzes the coefficient reader: parsed whole and in chunks, any text must
// give what the documented grammar gives (CoeffCheck.h says what must
// agree). Any disagreement aborts, so that libFuzzer keeps the input.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "CoeffCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string failure = fuzzcheck::CheckCoefficients(data, size);
  if (!failure.empty()) {
    std::fprintf(stderr, "fuzz_coeff: %s\n", failure.c_str());
    std::abort();
  }
  return 0;
}
