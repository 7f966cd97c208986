#pragma once
// Merging the account rows of two machines that share the account file
// through a sync tool. Rows have only their places in the file, so a row is
// followed from the base (the file as this process last read or wrote it) to
// this process through its own row commands, and to the file on disk by its
// content. Nothing is decided by "newer wins": a row changed differently on
// both sides is kept twice.
#include <QByteArray>
#include <QList>
#include <array>

#include "AccountBook.h"

using TabRows = std::array<QList<AccountEntry>, AccountBook::TabCount>;
// For each row of a tab (by index), the index of the base row it came from;
// -1 for a row made since.
using RowOrigins = AccountBook::Origins;

struct RowConflict {
    int tab = 0;
    int ourRow = 0;    // 1-based: where this machine's version stands
    int otherRow = 0;  // where the other version was put
    QByteArray ourAccess, otherAccess;
    friend bool operator==(const RowConflict &, const RowConflict &) = default;
};

struct AccountMergeResult {
    TabRows rows;
    int added = 0;    // rows that came in from the other side
    int changed = 0;  // rows whose fields came in
    int deleted = 0;  // rows deleted on the other side
    QList<RowConflict> conflicts;
    // A tab without an empty row (up to the file's last row) for what came
    // in: nothing may be written then. -1 when there was room.
    int tabWithoutRoom = -1;

    bool ok() const { return tabWithoutRoom < 0; }
    // Something came in from the other side.
    bool tookIn() const { return added || changed || deleted || !conflicts.isEmpty(); }
};

namespace AccountMerge {

// The mark of a version put beside this machine's: 「（他の端末）」 in code page 932.
QByteArray otherMark();

// Each row's origin as itself: a session without row commands.
RowOrigins unmoved(const TabRows &rows);

// For each row of other, the base row of the same content: first the same
// row in the same place, then the same row anywhere (nearest first), then the
// same access destination, user ID and URL (a changed password), then
// whatever row stands in the same place; -1 for a row added there.
RowOrigins matchByContent(const TabRows &base, const TabRows &other);

// The three-way merge: this process's rows keep their places; a field
// changed on one side is taken; a row deleted on one side and unchanged on the
// other goes; deleted on one and changed on the other stays; a row added
// elsewhere, and the other version of a row changed differently on both
// sides (marked in its access destination), go into the first empty row of
// their tab, never over a filled one.
AccountMergeResult merge(const TabRows &base, const TabRows &ours, const RowOrigins &ourOrigins,
                         const TabRows &theirs);

// A sync tool's conflict copy, which shares no known base with this side:
// every row of the copy that this side does not hold as it is comes in, into
// the first empty row of its tab; one that differs from a filled row in its
// place or of its access destination, user ID and URL is a conflict and is
// marked.
AccountMergeResult mergeCopy(const TabRows &ours, const TabRows &copy);

}  // namespace AccountMerge
