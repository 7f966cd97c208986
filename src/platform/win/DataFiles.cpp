// Beside the program when its folder can be written (a portable copy),
// else in the user's roaming application data.
#include "Backends.h"
#include "DataFilesRule.h"

#include <QDir>
#include <QTemporaryFile>

namespace Platform::Detail {

QString userDataFolder()
{
    QString base = qEnvironmentVariable("APPDATA");
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QStringLiteral("/AppData/Roaming");
    return QDir::cleanPath(base + QStringLiteral("/VorPass"));
}

bool folderWritable(const QString &folder)
{
    // Access rights and read-only media show only when a file is made
    // (Qt's permission flags on Windows read the read-only attribute alone).
    QTemporaryFile probe(folder + QStringLiteral("/vorpass-probe-XXXXXX.tmp"));
    return probe.open();
}

void makeUserDataFolder(const QString &folder)
{
    // %APPDATA% is the user's own; a folder made in it inherits that.
    QDir().mkpath(folder);
}

}  // namespace Platform::Detail
