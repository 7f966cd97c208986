#pragma once
// What the layer says to the user, whichever backend says it: one place to
// read the wording, and one text where backends say the same. Qt Core only.
#include <QString>

namespace Platform::Messages {

// The single-instance check.
// The folder for its lock is another user's, or others may use it.
QString instanceFolderNotPrivate(const QString &folder);
// The first instance shows its window on another display (place says which).
QString instanceOnOtherDisplay(const QString &place);
// The first instance holds its lock file but does not answer; processId 0
// when unknown.
QString instanceNotAnswering(qint64 processId, const QString &lockFile);
// The same where the system names neither.
QString instanceNotAnswering();
// Another instance holds the lock file (where it cannot be asked to come forward).
QString instanceRunning(const QString &lockFile);
QString instanceFileUncreatable(const QString &lockFile);

// A safe save that will not follow a symbolic link.
QString noWriteThroughOtherUsersLink(const QString &link);
QString noWriteThroughLink(const QString &link);

}  // namespace Platform::Messages
