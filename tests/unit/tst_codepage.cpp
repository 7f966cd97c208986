// Code page 932 conversion: what goes in comes back, what cannot be held
// is refused, and nothing is dropped on the way.
#include <QTest>

#include "CodePage.h"

// Table-driven checks of the Platform conversions between QString and code page 932 bytes. Qt Test
// runs a slot once for each row that the function with the same name plus _data has added, and the
// slot fetches the columns by name. The encoder, the decoder, firstRefusedChar and isCodePageText
// are held against one another, so a change to one that the others do not follow shows as a
// failing row. The rows share no state and can run alone.
class TestCodePage : public QObject {
    Q_OBJECT
private slots:
    void roundTrip_data();
    void roundTrip();
    void classicPairs_data();
    void classicPairs();
    void refused_data();
    void refused();
    void decodeShowsBadBytes_data();
    void decodeShowsBadBytes();
    void wholeTextCheck_data();
    void wholeTextCheck();
};

void TestCodePage::roundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("ascii") << QStringLiteral("user@example.com") << QByteArray("user@example.com");
    // Two bytes for each of the four characters. The last two end in 0x5e and 0x75, which on their
    // own would be the ASCII '^' and 'u'.
    QTest::newRow("kana and kanji") << QStringLiteral("設定タブ") << QByteArray("\x90\xdd\x92\xe8\x83\x5e\x83\x75");
    QTest::newRow("half-width katakana") << QStringLiteral("ｱｲｳ") << QByteArray("\xb1\xb2\xb3");
    // The second byte of the first character equals an ASCII backslash, so code that looks at
    // single bytes would see a path separator or an escape here.
    QTest::newRow("trail byte 0x5C") << QStringLiteral("表示") << QByteArray("\x95\x5c\x8e\xa6");
    // Some Shift-JIS tables read 0x5C as the yen sign and 0x7E as an overline; here both must stay
    // plain ASCII in both directions.
    QTest::newRow("backslash and tilde") << QStringLiteral("C:\\dir~1") << QByteArray("C:\\dir~1");
    QTest::newRow("empty") << QString() << QByteArray();
}

void TestCodePage::roundTrip()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    // Filled beforehand so that the "empty" row shows that a successful call overwrites the
    // buffer.
    QByteArray out = "untouched";
    QVERIFY(Platform::toCodePage(text, &out));
    QCOMPARE(out, bytes);
    QCOMPARE(Platform::fromCodePage(bytes), text);
    // An empty string is the answer for "nothing refused".
    QCOMPARE(Platform::firstRefusedChar(text), QString());
}

// Linux input methods and Windows give some characters different code points;
// both forms must be taken and written as the Windows codes.
void TestCodePage::classicPairs_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("wave dash U+301C") << QStringLiteral("\u301C") << QByteArray("\x81\x60");
    // Shares 0x81 0x60 with the wave dash above. Decoding can give back only one of the two, which
    // is why these rows are not part of roundTrip.
    QTest::newRow("fullwidth tilde U+FF5E") << QStringLiteral("\uFF5E") << QByteArray("\x81\x60");
    QTest::newRow("em dash U+2014") << QStringLiteral("\u2014") << QByteArray("\x81\x5c");
    QTest::newRow("minus U+2212") << QStringLiteral("\u2212") << QByteArray("\x81\x7c");
    QTest::newRow("double bar U+2016") << QStringLiteral("\u2016") << QByteArray("\x81\x61");
    // In the Windows table this code and the next two belong to the full-width signs U+FFE0,
    // U+FFE1 and U+FFE2; the narrow signs must reach the same codes.
    QTest::newRow("cent") << QStringLiteral("\u00A2") << QByteArray("\x81\x91");
    QTest::newRow("pound") << QStringLiteral("\u00A3") << QByteArray("\x81\x92");
    QTest::newRow("not sign") << QStringLiteral("\u00AC") << QByteArray("\x81\xca");
    // The literal is cut before "20" because a hex escape swallows all hex digits that follow it.
    QTest::newRow("in a sentence") << QStringLiteral("10\u301C20\u2212") << QByteArray("10\x81\x60" "20\x81\x7c");
}

void TestCodePage::classicPairs()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QByteArray out;
    QVERIFY(Platform::toCodePage(text, &out));
    QCOMPARE(out, bytes);
    QCOMPARE(Platform::firstRefusedChar(text), QString());
    // Read back, the Windows form comes out, which encodes to the same bytes.
    QByteArray again;
    // Compares bytes, not text: U+301C goes out as 0x81 0x60 and comes back as U+FF5E, so the
    // strings differ.
    QVERIFY(Platform::toCodePage(Platform::fromCodePage(out), &again));
    QCOMPARE(again, bytes);
}

void TestCodePage::refused_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("first");
    // The emoji is a surrogate pair, and both halves must be reported together as one character.
    QTest::newRow("emoji") << QStringLiteral("ab\U0001F600cd") << QStringLiteral("\U0001F600");
    QTest::newRow("accented letter") << QStringLiteral("caf\u00E9") << QStringLiteral("\u00E9");
    QTest::newRow("first of two") << QStringLiteral("\u00E9\U0001F600") << QStringLiteral("\u00E9");
    QTest::newRow("hangul") << QStringLiteral("id\uD55C") << QStringLiteral("\uD55C");
    // Joined at run time because a string literal may not name a surrogate code point.
    QTest::newRow("lone surrogate") << QStringLiteral("a") + QChar(0xD800) << QString(QChar(0xD800));
    QTest::newRow("tab") << QStringLiteral("a\tb") << QStringLiteral("\t");
    QTest::newRow("line feed") << QStringLiteral("a\nb") << QStringLiteral("\n");
    QTest::newRow("carriage return") << QStringLiteral("\r") << QStringLiteral("\r");
    // A string holding one zero character has size 1, so it differs from the empty string that
    // means "nothing refused".
    QTest::newRow("zero") << QString(QChar(0)) << QString(QChar(0));
    QTest::newRow("delete") << QStringLiteral("x\x7F") << QStringLiteral("\x7F");
}

void TestCodePage::refused()
{
    QFETCH(QString, text);
    QFETCH(QString, first);
    QCOMPARE(Platform::firstRefusedChar(text), first);
    // For control characters only firstRefusedChar is asked, and nothing is claimed about the
    // encoder. The size test keeps surrogate pairs out of this group.
    const bool isControl = first.size() == 1 && (first.at(0).unicode() < 0x20 || first.at(0).unicode() == 0x7F);
    if (!isControl) {
        QByteArray out = "untouched";
        QVERIFY(!Platform::toCodePage(text, &out));
        // A refusal must leave the caller's buffer as it was, with no partly converted text in it.
        QCOMPARE(out, QByteArray("untouched"));
    }
}

void TestCodePage::decodeShowsBadBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("trailing lone lead byte") << QByteArray("ab\x82") << QStringLiteral("ab\uFFFD");
    QTest::newRow("only a lead byte") << QByteArray("\xe0") << QStringLiteral("\uFFFD");
    // A blank cannot be a second byte, so only the lead byte turns into U+FFFD and the blank
    // survives.
    QTest::newRow("lead byte before a blank") << QByteArray("\x82 x") << QStringLiteral("\uFFFD x");
    QTest::newRow("halved character after a whole one")
        << QByteArray("\x82\xa0\x82") << QStringLiteral("\u3042\uFFFD");
}

void TestCodePage::decodeShowsBadBytes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(Platform::fromCodePage(bytes), text);
}

// The check line by line must say what decoding the whole text says.
void TestCodePage::wholeTextCheck_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("clean");
    QTest::newRow("empty") << QByteArray() << true;
    QTest::newRow("ASCII lines") << QByteArray("[A1]\r\nName=x\r\n") << true;
    QTest::newRow("Japanese lines") << QByteArray("Name=\x8a\x79\x93\x56\r\nURL=\x82\xa0\r\n") << true;
    QTest::newRow("second byte in the ASCII range") << QByteArray("\x83\x41\x83\x5c\n") << true;
    QTest::newRow("half-width katakana") << QByteArray("\xb1\xb2\r\n") << true;
    QTest::newRow("no line break at the end") << QByteArray("a\r\n\x82\xa0") << true;
    // CR cannot be a second byte either. A check that took it as one would miss both the broken
    // character and the line end.
    QTest::newRow("lead byte before CR") << QByteArray("Name=\x82\r\nx\r\n") << false;
    QTest::newRow("lead byte before LF") << QByteArray("Name=\x82\nx") << false;
    QTest::newRow("lead byte at the end") << QByteArray("a\r\n\x82") << false;
    QTest::newRow("bad byte in a later line") << QByteArray("a\r\nb\r\n\x82\x20\r\n") << false;
    // 0xe9 is an accented letter in Latin-1 but a lead byte here, and the CR after it cannot
    // complete it.
    QTest::newRow("Latin-1 text") << QByteArray("Name=caf\xe9\r\n") << false;
    QTest::newRow("byte no character starts with") << QByteArray("a\xa0" "b\r\n") << false;
}

void TestCodePage::wholeTextCheck()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, clean);
    QCOMPARE(Platform::isCodePageText(bytes), clean);
    // No code page 932 character decodes to U+FFFD, so finding one in the decoded text means that
    // a byte was bad. This gives a second, independent answer to compare with the line check.
    QCOMPARE(!Platform::fromCodePage(bytes).contains(QChar::ReplacementCharacter), clean);
}

QTEST_GUILESS_MAIN(TestCodePage)
#include "tst_codepage.moc"
