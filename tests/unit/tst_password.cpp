// The password generator (its recipe, the stored settings, the unbiased
// draw), the strength estimate and the password check.
#include <QtTest>

#include <cmath>
#include <deque>

#include "PasswordCheck.h"
#include "PasswordGenerator.h"
#include "PasswordStrength.h"
#include "TestStores.h"

// Lets Level be used as a column type in the test tables and in QFETCH. It has to stand at global
// scope, before the first use.
Q_DECLARE_METATYPE(PasswordStrength::Level)

using Level = PasswordStrength::Level;

class TestPassword : public QObject {
    Q_OBJECT
private slots:
    void recipe_data();
    void recipe();
    void noClassMissingAndNoBias();
    void uniformThrowsAwayTheTop();
    void settingsInTheFile_data();
    void settingsInTheFile();
    void strength_data();
    void strength();
    void plainStrength_data();
    void plainStrength();
    void check();
};

// A null symbols argument keeps the recipe's default set, while an empty but non-null one would
// replace it; hence the test for isNull and not isEmpty.
static PasswordRecipe recipeOf(int classes, bool noLookAlikes = false, const QByteArray &symbols = {})
{
    PasswordRecipe r;
    r.classes = classes;
    r.noLookAlikes = noLookAlikes;
    if (!symbols.isNull())
        r.symbols = symbols;
    return r;
}

void TestPassword::recipe_data()
{
    // The expected alphabet is compared byte for byte, so its order matters too: upper case, lower
    // case, digits, then symbols.
    QTest::addColumn<int>("classes");
    QTest::addColumn<bool>("noLookAlikes");
    QTest::addColumn<QByteArray>("symbols");
    QTest::addColumn<int>("length");
    QTest::addColumn<QByteArray>("alphabet");
    using R = PasswordRecipe;
    const QByteArray upper = "ABCDEFGHIJKLMNOPQRSTUVWXYZ", lower = "abcdefghijklmnopqrstuvwxyz", digits = "0123456789";
    QTest::newRow("default: letters and digits") << R::DefaultClasses << false << QByteArray() << 8
                                                 << upper + lower + digits;
    QTest::newRow("all four, longest") << R::AllClasses << false << QByteArray() << R::MaxLength
                                       << upper + lower + digits + R::defaultSymbols();
    // Four places for four classes: each class must take exactly one of them.
    QTest::newRow("shortest with all four") << R::AllClasses << false << QByteArray() << 4
                                            << upper + lower + digits + R::defaultSymbols();
    QTest::newRow("digits only") << int(R::Digits) << false << QByteArray() << 6 << digits;
    QTest::newRow("no look-alikes") << R::AllClasses << true << QByteArray("!|-") << 20
                                    << QByteArray("ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnpqrstuvwxyz23456789!-");
    // Of the symbols given, the first "!" stays and its repeat goes, then "#" and "$" follow in
    // the order they were typed.
    QTest::newRow("symbols cleaned: blanks, letters, kanji bytes and repeats go")
        << int(R::Symbols) << false << QByteArray("a !!\x88\x9f#9\t$") << 10 << QByteArray("!#$");
    // Two places cannot hold four classes. The password must still have the length asked for and
    // stay within the alphabet.
    QTest::newRow("more classes than characters") << R::AllClasses << false << QByteArray() << 2
                                                  << upper + lower + digits + R::defaultSymbols();
}

void TestPassword::recipe()
{
    QFETCH(int, classes);
    QFETCH(bool, noLookAlikes);
    QFETCH(QByteArray, symbols);
    QFETCH(int, length);
    QFETCH(QByteArray, alphabet);
    const PasswordRecipe r = recipeOf(classes, noLookAlikes, symbols);
    QCOMPARE(r.alphabet(), alphabet);
    PasswordGenerator generator;
    // The draw is random, so one password proves little; 200 make a missing class or a stray
    // character likely to show.
    for (int run = 0; run < 200; ++run) {
        const QByteArray password = generator.generate(r, length);
        QCOMPARE(password.size(), length);
        for (char c : password)
            QVERIFY2(alphabet.contains(c), password.constData());
        // Below four characters there may be no room for one of each class, so the check for
        // classes is left out.
        if (length < 4)
            continue;
        for (auto c : {PasswordRecipe::Upper, PasswordRecipe::Lower, PasswordRecipe::Digits, PasswordRecipe::Symbols}) {
            const QByteArray part = r.classChars(c);
            // A class that was not chosen gives no characters, and one that was chosen gives some,
            // so an empty part can be skipped below.
            QCOMPARE(part.isEmpty(), !(classes & c));
            if (!part.isEmpty())
                QVERIFY2(std::any_of(password.cbegin(), password.cend(), [&](char x) { return part.contains(x); }),
                         password.constData());
        }
    }
    // No length, or no character to draw from, gives an empty password. In the second call the
    // blank and the letters are cleaned from the symbols, and nothing is left.
    QVERIFY(generator.generate(r, 0).isEmpty());
    QVERIFY(generator.generate(recipeOf(PasswordRecipe::Symbols, false, " ab"), 8).isEmpty());
}

// Many short passwords from every class: none misses a class, and within a
// class every character is as likely as the others, at every position (a
// chi-square test; the limit is far in the tail, so it does not flake).
void TestPassword::noClassMissingAndNoBias()
{
    const PasswordRecipe r = recipeOf(PasswordRecipe::AllClasses);
    const int length = 6, runs = 30000;
    PasswordGenerator generator;
    // Counts by character and then by position. QHash creates a missing entry with all six
    // counters at zero, so a character that was never drawn counts as 0.
    QHash<char, std::array<int, length>> counts;
    for (int run = 0; run < runs; ++run) {
        const QByteArray p = generator.generate(r, length);
        for (int i = 0; i < length; ++i)
            ++counts[p[i]][size_t(i)];
    }
    for (auto c : {PasswordRecipe::Upper, PasswordRecipe::Lower, PasswordRecipe::Digits, PasswordRecipe::Symbols}) {
        const QByteArray part = r.classChars(c);
        for (int i = 0; i < length; ++i) {
            double total = 0;
            for (char x : part)
                total += counts[x][size_t(i)];
            // Which class lands on a position varies from run to run, so the expected count comes
            // from the class's own total there and not from the number of runs.
            const double expected = total / double(part.size());
            double chi = 0;
            for (char x : part)
                chi += std::pow(counts[x][size_t(i)] - expected, 2) / expected;
            const int freedom = int(part.size()) - 1;
            // A chi-square value has its degrees of freedom f as mean and 2f as variance, so the
            // limit is eight standard deviations above the mean: about 42.9 for the ten digits (f
            // = 9) and 81.6 for 26 letters (f = 25).
            QVERIFY2(chi < freedom + 8 * std::sqrt(2.0 * freedom),
                     qPrintable(QStringLiteral("class %1 position %2: chi-square %3").arg(int(c)).arg(i).arg(chi)));
        }
    }
}

void TestPassword::uniformThrowsAwayTheTop()
{
    std::deque<uint32_t> draws;
    // The generator takes its random numbers from this list, which makes the draw predictable.
    // front() on an empty deque is undefined, so a list must hold as many numbers as the call will
    // use.
    PasswordGenerator g([&] {
        const uint32_t r = draws.front();
        draws.pop_front();
        return r;
    });
    // For 3 the top number 2^32-1 is past the last whole multiple (2^32-1 = 3 * 1431655765).
    draws = {0xffffffffu, 0xfffffffeu};
    // 2^32-1 is thrown away and the next number is taken, giving 2. The empty list afterwards
    // shows that both were used.
    QCOMPARE(g.uniform(3), 0xfffffffeu % 3);
    QVERIFY(draws.empty());
    // A power of two throws nothing away.
    draws = {0xffffffffu};
    // 2^32 is a multiple of 64, so even the highest number is accepted, and its low six bits give
    // 63.
    QCOMPARE(g.uniform(64), 63u);
    // 62, today's letters and digits: 2^32 mod 62 = 4 numbers are too many.
    draws = {0xfffffffcu, 0xfffffffbu};
    // These are the two numbers at the limit: 0xfffffffc = 62 * 69273666 is the lowest one
    // refused, and 0xfffffffb the highest one accepted, giving 61.
    QCOMPARE(g.uniform(62), 0xfffffffbu % 62);
    QVERIFY(draws.empty());
}

void TestPassword::settingsInTheFile_data()
{
    // PwKind is one number: the classes are added up in the low bits (symbols are 8, the default
    // three 7, all four 15), and 16 stands for leaving out look-alikes. So 31 is 15 + 16.
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<int>("classes");
    QTest::addColumn<bool>("noLookAlikes");
    QTest::addColumn<QByteArray>("symbols");
    QTest::addColumn<QByteArray>("written");  // the keys written back, in "Config"
    using R = PasswordRecipe;
    QTest::newRow("older file: letters and digits, nothing written")
        << QByteArray("[Config]\r\nKeta=12\r\n") << R::DefaultClasses << false << R::defaultSymbols() << QByteArray();
    QTest::newRow("all four, look-alikes out")
        << QByteArray("[Config]\r\nPwKind=31\r\n") << R::AllClasses << true << R::defaultSymbols()
        << QByteArray("PwKind=31");
    // The repeated "@", the blank and the letter are dropped on reading, and the cleaned set is
    // what gets written back.
    QTest::newRow("own symbols")
        << QByteArray("[Config]\r\nPwKind=8\r\nPwSymbols=@@-_ x\r\n") << int(R::Symbols) << false << QByteArray("@-_")
        << QByteArray("PwKind=8|PwSymbols=@-_");
    // 16 carries the look-alike setting but no class. The default classes step in and the setting
    // is kept, so 7 + 16 = 23 is written.
    QTest::newRow("no class named: the default")
        << QByteArray("[Config]\r\nPwKind=16\r\n") << R::DefaultClasses << true << R::defaultSymbols()
        << QByteArray("PwKind=23");
    QTest::newRow("not a number") << QByteArray("[Config]\r\nPwKind=abc\r\n") << R::DefaultClasses << false
                                  << R::defaultSymbols() << QByteArray();
    // "abc" has no mark left after cleaning. The default set takes its place and, being the
    // default, is not written.
    QTest::newRow("no mark in the set: the default set")
        << QByteArray("[Config]\r\nPwSymbols=abc\r\n") << R::DefaultClasses << false << R::defaultSymbols()
        << QByteArray();
}

void TestPassword::settingsInTheFile()
{
    QFETCH(QByteArray, ini);
    QFETCH(int, classes);
    QFETCH(bool, noLookAlikes);
    QFETCH(QByteArray, symbols);
    QFETCH(QByteArray, written);
    QTemporaryDir dir;
    auto store = storeOf(dir, QStringLiteral("v.ini"), ini);
    QVERIFY(store);
    PasswordRecipe r;
    r.read(*store);
    QCOMPARE(r.classes, classes);
    QCOMPARE(r.noLookAlikes, noLookAlikes);
    QCOMPARE(r.symbols, symbols);

    // Written to an empty store, so the keys found there come from write() and not from the file
    // that was read.
    auto out = memoryStore();
    r.write(*out);
    QByteArrayList keys;
    // The byte 0x01 is the answer for a key that is absent, which tells it from a key with an
    // empty value. The parentheses around '=' + v matter: key + '=' alone would move the pointer
    // instead of joining text.
    for (const char *key : {"PwKind", "PwSymbols"})
        if (const QByteArray v = out->readString("Config", key, QByteArray("\x01")); v != "\x01")
            keys << key + ('=' + v);
    QCOMPARE(keys.join('|'), written);
    // A setting back at its default removes its key.
    store->writeString("Config", "PwKind", "31");
    // PwKind is 31 in the store at this point, so a write() that merely passed over default values
    // would leave the old number standing.
    PasswordRecipe().write(*store);
    QCOMPARE(store->readString("Config", "PwKind", "none"), QByteArray("none"));
    PasswordRecipe again;
    r.write(*out);
    again.read(*out);
    // Holds for default settings too: they leave no keys, and reading a store without keys gives
    // the defaults.
    QCOMPARE(again, r);
}

// Both estimates are tested with these rows, so a new row has to hold for each. The two levels are
// bounds, and where they are equal the verdict must be exact.
void TestPassword::strength_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QStringList>("userWords");
    QTest::addColumn<Level>("atLeast");
    QTest::addColumn<Level>("atMost");
    QTest::newRow("empty") << QString() << QStringList() << Level::Empty << Level::Empty;
    QTest::newRow("common word") << QStringLiteral("password") << QStringList() << Level::VeryWeak << Level::VeryWeak;
    QTest::newRow("digits in a row") << QStringLiteral("12345678") << QStringList() << Level::VeryWeak << Level::VeryWeak;
    QTest::newRow("keyboard and a year") << QStringLiteral("qwerty2024") << QStringList() << Level::VeryWeak
                                         << Level::Weak;
    QTest::newRow("the user's own name") << QStringLiteral("yamada.taro") << QStringList{QStringLiteral("yamada.taro")}
                                         << Level::VeryWeak << Level::VeryWeak;
    QTest::newRow("eight random letters and digits") << QStringLiteral("q7Rk2mXa") << QStringList() << Level::Fair
                                                     << Level::Fair;
    QTest::newRow("twelve random of all kinds") << QStringLiteral("x#9Lq$2v&Tz!") << QStringList() << Level::Strong
                                                << Level::VeryStrong;
    QTest::newRow("twenty random of all kinds") << QStringLiteral("G7%kq!2Zr^8w@Lm4#Tx9") << QStringList()
                                                << Level::VeryStrong << Level::VeryStrong;
}

void TestPassword::strength()
{
    QFETCH(QString, password);
    QFETCH(QStringList, userWords);
    QFETCH(Level, atLeast);
    QFETCH(Level, atMost);
    const PasswordStrength::Estimate e = PasswordStrength::estimate(password, userWords);
    // The comparison relies on Level being declared from weakest to strongest.
    QVERIFY2(e.level >= atLeast && e.level <= atMost, qPrintable(QStringLiteral("%1 bits").arg(e.bits)));
    // The level has to agree with the bits reported. Zero is passed for the empty password alone;
    // a non-empty one rated at 0 bits is raised to 0.1 so that it is not taken for Empty.
    QCOMPARE(e.level, PasswordStrength::levelOf(password.isEmpty() ? 0 : qMax(e.bits, 0.1)));
}

// The stand-in estimate where zxcvbn is missing: the same verdicts for the clear cases.
void TestPassword::plainStrength_data() { strength_data(); }

// Calls the plain estimate directly, so it is tested in builds that have zxcvbn as well.
void TestPassword::plainStrength()
{
    QFETCH(QString, password);
    QFETCH(QStringList, userWords);
    QFETCH(Level, atLeast);
    QFETCH(Level, atMost);
    const PasswordStrength::Estimate e = PasswordStrength::plainEstimate(password, userWords);
    QVERIFY2(e.level >= atLeast && e.level <= atMost, qPrintable(QStringLiteral("%1 bits").arg(e.bits)));
}

void TestPassword::check()
{
    AccountBook book;
    // Tab 1: a strong one, a weak one, two rows sharing a password, the user
    // ID as password, an empty row, a row without password.
    book.setRows(0, {
                        AccountEntry{"bank", "taro", "x#9Lq$2v&Tz!", "https://bank.example"},
                        AccountEntry{"shop", "taro", "password", ""},
                        AccountEntry{"mail", "taro", "G7%kq!2Zr^8w", ""},
                        AccountEntry{"chat", "hanako2024", "hanako2024", ""},
                        AccountEntry{},
                        AccountEntry{"\x8b\xe2\x8d\x73", "taro", "", ""},
                    });
    // Tab 2: the shared password again; tab 3: a row behind the rows shown.
    book.setRows(1, {AccountEntry{"game", "t", "G7%kq!2Zr^8w", ""}});
    book.setRows(2, {AccountEntry{"a", "", "", ""}, AccountEntry{"hidden", "", "1", ""}});
    // The numbers are the rows shown on each tab. The third tab shows one, so "hidden" with its
    // weak password is not reported; the second allows five but holds one, and the rest adds
    // nothing.
    const QList<PasswordFinding> found = checkPasswords(book, {6, 5, 1});
    using F = PasswordFinding;
    // Tabs count from 0 and rows from 1; the last number is how many other rows share the
    // password. "mail" and "game" find each other across tabs, so both have 1. The strong "bank"
    // and the blank fifth row give no finding, and sharing the user ID "taro" is none either. The
    // list is compared in order: by tab, then by row.
    const QList<PasswordFinding> expected = {
        {0, 2, "shop", F::Weak, 0},
        {0, 3, "mail", F::Reused, 1},
        {0, 4, "chat", F::Weak | F::SameAsUserId, 0},
        {0, 6, "\x8b\xe2\x8d\x73", F::Empty, 0},
        {1, 1, "game", F::Reused, 1},
        {2, 1, "a", F::Empty, 0},
    };
    QCOMPARE(found, expected);
}

QTEST_GUILESS_MAIN(TestPassword)
#include "tst_password.moc"
