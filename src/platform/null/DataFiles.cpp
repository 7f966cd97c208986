// The user's data folder where Qt says it is.
#include "Backends.h"
#include "DataFilesRule.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace Platform::Detail {

QString userDataFolder()
{
    return QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                           + QStringLiteral("/vorpass"));
}

bool folderWritable(const QString &folder) { return QFileInfo(folder).isWritable(); }

void makeUserDataFolder(const QString &folder)
{
    QDir().mkpath(folder);
    // The account file is private: its folder is the user's alone.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

}  // namespace Platform::Detail
