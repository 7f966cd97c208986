#include "FileSync.h"

#include <QFile>
#include <QFileDevice>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace Platform {

bool syncToDisk(QFileDevice &file, QString *reason)
{
    // A delayed allocation failure (a full disk) shows up here.
    if (::fsync(file.handle()) == 0)
        return true;
    if (reason) *reason = QString::fromLocal8Bit(std::strerror(errno));
    return false;
}

bool moveIntoPlace(const QString &source, const QString &target, QString *reason)
{
    // rename() replaces the old file in one step.
    if (std::rename(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) == 0)
        return true;
    if (reason) *reason = QString::fromLocal8Bit(std::strerror(errno));
    return false;
}

}  // namespace Platform
