// Basic values shared by the framework layer and the program: colours,
// dialog results and message-box types.
#pragma once

#include <cstdint>

namespace fw {

// Packed colour: red + 256 * green + 65536 * blue, each component 0..255.
using Color = std::uint32_t;

constexpr Color Rgb(unsigned r, unsigned g, unsigned b) {
  return static_cast<Color>((r & 0xFFu) | ((g & 0xFFu) << 8) | ((b & 0xFFu) << 16));
}
constexpr unsigned RedOf(Color c) { return c & 0xFFu; }
constexpr unsigned GreenOf(Color c) { return (c >> 8) & 0xFFu; }
constexpr unsigned BlueOf(Color c) { return (c >> 16) & 0xFFu; }

// Results of a modal dialog or chooser.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;

// Message-box type bits.
constexpr unsigned MB_OK = 0x00;
constexpr unsigned MB_ICONEXCLAMATION = 0x30;
constexpr unsigned MB_ICONINFORMATION = 0x40;

}  // namespace fw
