#include "qt/Fonts.h"

#include "app/resources/Resources.h"

namespace fwqt {

void InstallFontSubstitutions() {
  QFont::insertSubstitution(QString::fromUtf8(res::kDialogFontName), QStringLiteral("IPAPGothic"));
}

QFont ScreenFont() {
  QFont font(QStringLiteral("IPAGothic"));
  font.setPixelSize(16);
  font.setFixedPitch(true);
  font.setStyleHint(QFont::Monospace);
  font.setHintingPreference(QFont::PreferFullHinting);
  return font;
}

QFont DialogFont() {
  QFont font(QString::fromUtf8(res::kDialogFontName));
  font.setPointSize(res::kDialogFontPoints);
  return font;
}

}  // namespace fwqt
