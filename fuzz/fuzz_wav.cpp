// Fuzzes the WAV reader the whole way a signal travels through the program:
// read, filter, write, read again (WavRoundTrip.h says what must agree).
// Any disagreement aborts, so that libFuzzer keeps the input.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "WavRoundTrip.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string failure = fuzzcheck::CheckWavRoundTrip(data, size);
  if (!failure.empty()) {
    std::fprintf(stderr, "fuzz_wav: %s\n", failure.c_str());
    std::abort();
  }
  return 0;
}
