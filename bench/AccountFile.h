#pragma once
// A full account file: 50 rows on each of the three tabs, every field filled.
#include <QString>

#include "AccountBook.h"

// The three tabs' accounts, the same on every call.
AccountBook fullAccountBook();
// Writes them as an account file; false when it cannot be written.
bool writeFullAccountFile(const QString &path);
