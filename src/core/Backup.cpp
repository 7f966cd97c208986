#include "Backup.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include "LineFile.h"

bool backUpFile(const QString &file, const QString &folder)
{
    const QFileInfo source(file);
    if (!source.isFile()) return true;  // nothing to copy
    // A "Bak" that names no folder (gone, or read back as another name) is no backup.
    if (!QFileInfo(folder).isDir()) return false;
    const QString target = folder + QLatin1Char('/') + source.fileName();
    const QFileInfo existing(target);
    const QDateTime a = source.lastModified();
    if (existing.exists() && existing.lastModified() >= a) return true;
    QByteArray bytes;
    if (!LineFile::readFileBytes(file, &bytes, nullptr)) return false;
    // Written safely and checked to the last byte, replacing an older backup in one step.
    if (!LineFile::writeFileBytes(target, bytes)) return false;
    // The copy keeps the account file's time, so an unchanged file is not copied again.
    QFile copy(target);
    return copy.open(QIODevice::ReadWrite) && copy.setFileTime(a, QFileDevice::FileModificationTime);
}
