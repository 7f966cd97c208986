#pragma once
// Qt's own texts (standard menus and dialogs) in Japanese.
#include <QString>

namespace Language {

// Qt's Japanese translation: beside the program (programDir/translations or
// programDir), else Qt's translations folder; empty when there is none.
QString qtTranslationFile(const QString &programDir);
// Installs it into the application before any window is made; false (and a
// line on stderr) when it cannot be found or read.
bool installQtTranslation(const QString &programDir);

}  // namespace Language
