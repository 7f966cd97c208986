// Comma text of code page 932 bytes: join quoting, split separators, round trip.
#include "CommaText.h"

#include <QRandomGenerator>
#include <QtTest>

using Items = QList<QByteArray>;

// 銀行　本店 in code page 932: the full-width space 0x81 0x40 is no blank.
static const QByteArray bank("\x8b\xe2\x8d\x73\x81\x40\x96\x7b\x93\x58");

// Checks joinCommaText and splitCommaText, first on fixed rows and then on random items. Joining
// puts an item in quotes when it holds a blank, a low control byte, a comma or a quote, and
// doubles the quotes inside. Splitting also accepts looser text, such as blanks as separators, so
// split_data holds texts that join would not write.
class TestCommaText : public QObject {
    Q_OBJECT
private slots:
    void entryRows_data();
    void entryRows();
    void join_data();
    void join();
    void split_data();
    void split();
    void roundTripRandomItems();
};

// Five items joined, and the four items a split gives back.
void TestCommaText::entryRows_data()
{
    QTest::addColumn<Items>("items");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<Items>("split");
    // The text ends after a comma, and nothing after the last comma means no item. The fifth,
    // empty item is therefore lost and four come back.
    QTest::newRow("empty middle") << Items{"a", "b", "", "d", ""} << QByteArray("a,b,,d,") << Items{"a", "b", "", "d"};
    QTest::newRow("all empty") << Items{"", "", "", "", ""} << QByteArray(",,,,") << Items{"", "", "", ""};
    QTest::newRow("space quoted") << Items{"my bank", "u1", "", "", ""} << QByteArray("\"my bank\",u1,,,")
                                  << Items{"my bank", "u1", "", ""};
    QTest::newRow("comma quoted") << Items{"a,b", "x", "", "", ""} << QByteArray("\"a,b\",x,,,")
                                  << Items{"a,b", "x", "", ""};
    QTest::newRow("quote doubled") << Items{"a\"b", "x", "", "", ""} << QByteArray("\"a\"\"b\",x,,,")
                                   << Items{"a\"b", "x", "", ""};
    // Neither 0x81 nor 0x40 is a blank, comma or quote, so the item stays bare.
    QTest::newRow("full-width space not quoted") << Items{bank, "x", "", "", ""} << (bank + ",x,,,")
                                                 << Items{bank, "x", "", ""};
}

void TestCommaText::entryRows()
{
    QFETCH(Items, items);
    QFETCH(QByteArray, text);
    QFETCH(Items, split);
    QCOMPARE(joinCommaText(items), text);
    QCOMPARE(splitCommaText(text), split);
}

void TestCommaText::join_data()
{
    QTest::addColumn<Items>("items");
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("no items") << Items{} << QByteArray();
    // A lone empty item needs the quotes, because an empty text already stands for no items at
    // all.
    QTest::newRow("one empty item") << Items{""} << QByteArray("\"\"");
    QTest::newRow("two empty items") << Items{"", ""} << QByteArray(",");
    QTest::newRow("tab quoted") << Items{"a\tb"} << QByteArray("\"a\tb\"");
    QTest::newRow("byte 1 quoted") << Items{"\x01"} << QByteArray("\"\x01\"");
    QTest::newRow("DEL not quoted") << Items{"a\x7f"} << QByteArray("a\x7f");
    // A trail byte is never special; a blank, quote or comma after a lead byte
    // is no trail byte (no double-byte character holds one).
    QTest::newRow("trail byte not special") << Items{"\x81\x5c\x81\x7c"} << QByteArray("\x81\x5c\x81\x7c");
    // The item is 0x81, quote, blank, quote. Its blank asks for quoting, and both inner quotes are
    // doubled, the one behind the lead byte too; left single, it would end the item early when
    // read.
    QTest::newRow("quote after a lead byte doubled") << Items{"\x81\x22 \""} << QByteArray("\"\x81\"\" \"\"\"");
    QTest::newRow("stray lead byte before the comma") << Items{"abc\x81", "x"} << QByteArray("abc\x81,x");
    // The closing quote follows a stray lead byte and must still be written and read as a quote.
    QTest::newRow("stray lead byte before the closing quote") << Items{"a b\x81", "x"} << QByteArray("\"a b\x81\",x");
}

void TestCommaText::join()
{
    QFETCH(Items, items);
    QFETCH(QByteArray, text);
    QCOMPARE(joinCommaText(items), text);
}

void TestCommaText::split_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<Items>("items");
    QTest::newRow("empty") << QByteArray() << Items{};
    QTest::newRow("blanks only") << QByteArray(" \t ") << Items{};
    QTest::newRow("space separates") << QByteArray("a b,c") << Items{"a", "b", "c"};
    // Blanks next to a comma belong to that separator and add no empty items, unlike two commas in
    // a row.
    QTest::newRow("blanks around commas") << QByteArray("  a , b ,c") << Items{"a", "b", "c"};
    QTest::newRow("leading comma") << QByteArray(",a") << Items{"", "a"};
    QTest::newRow("last comma adds nothing") << QByteArray("a,") << Items{"a"};
    QTest::newRow("two commas") << QByteArray("a,,b") << Items{"a", "", "b"};
    QTest::newRow("empty quotes") << QByteArray("\"\"") << Items{""};
    // The closing quote ends the item, so "b" starts a new one although no comma stands between
    // them.
    QTest::newRow("text after closing quote") << QByteArray("\"a\"b,c") << Items{"a", "b", "c"};
    QTest::newRow("unclosed quote takes the rest") << QByteArray("x,\"a,b \"\" c") << Items{"x", "a,b \" c"};
    QTest::newRow("lone quote") << QByteArray("\"") << Items{""};
    // The length is given because the constructor would otherwise stop at the NUL itself, and the
    // bytes behind it would never reach the split.
    QTest::newRow("NUL ends the text") << QByteArray("a,b\0,c", 6) << Items{"a", "b"};
    QTest::newRow("full-width space joins") << QByteArray("\x81\x40 a") << Items{"\x81\x40", "a"};
    QTest::newRow("comma after a lead byte separates") << QByteArray("\x81,b,c") << Items{"\x81", "b", "c"};
    // The two quotes after 0x81 are one doubled quote, not the end. The item stays open, so the
    // comma and "c" belong to it.
    QTest::newRow("quote after a lead byte in quotes") << QByteArray("\"\x81\"\",c") << Items{"\x81\",c"};
    QTest::newRow("trail byte kept") << QByteArray("\x81\x7c,\"\x81\x5c\"") << Items{"\x81\x7c", "\x81\x5c"};
}

void TestCommaText::split()
{
    QFETCH(QByteArray, text);
    QFETCH(Items, items);
    QCOMPARE(splitCommaText(text), items);
}

// Any items without a NUL come back from join and split, less an empty last
// item: also values with a stray lead byte, as a hand-edited file may hold.
void TestCommaText::roundTripRandomItems()
{
    // A fixed seed repeats the same items in each run, so a failing round can be reproduced.
    QRandomGenerator rng(932);
    // Besides separators and control bytes this holds 0x81, 0x9f, 0xe0 and 0xfc, the ends of the
    // two lead byte ranges.
    const QByteArray specials(" ,\"\t\x01\x1f\x81\x9f\xe0\xfc", 10);
    for (int round = 0; round < 20000; ++round) {
        Items items;
        const int count = rng.bounded(7);
        for (int n = 0; n < count; ++n) {
            QByteArray item;
            const int length = rng.bounded(9);
            for (int j = 0; j < length; ++j) {
                // Favour the bytes the rules care about.
                const char c = rng.bounded(3) == 0 ? specials[rng.bounded(specials.size())]
                                                   : char(1 + rng.bounded(255));
                // About one byte in three is drawn from the specials, the others from 1 to 255.
                // Zero is left out because a NUL ends the text.
                item += c;
            }
            items.append(item);
        }
        const QByteArray text = joinCommaText(items);
        Items expected = items;
        // Only one empty item is lost: "a", "", "" is written as "a,," and read as "a", "". A
        // single empty item is written as two quotes and comes back, hence the size test.
        if (expected.size() > 1 && expected.back().isEmpty())
            expected.removeLast();
        const Items got = splitCommaText(text);
        if (got != expected) {
            // Shown in hex because the random bytes are mostly not printable; the round number and
            // the seed lead back to the items.
            QFAIL(qPrintable(QStringLiteral("round %1: text %2").arg(round).arg(QString::fromLatin1(text.toHex(' ')))));
        }
    }
}

QTEST_GUILESS_MAIN(TestCommaText)
#include "tst_commatext.moc"
