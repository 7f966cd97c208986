#pragma once
// The font dialog: a family and a size, nothing the program would drop.
#include <QFont>
#include <QStringList>

class QWidget;

namespace Dialogs {
// Opens on font's family and point size; true and font set on OK.
bool chooseFamilyAndSize(QWidget *parent, QFont &font);

// The families the dialog offers: the designed font (a copy of the files on
// Windows needs its name), the name in use, and the installed families that
// show Japanese, by their Japanese names where the system has them.
QStringList fontFamiliesOffered(const QString &inUse);
}  // namespace Dialogs
