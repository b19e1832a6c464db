// Fuzzes the pipe reader: the bytes read through a pipe, as the window reads a
// FIFO, give what they give as a file (StreamCheck.h says what must
// agree). Any disagreement aborts, so that libFuzzer keeps the input.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "StreamCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string failure = fuzzcheck::CheckPipeRead(data, size);
  if (!failure.empty()) {
    std::fprintf(stderr, "fuzz_pipe: %s\n", failure.c_str());
    std::abort();
  }
  return 0;
}
