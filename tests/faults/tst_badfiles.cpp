// Bad files at start: a configuration or account file that cannot be read, a
// folder of that name, invalid bytes, many megabytes, lines of 100 000 bytes,
// 10 000 sections. The program never crashes and never puts an empty store in
// place of a file: either it says so and ends (the file untouched), or it
// works, and after a save of every row and a close all that it read is still
// there. Start and close times are printed, not asserted.
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTabWidget>

#include <sys/fsuid.h>
#include <sys/stat.h>

#include "AccountBook.h"
#include "Dialogs.h"
#include "Faults.h"
#include "Fixture.h"
#include "CoreMessages.h"

using namespace Faults;

namespace {

enum class Bad { Unreadable, OverBound, Folder, InvalidBytes, Huge, LongLines, ManySections };

const QByteArray noPassword("[Config]\r\nnPass=1\r\n");

// All the bytes of a literal, NULs included.
template <size_t N>
QByteArray bytes(const char (&text)[N])
{
    return QByteArray(text, N - 1);
}

QByteArray repeat(const QByteArray &unit, qsizetype bytes)
{
    QByteArray out;
    out.reserve(bytes + unit.size());
    while (out.size() < bytes)
        out += unit;
    return out;
}

// Account rows as the program writes them, passwords scrambled.
QByteArray accountRows(const QByteArray &longValue = {})
{
    auto store = SectionStore::create(QString());
    store->writeOnDestroy = false;
    const QList<AccountEntry> tab1 = {AccountEntry{"bank", "u1", "pw1", "https://bank.example/"},
                             AccountEntry{"my shop" + longValue, "u2" + longValue, "pw 2", longValue},
                             AccountEntry(), AccountEntry{"\x8b\xe2\x8d\x73", "", "\x82\xa0\x82\xa2", ""}};
    const QList<AccountEntry> tab3 = {AccountEntry{"mail", "me@example.com", "pw3", ""}};
    for (int r = 1; r <= tab1.size(); ++r)
        storeAccountRow(*store, 0, tab1, r);
    storeAccountRow(*store, 2, tab3, 1);
    return store->buildText();
}

// Just over the bound: lines of "[" that no section keeps.
QByteArray OverBound(const QByteArray &head)
{
    return head + repeat("[\r\n", LineFile::MaxFileBytes - head.size() + 1);
}

QByteArray badAccountFile(Bad kind)
{
    switch (kind) {
    case Bad::OverBound:
        return OverBound(accountRows());
    case Bad::InvalidBytes:
        // Stray lead bytes at the ends of values, bytes no code page has, control
        // bytes, mixed line ends, a header with a blank, a NUL that ends the text.
        return accountRows() + bytes("[A5]\rName=abc\x81\rU_ID=x y\x81\nURL=\x01\x7f\xff\xfe\xfd\r\n"
                                     "[B1]\nName=\x81,\x82\"\x80\xa0\nU_ID=\"\x81\nPass=12x\x81\x82x\xff\n"
                                     " [B2]\nName=\x1a\x1b\r\n[C2]\r\nName=\xe0\r\nURL=\x81\x40\x81\r\n"
                                     "[Z]\r\n\x81=\xfc\r\n\0[A6]\r\nName=after NUL\r\n");
    case Bad::Huge:
    {
        // 12 MB, under the bound: lines without "=" ahead of the keys of row 1,
        // and a section behind.
        QByteArray text = accountRows();
        text.insert(text.indexOf("\r\n") + 2, repeat("junk line of an account file that someone grew by hand\r\n", 6 << 20));
        return text + "[Z]\r\n" + repeat("k=" + QByteArray(60, 'v') + "\r\n", 6 << 20);
    }
    case Bad::LongLines:
        return accountRows(QByteArray(100000, 'L')) + "[Z]\r\nk=" + QByteArray(100000, '\x81') + "\r\n";
    case Bad::ManySections: {
        QByteArray text;
        for (int s = 0; s < 10000; ++s)
            text += "[S" + QByteArray::number(s) + "]\r\nk=" + QByteArray::number(s) + "\r\n\r\n";
        return text + accountRows();
    }
    default:
        return accountRows();
    }
}

QByteArray badConfigFile(Bad kind)
{
    switch (kind) {
    case Bad::OverBound:
        return OverBound(noPassword);
    case Bad::InvalidBytes:
        return noPassword + bytes("Main=\x81\x82,9,\xff,-\x81\r\nMax=\x81\rRow=\xfc\xfc\nKeta=\x81\r\n"
                                  "FontName=\xfc\xfc\x81\r\nBak=/tmp/\x81\r\n[TabSet]\r\nTab1=\x81\r\nTab2=\xff\xfe\r\n"
                                  "Tab3=ab\x81\r\nPage=\x82\r\n\0[Z]\r\nk=after NUL\r\n");
    case Bad::Huge:
        return noPassword + repeat("Comment line that is no key line at all, many times\r\n", 6 << 20) +
               "[TabSet]\r\nTab1=one\r\n[Z]\r\n" + repeat("k=" + QByteArray(60, 'v') + "\r\n", 6 << 20);
    case Bad::LongLines:
        return noPassword + "Main=" + repeat("9,", 50000) + "\r\nMax=" + repeat("5,", 50000) +
               "\r\nFontName=" + QByteArray(100000, 'F') + "\r\nBak=/tmp/" + QByteArray(100000, 'b') +
               "\r\n[TabSet]\r\nTab1=" + QByteArray(100000, 'T') + "\r\n";
    case Bad::ManySections: {
        QByteArray text;
        for (int s = 0; s < 10000; ++s)
            text += "[S" + QByteArray::number(s) + "]\r\nk=" + QByteArray::number(s) + "\r\n\r\n";
        return text + noPassword + "[TabSet]\r\nTab2=two\r\n";
    }
    default:
        return noPassword;
    }
}

// Values read the way the program reads them.
struct StoreView {
    std::unique_ptr<SectionStore> store;
    explicit StoreView(const QByteArray &bytes, const QTemporaryDir &dir, const QString &name)
    {
        const QString path = dir.filePath(name);
        writeBytes(path, bytes);
        store = SectionStore::create(path);
        store->writeOnDestroy = false;
    }
};

QByteArray fold(const QByteArray &s) { return s.toUpper(); }

// The keys the program writes into a section it rewrites.
bool programKey(const QByteArray &line, bool accountFile)
{
    static const QList<QByteArray> account = {"NAME", "U_ID", "PASS", "URL"};
    static const QList<QByteArray> config = [] {
        QList<QByteArray> keys = {"MAIN", "BAK", "ROW", "MAX", "KETA", "CELLH", "CLIPSEC", "PAGE"};
        for (int t = 1; t <= AccountBook::TabCount; ++t)
            keys << "TAB" + QByteArray::number(t);
        return keys;
    }();
    const qsizetype eq = line.indexOf('=');
    return eq >= 0 && (accountFile ? account : config).contains(fold(line.left(eq)));
}

// The letters of the tabs' row sections: "ABC".
QByteArray tabLetters()
{
    QByteArray letters;
    for (int t = 0; t < AccountBook::TabCount; ++t)
        letters += AccountBook::sectionName(t, 1).left(1);
    return letters;
}

QList<QByteArray> otherLines(const QList<QByteArray> &lines, bool accountFile)
{
    QList<QByteArray> out;
    for (const QByteArray &line : lines)
        if (!programKey(line, accountFile))
            out.append(line);
    return out;
}

// What of the old file is missing from the new one: a section out of its
// place; in the sections the program rewrites, a value it has no reason to
// change or any other line; in all other sections, any line.
QStringList lostLines(const QByteArray &oldBytes, const QByteArray &newBytes, bool accountFile)
{
    const QList<Section> before = readSections(oldBytes);
    const QList<Section> after = readSections(newBytes);
    QStringList lost;
    QTemporaryDir dir;
    const StoreView oldView(oldBytes, dir, QStringLiteral("old")), newView(newBytes, dir, QStringLiteral("new"));
    QList<QByteArray> rewritten;
    for (int s = 0; s < before.size(); ++s) {
        const QByteArray &name = before[s].name;
        const QString where = QStringLiteral("[%1]").arg(QString::fromLatin1(name.left(40)));
        if (s >= after.size() || after[s].name != name) {
            lost << where + QStringLiteral(" in its place");
            break;
        }
        const int row = name.mid(1).toInt();
        const bool rowSection = accountFile && tabLetters().contains(name.left(1)) && row >= 1 && row <= AccountBook::MaxSavedRow;
        const bool configSection = !accountFile && (name == "Config" || name == "TabSet");
        if (!(rowSection || configSection) || rewritten.contains(fold(name))) {
            if (after[s].lines != before[s].lines)
                lost << where + QStringLiteral(" lines");
            continue;
        }
        rewritten.append(fold(name));
        if (otherLines(after[s].lines, accountFile) != otherLines(before[s].lines, accountFile))
            lost << where + QStringLiteral(" other lines");
        QList<QByteArray> keys = {"Name", "U_ID", "URL"};
        if (!accountFile) {
            keys = {"Bak"};
            for (int t = 1; t <= AccountBook::TabCount; ++t)
                keys << "Tab" + QByteArray::number(t);
        }
        for (const QByteArray &key : keys) {
            const QByteArray was = oldView.store->readString(name, key, "<none>");
            // The close writes the tab names' defaults where there were none.
            if (!accountFile && was == "<none>")
                continue;
            if (newView.store->readString(name, key, "<none>") != was)
                lost << where + QLatin1Char(' ') + QString::fromLatin1(key);
        }
        if (accountFile && newView.store->readScrambled(name, "Pass") != oldView.store->readScrambled(name, "Pass"))
            lost << where + QStringLiteral(" Pass");
    }
    return lost;
}

}  // namespace

Q_DECLARE_METATYPE(Bad)

class TstBadFiles : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { LineFile::setWriteErrorHandler({}); }

    void badFileAtStart_data()
    {
        QTest::addColumn<bool>("accountFile");
        QTest::addColumn<Bad>("kind");
        const struct {
            const char *name;
            Bad kind;
        } kinds[] = {{"cannot be read", Bad::Unreadable}, {"over the size bound", Bad::OverBound},
                     {"a folder", Bad::Folder},
                     {"invalid bytes", Bad::InvalidBytes}, {"many megabytes", Bad::Huge},
                     {"lines of 100 000 bytes", Bad::LongLines}, {"10 000 sections", Bad::ManySections}};
        for (bool account : {false, true})
            for (const auto &k : kinds) {
                const QString tag = QStringLiteral("%1 file: %2").arg(account ? "account" : "configuration", k.name);
                QTest::newRow(qPrintable(tag)) << account << k.kind;
            }
    }

    void badFileAtStart()
    {
        QFETCH(bool, accountFile);
        QFETCH(Bad, kind);
        WindowFixture f;
        const QString bad = accountFile ? f.sec : f.ini;
        const QString good = accountFile ? f.ini : f.sec;
        QVERIFY(writeBytes(good, accountFile ? noPassword : accountRows()));
        QByteArray badBytes;
        if (kind == Bad::Folder) {
            QVERIFY(QDir().mkpath(bad));
            QVERIFY(writeBytes(bad + QStringLiteral("/keep"), "kept"));
        } else {
            badBytes = accountFile ? badAccountFile(kind) : badConfigFile(kind);
            QVERIFY(writeBytes(bad, badBytes));
        }
        const QByteArray goodBytes = readBytes(good);

        // Unreadable even for root: the file belongs to root alone and the
        // window is made under another file-system user id.
        const bool dropUser = kind == Bad::Unreadable && isRoot();
        if (kind == Bad::Unreadable) {
            QVERIFY(::chmod(path8(f.dir.path()).constData(), 0755) == 0);
            QVERIFY(::chmod(path8(good).constData(), 0644) == 0);
            QVERIFY(::chmod(path8(bad).constData(), dropUser ? 0600 : 0000) == 0);
        }

        installWriteErrorBox();
        QElapsedTimer timer;
        timer.start();
        if (dropUser) {
            ::setfsuid(65534);
            if (::setfsuid(-1) != 65534) {
                ::setfsuid(0);
                QSKIP("cannot take another file-system user id here");
            }
        }
        f.W = std::make_unique<MainWindow>(f.ini, f.sec);
        if (dropUser) {
            ::setfsuid(0);
            QCOMPARE(int(::setfsuid(-1)), 0);
        }
        if (kind == Bad::Unreadable || kind == Bad::OverBound || kind == Bad::Folder) {
            // It says so, naming the file by its full path, and ends; neither
            // file is touched (a folder in the file's place is no empty list).
            QVERIFY(!f.W->isCreated());
            const auto boxes = Dialogs::Seams::takeShownBoxes();
            QVERIFY(!boxes.isEmpty());
            QCOMPARE(boxes.back().caption, QString::fromUtf8(MainWindow::caption));
            QCOMPARE(boxes.back().style, Dialogs::BoxStyle::message(Dialogs::BoxIcon::Error));
            QVERIFY2(boxes.back().text.contains(QFileInfo(bad).absoluteFilePath()), qPrintable(boxes.back().text));
            if (kind == Bad::OverBound)
                QVERIFY2(boxes.back().text.contains(QStringLiteral("16 MB")), qPrintable(boxes.back().text));
            if (kind == Bad::Folder) {
                QVERIFY2(boxes.back().text.contains(CoreMessages::notAFile()), qPrintable(boxes.back().text));
                QCOMPARE(readBytes(bad + QStringLiteral("/keep")), QByteArray("kept"));
                badBytes = readBytes(bad);
            }
            f.W.reset();
            // Readable again, so the fixture can remove it (a folder keeps its search right).
            if (kind == Bad::Unreadable)
                ::chmod(path8(bad).constData(), 0600);
            // Nothing else: no other box, and neither file written.
            QStringList effects;
            for (qsizetype b = 0; b + 1 < boxes.size(); ++b)
                effects << QStringLiteral("box: ") + boxes[b].text;
            for (const auto &[path, bytes] : {std::pair{bad, badBytes}, std::pair{good, goodBytes}})
                if (readBytes(path) != bytes)
                    effects << QStringLiteral("written: ") + path;
            QCOMPARE(effects, QStringList());
            return;
        }

        QVERIFY(f.W->isCreated());
        f.W->show();
        QCoreApplication::processEvents();
        const qint64 startMs = timer.restart();
        QVERIFY(Dialogs::Seams::takeShownBoxes().isEmpty());
        MainWindow *w = f.W.get();
        // A configuration file that is a folder holds no "nPass": the login view.
        QCOMPARE(w->accountViewOpen(), !(kind == Bad::Folder && !accountFile));
        if (w->accountViewOpen()) {
            // A row moved down and back: the close then saves every row.
            Tabs(w)->setCurrentIndex(0);
            QCOMPARE(w->currentTab(), 0);
            gridOf(w, 1)->setCurrentRow(1);
            action(w, "moveRowDownAction")->trigger();
            action(w, "moveRowDownAction")->trigger();
            QVERIFY(w->hasUnsavedRows());
        }
        timer.restart();
        f.close();
        const qint64 closeMs = timer.elapsed();
        qInfo("%s: start %lld ms, close %lld ms (%lld bytes)", QTest::currentDataTag(), startMs, closeMs,
              qint64(badBytes.size()));
        // No error; where the write dropped bytes, the file was kept first.
        const auto boxes = Dialogs::Seams::takeShownBoxes();
        const QString copy = bad + QStringLiteral(".orig");
        QCOMPARE(boxes.size(), QFileInfo::exists(copy) ? 1 : 0);
        if (!boxes.isEmpty()) {
            QCOMPARE(boxes[0].text, CoreMessages::originalKept(bad, copy));
            QCOMPARE(readBytes(copy), badBytes);
        }

        if (kind == Bad::Folder) {
            QVERIFY(QFileInfo(bad).isDir());
            QCOMPARE(readBytes(bad + QStringLiteral("/keep")), QByteArray("kept"));
            return;
        }
        const QStringList lost = lostLines(badBytes, readBytes(bad), accountFile) + lostLines(goodBytes, readBytes(good), !accountFile);
        QCOMPARE(lost, QStringList());
    }

    // Before the first write would drop bytes of a file (the reading rules
    // stay), the file is kept once as "<name>.orig" (0600, never
    // overwritten), said in one box naming both files.
    void bytesAWriteWouldDropAreKeptFirst_data()
    {
        QTest::addColumn<bool>("accountFile");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("kept");
        const QByteArray rows("[A1]\r\nName=bank\r\n[A2]\r\nName=shop\r\n");
        QByteArray utf16("\xff\xfe");
        for (char c : rows) utf16 += QByteArray(1, c) + '\0';
        QTest::newRow("UTF-16") << true << utf16 << true;
        QTest::newRow("UTF-8 with a byte-order mark") << true << "\xef\xbb\xbf" + rows << true;
        QTest::newRow("no sections") << true << QByteArray("a link's target\nof another kind\n") << true;
        QTest::newRow("lines before the first section") << true << "notes\r\n" + rows << true;
        QTest::newRow("a comment") << true << QByteArray("[A1]\r\n;old bank\r\nName=bank\r\n") << true;
        QTest::newRow("NUL bytes") << true << rows + bytes("\0[A3]\r\nName=mail\r\n") << true;
        QTest::newRow("not code page 932") << true << QByteArray("[A1]\r\nName=bank\x81\r\n") << true;
        QTest::newRow("configuration: lines before the first section")
            << false << "Keta=12\r\n" + noPassword << true;
        QTest::newRow("clean, other line ends") << true << QByteArray("[A1]\nName=bank\n\n[A2]\rName=shop") << false;
        QTest::newRow("clean configuration") << false << noPassword + "Keta=12\r\n" << false;
    }
    void bytesAWriteWouldDropAreKeptFirst()
    {
        QFETCH(bool, accountFile);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, kept);
        WindowFixture f;
        const QString file = accountFile ? f.sec : f.ini;
        const QString copy = file + QStringLiteral(".orig");
        QVERIFY(writeBytes(file, bytes));
        if (accountFile) QVERIFY(writeBytes(f.ini, noPassword));
        installWriteErrorBox();

        // Opened and closed with no edit.
        QVERIFY(f.start()->accountViewOpen());
        f.close();
        auto boxes = Dialogs::Seams::takeShownBoxes();
        if (!kept) {
            QCOMPARE(boxes.size(), 0);
            QVERIFY(!QFileInfo::exists(copy));
            return;
        }
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].text, CoreMessages::originalKept(file, copy));
        QVERIFY(boxes[0].text.contains(file) && boxes[0].text.contains(copy));
        QCOMPARE(readBytes(copy), bytes);
        struct stat st = {};
        QCOMPARE(::stat(path8(copy).constData(), &st), 0);
        QCOMPARE(st.st_mode & 0777, 0600u);
        QVERIFY(readBytes(file) != bytes);  // written as the program writes it

        // Once: the next session, on the file as the program wrote it, makes
        // no copy. (Row commands are written when made: a move down and back
        // up writes rows now, and a file still not in code page 932 is then
        // kept again, as any first write of a session keeps it.)
        QVERIFY(f.start()->accountViewOpen());
        f.close();
        QCOMPARE(Dialogs::Seams::takeShownBoxes().size(), 0);

        // The same bytes again are kept already; other bytes go to a new
        // name, the first copy is never overwritten.
        for (const QByteArray &again : {bytes, "more notes\r\n" + bytes}) {
            QVERIFY(writeBytes(file, again));
            QVERIFY(f.start()->accountViewOpen());
            f.close();
            boxes = Dialogs::Seams::takeShownBoxes();
            if (again == bytes) {
                QCOMPARE(boxes.size(), 0);
            } else {
                QCOMPARE(boxes.size(), 1);
                QCOMPARE(boxes[0].text, CoreMessages::originalKept(file, copy + QStringLiteral(".2")));
                QCOMPARE(readBytes(copy + QStringLiteral(".2")), again);
            }
            QCOMPARE(readBytes(copy), bytes);
        }
    }
};

QTEST_MAIN(TstBadFiles)
#include "tst_badfiles.moc"
