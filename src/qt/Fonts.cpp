/*
 * Supplies the fonts: a substitute family for one Japanese face, a fixed-pitch screen font, and
 * dialog fonts of a given face and point size.
 */
#include "qt/Fonts.h"

#include "qt/QtText.h"

namespace fwqt {

void InstallFontSubstitutions() {
  QFont::insertSubstitution(QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("IPAPGothic"));
}

QFont ScreenFont() {
  QFont font(QStringLiteral("IPAGothic"));
  // A size in pixels, unlike one in points, does not change with the screen's DPI.
  font.setPixelSize(16);
  font.setFixedPitch(true);
  font.setStyleHint(QFont::Monospace);
  font.setHintingPreference(QFont::PreferFullHinting);
  return font;
}

QFont DialogFont(std::string_view face, int points) {
  QFont font(FromUtf8(face));
  font.setPointSize(points);
  return font;
}

}  // namespace fwqt
