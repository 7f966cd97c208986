// The merge of two machines' rows: a base, this process's rows made from it
// by edits and row commands (with where each row came from), and another
// machine's made from it the same way. Merging never loses a field value that
// differs from the base on either side, and a side that changed nothing gives
// back the other.
#include "AccountMerge.h"
#include "FuzzCheck.h"

namespace {

struct Input {
    const uint8_t *data;
    size_t size;
    uint8_t next()
    {
        if (!size) return 0;
        --size;
        return *data++;
    }
};

// Few values, so rows and fields meet often.
AccountEntry entryOf(uint8_t b)
{
    AccountEntry e;
    if ((b & 7) == 0) return e;
    e.setField(AccountField::Access, QByteArray(1, char('a' + (b & 3))));
    e.setField(AccountField::UserId, QByteArray(1, char('u' + ((b >> 2) & 1))));
    e.setField(AccountField::Password, QByteArray(1, char('0' + ((b >> 3) & 3))));
    e.setField(AccountField::Url, (b & 0x20) ? QByteArray("x") : QByteArray());
    return e;
}

// Rows derived from base by a few steps; origins[i] is the base row of row i.
void derive(Input &in, const QList<AccountEntry> &base, QList<AccountEntry> &rows, QList<int> &origins)
{
    rows = base;
    origins.clear();
    for (int i = 0; i < base.size(); ++i) origins.append(i);
    for (int steps = in.next() % 6; steps > 0; --steps) {
        const uint8_t op = in.next(), arg = in.next();
        const int n = int(rows.size());
        const int i = n ? arg % n : 0;
        switch (op % 5) {
        case 0:  // an edit of one field
            if (n) rows[i].setField(AccountEntry::Fields[(op >> 3) % 4], QByteArray(1, char('A' + (arg >> 4))));
            break;
        case 1:  // delete
            if (n) {
                rows.removeAt(i);
                origins.removeAt(i);
            }
            break;
        case 2:  // insert an empty row
            if (n && n < AccountBook::MaxSavedRow) {
                rows.insert(i, AccountEntry());
                origins.insert(i, -1);
            }
            break;
        case 3:  // move up
            if (i >= 1) {
                rows.swapItemsAt(i - 1, i);
                origins.swapItemsAt(i - 1, i);
            }
            break;
        case 4:  // a row filled in the first empty place, or at the end
            if (n < AccountBook::MaxSavedRow) {
                rows.append(entryOf(arg | 1));
                origins.append(-1);
            }
            break;
        }
    }
}

bool holdsValue(const QList<AccountEntry> &rows, AccountField f, const QByteArray &v)
{
    for (const AccountEntry &e : rows) {
        const QByteArray got = e.field(f);
        if (got == v || (f == AccountField::Access && got == v + AccountMerge::otherMark())) return true;
    }
    return false;
}

void checkKept(const QList<AccountEntry> &base, const QList<AccountEntry> &side, const QList<int> &origins,
               const QList<AccountEntry> &merged)
{
    for (int i = 0; i < side.size(); ++i) {
        if (side[i].isEmpty()) continue;
        const int k = i < origins.size() ? origins[i] : -1;
        for (AccountField f : AccountEntry::Fields) {
            const QByteArray v = side[i].field(f);
            if (v.isEmpty() || (k >= 0 && k < base.size() && base[k].field(f) == v)) continue;
            FUZZ_CHECK(holdsValue(merged, f, v));
        }
    }
}

QList<AccountEntry> trimmed(QList<AccountEntry> rows)
{
    while (!rows.isEmpty() && rows.back().isEmpty()) rows.removeLast();
    return rows;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Input in{data, size};
    TabRows base, ours, theirs;
    RowOrigins ourOrigins, theirOrigins;
    for (int t = 0; t < 2; ++t) {
        for (int n = in.next() % 9; n > 0; --n) base[t].append(entryOf(in.next()));
        derive(in, base[t], ours[t], ourOrigins[t]);
        derive(in, base[t], theirs[t], theirOrigins[t]);
    }
    const AccountMergeResult r = AccountMerge::merge(base, ours, ourOrigins, theirs);
    if (r.ok()) {
        const RowOrigins matched = AccountMerge::matchByContent(base, theirs);
        for (int t = 0; t < AccountBook::TabCount; ++t) {
            FUZZ_CHECK(r.rows[t].size() <= qMax<qsizetype>(AccountBook::MaxSavedRow, ours[t].size()));
            checkKept(base[t], ours[t], ourOrigins[t], r.rows[t]);
            checkKept(base[t], theirs[t], matched[t], r.rows[t]);
        }
    }
    // Nothing changed on disk: this process's rows as they are.
    const AccountMergeResult mine = AccountMerge::merge(base, ours, ourOrigins, base);
    FUZZ_CHECK(mine.ok() && !mine.tookIn());
    for (int t = 0; t < AccountBook::TabCount; ++t) FUZZ_CHECK(trimmed(mine.rows[t]) == trimmed(ours[t]));
    // Nothing changed here: the file as it is.
    const AccountMergeResult theirsOnly = AccountMerge::merge(base, base, AccountMerge::unmoved(base), theirs);
    FUZZ_CHECK(theirsOnly.ok());
    for (int t = 0; t < AccountBook::TabCount; ++t) FUZZ_CHECK(trimmed(theirsOnly.rows[t]) == trimmed(theirs[t]));
    // A conflict copy: every row of it is here afterwards, as it is or marked.
    const AccountMergeResult copied = AccountMerge::mergeCopy(ours, theirs);
    if (copied.ok())
        for (int t = 0; t < AccountBook::TabCount; ++t) checkKept({}, theirs[t], {}, copied.rows[t]);
    return 0;
}
