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
// target if it exists; false and reason set when the old target stays.
bool moveIntoPlace(const QString &source, const QString &target, QString *reason);

}  // namespace Platform
