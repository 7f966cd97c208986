// parseLeadingInt, isBlank, trimming, the number-list readers and the tick source.
#include "Util.h"

#include <QtTest>

// Most tests are pairs: the _data function fills a table and its partner runs once per row. Some
// slots share their name with the function they test, so those calls need the leading "::" to
// reach the global function and not the slot itself. The last three tests call the functions
// directly, because they follow a cursor, a length limit or the clock.
class TestUtil : public QObject {
    Q_OBJECT
private slots:
    void parseLeadingInt_data();
    void parseLeadingInt();
    void isBlank_data();
    void isBlank();
    void trim_data();
    void trim();
    void numberList_data();
    void numberList();
    void numberListCursorStopsAtColon();
    void cutNumberList();
    void tickSource();
};

void TestUtil::parseLeadingInt_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("expected");
    QTest::newRow("empty") << QByteArray() << 0;
    QTest::newRow("word") << QByteArray("abc") << 0;
    QTest::newRow("plain") << QByteArray("680") << 680;
    QTest::newRow("stops at non-digit") << QByteArray("12x34") << 12;
    QTest::newRow("spaces and tabs skipped") << QByteArray(" \t 42") << 42;
    QTest::newRow("minus") << QByteArray("-7,3") << -7;
    QTest::newRow("plus") << QByteArray("+5") << 5;
    QTest::newRow("lone minus") << QByteArray("-") << 0;
    QTest::newRow("lone plus") << QByteArray("+x") << 0;
    // Blanks are skipped before a sign but not after it; a sign without a digit right behind it
    // gives 0.
    QTest::newRow("space after sign") << QByteArray("- 5") << 0;
    QTest::newRow("two signs") << QByteArray("--5") << 0;
    QTest::newRow("line break not skipped") << QByteArray("\n5") << 0;
    QTest::newRow("max") << QByteArray("2147483647") << 2147483647;
    // The value wraps modulo 2^32: 2147483648 is 2^31, whose bit pattern as an int is the lowest
    // value. In the next row 4294967301 - 4294967296 leaves 5.
    QTest::newRow("wraps past max") << QByteArray("2147483648") << int(0x80000000u);
    QTest::newRow("wraps past 2^32") << QByteArray("4294967301") << 5;
    // Negating 0x80000000 in 32 bits gives the same pattern, so the true minimum comes out right.
    QTest::newRow("min") << QByteArray("-2147483648") << int(0x80000000u);
}

void TestUtil::parseLeadingInt()
{
    QFETCH(QByteArray, text);
    QFETCH(int, expected);
    QCOMPARE(::parseLeadingInt(text), expected);
}

void TestUtil::isBlank_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("expected");
    QTest::newRow("empty") << QByteArray() << true;
    QTest::newRow("spaces") << QByteArray("   ") << true;
    // Narrower than the other helpers: parseLeadingInt skips tabs and trimBytes removes them, but
    // here a tab makes the text non-blank.
    QTest::newRow("tab is content") << QByteArray(" \t ") << false;
    QTest::newRow("full-width space is content") << QByteArray("\x81\x40") << false;
    QTest::newRow("text") << QByteArray(" a ") << false;
}

void TestUtil::isBlank()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, expected);
    QCOMPARE(::isBlank(text), expected);
}

void TestUtil::trim_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("both");
    QTest::addColumn<QByteArray>("right");
    QTest::newRow("empty") << QByteArray() << QByteArray() << QByteArray();
    // Bytes up to 32 go from the ends, control bytes included, while the space between a and b
    // stays. trimRightBytes leaves the leading ones alone.
    QTest::newRow("controls") << QByteArray("\x01 \ta b\t\x1f ") << QByteArray("a b") << QByteArray("\x01 \ta b");
    QTest::newRow("only blanks") << QByteArray(" \r\n ") << QByteArray() << QByteArray();
    // 0x81 0x40 is a full-width space: its bytes are above 32, so it stays.
    QTest::newRow("full-width space stays") << QByteArray("\x81\x40 ") << QByteArray("\x81\x40") << QByteArray("\x81\x40");
    QTest::newRow("DEL stays") << QByteArray("a\x7f") << QByteArray("a\x7f") << QByteArray("a\x7f");
}

void TestUtil::trim()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, both);
    QFETCH(QByteArray, right);
    QCOMPARE(trimBytes(text), both);
    QCOMPARE(trimRightBytes(text), right);
}

// calls: "I" nextIntOrZero, "S" nextSize, after parseLeadingInt of the start.
void TestUtil::numberList_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("calls");
    QTest::addColumn<QList<int>>("expected");  // first: parseLeadingInt
    QTest::newRow("main default") << QByteArray("9,9,680,380") << QByteArray("ISSSSII")
                                  << QList<int>{9, 9, 680, 380, 64, 64, 0, 0};
    QTest::newRow("negatives") << QByteArray("-5,-3,-700") << QByteArray("IS") << QList<int>{-5, -3, 64};
    // 6 is the smallest size accepted; 5 is replaced by 64, as is the negative size in the row
    // above.
    QTest::newRow("size below 6") << QByteArray("1,5,6") << QByteArray("SS") << QList<int>{1, 64, 6};
    QTest::newRow("spaces step like commas") << QByteArray("1 2  3") << QByteArray("II") << QList<int>{1, 2, 3};
    QTest::newRow("tab is not a stop") << QByteArray("1\t2") << QByteArray("IS") << QList<int>{1, 2, 64};
    QTest::newRow("control byte stops") << QByteArray("1\x01,2") << QByteArray("IS") << QList<int>{1, 0, 64};
    // nextSize also passes a backslash and a double quote, so each S reaches the next number.
    QTest::newRow("size steps over colon") << QByteArray("1:20\\30\"40") << QByteArray("SSS")
                                           << QList<int>{1, 20, 30, 40};
    QTest::newRow("empty") << QByteArray() << QByteArray("IS") << QList<int>{0, 0, 64};
    // Where char is signed, 0x81 is negative, yet it must not be taken for a control byte below
    // the space.
    QTest::newRow("high bytes are not stops") << QByteArray("1\x81\x40 7") << QByteArray("I") << QList<int>{1, 7};
}

void TestUtil::numberList()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, calls);
    QFETCH(QList<int>, expected);
    // The cursor still points at the start of the text, so the first call steps past the number
    // already read here. Each row therefore expects one value more than it has calls.
    QList<int> got{::parseLeadingInt(text)};
    const char *cursor = text.constData();
    for (char call : calls)
        got.append(call == 'I' ? nextIntOrZero(cursor) : nextSize(cursor));
    QCOMPARE(got, expected);
}

void TestUtil::numberListCursorStopsAtColon()
{
    // Follows one cursor through both readers. It points into text, which must outlive it, and
    // relies on the NUL that QByteArray keeps after its data.
    const QByteArray text("1,2:30,40");
    const char *cursor = text.constData();
    QCOMPARE(nextIntOrZero(cursor), 2);
    // The colon blocks the way to 30, so the result is 0 and the cursor stays on the colon.
    QCOMPARE(nextIntOrZero(cursor), 0);
    QCOMPARE(*cursor, ':');
    QCOMPARE(nextIntOrZero(cursor), 0);  // stuck for good
    QCOMPARE(*cursor, ':');
    // nextSize takes the colon as the current number's end and goes on.
    QCOMPARE(nextSize(cursor), 40);
    // Nothing is left, so the fallback 64 comes back and the cursor rests on the closing NUL
    // instead of running past it.
    QCOMPARE(nextSize(cursor), 64);
    QCOMPARE(*cursor, '\0');
}

void TestUtil::cutNumberList()
{
    // 400 bytes, cut by length to 255; the shorter list below comes back unchanged.
    const QByteArray longList = QByteArray("1,").repeated(200);
    QCOMPARE(::cutNumberList(longList).size(), 255);
    QCOMPARE(::cutNumberList("1,2"), QByteArray("1,2"));
}

void TestUtil::tickSource()
{
    // A fixed value 16 below the 32-bit wrap, which shows that tickMs passes the full unsigned
    // range through.
    setTickSourceForTests([] { return 0xFFFFFFF0u; });
    QCOMPARE(tickMs(), 0xFFFFFFF0u);
    // An empty function brings back the real clock.
    setTickSourceForTests({});
    const uint32_t a = tickMs();
    // The lower bound of 15 ms leaves slack for a coarse clock, the upper one for a busy machine.
    // Unsigned subtraction survives a wrap in between: from 0xFFFFFFF0 to 4 is still 20.
    QTest::qSleep(20);
    const uint32_t b = tickMs();
    // The real clock again: it moves on, and wrapping arithmetic still counts the gap.
    QVERIFY(uint32_t(b - a) >= 15u);
    QVERIFY(uint32_t(b - a) < 5000u);
}

QTEST_GUILESS_MAIN(TestUtil)
#include "tst_util.moc"
