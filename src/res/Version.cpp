// The version block of Tapwright.
#include "res/Version.h"

namespace res {

namespace {

constexpr std::string_view kMaker = "Tapwright の開発者";
constexpr std::string_view kNotice = "© 2026 Tapwright の開発者";

constexpr VersionText kTexts[] = {
    {"Comments", ""},
    {"CompanyName", kMaker},
    {"FileDescription", "Tapwright MFC ｱﾌﾟﾘｹｰｼｮﾝ"},
    {"FileVersion", "1, 0, 0, 1"},
    {"InternalName", "Tapwright"},
    {"LegalCopyright", kNotice},
    {"LegalTrademarks", ""},
    {"OriginalFilename", "Tapwright.EXE"},
    {"PrivateBuild", ""},
    {"ProductName", "Tapwright ｱﾌﾟﾘｹｰｼｮﾝ"},
    {"ProductVersion", "1, 0, 0, 1"},
    {"SpecialBuild", ""},
};

// The values go by position, in the order of VersionBlock's fields. The numbers {1, 0, 0, 1} stand
// again as text in kTexts, and nothing ties the two, so change both.
constexpr VersionBlock kVersion = {
    {1, 0, 0, 1}, {1, 0, 0, 1}, true, 0x0411, 1200, kTexts,
};

}  // namespace

const VersionBlock& Version() { return kVersion; }

// Keys match exactly, case included. A key with an empty value, such as "Comments", gives the same
// result as an unknown one.
std::string_view VersionValue(std::string_view key) {
  for (const VersionText& text : kVersion.texts) {
    if (text.key == key) return text.value;
  }
  return {};
}

std::string VersionDotted() {
  std::string text;
  for (int part : kVersion.fileVersion) {
    // The text is empty only before the first part, so dots fall between parts: 1, 1.0, 1.0.0,
    // 1.0.0.1.
    if (!text.empty()) text += '.';
    text += std::to_string(part);
  }
  return text;
}

}  // namespace res
