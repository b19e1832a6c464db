// The version block as data: the fixed part (numbers and flags) and the
// texts of the Japanese string table (language 0x0411, code page 1200), in
// resource order. The window shell takes the application version from it.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

namespace res {

struct VersionText {
  std::string_view key;
  std::string_view value;
};

struct VersionBlock {
  std::array<int, 4> fileVersion;  // major, minor, build, revision
  std::array<int, 4> productVersion;
  bool debugBuild;    // the file-flags value the block carries
  unsigned language;  // 0x0411, Japanese
  unsigned codePage;  // 1200, Unicode
  std::span<const VersionText> texts;
};

const VersionBlock& Version();

// The value of `key` in the version texts, or an empty view.
std::string_view VersionValue(std::string_view key);

// "1.0.0.1": the file version with dots.
std::string VersionDotted();

}  // namespace res
