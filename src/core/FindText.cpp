#include "FindText.h"

namespace {
// Full-width ASCII letters and digits to half-width, ASCII letters to lower case.
char16_t fold(char16_t c)
{
    if ((c >= 0xFF10 && c <= 0xFF19) || (c >= 0xFF21 && c <= 0xFF3A) || (c >= 0xFF41 && c <= 0xFF5A))
        c = char16_t(c - 0xFF00 + 0x20);
    // Runs after the width step so that its result is lowered too: full-width A, 0xFF21, becomes
    // 0x41 above and 0x61 here.
    if (c >= u'A' && c <= u'Z') c = char16_t(c + 0x20);
    return c;
}

}  // namespace

QString foldedFindText(const QString &s)
{
    QString out(s.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < s.size(); ++i) out[i] = QChar(fold(s.at(i).unicode()));
    return out;
}

bool containsFindText(const QString &text, const QString &needle)
{
    if (needle.isEmpty()) return false;
    return foldedFindText(text).contains(foldedFindText(needle), Qt::CaseSensitive);
}

bool FindTexts::rowMatches(const AccountBook &book, int tab, int row, const QString &foldedNeedle)
{
    const AccountEntry *e = book.entry(tab, row);
    if (!e || foldedNeedle.isEmpty()) return false;
    QList<Row> &rows = m_rows[tab];
    if (rows.size() < row) rows.resize(row);
    Row &cached = rows[row - 1];
    for (const AccountFieldInfo &info : AccountFields) {
        if (!info.searched) continue;
        Text &t = cached[size_t(info.field)];
        // A shared copy of the same size is the same bytes; otherwise compare
        // them, so that any change of the book, however made, is seen.
        const QByteArray &bytes = e->field(info.field);
        const bool same = t.bytes.size() == bytes.size() && (t.bytes.isSharedWith(bytes) || t.bytes == bytes);
        if (!same || (t.folded.isNull() && !bytes.isEmpty())) {
            t.bytes = bytes;
            t.folded = foldedFindText(m_decode(t.bytes));
        }
        if (t.folded.contains(foldedNeedle, Qt::CaseSensitive)) return true;
    }
    return false;
}

std::optional<FindPlace> findNextPlace(const std::array<int, AccountBook::TabCount> &rows, FindPlace from, bool forward,
                                       const std::function<bool(int tab, int row)> &matches)
{
    int total = 0;
    constexpr int tabs = AccountBook::TabCount;
    for (int n : rows) total += qMax(0, n);
    if (total == 0) return std::nullopt;
    // Walk the rows of all tabs as one ring; `from` may lie beyond its tab's rows.
    int tab = qBound(0, from.tab, tabs - 1), row = qBound(0, from.row, qMax(0, rows[tab]) + 1);
    // Each tab costs its rows plus one step to leave it, so total + tabs steps complete the ring
    // even when `from` is not a row.
    for (int step = 0; step <= total + tabs; ++step) {
        row += forward ? 1 : -1;
        if (forward && row > qMax(0, rows[tab])) {
            tab = (tab + 1) % tabs;
            row = 0;
            continue;
        }
        if (!forward && row < 1) {
            tab = (tab + tabs - 1) % tabs;
            row = qMax(0, rows[tab]) + 1;
            continue;
        }
        if (row >= 1 && row <= rows[tab] && matches(tab, row)) return FindPlace{tab, row};
        if (tab == from.tab && row == from.row) break;
    }
    return std::nullopt;
}
