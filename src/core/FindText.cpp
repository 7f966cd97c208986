/*
 * Matches text by folding both sides to one form, and searches the rows of all tabs for the next
 * match. The walk leaves the matching itself to the callback, which it calls only with a row that
 * exists in its tab. A negative row count is treated as an empty tab.
 */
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

QString folded(const QString &s)
{
    QString out(s.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < s.size(); ++i) out[i] = QChar(fold(s.at(i).unicode()));
    return out;
}
}  // namespace

bool containsFindText(const QString &text, const QString &needle)
{
    if (needle.isEmpty()) return false;
    return folded(text).contains(folded(needle), Qt::CaseSensitive);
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
