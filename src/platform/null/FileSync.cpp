// The safe save's steps with Qt alone: Qt has no call that pushes a file to
// the disk nor one that replaces a file in one step.
#include "FileSync.h"

#include <QFile>
#include <QFileDevice>

namespace Platform {

bool syncToDisk(QFileDevice &file, QString *reason)
{
    // Only Qt's buffer reaches the system here, not the system's cache the disk.
    if (file.flush()) return true;
    if (reason) *reason = file.errorString();
    return false;
}

// Qt has no call that pushes a folder to the disk.
void syncFolderOf(const QString &) {}

bool moveIntoPlace(const QString &source, const QString &target, QString *reason)
{
    QFile from(source);
    if (!QFile::exists(target)) {
        if (from.rename(target)) return true;
        if (reason) *reason = from.errorString();
        return false;
    }
    // Two steps: the old file steps aside under a name of its own, and comes
    // back when the new one cannot take its place. A crash in between leaves
    // both files whole, under those names.
    const QString aside = target + QStringLiteral(".old");
    QFile::remove(aside);
    QFile old(target);
    if (!old.rename(aside)) {
        if (reason) *reason = old.errorString();
        return false;
    }
    if (from.rename(target)) {
        QFile::remove(aside);
        return true;
    }
    if (reason) *reason = from.errorString();
    QFile::rename(aside, target);
    return false;
}

// Qt cannot ask for another process: every one counts as running.
bool processRunning(qint64) { return true; }

}  // namespace Platform
