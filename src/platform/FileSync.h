#pragma once
// The two steps of a safe save that the system does differently: pushing a
// file's bytes to the disk, and putting a new file in an old one's place.
// Qt Core only: the core may use it.
#include <QString>

class QFileDevice;

namespace Platform {

// Writes the open file's bytes through to the disk; false and reason set when
// the system reports an error (a full disk often shows only here).
bool syncToDisk(QFileDevice &file, QString *reason = nullptr);
// Puts the closed file source in target's place in one step, replacing
// target if it exists, and the change of the folder through to the disk;
// false and reason set when the old target stays.
bool moveIntoPlace(const QString &source, const QString &target, QString *reason);
// Pushes the folder holding file (its new or changed entry) to the disk, as
// far as the system can; nothing is reported.
void syncFolderOf(const QString &file);
// Whether a process of this machine with that id runs now; true where the
// system cannot tell, so a temporary file of a save in flight is never
// taken for a stale one.
bool processRunning(qint64 pid);

}  // namespace Platform
