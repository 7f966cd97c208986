#pragma once
// Finding accounts by what the eye reads: ASCII letters without regard to
// case, full-width and half-width ASCII letters and digits alike.
#include <QString>

#include "AccountBook.h"

#include <functional>
#include <optional>

// True when text contains needle under those rules; an empty needle matches nothing.
bool containsFindText(const QString &text, const QString &needle);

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
