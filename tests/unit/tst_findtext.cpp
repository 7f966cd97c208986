// Finding accounts: the matching rule and the walk through the tabs;
// the clipboard delay as read from the configuration.
#include <QTemporaryDir>
#include <QtTest>

#include "ClipboardSeconds.h"
#include "FindText.h"
#include "TestFiles.h"

// Checks three separate pieces: the rule that decides whether a text contains the searched one,
// the order in which tabs and rows are visited, and the reading and writing of the ClipSec value.
// Qt Test pairs a slot with the one of the same name ending in _data and runs it once per row
// added there. textsFollowTheBook() has no such table: it takes one FindTexts object through a
// series of book changes, so its steps depend on their order.
class TestFindText : public QObject {
    Q_OBJECT
private slots:
    void matching_data();
    void matching();
    void walk_data();
    void walk();
    void textsFollowTheBook();
    void clipboardSeconds_data();
    void clipboardSeconds();
};

void TestFindText::matching_data()
{
    // QFETCH in matching() looks the columns up by these names and types, so a change here has to
    // be made there too.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("needle");
    QTest::addColumn<bool>("expected");
    QTest::newRow("plain") << QStringLiteral("alice") << QStringLiteral("lic") << true;
    QTest::newRow("ascii case") << QStringLiteral("My Bank") << QStringLiteral("mY bAN") << true;
    QTest::newRow("full-width text, half-width needle") << u"ＡＬＩＣＥ１２"_qs << QStringLiteral("alice12") << true;
    // The needle has to match the first four characters, bob9, so the folding must apply to the
    // needle as well as to the text.
    QTest::newRow("half-width text, full-width needle") << QStringLiteral("bob99") << u"ＢＯｂ９"_qs << true;
    QTest::newRow("full-width lower and upper") << u"ｂａｎｋ"_qs << u"ＢＡＮＫ"_qs << true;
    QTest::newRow("japanese") << u"銀行口座"_qs << u"行口"_qs << true;
    QTest::newRow("kana kept apart") << u"カード"_qs << u"かーど"_qs << false;
    QTest::newRow("half-width kana apart") << u"ｶｰﾄﾞ"_qs << u"カード"_qs << false;
    QTest::newRow("full-width symbol not folded") << u"a＠b"_qs << QStringLiteral("a@b") << false;
    // A search with Qt::CaseInsensitive would match this pair, so it cannot replace the rule
    // tested here.
    QTest::newRow("non-ascii case not folded") << u"É"_qs << u"é"_qs << false;
    QTest::newRow("absent") << QStringLiteral("alice") << QStringLiteral("bob") << false;
    QTest::newRow("longer needle") << QStringLiteral("al") << QStringLiteral("alice") << false;
    // QString::contains() is true for an empty needle, so the rule needs a check of its own.
    QTest::newRow("empty needle") << QStringLiteral("alice") << QString() << false;
    QTest::newRow("empty text") << QString() << QStringLiteral("a") << false;
}

void TestFindText::matching()
{
    QFETCH(QString, text);
    QFETCH(QString, needle);
    QFETCH(bool, expected);
    QCOMPARE(containsFindText(text, needle), expected);
}

using Places = QList<FindPlace>;
Q_DECLARE_METATYPE(FindPlace)

void TestFindText::walk_data()
{
    // Tabs of 3, 2 and 4 rows; the matching rows are listed.
    QTest::addColumn<Places>("hits");
    QTest::addColumn<FindPlace>("from");
    QTest::addColumn<bool>("forward");
    QTest::addColumn<int>("tab");  // -1: nothing found
    QTest::addColumn<int>("row");
    // Tabs count from 0 and rows from 1: {2, 3} is the third of the four rows in the last tab.
    const Places spread{{0, 2}, {2, 3}};
    QTest::newRow("next in the same tab") << spread << FindPlace{0, 1} << true << 0 << 2;
    QTest::newRow("on into a later tab") << spread << FindPlace{0, 2} << true << 2 << 3;
    QTest::newRow("wraps from tab 3 to tab 1") << spread << FindPlace{2, 3} << true << 0 << 2;
    QTest::newRow("previous in an earlier tab") << spread << FindPlace{2, 1} << false << 0 << 2;
    QTest::newRow("previous wraps back to tab 3") << spread << FindPlace{0, 1} << false << 2 << 3;
    QTest::newRow("previous in the same tab") << spread << FindPlace{2, 4} << false << 2 << 3;
    // The starting row counts too, but last: with a single hit on it, the walk goes all the way
    // round and comes back.
    QTest::newRow("only the selected row") << Places{{1, 2}} << FindPlace{1, 2} << true << 1 << 2;
    QTest::newRow("only the selected row, backwards") << Places{{1, 2}} << FindPlace{1, 2} << false << 1 << 2;
    QTest::newRow("none") << Places{} << FindPlace{1, 1} << true << -1 << 0;
    QTest::newRow("none, backwards") << Places{} << FindPlace{1, 1} << false << -1 << 0;
    // A selected row below the last searchable row (a raised row count).
    QTest::newRow("from beyond the rows") << Places{{1, 1}} << FindPlace{0, 9} << true << 1 << 1;
    // Tab 0 has 3 rows, so going back from row 9 must begin at row 3; a question about rows 8 to 4
    // would fail the range check in walk().
    QTest::newRow("from beyond, backwards") << Places{{0, 3}} << FindPlace{0, 9} << false << 0 << 3;
}

void TestFindText::walk()
{
    QFETCH(Places, hits);
    QFETCH(FindPlace, from);
    QFETCH(bool, forward);
    QFETCH(int, tab);
    QFETCH(int, row);
    const std::array<int, AccountBook::TabCount> rows = {3, 2, 4};
    QList<FindPlace> asked;
    // The predicate notes the place before it answers, so the checks below can judge the path
    // taken as well as the result.
    const auto found = findNextPlace(rows, from, forward, [&](int t, int r) {
        asked.append({t, r});
        return hits.contains(FindPlace{t, r});
    });
    if (tab < 0) {
        QVERIFY(!found);
        QCOMPARE(asked.size(), 9);  // every row once
    } else {
        // QVERIFY leaves the function when it fails, so an empty result is not dereferenced below.
        QVERIFY(found);
        QCOMPARE(found->tab, tab);
        QCOMPARE(found->row, row);
    }
    for (const FindPlace &p : asked) {
        QVERIFY(p.tab >= 0 && p.tab < 3);
        QVERIFY(p.row >= 1 && p.row <= rows[p.tab]);
    }
}

// The decoded texts are kept between searches, and any change of the book
// is seen at the next one; the password is never searched.
void TestFindText::textsFollowTheBook()
{
    static int decodes = 0;
    // The static counter is initialised once per process, so a repeated run of this slot needs the
    // reset.
    decodes = 0;
    FindTexts texts([](const QByteArray &bytes) {
        ++decodes;
        return QString::fromLatin1(bytes);
    });
    AccountBook book;
    book.setEntry(0, 1, {"Bank", "yamada", "secret", "https://bank.example/"});
    book.setEntry(1, 2, {"Shop", "", "", ""});
    const QString bank = foldedFindText(QStringLiteral("ＢＡＮＫ"));
    QVERIFY(texts.rowMatches(book, 0, 1, bank));
    QVERIFY(!texts.rowMatches(book, 0, 1, foldedFindText(QStringLiteral("secret"))));
    QVERIFY(!texts.rowMatches(book, 0, 1, QString()));
    QVERIFY(!texts.rowMatches(book, 0, 2, bank));  // no entry
    QVERIFY(texts.rowMatches(book, 1, 2, foldedFindText(QStringLiteral("shop"))));
    // Taken after rows of both filled tabs have been searched, so what the loop asks for has been
    // decoded already.
    const int first = decodes;
    // The same row is searched each time; asking for yamada instead of Bank shows that a new
    // needle needs no new decoding.
    for (int i = 0; i < AccountBook::TabCount; ++i) QVERIFY(texts.rowMatches(book, 0, 1, foldedFindText(QStringLiteral("yamada"))));
    QCOMPARE(decodes, first);  // nothing decoded again

    // A changed entry, a copied book, a moved row: each seen.
    book.setEntry(0, 1, {"Bank", "suzuki", "secret", "https://bank.example/"});
    QVERIFY(!texts.rowMatches(book, 0, 1, foldedFindText(QStringLiteral("yamada"))));
    QVERIFY(texts.rowMatches(book, 0, 1, foldedFindText(QStringLiteral("suzuki"))));
    // This book has an entry at the same tab and row, so kept texts must be told apart by book and
    // not just by place.
    AccountBook other;
    other.setEntry(0, 1, {"Post", "", "", ""});
    QVERIFY(!texts.rowMatches(other, 0, 1, bank));
    QVERIFY(texts.rowMatches(book, 0, 1, bank));
    // Bank moves from row 1 to row 2 although no entry is set, so the move itself has to count as
    // a change.
    book.insertEmptyRow(0, 1);
    QVERIFY(!texts.rowMatches(book, 0, 1, bank));
    QVERIFY(texts.rowMatches(book, 0, 2, bank));
}

void TestFindText::clipboardSeconds_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("expected");
    QTest::newRow("no key") << QByteArray("[Config]\r\nKeta=8\r\n") << 30;
    QTest::newRow("no file section") << QByteArray() << 30;
    QTest::newRow("two") << QByteArray("[Config]\r\nClipSec=2\r\n") << 2;
    QTest::newRow("never") << QByteArray("[Config]\r\nClipSec=0\r\n") << 0;
    // A key that is present but holds no number gives 0; the default of 30 is for a missing key.
    QTest::newRow("not an integer") << QByteArray("[Config]\r\nClipSec=abc\r\n") << 0;
    QTest::newRow("empty") << QByteArray("[Config]\r\nClipSec=\r\n") << 0;
    QTest::newRow("negative") << QByteArray("[Config]\r\nClipSec=-5\r\n") << 0;
    QTest::newRow("key case") << QByteArray("[config]\r\nclipsec=7\r\n") << 7;
    // The $ marks hexadecimal, so $10 is 1 * 16 + 0 = 16.
    QTest::newRow("hex like the other keys") << QByteArray("[Config]\r\nClipSec=$10\r\n") << 16;
}

void TestFindText::clipboardSeconds()
{
    QFETCH(QByteArray, file);
    QFETCH(int, expected);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("v.ini"));
    // For the row with no data, no file is written, and the store has to cope with a path that
    // does not exist.
    if (!file.isEmpty()) QVERIFY(writeAll(path, file));
    auto ini = SectionStore::create(path);
    QVERIFY(ini);
    QCOMPARE(readClipboardSeconds(*ini), expected);
    // Written back as read; a negative value never reaches the file.
    writeClipboardSeconds(*ini, -3);
    QCOMPARE(ini->readString("Config", "ClipSec", "?"), QByteArray("0"));
    // Where the key was missing, this stores the default itself, and 30 must then come back from a
    // key that exists.
    writeClipboardSeconds(*ini, expected);
    QCOMPARE(readClipboardSeconds(*ini), expected);
    ini->writeOnDestroy = false;
}

QTEST_GUILESS_MAIN(TestFindText)
#include "tst_findtext.moc"
