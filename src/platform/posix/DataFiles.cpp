// The user's data folder after the XDG rules; write access as the kernel sees it.
#include "Backends.h"
#include "DataFilesRule.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace Platform::Detail {

QString userDataFolder()
{
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    // The XDG rule: a relative value is invalid and is ignored.
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return QDir::cleanPath(base + QStringLiteral("/vorpass"));
}

bool folderWritable(const QString &folder)
{
    // QFileInfo alone says yes to root everywhere; access() also sees
    // read-only mounts and the like.
    return QFileInfo(folder).isWritable()
        && ::access(QFile::encodeName(folder).constData(), W_OK | X_OK) == 0;
}

void makeUserDataFolder(const QString &folder)
{
    QDir().mkpath(QFileInfo(folder).absolutePath());
    // The account file is private: its folder is the user's alone.
    ::mkdir(QFile::encodeName(folder).constData(), 0700);
}

}  // namespace Platform::Detail
