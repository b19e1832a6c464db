// Qt's own texts in Japanese: the file chooser, the print dialog, the page
// set-up, the print preview and the standard buttons of message boxes speak
// the program's language whatever the system's locale (also under C.UTF-8),
// from Qt's translation catalogues (the Debian package qt6-translations-l10n).
#pragma once

class QCoreApplication;
class QTranslator;

namespace fwqt {

// Loads Qt's Japanese catalogue and installs it in `app`, which owns the
// returned translator; nullptr when the catalogue is not installed, and
// Qt's dialogs then show their English texts.
QTranslator* InstallQtTranslations(QCoreApplication& app);

}  // namespace fwqt
