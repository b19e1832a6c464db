// Heap arrays of samples (doubles) owned by the workspace.
//
// A three-minute stereo signal needs four buffers of about 64 MB each.
// Zero-filled ones come from calloc, whose large blocks are fresh pages that
// the kernel hands out already zeroed, so nothing writes the zeros; blocks
// of several megabytes are also offered as transparent huge pages, so that
// first touching them costs one fault per 2 MiB instead of one per 4 KiB.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <memory>

struct SampleFree {
  void operator()(double* block) const noexcept { std::free(block); }
};

using SampleBuffer = std::unique_ptr<double[], SampleFree>;

// The filter's output buffers are this many samples longer than the
// signal: the zeros behind it, into which the filter's tail runs.
inline constexpr int kOutputMarginSamples = 1000;

// `count` doubles, all 0.0; null when memory cannot be had. A count of 0
// still gives a (one-element) block, so that a buffer of no samples exists.
SampleBuffer AllocateZeroedSamples(std::size_t count);

// `count` doubles whose contents the caller writes before reading; null when
// memory cannot be had.
SampleBuffer AllocateSamples(std::size_t count);
