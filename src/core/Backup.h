#pragma once
// The copy of the account file that the close leaves in the backup folder.
#include <QString>

// Copies file into folder under its own name, safely, when the folder holds
// no copy as new as it; the copy keeps the file's time. true when there is
// nothing to copy or the copy is made; false when folder is no folder or the
// copy cannot be made.
bool backUpFile(const QString &file, const QString &folder);
