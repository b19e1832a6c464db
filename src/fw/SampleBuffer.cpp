/*
 * Allocates sample blocks with the C allocator, matching the std::free in the buffer's deleter.
 * Both allocators refuse sizes that would overflow, and offer big blocks to the kernel as huge
 * pages before anyone touches them.
 */
#include "fw/SampleBuffer.h"

#include <sys/mman.h>

#include <cstdint>
#include <limits>

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;
constexpr std::size_t kHugeHintBytes = 4 * kHugePage;

// Only a hint: a system without transparent huge pages ignores it.
void OfferHugePages(void* block, std::size_t bytes) {
  if (bytes < kHugeHintBytes) return;
  const auto start = reinterpret_cast<std::uintptr_t>(block);
  // madvise needs a page-aligned start, so the range shrinks inwards to whole 2 MiB pages; the
  // block's ragged ends keep ordinary pages.
  const std::uintptr_t begin = (start + kHugePage - 1) & ~(kHugePage - 1);
  const std::uintptr_t end = (start + bytes) & ~(kHugePage - 1);
  if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

bool TooLarge(std::size_t count) {
  return count > std::numeric_limits<std::size_t>::max() / sizeof(double);
}

}  // namespace

SampleBuffer AllocateZeroedSamples(std::size_t count) {
  if (TooLarge(count)) return nullptr;
  // A request for zero bytes may return null, which callers would take for lack of memory.
  const std::size_t n = count == 0 ? 1 : count;
  SampleBuffer block(static_cast<double*>(std::calloc(n, sizeof(double))));
  if (block) OfferHugePages(block.get(), n * sizeof(double));
  return block;
}

SampleBuffer AllocateSamples(std::size_t count) {
  if (TooLarge(count)) return nullptr;
  const std::size_t n = count == 0 ? 1 : count;
  SampleBuffer block(static_cast<double*>(std::malloc(n * sizeof(double))));
  if (block) OfferHugePages(block.get(), n * sizeof(double));
  return block;
}
