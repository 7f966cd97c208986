// The window settings: the configuration file's rules for odd values when
// reading, what the close writes, and the round-trip files byte for byte.
#include "AccountBook.h"
#include "SectionStore.h"
#include "WindowSettings.h"

#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

#include "RoundTripFiles.h"
#include "TestStores.h"

// Feeds small configuration texts to WindowSettings and compares what comes out: the fields after
// a read, the store's whole text after a write. Expected settings are a changed copy of what a
// file without keys gives, so a row also checks that the fields it does not name kept their
// defaults. Between read and write come two more steps, raising the row counts to the stored rows
// and then fitting the selected rows; the round trip chains all four in that order. The startup
// password's keys go through static functions, without a settings object.
Q_DECLARE_METATYPE(WindowSettings)

namespace {

// What reading a file without any key gives.
WindowSettings defaults()
{
    WindowSettings s;
    for (auto &tab : s.columnWidths)
        tab.fill(64);
    s.selectedRows = perTab(0);  // no "Row": 0 each, 1 once fitted
    for (int t = 0; t < AccountBook::TabCount; ++t)
        s.tabNames[t] = WindowSettings::defaultTabName(t);
    s.fontName = WindowSettings::defaultFontName();
    return s;
}

// Starts from defaults(), so a row lists just what its file changes.
WindowSettings with(const std::function<void(WindowSettings &)> &change)
{
    WindowSettings s = defaults();
    change(s);
    return s;
}

// "Main" with the place and size given, a stored width 64 for every tab and field, and flags 0.
QByteArray mainKey(const QByteArray &placeAndSize)
{
    return "Main=" + placeAndSize + QByteArray(",64").repeated(AccountBook::TabCount * AccountEntry::FieldCount) + ",0\r\n";
}

QByteArray mainLine(const QByteArray &placeAndSize) { return "[Config]\r\n" + mainKey(placeAndSize); }

// The first tabs' values as given, the remaining tabs' as rest.
template <typename T>
std::array<T, AccountBook::TabCount> tabValues(const QList<T> &first, const T &rest)
{
    std::array<T, AccountBook::TabCount> values = perTab(rest);
    for (int t = 0; t < AccountBook::TabCount && t < first.size(); ++t)
        values[t] = first[t];
    return values;
}

// One number per tab, as the file lists them.
QByteArray numberList(const std::array<int, AccountBook::TabCount> &numbers)
{
    QByteArrayList texts;
    for (int n : numbers)
        texts << QByteArray::number(n);
    return texts.join(',');
}

// The "TabSet" keys of the default tab names, but the one of tab skip.
QByteArray defaultNameKeys(int skip = -1)
{
    QByteArray keys;
    for (int t = 0; t < AccountBook::TabCount; ++t)
        if (t != skip)
            keys += "Tab" + QByteArray::number(t + 1) + '=' + WindowSettings::defaultTabName(t) + "\r\n";
    return keys;
}

// The widths of the lists below, 71.. 81.. 91.., as the Windows program's
// tabs and fields, stored.
void windowsWidths(WindowSettings &s)
{
    for (int t = 0; t < WindowSettings::WindowsTabCount; ++t)
        for (int c = 0; c < WindowSettings::WindowsFieldCount; ++c) {
            s.columnWidths[t][c] = 71 + 10 * t + c;
            s.columnWidthStored[t][c] = true;
        }
}

// The widths 71.. 81.. 91.. (65 in any later tab) of this build's tabs and
// fields, as "Main" lists them, and as read.
QByteArray ownWidths(int tabs)
{
    QByteArray list;
    for (int t = 0; t < tabs; ++t)
        for (int c = 0; c < AccountEntry::FieldCount; ++c)
            list += ',' + QByteArray::number(t < WindowSettings::WindowsTabCount ? 71 + 10 * t + c : 65);
    return list;
}

void ownWidths(WindowSettings &s)
{
    for (int t = 0; t < AccountBook::TabCount; ++t)
        for (int c = 0; c < AccountEntry::FieldCount; ++c) {
            s.columnWidths[t][c] = t < WindowSettings::WindowsTabCount ? 71 + 10 * t + c : 65;
            s.columnWidthStored[t][c] = true;
        }
}

// Widths in the order "Main" lists them, from the first tab's first field on.
void setWidths(WindowSettings &s, const QList<int> &widths, bool stored = false)
{
    for (int i = 0; i < widths.size(); ++i) {
        s.columnWidths[i / AccountEntry::FieldCount][i % AccountEntry::FieldCount] = widths[i];
        if (stored) s.columnWidthStored[i / AccountEntry::FieldCount][i % AccountEntry::FieldCount] = true;
    }
}

// Goes with mainLine(): its widths equal the default 64, yet they stand in the file and so count
// as stored.
void storeAllWidths(WindowSettings &s)
{
    for (auto &tab : s.columnWidthStored)
        tab.fill(true);
}

}  // namespace

class TestWindowSettings : public QObject {
    Q_OBJECT
private slots:
    void defaultNames();
    void read_data();
    void read();
    void fitting_data();
    void fitting();
    void write_data();
    void write();
    void writeFont();
    void startPasswordKeys_data();
    void startPasswordKeys();
    void roundTrip_data();
    void roundTrip();
    void everySettingThroughTheFile_data();
    void everySettingThroughTheFile();
};

void TestWindowSettings::defaultNames()
{
    // Compared as Shift-JIS bytes, the form in which the names stand in the file. Only the last
    // byte follows the index: 0x50 for tab 0, 0x52 for tab 2.
    QCOMPARE(WindowSettings::defaultTabName(0), QByteArray("\x95\xaa\x97\xde\x82\x50"));  // 分類１
    QCOMPARE(WindowSettings::defaultTabName(2), QByteArray("\x95\xaa\x97\xde\x82\x52"));  // 分類３
    QCOMPARE(WindowSettings::defaultFontName(), QByteArray("\x82\x6c\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4e"));
}

void TestWindowSettings::read_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<WindowSettings>("expected");

    QTest::newRow("no file") << QByteArray() << defaults();
    QTest::newRow("other sections only") << QByteArray("[Other]\r\nMain=1,2,300,400\r\n") << defaults();

    // "Main"
    QTest::newRow("place and size only") << QByteArray("[Config]\r\nMain=10,20,300,200\r\n") << with([](WindowSettings &s) {
        s.left = 10, s.top = 20, s.width = 300, s.height = 200;
    });
    QTest::newRow("the Windows program's 17 numbers")
        << QByteArray("[Config]\r\nMain=1,2,300,400,71,72,73,74,81,82,83,84,91,92,93,94,3\r\n")
        << with([](WindowSettings &s) {
               s.left = 1, s.top = 2, s.width = 300, s.height = 400;
               windowsWidths(s);
               s.maskPassword = s.backupOnExit = true;
           });
    QTest::newRow("a later build's file with a tab more: the flags last")
        << "[Config]\r\nMain=1,2,300,400" + ownWidths(AccountBook::TabCount + 1) + ",3\r\n"
        << with([](WindowSettings &s) {
               s.left = 1, s.top = 2, s.width = 300, s.height = 400;
               ownWidths(s);
               s.maskPassword = s.backupOnExit = true;
           });
    QTest::newRow("no flags") << "[Config]\r\nMain=1,2,300,400" + ownWidths(AccountBook::TabCount) + "\r\n"
                              << with([](WindowSettings &s) {
                                     s.left = 1, s.top = 2, s.width = 300, s.height = 400;
                                     ownWidths(s);
                                 });
    QTest::newRow("widths of tab 1 and two of tab 2")
        << "[Config]\r\nMain=1,2,300,400" + ownWidths(1) + ",81,82\r\n"
        << with([](WindowSettings &s) {
               s.left = 1, s.top = 2, s.width = 300, s.height = 400;
               ownWidths(s);
               for (int t = 1; t < AccountBook::TabCount; ++t) {
                   s.columnWidths[t].fill(64);
                   s.columnWidthStored[t].fill(false);
               }
               s.columnWidthStored[1][0] = s.columnWidthStored[1][1] = true;
               s.columnWidths[1][0] = 81, s.columnWidths[1][1] = 82;
           });
    QTest::newRow("sizes below 6 read as 64") << QByteArray("[Config]\r\nMain=0,0,5,-300,6,0,1,2\r\n")
                                              << with([](WindowSettings &s) {
                                                     s.left = s.top = 0, s.width = s.height = 64;
                                                     setWidths(s, {6, 64, 64, 64}, true);
                                                 });
    QTest::newRow("negative place") << mainLine("-100,-50,800,600") << with([](WindowSettings &s) {
        s.left = -100, s.top = -50, s.width = 800, s.height = 600;
        storeAllWidths(s);
    });
    QTest::newRow("huge numbers wrap") << mainLine("2147483648,4294967297,99999,2147483647")
                                       << with([](WindowSettings &s) {
                                              s.left = INT_MIN, s.top = 1, s.width = 99999, s.height = INT_MAX;
                                              storeAllWidths(s);
                                          });
    QTest::newRow("garbage") << QByteArray("[Config]\r\nMain=abc\r\n") << with([](WindowSettings &s) {
        s.left = s.top = 0, s.width = s.height = 64;
    });
    QTest::newRow("empty") << QByteArray("[Config]\r\nMain=\r\n") << with([](WindowSettings &s) {
        s.left = s.top = 0, s.width = s.height = 64;
    });
    QTest::newRow("spaces step like commas") << QByteArray("[Config]\r\nMain= 7 8  300 ,400\r\n")
                                             << with([](WindowSettings &s) {
                                                    s.left = 7, s.top = 8, s.width = 300, s.height = 400;
                                                });
    // A colon stops the integer readers there; the size readers step over it.
    QTest::newRow("colon") << QByteArray("[Config]\r\nMain=5:6,300,400\r\n") << with([](WindowSettings &s) {
        s.left = 5, s.top = 0, s.width = 300, s.height = 400;
    });
    QTest::newRow("flag bits beyond 1") << mainLine("1,2,300,400").replace(",0\r\n", ",6\r\n")
                                        << with([](WindowSettings &s) {
                                               s.left = 1, s.top = 2, s.width = 300, s.height = 400;
                                               storeAllWidths(s);
                                               s.backupOnExit = true;
                                           });
    QTest::newRow("read from 255 bytes") << "[Config]\r\nMain=1," + QByteArray(260, '0') + "7,300,400\r\n"
                                         << with([](WindowSettings &s) {
                                                s.left = 1, s.top = 0, s.width = 64, s.height = 64;
                                            });

    // "Max"
    QTest::newRow("row counts below 3 and above 50")
        << QByteArray("[Config]\r\nMax=2,60,-7\r\n") << with([](WindowSettings &s) {
               s.rowCounts = perTab(WindowSettings::MinRowCount);
               s.rowCounts[1] = WindowSettings::MaxRowCount;
           });
    QTest::newRow("two row counts") << QByteArray("[Config]\r\nMax=2,10\r\n")
                                    << with([](WindowSettings &s) {
                                           s.rowCounts = perTab(WindowSettings::MinRowCount);
                                           s.rowCounts[1] = 10;
                                       });
    QTest::newRow("row counts garbage") << QByteArray("[Config]\r\nMax=abc\r\n")
                                        << with([](WindowSettings &s) { s.rowCounts = perTab(WindowSettings::MinRowCount); });
    QTest::newRow("row counts empty") << QByteArray("[Config]\r\nMax=\r\n")
                                      << with([](WindowSettings &s) { s.rowCounts = perTab(WindowSettings::MinRowCount); });

    // "Row", "TabSet"/"Page"
    QTest::newRow("selected rows as read") << QByteArray("[Config]\r\nRow=7,-2\r\n")
                                           << with([](WindowSettings &s) { s.selectedRows = tabValues({7, -2}, 0); });
    for (const QByteArray &page : {QByteArray::number(AccountBook::TabCount), QByteArray("-1"), QByteArray("x"), QByteArray()})
        QTest::addRow("page '%s'", page.constData()) << "[TabSet]\r\nPage=" + page + "\r\n"
                                                     << defaults();
    QTest::newRow("page 2") << QByteArray("[TabSet]\r\nPage=2\r\n") << with([](WindowSettings &s) { s.page = 2; });

    // Integers: as read, garbage 0; the clipboard seconds never below 0.
    QTest::newRow("small values as read")
        << QByteArray("[Config]\r\nKeta=2\r\nCellH=10\r\nFontSize=-3\r\nClipSec=-5\r\n") << with([](WindowSettings &s) {
               s.passwordLength = 2, s.cellHeight = 10, s.fontSize = -3, s.clipboardSeconds = 0;
           });
    QTest::newRow("integers garbage")
        << QByteArray("[Config]\r\nKeta=x\r\nCellH=\r\nFontSize=big\r\nClipSec=soon\r\n") << with([](WindowSettings &s) {
               s.passwordLength = 0, s.cellHeight = 0, s.fontSize = 0, s.clipboardSeconds = 0;
           });
    QTest::newRow("huge integers") << QByteArray("[Config]\r\nKeta=2147483647\r\nCellH=99999\r\nClipSec=86400\r\n")
                                   << with([](WindowSettings &s) {
                                          s.passwordLength = INT_MAX, s.cellHeight = 99999, s.clipboardSeconds = 86400;
                                      });
    // "Crypt": only 1 is on; "LockMin" never below 0.
    for (const char *crypt : {"0", "2", "yes", "", "-1"})
        QTest::addRow("crypt '%s'", crypt) << "[Config]\r\nCrypt=" + QByteArray(crypt) + "\r\n" << defaults();
    QTest::newRow("crypt and lock") << QByteArray("[Config]\r\nCrypt=1\r\nLockMin=15\r\n")
                                    << with([](WindowSettings &s) { s.encryptAccounts = true, s.lockMinutes = 15; });
    QTest::newRow("lock below 0") << QByteArray("[Config]\r\nLockMin=-3\r\n") << defaults();
    QTest::newRow("keys in any case") << QByteArray("[config]\r\nkETA=12\r\n[TABSET]\r\npage=1\r\n")
                                      << with([](WindowSettings &s) { s.passwordLength = 12, s.page = 1; });
    QTest::newRow("first of two keys") << QByteArray("[Config]\r\nCellH=40\r\nCellH=50\r\n")
                                       << with([](WindowSettings &s) { s.cellHeight = 40; });

    // Texts: right-trimmed; present and empty is empty, not the default.
    QTest::newRow("texts")
        << QByteArray("[Config]\r\nFontName=IPAGothic  \r\nBak=   \r\n[TabSet]\r\nTab1=\r\nTab2=  two  \r\nTab3=\x81\r\n")
        << with([](WindowSettings &s) {
               s.fontName = "IPAGothic", s.backupFolder = "";
               s.tabNames[0] = "", s.tabNames[1] = "  two", s.tabNames[2] = "\x81";
           });
    QTest::newRow("backup folder") << QByteArray("[Config]\r\nBak=/home/u/\x83\x6f\x83\x62\x83\x4e\r\n")
                                   << with([](WindowSettings &s) { s.backupFolder = "/home/u/\x83\x6f\x83\x62\x83\x4e"; });
}

void TestWindowSettings::read()
{
    QFETCH(QByteArray, file);
    QFETCH(WindowSettings, expected);
    // Declared before the store and so destroyed after it: the folder exists as long as the store
    // does.
    QTemporaryDir dir;
    auto store = storeOf(dir, QStringLiteral("t.ini"), file);
    QVERIFY(store);
    // Taken before the read, to show at the end that reading adds no missing keys and puts no
    // corrected values back.
    const QByteArray before = store->buildText();
    WindowSettings s;
    s.read(*store);
    // The fields are compared one by one first, because a failing QCOMPARE shows both values; the
    // comparison of the whole object further down can only say that something differs.
    QCOMPARE(s.left, expected.left);
    QCOMPARE(s.top, expected.top);
    QCOMPARE(s.width, expected.width);
    QCOMPARE(s.height, expected.height);
    QCOMPARE(s.columnWidths, expected.columnWidths);
    QCOMPARE(s.columnWidthStored, expected.columnWidthStored);
    QCOMPARE(s.rowCounts, expected.rowCounts);
    QCOMPARE(s.selectedRows, expected.selectedRows);
    QCOMPARE(s.tabNames, expected.tabNames);
    QVERIFY(s == expected);  // the rest
    QCOMPARE(store->buildText(), before);  // reading changed nothing
}

void TestWindowSettings::fitting_data()
{
    QTest::addColumn<QList<int>>("rowCounts");
    QTest::addColumn<QList<int>>("stored");
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<QList<int>>("fittedCounts");
    QTest::addColumn<QList<int>>("fittedRows");
    // Stored rows only ever raise a count: 0 and 5 leave 5 alone, 6 makes it 6.
    QTest::newRow("as they are") << QList{5, 5, 5} << QList{0, 5, 6} << QList{1, 3, 5} << QList{5, 5, 6}
                                 << QList{1, 3, 5};
    // A selected row is brought into 1 to the tab's count: 7 of 5 becomes 5, and 0 and -4 become
    // 1.
    QTest::newRow("rows outside") << QList{5, 3, 10} << QList{0, 0, 0} << QList{7, 0, -4} << QList{5, 3, 10}
                                  << QList{5, 1, 1};
    QTest::newRow("selected row shown after raising") << QList{3, 3, 3} << QList{9, 0, 0} << QList{8, 8, 8}
                                                      << QList{9, 3, 3} << QList{8, 3, 3};
    // Raising stops at 50, even with a row stored at 51. The extreme selected rows end at the
    // bounds, INT_MAX at 50 and INT_MIN at 1.
    QTest::newRow("stored beyond 50") << QList{3, 50, 3} << QList{51, 50, 0} << QList{INT_MAX, INT_MIN, 2}
                                      << QList{50, 50, 3} << QList{50, 1, 2};
}

void TestWindowSettings::fitting()
{
    QFETCH(QList<int>, rowCounts);
    QFETCH(QList<int>, stored);
    QFETCH(QList<int>, selected);
    QFETCH(QList<int>, fittedCounts);
    QFETCH(QList<int>, fittedRows);
    // The tabs the rows leave out keep the defaults: 5 rows, row 1, none stored.
    WindowSettings s;
    s.rowCounts = tabValues(rowCounts, 5);
    s.selectedRows = tabValues(selected, 1);
    s.showStoredRows(tabValues(stored, 0));
    s.fitSelectedRows();
    QCOMPARE(s.rowCounts, tabValues(fittedCounts, 5));
    QCOMPARE(s.selectedRows, tabValues(fittedRows, 1));
}

void TestWindowSettings::write_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<WindowSettings>("settings");
    QTest::addColumn<QByteArray>("after");

    WindowSettings fresh = defaults();
    fresh.fitSelectedRows();
    const QByteArray names = defaultNameKeys();
    const QByteArray main = mainKey("9,9,680," + QByteArray::number(WindowLayout::DefaultHeight));
    const QByteArray maxKey = "Max=" + numberList(perTab(5)) + "\r\n";
    const QByteArray firstRows = "Row=" + numberList(perTab(1)) + "\r\n";
    const QByteArray noRows = "Row=" + numberList(perTab(0)) + "\r\n";
    // New sections and keys go to the end in the order written.
    QTest::newRow("defaults into an empty file")
        << QByteArray() << fresh
        << "[TabSet]\r\nPage=0\r\n" + names + "\r\n[Config]\r\n" + main + firstRows + maxKey
            + "Keta=8\r\nCellH=32\r\nClipSec=30\r\n\r\n";
    // The folder of the file pickers after "Bak", only when there is one.
    WindowSettings withCsvFolder = fresh;
    withCsvFolder.csvFolder = "/home/u/csv";
    QTest::newRow("a CSV folder")
        << QByteArray() << withCsvFolder
        << "[TabSet]\r\nPage=0\r\n" + names + "\r\n[Config]\r\n" + main + "CsvDir=/home/u/csv\r\n" + firstRows + maxKey
            + "Keta=8\r\nCellH=32\r\nClipSec=30\r\n\r\n";
    // Existing keys are replaced where they stand; other lines stay.
    QTest::newRow("over existing keys")
        << QByteArray("[Config]\r\nnPass=1\r\nketa=3\r\nExtra = x \r\nBak=/old\r\n[TabSet]\r\nTab2=old\r\n")
        << with([](WindowSettings &s) {
               s.selectedRows = tabValues({2, 3, 4}, 0);
               s.passwordLength = 12;
               s.backupFolder = "/new";
               s.tabNames[1] = "two";
           })
        << "[Config]\r\nnPass=1\r\nKeta=12\r\nExtra = x \r\nBak=/new\r\n" + main + "Row="
            + numberList(tabValues({2, 3, 4}, 0)) + "\r\n" + maxKey + "CellH=32\r\nClipSec=30\r\n\r\n"
            + "[TabSet]\r\nTab2=two\r\nPage=0\r\n" + defaultNameKeys(1) + "\r\n";
    // Set, they come after "ClipSec"; off, their keys go.
    QTest::newRow("crypt and lock")
        << QByteArray("[Config]\r\nCrypt=1\r\nLockMin=5\r\n")
        << with([](WindowSettings &s) { s.encryptAccounts = true, s.lockMinutes = 5; })
        << "[Config]\r\nCrypt=1\r\nLockMin=5\r\n" + main + noRows + maxKey
            + "Keta=8\r\nCellH=32\r\nClipSec=30\r\n\r\n[TabSet]\r\nPage=0\r\n" + names + "\r\n";
    QTest::newRow("crypt and lock off")
        << QByteArray("[Config]\r\nCrypt=1\r\nLockMin=5\r\n") << fresh
        << "[Config]\r\n" + main + firstRows + maxKey + "Keta=8\r\nCellH=32\r\nClipSec=30\r\n\r\n[TabSet]\r\nPage=0\r\n"
            + names + "\r\n";
    QTest::newRow("new keys at the end")
        << QByteArray() << with([](WindowSettings &s) { s.encryptAccounts = true, s.lockMinutes = 5; })
        << "[TabSet]\r\nPage=0\r\n" + names + "\r\n[Config]\r\n" + main + noRows + maxKey
            + "Keta=8\r\nCellH=32\r\nClipSec=30\r\nCrypt=1\r\nLockMin=5\r\n\r\n";
    // The lower limits of the close; empty texts remove their keys.
    QTest::newRow("odd values")
        << QByteArray("[Config]\r\nBak=/old\r\n[TabSet]\r\nTab1=a\r\nTab2=b\r\nTab3=c\r\n")
        << with([](WindowSettings &s) {
               s.left = -20, s.top = INT_MIN, s.width = 5, s.height = 0;
               setWidths(s, {1, 2, 3, 4, -1, 0, 70, 80, INT_MAX});
               s.maskPassword = true;
               s.rowCounts = tabValues({1, 2, 99}, 5);
               s.selectedRows = tabValues({-1, 0, 1000}, 0);
               s.page = 2;
               s.passwordLength = -5, s.cellHeight = 19, s.clipboardSeconds = -1;
               s.tabNames = tabValues<QByteArray>({"", " ", ""}, "");
               s.backupFolder = "";
               s.fontName = "ignored", s.fontSize = 99;
           })
        << QByteArray("[Config]\r\nMain=-20,-2147483648,5,0,1,2,3,4,-1,0,70,80,2147483647")
            + QByteArray(",64").repeated(AccountEntry::FieldCount * AccountBook::TabCount - 9) + ",1\r\n"
            + "Row=" + numberList(tabValues({-1, 0, 1000}, 0)) + "\r\nMax=" + numberList(tabValues({3, 3, 99}, 5))
            + "\r\nKeta=4\r\nCellH=20\r\nClipSec=0\r\n\r\n[TabSet]\r\nTab2= \r\nPage=2\r\n\r\n";
}

void TestWindowSettings::write()
{
    QFETCH(QByteArray, before);
    QFETCH(WindowSettings, settings);
    QFETCH(QByteArray, after);
    QTemporaryDir dir;
    auto store = storeOf(dir, QStringLiteral("t.ini"), before);
    QVERIFY(store);
    settings.write(*store);
    QCOMPARE(store->buildText(), after);
}

void TestWindowSettings::writeFont()
{
    auto store = memoryStore();
    // An earlier size shows that the key is replaced where it stands, with "FontName" added after
    // it.
    store->writeString("Config", "FontSize", "9");
    WindowSettings s = defaults();
    // Size 0 is written as 0; it neither removes the key nor is raised to a minimum.
    s.fontSize = 0;
    s.writeFont(*store);
    QCOMPARE(store->buildText(), "[Config]\r\nFontSize=0\r\nFontName=" + WindowSettings::defaultFontName() + "\r\n\r\n");
}

// The startup password's keys: each step leaves the other key as the login expects.
void TestWindowSettings::startPasswordKeys_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("step");
    QTest::addColumn<bool>("noPasswordNextTime");
    QTest::addColumn<QByteArray>("password");
    const QByteArray both = "[Config]\r\nnPass=1\r\n";
    QTest::newRow("a password kept") << QByteArray() << "write" << false << QByteArray("abc");
    QTest::newRow("no password next time drops it") << QByteArray() << "mark" << true << QByteArray();
    QTest::newRow("the mark cleared, the password stays") << both << "clear" << false << QByteArray("old");
    QTest::newRow("both forgotten") << both << "forget" << false << QByteArray();
}

void TestWindowSettings::startPasswordKeys()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, step);
    QFETCH(bool, noPasswordNextTime);
    QFETCH(QByteArray, password);
    auto store = memoryStore();
    // The table's text is not loaded; it only tells whether the mark "nPass" is set at the start.
    if (!before.isEmpty()) store->writeString("Config", "nPass", "1");
    // The other steps need a password in place, so that dropping or keeping it can be seen.
    if (step != u"write") WindowSettings::writeStartPassword(*store, "old");
    // The blanks around it are gone when it is read back as "abc".
    if (step == u"write") WindowSettings::writeStartPassword(*store, " abc ");
    if (step == u"mark") WindowSettings::writeNoPasswordNextTime(*store);
    if (step == u"clear") WindowSettings::clearNoPasswordNextTime(*store);
    if (step == u"forget") WindowSettings::forgetStartPassword(*store);
    QCOMPARE(WindowSettings::readNoPasswordNextTime(*store), noPasswordNextTime);
    QCOMPARE(WindowSettings::readStartPassword(*store), password);
    // The lines above get the plain text back, so the stored form must be reversible and still not
    // contain it.
    QVERIFY(!store->buildText().contains("abc") && !store->buildText().contains("old"));  // never in the clear
}

void TestWindowSettings::roundTrip_data()
{
    QTest::addColumn<QString>("ini");
    QTest::addColumn<QString>("sec");
    QTest::addColumn<QString>("written");
    // The first pair must come back byte for byte; the odd file is expected to change, so it has a
    // result file of its own.
    QTest::newRow("a user's files") << "user.ini" << "user.sec" << "user.ini";
    QTest::newRow("odd files") << "odd.ini" << "odd.sec" << "odd.out.ini";
}

// Read, shown as the window shows them, written back: what the program wrote.
void TestWindowSettings::roundTrip()
{
    QFETCH(QString, ini);
    QFETCH(QString, sec);
    QFETCH(QString, written);
    QTemporaryDir dir;
    auto config = storeOf(dir, QStringLiteral("t.ini"), roundTripFile(ini));
    QTemporaryDir secDir;
    auto accounts = [&] {
        const QString path = secDir.filePath(QStringLiteral("t.sec"));
        QFile f(path);
        const QByteArray bytes = roundTripFile(sec);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        f.close();
        return SectionStore::create(path);
    }();
    QVERIFY(config && accounts);
    accounts->writeOnDestroy = false;
    WindowSettings s;
    s.read(*config);
    std::array<int, AccountBook::TabCount> stored{};
    for (int t = 0; t < AccountBook::TabCount; ++t)
        stored[t] = AccountBook::lastStoredRow(*accounts, t);
    s.showStoredRows(stored);
    s.fitSelectedRows();
    s.write(*config);
    QCOMPARE(config->buildText(), roundTripFile(written));
}

void TestWindowSettings::everySettingThroughTheFile_data()
{
    QTest::addColumn<WindowSettings>("settings");
    // What the close writes reads back with all widths stored.
    const auto written = [](const std::function<void(WindowSettings &)> &change) {
        return with([&](WindowSettings &s) {
            storeAllWidths(s);
            change(s);
        });
    };
    QTest::newRow("as read from an empty file") << written([](WindowSettings &) {});
    QTest::newRow("place") << written([](WindowSettings &s) { s.left = -20, s.top = 30, s.width = 700, s.height = 410; });
    QTest::newRow("column widths") << written([](WindowSettings &s) {
        for (int t = 0; t < AccountBook::TabCount; ++t)
            for (int c = 0; c < AccountEntry::FieldCount; ++c)
                s.columnWidths[t][c] = 70 + t * AccountEntry::FieldCount + c;
    });
    QTest::newRow("row counts") << written([](WindowSettings &s) {
        for (int t = 0; t < AccountBook::TabCount; ++t)
            s.rowCounts[t] = WindowSettings::MinRowCount + 2 * t;
        s.rowCounts.back() = WindowSettings::MaxRowCount;
    });
    QTest::newRow("selected rows") << written([](WindowSettings &s) {
        for (int t = 0; t < AccountBook::TabCount; ++t)
            s.selectedRows[t] = 2 + t;
    });
    QTest::newRow("page") << written([](WindowSettings &s) { s.page = AccountBook::TabCount - 1; });
    QTest::newRow("password masked") << written([](WindowSettings &s) { s.maskPassword = true; });
    QTest::newRow("backup on exit") << written([](WindowSettings &s) { s.backupOnExit = true; });
    QTest::newRow("tab names") << written([](WindowSettings &s) {
        for (int t = 0; t < AccountBook::TabCount; ++t)
            s.tabNames[t] = "tab " + QByteArray::number(t);
    });
    QTest::newRow("password length") << written([](WindowSettings &s) { s.passwordLength = 12; });
    QTest::newRow("font") << written([](WindowSettings &s) { s.fontName = "Arial", s.fontSize = 9; });
    QTest::newRow("backup folder") << written([](WindowSettings &s) { s.backupFolder = "D:\\bak"; });
    QTest::newRow("CSV folder") << written([](WindowSettings &s) { s.csvFolder = "D:\\" + QByteArray("\x95\x5c"); });
    QTest::newRow("cell height") << written([](WindowSettings &s) { s.cellHeight = 40; });
    QTest::newRow("clipboard seconds") << written([](WindowSettings &s) { s.clipboardSeconds = 5; });
    QTest::newRow("sealed accounts") << written([](WindowSettings &s) { s.encryptAccounts = true; });
    QTest::newRow("lock minutes") << written([](WindowSettings &s) { s.lockMinutes = 10; });
}

// Each setting, written as the close and the font dialog write it, saved
// and read from the file again, is what was written.
void TestWindowSettings::everySettingThroughTheFile()
{
    QFETCH(WindowSettings, settings);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.ini"));
    {
        auto store = SectionStore::create(path);
        QVERIFY(store);
        settings.write(*store);
        settings.writeFont(*store);
        QVERIFY(store->updateFile());
    }
    auto store = SectionStore::create(path);
    QVERIFY(store);
    store->writeOnDestroy = false;
    WindowSettings read;
    read.read(*store);
    QVERIFY(static_cast<const WindowLayout &>(read) == settings);
    QVERIFY(static_cast<const CommonSettings &>(read) == settings);
}

// Runs on QCoreApplication without a display; the font is handled only as a name and a number.
QTEST_GUILESS_MAIN(TestWindowSettings)
#include "tst_windowsettings.moc"
