// What a read costs besides the sample buffers: a short file must not pay
// for the blocks that a long one reads through. The fuzzer reads several
// hundred thousand short files a minute.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "io/WavBuilder.h"
#include "io/WavOpen.h"
#include "io/WavReader.h"

namespace {

// Bytes asked of operator new while counting is on.
std::atomic<bool> gCounting{false};
std::atomic<std::size_t> gAllocated{0};

class Counting {
 public:
  Counting() {
    gAllocated = 0;
    gCounting = true;
  }
  ~Counting() { gCounting = false; }
  std::size_t Bytes() const { return gAllocated; }
};

}  // namespace

// The program's own operator new and delete, over malloc and free: gcc
// cannot see that the two belong together.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  if (gCounting) gAllocated += size;
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
#pragma GCC diagnostic pop

namespace {

// A 60-byte file: 8 samples of 16-bit stereo.
const wavtest::Bytes kShort = wavtest::Canonical(2, 8000, 16, wavtest::Bytes(16, 1));
// Far below the 256 KiB blocks in which the samples of a long file are read.
constexpr std::size_t kSmall = 16 * 1024;

TEST(ReadCost, AShortFileFromMemoryNeedsNoLargeBlock) {
  std::size_t bytes = 0;
  {
    Counting counting;
    const io::WavReadResult read = io::ParseWav(kShort);
    bytes = counting.Bytes();
    ASSERT_TRUE(read.Ok()) << read.reason;
    EXPECT_EQ(read.audio.layout.frameCount, 4);
  }
  EXPECT_LT(bytes, kSmall);
}

TEST(ReadCost, AShortFileOnDiskNeedsNoLargeBlock) {
  wavtest::TempDir dir;
  wavtest::WriteBytes(dir / "short.wav", kShort);
  std::size_t bytes = 0;
  {
    Counting counting;
    const io::WavReadResult read = io::ReadWavFile(dir / "short.wav");
    bytes = counting.Bytes();
    ASSERT_TRUE(read.Ok()) << read.reason;
  }
  EXPECT_LT(bytes, kSmall);
}

}  // namespace
