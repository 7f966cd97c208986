#pragma once
// How hard a password is to guess, in bits (log2 of the guesses an attacker
// needs) and as a level the window words. zxcvbn, where the system has it,
// looks for words, names, keyboard patterns, dates and the user's own texts;
// its library is loaded on the first estimate, so a start that never shows
// a strength maps none of it. Without it (the Windows build) a plain
// estimate by the kinds of characters and the length stands in, with
// repeats, runs and a few very common passwords counted down; zxcvbn's
// figure never goes above it.
#include <QString>
#include <QStringList>

namespace PasswordStrength {

enum class Level {
    Empty,
    VeryWeak,
    Weak,
    Fair,
    Strong,
    VeryStrong,
};

struct Estimate {
    double bits = 0;
    Level level = Level::Empty;
};

// userWords: texts of the same account (user ID, access destination) that a
// password should not be built from.
Estimate estimate(const QString &password, const QStringList &userWords = {});
// The stand-in estimate, also what estimate() gives without zxcvbn.
Estimate plainEstimate(const QString &password, const QStringList &userWords = {});
// Whether estimate() uses zxcvbn (loads it on the first call).
bool hasZxcvbn();

Level levelOf(double bits);
// Weak enough to be listed by the password check: below Fair.
inline bool isWeak(Level level) { return level < Level::Fair; }

}  // namespace PasswordStrength
