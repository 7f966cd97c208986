#include "FontFamily.h"

#include <QFont>
#include <QFontDatabase>
#include <QStringList>

QString installedFamily(const QString &family)
{
    const QStringList installed = QFontDatabase::families();
    if (installed.contains(family, Qt::CaseInsensitive)) return family;
    // Qt keeps substitutes in lower case: hand over the installed spelling.
    for (const QString &substitute : QFont::substitutes(family))
        for (const QString &name : installed)
            if (name.compare(substitute, Qt::CaseInsensitive) == 0) return name;
    return family;
}
