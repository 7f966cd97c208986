#pragma once
// A full account file: 50 rows on each of the three tabs, every field filled.
#include <QString>

#include "EntryRows.h"

// The three tabs' entry lists, the same on every call.
void FullEntryLists(TEntryList lists[3]);
// Writes them as an account file; false when it cannot be written.
bool WriteFullAccountFile(const QString &path);
