#pragma once
// The password check: the accounts whose password is weak, used in more
// than one row, the same as the user ID, or empty. It names rows, never a
// password.
#include <QByteArray>
#include <QList>
#include <array>

#include "AccountBook.h"

struct PasswordFinding {
    enum Problem : int {
        Weak = 1,          // guessed soon (PasswordStrength::isWeak)
        Reused = 2,        // the same password in another row
        SameAsUserId = 4,  // the password is the user ID
        Empty = 8          // no password in a row that has something else
    };
    int tab = 0;
    int row = 0;        // from 1, as the grid numbers it
    QByteArray access;  // the row's access destination, code page 932
    int problems = 0;
    int sharedWith = 0;  // other rows with the same password (Reused)

    friend bool operator==(const PasswordFinding &, const PasswordFinding &) = default;
};

// The rows 1..shownRows[tab] of every tab, in tab and row order; rows
// without anything in them are no accounts and are left out.
QList<PasswordFinding> checkPasswords(const AccountBook &book, const std::array<int, AccountBook::TabCount> &shownRows);
