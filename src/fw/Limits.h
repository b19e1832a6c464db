// Limits shared by every layer of the program.
#pragma once

namespace fw {

// The most taps a filter has: the workspace's table of coefficients, the
// numbers a coefficient file holds and the taps a design gives.
inline constexpr int kMaxTaps = 400;

}  // namespace fw
