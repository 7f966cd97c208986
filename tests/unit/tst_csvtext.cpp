// CSV text: the writer's quoting, the reader's records and line numbers, the
// UTF-8 check, the bounded read and the private safe write.
#include "CsvText.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

#include "TestFiles.h"

using Fields = QList<QByteArray>;
using Records = QList<Fields>;

class TestCsvText : public QObject {
    Q_OBJECT
private slots:
    void writeLine_data();
    void writeLine();
    void read_data();
    void read();
    void backslashEscapes();
    void roundTripRandomFields();
    void lineOfEveryRecordCountsBreaksInQuotes();
    void fieldsBeyondTheKeptOnesAreCounted();
    void utf8Check_data();
    void utf8Check();
    void boundedRead();
    void privateWrite();
    void privateWriteFailureKeepsOldFile();
    void privateWriteOnFullDisk();
};

// The writer puts quotes around every field, even an empty one, and ends the line with CR LF.
// Inside a field only the quote character changes, by being doubled.
void TestCsvText::writeLine_data()
{
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("plain") << QStringList{"a", "b"} << QByteArray("\"a\",\"b\"\r\n");
    QTest::newRow("empty fields") << QStringList{"", ""} << QByteArray("\"\",\"\"\r\n");
    QTest::newRow("comma") << QStringList{"a,b"} << QByteArray("\"a,b\"\r\n");
    QTest::newRow("quote doubled") << QStringList{"say \"hi\""} << QByteArray("\"say \"\"hi\"\"\"\r\n");
    // The break inside the field stays as it is; the quotes alone tell a reader that the record
    // goes on.
    QTest::newRow("line break kept inside quotes") << QStringList{"a\r\nb"} << QByteArray("\"a\r\nb\"\r\n");
    QTest::newRow("spaces kept") << QStringList{"   "} << QByteArray("\"   \"\r\n");
    // The expected bytes are spelled out, so the result is checked against fixed UTF-8 and not
    // against the same conversion that made the input.
    QTest::newRow("japanese as utf-8") << QStringList{QString::fromUtf8("銀行　本店")}
                                       << QByteArray("\"\xe9\x8a\x80\xe8\xa1\x8c\xe3\x80\x80\xe6\x9c\xac\xe5\xba\x97\"\r\n");
}

void TestCsvText::writeLine()
{
    QFETCH(QStringList, fields);
    QFETCH(QByteArray, line);
    QCOMPARE(csvLine(fields), line);
}

void TestCsvText::read_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<Records>("records");
    // The line each record starts on, counted from 1. The bad column tells whether the record's
    // quoting was broken.
    QTest::addColumn<QList<int>>("lines");
    QTest::addColumn<QList<bool>>("bad");
    // An empty text has no record at all, unlike a blank line, which gives one record with a
    // single empty field.
    QTest::newRow("empty text") << QByteArray() << Records{} << QList<int>{} << QList<bool>{};
    QTest::newRow("lf") << QByteArray("a,b\nc,d\n") << Records{{"a", "b"}, {"c", "d"}} << QList<int>{1, 2}
                        << QList<bool>{false, false};
    // The last record counts even without a line break behind it, and a break at the end starts no
    // further record.
    QTest::newRow("crlf, no break at the end") << QByteArray("a,b\r\nc,d") << Records{{"a", "b"}, {"c", "d"}}
                                               << QList<int>{1, 2} << QList<bool>{false, false};
    QTest::newRow("lone cr") << QByteArray("a\rb\r") << Records{{"a"}, {"b"}} << QList<int>{1, 2}
                             << QList<bool>{false, false};
    QTest::newRow("bom skipped") << QByteArray("\xEF\xBB\xBFname,url\n") << Records{{"name", "url"}} << QList<int>{1}
                                 << QList<bool>{false};
    // Later in the text the same bytes are part of the field. The literal is split before "b"
    // because b is a hex digit and would otherwise be read into the escape \xBF.
    QTest::newRow("bom only at the start") << QByteArray("a\n\xEF\xBB\xBF" "b\n")
                                           << Records{{"a"}, {"\xEF\xBB\xBF" "b"}} << QList<int>{1, 2}
                                           << QList<bool>{false, false};
    QTest::newRow("quoted comma and doubled quote") << QByteArray("\"a,b\",\"x\"\"y\"\n") << Records{{"a,b", "x\"y"}}
                                                    << QList<int>{1} << QList<bool>{false};
    // Two commas make three fields, the outer ones empty. A comma at the end isn't dropped, so
    // column counts stay right.
    QTest::newRow("empty fields and a comma at the end") << QByteArray(",a,\n") << Records{{"", "a", ""}}
                                                         << QList<int>{1} << QList<bool>{false};
    QTest::newRow("blank line") << QByteArray("a\n\nb\n") << Records{{"a"}, {""}, {"b"}} << QList<int>{1, 2, 3}
                                << QList<bool>{false, false, false};
    QTest::newRow("spaces belong to the field") << QByteArray(" a , b \n") << Records{{" a ", " b "}}
                                                << QList<int>{1} << QList<bool>{false};
    // A quote has a meaning only as the first character of a field; here it comes after "a" and is
    // kept as text.
    QTest::newRow("quote inside an unquoted field is text") << QByteArray("a\"b,c\n") << Records{{"a\"b", "c"}}
                                                            << QList<int>{1} << QList<bool>{false};
    // What follows the closing quote is joined to the field as "ab" and the record is flagged. The
    // damage stays within it: the next record reads normally.
    QTest::newRow("text after the closing quote") << QByteArray("\"a\"b,c\nd\n") << Records{{"ab", "c"}, {"d"}}
                                                  << QList<int>{1, 2} << QList<bool>{true, false};
    QTest::newRow("quote left open takes the rest") << QByteArray("a\n\"b,c\nd\n") << Records{{"a"}, {"b,c\nd\n"}}
                                                    << QList<int>{1, 2} << QList<bool>{false, true};
    QTest::newRow("empty quoted field") << QByteArray("\"\",\"\"\n") << Records{{"", ""}} << QList<int>{1}
                                        << QList<bool>{false};
}

void TestCsvText::read()
{
    QFETCH(QByteArray, text);
    QFETCH(Records, records);
    QFETCH(QList<int>, lines);
    QFETCH(QList<bool>, bad);
    CsvReader reader(text);
    CsvReader::Record rec;
    Records gotRecords;
    QList<int> gotLines;
    QList<bool> gotBad;
    // The same record object is passed in each time, so next() has to reset it. A flag left over
    // from a bad record would show in the row where text follows a closing quote.
    while (reader.next(rec)) {
        gotRecords << rec.fields;
        gotLines << rec.line;
        gotBad << rec.badQuotes;
        // These records are short, so the number of fields counted equals the number kept. The two
        // part ways beyond MaxKeptFields.
        QCOMPARE(rec.fieldCount, rec.fields.size());
    }
    QCOMPARE(gotRecords, records);
    QCOMPARE(gotLines, lines);
    QCOMPARE(gotBad, bad);
}

void TestCsvText::backslashEscapes()
{
    // As KeePass 1.x writes: on only from the record after the header.
    const QByteArray text("\"a\\\"b\"\n\"q\\\"uote\\\\x\",\"a\\b\",\"end\\\\\",\"two\\\nlines\"\nnext\n");
    CsvReader reader(text);
    CsvReader::Record rec;
    QVERIFY(reader.next(rec));
    // With escapes off, the quote after the backslash closes the field, so the b behind it is
    // stray text and the record is flagged.
    QVERIFY(rec.badQuotes);  // a backslash is a character until then
    reader.setBackslashEscapes(true);
    QVERIFY(reader.next(rec));
    // A backslash is dropped only before a quote or another backslash. Before b or a line break it
    // stays. In the third field the doubled backslash is one character, so the quote behind it
    // still closes the field.
    QCOMPARE(rec.fields, (QList<QByteArray>{"q\"uote\\x", "a\\b", "end\\", "two\\\nlines"}));
    QVERIFY(!rec.badQuotes);
    QCOMPARE(rec.line, 2);
    QVERIFY(reader.next(rec));
    QCOMPARE(rec.fields, QList<QByteArray>{"next"});
    QCOMPARE(rec.line, 4);
}

void TestCsvText::roundTripRandomFields()
{
    // Fields of the characters that matter to CSV, written and read back.
    QRandomGenerator random(17);
    const QString alphabet = QString::fromUtf8("a ,\"\r\n銀");
    for (int round = 0; round < 500; ++round) {
        QStringList fields;
        const int n = 1 + int(random.bounded(5));
        for (int i = 0; i < n; ++i) {
            QString f;
            const int len = int(random.bounded(6));
            for (int k = 0; k < len; ++k) f += alphabet.at(int(random.bounded(alphabet.size())));
            fields << f;
        }
        // The line is written twice so that the second copy shows where the first one ended. A
        // reader that stops too early or too late in a field with breaks fails there.
        const QByteArray text = csvLine(fields) + csvLine(fields);
        CsvReader reader(text);
        CsvReader::Record rec;
        for (int copy = 0; copy < 2; ++copy) {
            QVERIFY(reader.next(rec));
            QVERIFY(!rec.badQuotes);
            QStringList back;
            for (const QByteArray &f : rec.fields) back << QString::fromUtf8(f);
            QCOMPARE(back, fields);
        }
        // Nothing may be left over after the two copies, for instance a record made of the last
        // line break.
        QVERIFY(!reader.next(rec));
    }
}

void TestCsvText::lineOfEveryRecordCountsBreaksInQuotes()
{
    const QByteArray text("h\r\n\"two\r\nlines\"\r\n\"three\rlines\n!\"\nlast\n");
    CsvReader reader(text);
    CsvReader::Record rec;
    QList<int> lines;
    while (reader.next(rec)) lines << rec.line;
    QCOMPARE(lines, (QList<int>{1, 2, 4, 7}));
    // Finding a line by byte offset must give the same number as the reader, breaks in quotes
    // included.
    QCOMPARE(CsvReader::lineOfOffset(text, text.indexOf("last")), 7);
    QCOMPARE(CsvReader::lineOfOffset(text, 0), 1);
}

void TestCsvText::fieldsBeyondTheKeptOnesAreCounted()
{
    const QByteArray text = "a" + QByteArray(100000, ',') + "\nb\n";
    CsvReader reader(text);
    CsvReader::Record rec;
    QVERIFY(reader.next(rec));
    // 100000 commas separate 100001 fields. All are counted, but only the first MaxKeptFields are
    // stored, which bounds the memory one record can take.
    QCOMPARE(rec.fieldCount, qsizetype(100001));
    QCOMPARE(rec.fields.size(), qsizetype(CsvReader::MaxKeptFields));
    QCOMPARE(rec.fields.front(), QByteArray("a"));
    QVERIFY(reader.next(rec));
    // The fields that weren't kept still have to be read past, or this record would start in the
    // middle of the commas.
    QCOMPARE(rec.fields, Fields{"b"});
    QCOMPARE(rec.line, 2);
}

void TestCsvText::utf8Check_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // The offset is where the first invalid sequence begins, not the byte that broke it; -1 means
    // the whole text is valid.
    QTest::addColumn<int>("offset");
    QTest::newRow("ascii") << QByteArray("abc") << -1;
    QTest::newRow("japanese") << QByteArray("\xe9\x8a\x80\xe8\xa1\x8c") << -1;
    QTest::newRow("four-byte emoji") << QByteArray("a\xf0\x9f\x98\x80") << -1;
    // This is U+10FFFF, the last code point there is. The case further down with 0x90 as its
    // second byte is one past it.
    QTest::newRow("highest code point") << QByteArray("\xf4\x8f\xbf\xbf") << -1;
    QTest::newRow("shift-jis bytes") << QByteArray("ab\x8b\xe2\x8d\x73") << 2;
    QTest::newRow("lone continuation byte") << QByteArray("a\x80") << 1;
    // These two bytes would decode to "/", which has a one-byte form. UTF-8 allows only the
    // shortest form, so this one and the three-byte one below are invalid.
    QTest::newRow("overlong slash") << QByteArray("\xc0\xaf") << 0;
    QTest::newRow("overlong three bytes") << QByteArray("x\xe0\x80\xaf") << 1;
    // The pattern is a regular three-byte one, but it gives U+D800, a UTF-16 surrogate, which
    // UTF-8 must not contain.
    QTest::newRow("surrogate") << QByteArray("\xed\xa0\x80") << 0;
    QTest::newRow("above U+10FFFF") << QByteArray("\xf4\x90\x80\x80") << 0;
    QTest::newRow("cut off at the end") << QByteArray("ab\xe3\x81") << 2;
    // The first two bytes are a proper start and the third isn't a continuation byte. The result
    // is 0, where the sequence began, and not 2.
    QTest::newRow("bad third byte") << QByteArray("\xe3\x81\x41") << 0;
    QTest::newRow("byte ff") << QByteArray("\xff") << 0;
}

void TestCsvText::utf8Check()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, offset);
    QCOMPARE(firstInvalidUtf8(bytes), qsizetype(offset));
}

void TestCsvText::boundedRead()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.csv"));
    QVERIFY(writeAll(path, QByteArray(1000, 'x')));
    QByteArray bytes;
    QString error;
    // Starts as true so that the check below proves the call sets it to false itself.
    bool tooLarge = true;
    // The file is exactly as long as the limit and still fits; with 999 it is one byte too long.
    QVERIFY(readBoundedFile(path, 1000, &bytes, &error, &tooLarge));
    QCOMPARE(bytes.size(), 1000);
    QVERIFY(!tooLarge);

    // A known value, to show that a refused read leaves the caller's bytes alone and doesn't hand
    // over a part.
    bytes = "unchanged";
    QVERIFY(!readBoundedFile(path, 999, &bytes, &error, &tooLarge));
    QVERIFY(tooLarge);
    QCOMPARE(bytes, QByteArray("unchanged"));

    // A device without end stops at the bound too.
    QVERIFY(!readBoundedFile(QStringLiteral("/dev/zero"), 3 << 20, &bytes, &error, &tooLarge));
    QVERIFY(tooLarge);

    // A missing file and a folder are errors of another kind: there must be an error text, and
    // tooLarge has to go back to false after the read before set it.
    for (const QString &bad : {dir.filePath(QStringLiteral("missing.csv")), dir.path()}) {
        error.clear();
        QVERIFY2(!readBoundedFile(bad, 1000, &bytes, &error, &tooLarge), qPrintable(bad));
        QVERIFY(!tooLarge);
        QVERIFY(!error.isEmpty());
    }
}

void TestCsvText::privateWrite()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.csv"));
    QString error;
    QVERIFY(writePrivateFile(path, "one", &error));
    QCOMPARE(readAll(path), QByteArray("one"));
#ifdef Q_OS_UNIX  // on Windows a new file takes the access rights of its folder
    // The new file is for its owner alone. Modes like this exist only on Unix, hence the
    // condition.
    QCOMPARE(modeOf(path), mode_t(0600));

    // Over a file that others could read: the new one is the owner's only.
    QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                            QFileDevice::ReadOther));
    // Makes sure the wider rights are really in place; otherwise the check after the second write
    // would prove nothing.
    QCOMPARE(modeOf(path), mode_t(0644));
#endif
    QVERIFY(writePrivateFile(path, "two", &error));
    QCOMPARE(readAll(path), QByteArray("two"));
#ifdef Q_OS_UNIX
    // Writing into the existing file would have kept its 0644, so the write must not take over the
    // old file's rights.
    QCOMPARE(modeOf(path), mode_t(0600));
#endif
    // Hidden files are listed too, so a temporary file left beside the target would be found.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("out.csv")});
}

void TestCsvText::privateWriteFailureKeepsOldFile()
{
    QTemporaryDir dir;
    // A plain file stands where the path needs a folder. This fails for root as well, which a
    // folder without write rights would not.
    const QString plainFile = dir.filePath(QStringLiteral("notafolder"));
    QVERIFY(writeAll(plainFile, "x"));
    QString error;
    QVERIFY(!writePrivateFile(plainFile + QStringLiteral("/out.csv"), "data", &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(readAll(plainFile), QByteArray("x"));
}

void TestCsvText::privateWriteOnFullDisk()
{
#ifdef Q_OS_UNIX
    // On Unix the skip depends on this condition. On other systems the condition isn't compiled,
    // and the skip below applies without one.
    if (::geteuid() != 0)
#endif
        QSKIP("mounting a small tmpfs needs root");
    QTemporaryDir dir;
    const QString mountPoint = dir.path();
    if (QProcess::execute(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                                    QStringLiteral("size=64k"), QStringLiteral("tmpfs"), mountPoint}) != 0)
        QSKIP("cannot mount a tmpfs here");
    // Unmounts when the test function ends, also when a failed check returns early. It is declared
    // after the temporary folder and so destroyed before it, which frees the mount point before
    // the folder is removed.
    struct Unmount {
        QString path;
        ~Unmount() { QProcess::execute(QStringLiteral("umount"), {path}); }
    } unmount{mountPoint};
    const QString path = mountPoint + QStringLiteral("/out.csv");
    QVERIFY(writeAll(path, "old"));
    QString error;
    // 200 KiB cannot fit into the 64 KiB file system, so the write has to fail on the way and say
    // why.
    QVERIFY(!writePrivateFile(path, QByteArray(200 * 1024, 'a'), &error));
    QVERIFY(!error.isEmpty());
    // The old contents survive only if the new data goes elsewhere until it is complete. The
    // listing below shows that the unfinished part is removed as well.
    QCOMPARE(readAll(path), QByteArray("old"));
    QCOMPARE(QDir(mountPoint).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("out.csv")});
}

QTEST_GUILESS_MAIN(TestCsvText)
#include "tst_csvtext.moc"
