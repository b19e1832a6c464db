// The fonts of the Qt backend.
#pragma once

#include <QFont>
#include <string_view>

namespace fwqt {

// Registers the local stand-ins for the Windows faces the dialogs are laid
// out in: "ＭＳ Ｐゴシック" is drawn with IPA P Gothic. Call once after the
// QApplication exists.
void InstallFontSubstitutions();

// The view's font: a fixed-pitch Japanese font whose half-width glyphs are
// half as wide as they are tall (IPA Gothic, 16 px).
QFont ScreenFont();

// A dialog's font, as its template names it (face, size [pt]).
QFont DialogFont(std::string_view face, int points);

}  // namespace fwqt
