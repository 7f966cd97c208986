#pragma once
// Finding accounts by what the eye reads: ASCII letters without regard to
// case, full-width and half-width ASCII letters and digits alike.
#include <QString>

#include "AccountBook.h"

#include <functional>
#include <optional>

// True when text contains needle under those rules; an empty needle matches nothing.
bool containsFindText(const QString &text, const QString &needle);

// The text as containsFindText compares it.
QString foldedFindText(const QString &text);

// The texts that find looks at (the fields marked searched; never the
// password), decoded and folded once for each change of their bytes, not
// at every search: decoding the code page is most of a search's work.
class FindTexts {
public:
    using Decoder = QString (*)(const QByteArray &);
    explicit FindTexts(Decoder decode) : m_decode(decode) {}
    // Whether the row (from 1) of the tab holds foldedNeedle (foldedFindText
    // of what was typed; an empty one matches nothing).
    bool rowMatches(const AccountBook &book, int tab, int row, const QString &foldedNeedle);

private:
    struct Text {
        QByteArray bytes;  // what folded was made from
        QString folded;
    };
    using Row = std::array<Text, AccountEntry::FieldCount>;  // by field
    Decoder m_decode;
    std::array<QList<Row>, AccountBook::TabCount> m_rows;
};

// A place in the tabs: tab from 0, row from 1.
struct FindPlace {
    int tab = 0;
    int row = 1;
    bool operator==(const FindPlace &) const = default;
};

// The next (or previous) place after `from` whose row matches: the rest of
// its tab, then the following tabs in order, wrapping round to `from` itself
// last. rows[t] is the number of searchable rows of tab t.
std::optional<FindPlace> findNextPlace(const std::array<int, AccountBook::TabCount> &rows, FindPlace from, bool forward,
                                       const std::function<bool(int tab, int row)> &matches);
