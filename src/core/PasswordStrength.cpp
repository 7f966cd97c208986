#include "PasswordStrength.h"

#include <QByteArray>
#include <QList>
#include <QtGlobal>
#include <cmath>
#include <vector>

#ifdef VORPASS_ZXCVBN_LIBRARY
#include <QLibrary>
#include <zxcvbn.h>
#endif

namespace PasswordStrength {
namespace {

#ifdef VORPASS_ZXCVBN_LIBRARY
struct Zxcvbn {
    decltype(&::ZxcvbnMatch) match = nullptr;
};

const Zxcvbn *zxcvbn()
{
    static const Zxcvbn *const ready = []() -> const Zxcvbn * {
        static QLibrary library(QStringLiteral(VORPASS_ZXCVBN_LIBRARY));
        static Zxcvbn z;
        if (!library.load()) {
            qWarning("vorpass: %s cannot be loaded: %s", qPrintable(library.fileName()),
                     qPrintable(library.errorString()));
            return nullptr;
        }
        z.match = reinterpret_cast<decltype(z.match)>(library.resolve("ZxcvbnMatch"));
        return z.match ? &z : nullptr;
    }();
    return ready;
}

// Overwrites before the memory goes back; the compiler may not drop it.
void wipe(QByteArray &bytes)
{
    volatile char *p = bytes.data();
    for (qsizetype i = 0; i < bytes.size(); ++i)
        p[i] = 0;
}
#endif

// The most common passwords and their stems, lower case; a stand-in for a dictionary.
const char *const CommonWords[] = {"password", "passwd", "qwerty", "asdf", "zxcv", "letmein", "welcome", "admin",
                                   "login", "iloveyou", "monkey", "dragon", "master", "secret", "abc", "pass",
                                   "test", "guest", "sunshine", "princess", "football", "baseball", "123"};

int poolOf(const QString &password)
{
    bool lower = false, upper = false, digit = false, mark = false, other = false;
    for (QChar c : password) {
        const ushort u = c.unicode();
        if (u >= 'a' && u <= 'z')
            lower = true;
        else if (u >= 'A' && u <= 'Z')
            upper = true;
        else if (u >= '0' && u <= '9')
            digit = true;
        else if (u > ' ' && u < 0x7f)
            mark = true;
        else
            other = true;
    }
    // Other characters (kana, kanji, full-width forms): a guess of the few
    // hundred that people actually type in passwords.
    return (lower ? 26 : 0) + (upper ? 26 : 0) + (digit ? 10 : 0) + (mark ? 33 : 0) + (other ? 300 : 0);
}

}  // namespace

Level levelOf(double bits)
{
    if (bits <= 0)
        return Level::Empty;
    if (bits < 20)
        return Level::VeryWeak;
    if (bits < 40)
        return Level::Weak;
    if (bits < 60)
        return Level::Fair;
    if (bits < 80)
        return Level::Strong;
    return Level::VeryStrong;
}

Estimate plainEstimate(const QString &password, const QStringList &userWords)
{
    if (password.isEmpty())
        return {};
    const QString lower = password.toLower();
    const int n = int(lower.size());
    // Characters covered by a common word or one of the user's texts: the
    // word costs a few guesses, not its letters.
    std::vector<bool> covered(size_t(n), false);
    double wordBits = 0;
    auto cover = [&](const QString &word, double bits) {
        if (word.size() < 3)
            return;
        for (qsizetype at = lower.indexOf(word); at >= 0; at = lower.indexOf(word, at + word.size())) {
            for (qsizetype i = at; i < at + word.size(); ++i)
                covered[size_t(i)] = true;
            wordBits += bits;
        }
    };
    for (const char *word : CommonWords)
        cover(QString::fromLatin1(word), 4);
    for (const QString &word : userWords)
        cover(word.trimmed().toLower(), 2);

    const double perChar = std::log2(double(qMax(2, poolOf(password))));
    double bits = wordBits;
    for (int i = 0; i < n; ++i) {
        if (covered[size_t(i)])
            continue;
        const int step = i > 0 ? lower[i].unicode() - lower[i - 1].unicode() : 99;
        // A repeat or a run (aaa, 123, cba) adds about one guess in two.
        bits += (step >= -1 && step <= 1) ? 1.0 : perChar;
    }
    return {bits, levelOf(qMax(bits, 0.1))};
}

bool hasZxcvbn()
{
#ifdef VORPASS_ZXCVBN_LIBRARY
    return zxcvbn() != nullptr;
#else
    return false;
#endif
}

Estimate estimate(const QString &password, const QStringList &userWords)
{
    if (password.isEmpty())
        return {};
#ifdef VORPASS_ZXCVBN_LIBRARY
    if (const Zxcvbn *z = zxcvbn()) {
        QByteArray text = password.toUtf8();
        QList<QByteArray> words;
        for (const QString &word : userWords)
            if (!word.trimmed().isEmpty())
                words.append(word.trimmed().toUtf8());
        std::vector<const char *> dict;
        for (const QByteArray &word : words)
            dict.push_back(word.constData());
        dict.push_back(nullptr);
        // zxcvbn counts the bytes of a character outside ASCII as guesses of
        // their own (a kana word would come out strong): never above the plain estimate.
        const double bits =
            qMin(z->match(text.constData(), dict.data(), nullptr), plainEstimate(password, userWords).bits);
        wipe(text);
        for (QByteArray &word : words)
            wipe(word);
        // A password of one character still takes a guess or two.
        return {bits, levelOf(qMax(bits, 0.1))};
    }
#endif
    return plainEstimate(password, userWords);
}

}  // namespace PasswordStrength
