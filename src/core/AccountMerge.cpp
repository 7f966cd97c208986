/*
 * Reconciles two sets of account rows tab by tab, in memory only. merge pairs the base rows with
 * both sides, settles each pair field by field in a copy of our rows, and gathers what needs a new
 * place as Pending; place fills these in once deleted rows have closed up. mergeCopy has no base,
 * so it only adds rows and leaves filled ones alone. Both stop at the first tab without room, with
 * only the earlier tabs' rows in the result, so ok() must be checked before the rows are used.
 */
#include "AccountMerge.h"

#include <cstdlib>
#include <functional>

namespace {

constexpr int MaxRows = AccountBook::MaxSavedRow;

bool present(const AccountEntry &e) { return !e.isEmpty(); }

// The same account: all but the password alike.
bool sameAccount(const AccountEntry &a, const AccountEntry &b)
{
    for (AccountField f : AccountEntry::Fields)
        if (f != AccountField::Password && a.field(f) != b.field(f)) return false;
    return true;
}

bool holds(const QList<AccountEntry> &rows, const AccountEntry &e)
{
    for (const AccountEntry &row : rows)
        if (row == e) return true;
    return false;
}

// A row that already ends with the mark is returned as it is, so repeated merges do not pile marks
// up.
AccountEntry marked(AccountEntry e)
{
    const QByteArray mark = AccountMerge::otherMark();
    const QByteArray access = e.field(AccountField::Access);
    if (!access.endsWith(mark)) e.setField(AccountField::Access, access + mark);
    return e;
}

// The first empty row of the file's rows, -1 when there is none; the list
// grows up to the file's last row.
int firstEmptyRow(QList<AccountEntry> &rows)
{
    for (int i = 0; i < rows.size() && i < MaxRows; ++i)
        if (!present(rows[i])) return i;
    if (rows.size() >= MaxRows) return -1;
    rows.append(AccountEntry());
    return int(rows.size() - 1);
}

QList<AccountEntry> withoutTrailingEmpty(QList<AccountEntry> rows)
{
    while (!rows.isEmpty() && !present(rows.back())) rows.removeLast();
    return rows;
}

// Equal content is not enough: when two identical rows have swapped places, origins is [1, 0] and
// the tab counts as changed here.
bool unchangedSince(const QList<AccountEntry> &base, const QList<AccountEntry> &ours, const QList<int> &origins)
{
    if (withoutTrailingEmpty(base) != withoutTrailingEmpty(ours)) return false;
    for (int i = 0; i < ours.size(); ++i)
        if (present(ours[i]) && (i >= origins.size() || origins[i] != i)) return false;
    return true;
}

// Through used, a base row goes to one row of other at most. Base A, B, C and other B, C give [1,
// 2]; nobody claims base row 0, which merge reads as deleted there. Empty rows keep -1.
QList<int> matchTab(const QList<AccountEntry> &base, const QList<AccountEntry> &other)
{
    QList<int> origin(other.size(), -1);
    QList<bool> used(base.size(), false);
    const auto assign = [&](int o, int b) {
        origin[o] = b;
        used[b] = true;
    };
    // Rows still in their place are settled first, so an identical row elsewhere cannot claim
    // their base row.
    for (int o = 0; o < other.size() && o < base.size(); ++o)
        if (present(other[o]) && other[o] == base[o]) assign(o, o);
    const auto nearest = [&](const std::function<bool(const AccountEntry &, const AccountEntry &)> &same) {
        for (int o = 0; o < other.size(); ++o) {
            if (origin[o] >= 0 || !present(other[o])) continue;
            int best = -1;
            // The distance test is strict, so the lower base row wins a tie: for o = 2, row 1 is
            // kept over row 3.
            for (int b = 0; b < base.size(); ++b)
                if (!used[b] && present(base[b]) && same(base[b], other[o])
                    && (best < 0 || std::abs(b - o) < std::abs(best - o)))
                    best = b;
            if (best >= 0) assign(o, best);
        }
    };
    // Equal rows must be matched before sameAccount runs, or a row alike only in its account could
    // take the base row that equals another one.
    nearest([](const AccountEntry &a, const AccountEntry &b) { return a == b; });
    nearest(sameAccount);
    // What is left in a place that held a row there before is that row, edited.
    for (int o = 0; o < other.size() && o < base.size(); ++o)
        if (origin[o] < 0 && present(other[o]) && !used[o] && present(base[o])) assign(o, o);
    return origin;
}

struct Pending {
    AccountEntry entry;
    int ourIndex = -1;  // the row it is the other version of; -1 for a row that came in
};

// Puts each pending row into the first empty row; false when a tab is full.
bool place(int tab, QList<AccountEntry> &rows, const QList<Pending> &pending, AccountMergeResult &result)
{
    for (const Pending &p : pending) {
        // A row skipped here is neither counted nor listed as a conflict. Since rows fills up
        // during the loop, a duplicate within pending is caught too.
        if (holds(rows, p.entry)) continue;  // here already (both sides took it in)
        const int i = firstEmptyRow(rows);
        if (i < 0) {
            result.tabWithoutRoom = tab;
            return false;
        }
        rows[i] = p.entry;
        if (p.ourIndex >= 0)
            result.conflicts.append({tab, p.ourIndex + 1, i + 1, rows[p.ourIndex].field(AccountField::Access),
                                     p.entry.field(AccountField::Access)});
        else
            ++result.added;
    }
    return true;
}

}  // namespace

namespace AccountMerge {

QByteArray otherMark()
{
    // （他の端末）
    return QByteArrayLiteral("\x81\x69\x91\xbc\x82\xcc\x92\x5b\x96\x96\x81\x6a");
}

RowOrigins unmoved(const TabRows &rows)
{
    RowOrigins origins;
    for (int t = 0; t < AccountBook::TabCount; ++t)
        for (int i = 0; i < rows[t].size(); ++i) origins[t].append(i);
    return origins;
}

RowOrigins matchByContent(const TabRows &base, const TabRows &other)
{
    RowOrigins origins;
    for (int t = 0; t < AccountBook::TabCount; ++t) origins[t] = matchTab(base[t], other[t]);
    return origins;
}

AccountMergeResult merge(const TabRows &base, const TabRows &ours, const RowOrigins &ourOrigins,
                         const TabRows &theirs)
{
    AccountMergeResult result;
    for (int tab = 0; tab < AccountBook::TabCount; ++tab) {
        const QList<AccountEntry> &b = base[tab], &o = ours[tab], &t = theirs[tab];
        QList<int> oOrigin = ourOrigins[tab];
        // Rows past the end of the origin list count as made here.
        oOrigin.resize(o.size(), -1);
        const QList<int> tOrigin = matchTab(b, t);
        QList<int> oursOf(b.size(), -1), theirsOf(b.size(), -1);
        // When several of our rows name one base row, the first stands for it and the others stay
        // in rows untouched. Origins outside the base are ignored.
        for (int i = 0; i < o.size(); ++i)
            if (oOrigin[i] >= 0 && oOrigin[i] < b.size() && oursOf[oOrigin[i]] < 0) oursOf[oOrigin[i]] = i;
        for (int i = 0; i < t.size(); ++i)
            if (tOrigin[i] >= 0) theirsOf[tOrigin[i]] = i;

        QList<AccountEntry> rows = o;
        QList<bool> drop(rows.size(), false);
        QList<Pending> pending;
        for (int k = 0; k < b.size(); ++k) {
            if (!present(b[k])) continue;
            const int oi = oursOf[k], ti = theirsOf[k];
            if (oi >= 0 && ti >= 0) {
                const AccountEntry &old = b[k], &mine = o[oi], &other = t[ti];
                if (other == old) continue;
                AccountEntry mixed = mine;
                bool conflict = false;
                // With "a" in the base: ours "a" and theirs "b" gives "b"; ours "c" and theirs "a"
                // stays "c"; ours "c" and theirs "b" is a conflict in which ours stays; "b" on
                // both sides is none.
                for (AccountField f : AccountEntry::Fields) {
                    const QByteArray was = old.field(f), now = mine.field(f), there = other.field(f);
                    if (now == was)
                        mixed.setField(f, there);
                    else if (there != was && there != now)
                        conflict = true;
                }
                if (!(mixed == mine)) ++result.changed;
                rows[oi] = mixed;
                // The other row is kept whole, even the fields already taken into ours.
                if (conflict) pending.append({marked(other), oi});
            } else if (oi >= 0) {
                // Deleted there: it goes unless it was changed here.
                if (o[oi] == b[k]) {
                    // Only flagged for now: removing the row here would shift the indexes held in
                    // oursOf and pending.
                    drop[oi] = true;
                    ++result.deleted;
                }
            } else if (ti >= 0 && !(t[ti] == b[k])) {
                pending.append({t[ti], -1});  // deleted here, changed there: kept
            }
        }
        for (int i = 0; i < t.size(); ++i)
            if (tOrigin[i] < 0 && present(t[i])) pending.append({t[i], -1});

        // The rows deleted there go; the places of the rest follow.
        QList<int> newIndex(rows.size(), -1);
        QList<AccountEntry> kept;
        for (int i = 0; i < rows.size(); ++i)
            if (!drop[i]) {
                // Dropping row 1 of four gives [0, -1, 1, 2], so a conflict at row 3 moves to 2. A
                // conflict row is present on both sides and so is never dropped itself.
                newIndex[i] = int(kept.size());
                kept.append(rows[i]);
            }
        for (Pending &p : pending)
            if (p.ourIndex >= 0) p.ourIndex = newIndex[p.ourIndex];
        if (!place(tab, kept, pending, result)) return result;

        // Nothing changed here: the file as it stands, the other side's places included.
        if (unchangedSince(b, o, oOrigin)) kept = t;
        while (kept.size() > o.size() && !present(kept.back())) kept.removeLast();
        result.rows[tab] = kept;
    }
    return result;
}

AccountMergeResult mergeCopy(const TabRows &ours, const TabRows &copy)
{
    AccountMergeResult result;
    for (int tab = 0; tab < AccountBook::TabCount; ++tab) {
        QList<AccountEntry> rows = ours[tab];
        QList<Pending> pending;
        const QList<AccountEntry> &c = copy[tab];
        for (int i = 0; i < c.size(); ++i) {
            // The marked form is looked up as well, so a conflict row taken in earlier from the
            // same copy is not added again.
            if (!present(c[i]) || holds(rows, c[i]) || holds(rows, marked(c[i]))) continue;
            // The same account anywhere goes before whatever stands in the same place. With
            // neither, the row comes in unmarked and counts as added. Our rows never shift here,
            // so the index still holds in place.
            int clash = -1;
            for (int k = 0; k < rows.size() && clash < 0; ++k)
                if (present(rows[k]) && sameAccount(rows[k], c[i])) clash = k;
            if (clash < 0 && i < rows.size() && present(rows[i])) clash = i;
            pending.append({clash >= 0 ? marked(c[i]) : c[i], clash});
        }
        if (!place(tab, rows, pending, result)) return result;
        while (rows.size() > ours[tab].size() && !present(rows.back())) rows.removeLast();
        result.rows[tab] = rows;
    }
    return result;
}

}  // namespace AccountMerge
