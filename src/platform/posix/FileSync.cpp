#include "FileSync.h"

#include <QFile>
#include <QFileDevice>

#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <signal.h>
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

void syncFolderOf(const QString &file)
{
    // The rename (or a new name) is an entry of the folder: until the folder
    // reaches the disk, a power cut can bring back the old file or none.
    // Some file systems cannot sync a folder; the file itself is there then.
    const QByteArray folder = QFile::encodeName(QFileInfo(file).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

bool moveIntoPlace(const QString &source, const QString &target, QString *reason)
{
    // rename() replaces the old file in one step.
    if (std::rename(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) == 0) {
        syncFolderOf(target);
        return true;
    }
    if (reason) *reason = QString::fromLocal8Bit(std::strerror(errno));
    return false;
}

bool processRunning(qint64 pid)
{
    if (pid <= 0 || pid != qint64(pid_t(pid))) return false;
    // Another user's process answers "not permitted": it runs.
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

}  // namespace Platform
