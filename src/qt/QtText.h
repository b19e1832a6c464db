// Texts between the plain layers (UTF-8 in std::string) and Qt.
#pragma once

#include <QString>
#include <string_view>

namespace fwqt {

inline QString FromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

}  // namespace fwqt
