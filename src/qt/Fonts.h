// The fonts of the Qt backend.
#pragma once

#include <QFont>

namespace fwqt {

// Registers the substitution of the dialogs' font name by IPA P Gothic.
// Call once after the QApplication exists.
void InstallFontSubstitutions();

// The view's font: a fixed-pitch Japanese font whose half-width glyphs are
// half as wide as they are tall (IPA Gothic, 16 px).
QFont ScreenFont();

// The dialogs' font: "ＭＳ Ｐゴシック" 9 pt, shown as IPA P Gothic.
QFont DialogFont();

}  // namespace fwqt
