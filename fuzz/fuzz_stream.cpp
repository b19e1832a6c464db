// Fuzzes the streamed filter pass: the bytes filtered as they come through a
// pipe give the file that the window writes after reading them whole, and
// read for any length the file they give from memory (StreamCheck.h says what must
// agree). Any disagreement aborts, so that libFuzzer keeps the input.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "StreamCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string failure = fuzzcheck::CheckStreamPass(data, size);
  if (failure.empty()) failure = fuzzcheck::CheckAnyLengthPass(data, size);
  if (!failure.empty()) {
    std::fprintf(stderr, "fuzz_stream: %s\n", failure.c_str());
    std::abort();
  }
  return 0;
}
