// Opening the account view from the configuration file, and what the close
// writes back, the backup copy included.
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QStyle>
#include <QScreen>
#include <QTabWidget>

#include "AccountBook.h"
#include "Fixture.h"
#include "WindowMessages.h"

using namespace Dialogs;

namespace {
// Whether the header text of column col shows whole, not clipped by its width.
bool headerShowsWhole(AccountGrid *g, int col)
{
    // The column number serves both the model's header text and the grid's column width, so col
    // counts the grid's column 0 as well. The callers begin at 1, where the account fields start.
    QHeaderView *h = g->horizontalHeader();
    const QString text = g->model()->headerData(col, Qt::Horizontal).toString();
    // The style puts its header margin on both sides of the text, hence twice the metric. Without
    // it a column exactly as wide as its text would pass although the last character is cut.
    const int margins = 2 * h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
    return h->fontMetrics().horizontalAdvance(text) + margins <= g->columnWidth(col);
}
}  // namespace

// Each test builds its own WindowFixture, opens a window on a configuration text, looks at the
// widgets, closes, and then reads the files back through f.value(). The close comes before those
// reads because it is what writes the settings. The slots ending in _data fill the rows that
// QtTest feeds to the slot of the same name, one run per row.
class TstConfig : public QObject {
    Q_OBJECT

private slots:
    // Starts with no configuration text and gives a first password, so all that is compared comes
    // from the built-in defaults. The second half closes the window and checks that those defaults
    // are written out in full, apart from the keys expected to be missing.
    void defaultsWithoutAConfigurationFile()
    {
        WindowFixture f;
        MainWindow *w = f.start();
        setFirstPassword(w, QStringLiteral("abc"));
        QVERIFY(w->accountViewOpen());
        // The window takes its place while events are being handled, so the comparison is retried
        // for a while instead of being made once straight after opening.
        QTRY_COMPARE(w->frameGeometry(), QRect(9, 9, 680, WindowLayout::DefaultHeight));
        for (AccountGrid *g : gridsOf(w)) {
            QCOMPARE(g->dataRowCount(), 5);
            QCOMPARE(g->currentRow(), 1);
            QCOMPARE(g->defaultRowHeight(), 32);
            for (int c = 1; c <= AccountEntry::FieldCount; ++c) {
                QVERIFY2(headerShowsWhole(g, c), qPrintable(QString::number(c)));
                QVERIFY(g->columnWidth(c) >= 64);
            }
        }
        // The widths are gathered as "w1,w2,...," while the window is open. The comma after the
        // last one stays, because the number that follows in "Main" is appended to it below.
        QByteArray widths;
        for (AccountGrid *g : gridsOf(w))
            for (int c = 1; c <= AccountEntry::FieldCount; ++c) widths += QByteArray::number(g->columnWidth(c)) + ',';
        // Six entries for five rows: the list also holds the new row at the end, which
        // dataRowCount() leaves out. The restoredValues test adds 1 for the same reason.
        QCOMPARE(rowsOf(w, 1), QList<AccountEntry>(6));
        QCOMPARE(Tabs(w)->currentIndex(), 0);
        QCOMPARE(Tabs(w)->tabText(0), QString::fromUtf8("分類１"));
        QCOMPARE(Tabs(w)->tabText(2), QString::fromUtf8("分類３"));
        openSettingsPage(w);
        QCOMPARE(spinNamed(w, "passwordLengthSpin")->value(), 8);
        QVERIFY(!check(w, "maskPasswordCheck")->isChecked());
        QVERIFY(!check(w, "backupCheck")->isChecked());
        QCOMPARE(edit(w, "passwordEdit")->echoMode(), QLineEdit::Normal);

        // Something must be on the clipboard before the close, or the check for an empty one
        // further down would pass without the close having cleared anything.
        QGuiApplication::clipboard()->setText(QStringLiteral("secret on the clipboard"));
        f.close();
        // "Main" is four numbers for the place, then the widths tab by tab, then one number for
        // the two check boxes. It is 0 here with both boxes off; the mainNumberList test restores
        // both from a 3.
        QCOMPARE(f.value(f.ini, "Config", "Main"), "9,9,680," + QByteArray::number(WindowLayout::DefaultHeight) + ',' + widths + "0");
        QCOMPARE(f.value(f.ini, "Config", "Row"), numberList(perTabList({}, 1)));
        QCOMPARE(f.value(f.ini, "Config", "Max"), numberList(perTabList({}, 5)));
        QCOMPARE(f.value(f.ini, "Config", "Keta"), QByteArray("8"));
        QCOMPARE(f.value(f.ini, "Config", "CellH"), QByteArray("32"));
        QCOMPARE(f.value(f.ini, "TabSet", "Page"), QByteArray("0"));
        QCOMPARE(f.value(f.ini, "TabSet", "Tab2"), sjis("分類２"));
        QCOMPARE(f.value(f.ini, "Config", "Bak"), QByteArray("<none>"));
        QVERIFY(clipboardText().isEmpty());
        // Nothing was saved into the account store, so no account file appears.
        QVERIFY(!QFile::exists(f.sec));
    }

    // Each config continues the Config section, so the rows about the page bring their own
    // [TabSet] header. The expected row counts include the new row, and the lists may be shorter
    // than the number of tabs because the test fills them up.
    void restoredValues_data()
    {
        QTest::addColumn<QByteArray>("config");
        QTest::addColumn<QList<int>>("rowCounts");
        QTest::addColumn<QList<int>>("rows");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("cellH");
        // A count of 2 is raised to the fewest, 3, and 10 is kept. With the new row that makes 4
        // and 11. The third tab has no number, reads as 0 and also ends at 3 + 1 = 4.
        QTest::newRow("Max 2,10") << QByteArray("Max=2,10\r\n") << QList<int>{4, 11, 4} << QList<int>{1, 1, 1} << 0 << 32;
        // 80 is cut to the most a tab may have, 50, so 51 with the new row.
        QTest::newRow("Max above 50") << QByteArray("Max=80,5,5\r\n") << QList<int>{51, 6, 6} << QList<int>{1, 1, 1} << 0 << 32;
        // Row 7 does not exist among the 5 default rows, so the selection stops at the last of
        // them. The tabs without a number start on row 1, and so does a stored 0 in the next case.
        QTest::newRow("Row 7") << QByteArray("Row=7\r\n") << QList<int>{6, 6, 6} << QList<int>{5, 1, 1} << 0 << 32;
        QTest::newRow("Row 0,0,0") << QByteArray("Row=0,0,0\r\n") << QList<int>{6, 6, 6} << QList<int>{1, 1, 1} << 0 << 32;
        QTest::newRow("Row 2,3,4") << QByteArray("Row=2,3,4\r\n") << QList<int>{6, 6, 6} << QList<int>{2, 3, 4} << 0 << 32;
        QTest::newRow("CellH 10") << QByteArray("CellH=10\r\n") << QList<int>{6, 6, 6} << QList<int>{1, 1, 1} << 0 << 10;
        QTest::newRow("Page 2") << QByteArray("[TabSet]\r\nPage=2\r\n") << QList<int>{6, 6, 6} << QList<int>{1, 1, 1} << 2 << 32;
        // The index after the last account tab belongs to the settings page. The program does not
        // open on it, so this number falls back to the first tab, as -1 does below.
        QTest::addRow("Page %d", AccountBook::TabCount)
            << "[TabSet]\r\nPage=" + QByteArray::number(AccountBook::TabCount) + "\r\n"
            << QList<int>{6, 6, 6} << QList<int>{1, 1, 1}
            << 0 << 32;
        QTest::newRow("Page -1") << QByteArray("[TabSet]\r\nPage=-1\r\n") << QList<int>{6, 6, 6} << QList<int>{1, 1, 1} << 0 << 32;
    }
    void restoredValues()
    {
        QFETCH(QByteArray, config);
        QFETCH(QList<int>, rowCounts);
        QFETCH(QList<int>, rows);
        QFETCH(int, page);
        QFETCH(int, cellH);
        // The tabs the row leaves out: 5 rows and the new one, or with "Max" the
        // fewest (a missing number reads as 0); row 1.
        rowCounts = perTabList(rowCounts, config.contains("Max=") ? 4 : 6);
        // The fill value is 1 whatever the config says, since a missing or zero row number selects
        // the first row.
        rows = perTabList(rows, 1);
        WindowFixture f;
        MainWindow *w = f.startOpen(config);
        QVERIFY(w->accountViewOpen());
        const auto grids = gridsOf(w);
        for (int t = 0; t < AccountBook::TabCount; ++t) {
            QCOMPARE((grids[t]->dataRowCount() + 1), rowCounts[t]);
            QCOMPARE(grids[t]->currentRow(), rows[t]);
            QCOMPARE(grids[t]->defaultRowHeight(), cellH);
        }
        QCOMPARE(Tabs(w)->currentIndex(), page);
        QCOMPARE(w->currentTab(), page);
        f.close();
        QCOMPARE(f.value(f.ini, "TabSet", "Page"), QByteArray::number(page));
        // A row height below 20 is used as it was read but written back as 20. In the "CellH 10"
        // case the grid shows 10 and the file gets 20, while 32 goes through unchanged.
        QCOMPARE(f.value(f.ini, "Config", "CellH"), QByteArray::number(qMax(20, cellH)));
        QCOMPARE(f.value(f.ini, "Config", "Row"), numberList(rows));
    }

    // Reads one "Main" line by position: left, top, width, height, then twelve widths, then the
    // check box number. The height of 3 is not compared, only the corner and the width are.
    void mainNumberList()
    {
        WindowFixture f;
        // (The offscreen screen is 800 x 600: the place fits on it.)
        MainWindow *w = f.startOpen("Main=100,50,600,3,70,80,90,2,1,1,1,1,1,1,1,1,3\r\n");
        QTRY_COMPARE(w->frameGeometry().topLeft(), QPoint(100, 50));
        QTRY_COMPARE(w->frameGeometry().width(), 600);
        // 70 is the fifth number and so the first tab's first field. The fourth field gets the 2
        // further on, which is too small to be taken as a width and is replaced by the default.
        QCOMPARE(gridOf(w, 1)->fieldWidth(AccountEntry::Fields[0]), 70);
        QCOMPARE(gridOf(w, 1)->fieldWidth(AccountEntry::Fields[3]), 64);  // below 6 comes back 64
        openSettingsPage(w);
        // The closing 3 turns both boxes on. The backup tests below end their line with 2, which
        // turns on the backup.
        QVERIFY(check(w, "maskPasswordCheck")->isChecked());
        QVERIFY(check(w, "backupCheck")->isChecked());
        QCOMPARE(edit(w, "passwordEdit")->echoMode(), QLineEdit::Password);
        QVERIFY(Seams::takeFolderTitles().isEmpty());  // restoring the box opens no picker
    }

    // Widths the file holds are restored as they are, and written back so;
    // the others fit their headers. Every header shows whole.
    void columnWidths_data()
    {
        QTest::addColumn<QByteArray>("config");
        QTest::addColumn<QList<QList<int>>>("stored");  // per tab, by field; 0 or missing: not in the file
        // The Windows program's tabs and fields, then a later field's widths.
        QList<QList<int>> all{{70, 30, 90, 100}, {71, 72, 73, 74}, {75, 76, 77, 78}};
        // Adds widths for fields beyond those of the Windows program, if there are such fields.
        // The sum is worked out before the stream operator applies, so tab index 1 and field index
        // 4 give 80 + 10 + 4 = 94, a value that differs from its neighbours.
        for (int t = 0; t < WindowSettings::WindowsTabCount; ++t)
            for (int c = WindowSettings::WindowsFieldCount; c < AccountEntry::FieldCount; ++c) all[t] << 80 + 10 * t + c;
        // Writes the widths of the first tabs in file order, all fields of one tab before the
        // next. Each number has its comma in front, so the result can follow the four place
        // numbers directly.
        const auto list = [&](int tabs) {
            QByteArray out;
            for (int t = 0; t < tabs; ++t)
                for (int c = 0; c < AccountEntry::FieldCount; ++c) out += ',' + QByteArray::number(all[t][c]);
            return out;
        };
        QTest::newRow("no Main") << QByteArray() << QList<QList<int>>();
        QTest::newRow("bounds only, larger font") << QByteArray("Main=9,9,680,380\r\nFontSize=20\r\n") << QList<QList<int>>();
        // The comma leaves an empty item where the first width would be. It has to count as no
        // width, not as a stored 0, so the columns are expected to fit their headers.
        QTest::newRow("bounds and a comma") << QByteArray("Main=9,9,680,380,\r\n") << QList<QList<int>>();
        // The twelve widths are read in groups of four whatever the present number of fields is.
        // The fifth one, 71, must land on the second tab's first field and not on a later field of
        // the first tab.
        QTest::newRow("the Windows program's, all stored, larger font")
            << QByteArray("Main=9,9,680,380,70,30,90,100,71,72,73,74,75,76,77,78,0\r\nFontSize=20\r\n")
            << QList<QList<int>>{all[0].mid(0, 4), all[1].mid(0, 4), all[2].mid(0, 4)};
        // The tabs after the first have no numbers in the file and must get default widths,
        // without disturbing the ones that were stored.
        QTest::newRow("first grid stored") << "Main=9,9,680,380" + list(1) + "\r\n"
                                           << all.mid(0, 1);
        QTest::newRow("first two grids stored") << "Main=9,9,680,380" + list(2) + "\r\n"
                                                << all.mid(0, 2);
    }
    void columnWidths()
    {
        QFETCH(QByteArray, config);
        QFETCH(QList<QList<int>>, stored);
        WindowFixture f;
        MainWindow *w = f.startOpen(config);
        QVERIFY(w->accountViewOpen());
        const auto grids = gridsOf(w);
        for (int t = 0; t < AccountBook::TabCount; ++t)
            for (int c = 1; c <= AccountEntry::FieldCount; ++c) {
                const QByteArray where = "tab " + QByteArray::number(t + 1) + " column " + QByteArray::number(c);
                QVERIFY2(headerShowsWhole(grids[t], c), where);
                // value() gives an empty list for a tab that is not in stored and 0 for a missing
                // field, so short lists need no bounds check. A 0 goes to the else branch, which
                // expects a default width.
                if (const int width = stored.value(t).value(c - 1)) {
                    QCOMPARE(grids[t]->fieldWidth(AccountEntry::Fields[c - 1]), width);
                    // fieldWidth() is the width as stored, columnWidth() the one on screen. They
                    // differ when the header needs more room: a stored 30 stays 30 for the file
                    // while the column is as wide as its header text.
                    QCOMPARE(grids[t]->columnWidth(c), qMax(width, grids[t]->headerTextWidth(AccountEntry::Fields[c - 1])));
                } else {
                    QVERIFY2(grids[t]->columnWidth(c) >= 64, where);
                    QCOMPARE(grids[t]->fieldWidth(AccountEntry::Fields[c - 1]), grids[t]->columnWidth(c));
                }
            }
        // Read from the grids before the close, then looked for in the file. The list starts with
        // a comma and gets one at its end, so that it matches whole numbers: without them 64 would
        // also be found inside 640.
        QByteArray widths;
        for (AccountGrid *g : grids)
            for (AccountField field : AccountEntry::Fields) widths += ',' + QByteArray::number(g->fieldWidth(field));
        f.close();
        QVERIFY2(f.value(f.ini, "Config", "Main").contains(widths + ','), widths);
    }

    // Large fonts: a narrow stored width shows its header whole (its text's
    // width in the font's metrics), at the start and after the font is
    // changed, while the file keeps the width as stored. A drag sets the
    // width, but never narrower than the header.
    void narrowStoredWidthsShowTheirHeaders_data()
    {
        QTest::addColumn<QByteArray>("font");
        QTest::addColumn<QString>("newFamily");
        QTest::addColumn<int>("newSize");
        // The two cases change the font in opposite directions, so the columns have to be fitted
        // again both when the headers grow and when they shrink.
        QTest::newRow("IPA Mincho 20, then IPA Gothic 28")
            << QByteArray("FontName=IPAMincho\r\nFontSize=20\r\n") << QString::fromUtf8("IPAゴシック") << 28;
        QTest::newRow("IPA Gothic 28, then IPA Mincho 20")
            << "FontName=" + sjis("IPAゴシック") + "\r\nFontSize=28\r\n"
            << QStringLiteral("IPAMincho") << 20;
    }
    void narrowStoredWidthsShowTheirHeaders()
    {
        QFETCH(QByteArray, font);
        QFETCH(QString, newFamily);
        QFETCH(int, newSize);
        QByteArray narrow;
        // Every column gets a number of its own, 30, 31, 32 and so on. A width that is mixed up
        // between tabs or fields therefore shows as a wrong value.
        for (int k = 0; k < AccountBook::TabCount * AccountEntry::FieldCount; ++k) narrow += QByteArray::number(30 + k) + ',';
        WindowFixture f;
        MainWindow *w = f.startOpen("Main=9,9,700,500," + narrow + "0\r\n" + font);
        QVERIFY(w->accountViewOpen());
        const auto everyHeaderWhole = [&](const char *when) {
            // The counter runs on across the grids and is not reset per tab, matching the order in
            // the file: the second tab's first column expects 30 + FieldCount.
            int k = 0;
            for (AccountGrid *g : gridsOf(w))
                for (int c = 1; c <= AccountEntry::FieldCount; ++c, ++k) {
                    QVERIFY2(headerShowsWhole(g, c), qPrintable(QStringLiteral("%1: tab %2 column %3").arg(when).arg(g->tab() + 1).arg(c)));
                    QCOMPARE(g->fieldWidth(AccountEntry::Fields[c - 1]), 30 + k);
                }
        };
        everyHeaderWhole("as opened");
        QFont chosen(newFamily);
        chosen.setPointSize(newSize);
        // The answer has to be waiting before the button is clicked, because the click asks for
        // the font and takes it at once.
        Seams::pushFontAnswer(true, chosen);
        openSettingsPage(w);
        button(w, "fontButton")->click();
        Tabs(w)->setCurrentIndex(0);
        QCOMPARE(gridOf(w, 1)->font().pointSize(), newSize);
        everyHeaderWhole("after the font dialog");

        // The user's drag: wider is taken as it is, narrower stops at the header.
        AccountGrid *g = gridOf(w, 1);
        const int first = columnOf(AccountEntry::Fields.front());
        const int last = columnOf(AccountEntry::Fields.back());
        // Resizing a section from code stands for the mouse drag, as the header reports both in
        // the same way. 400 is wider than the header needs, 8 is far too narrow for it.
        g->horizontalHeader()->resizeSection(last, 400);
        g->horizontalHeader()->resizeSection(first, 8);
        QCOMPARE(g->columnWidth(last), 400);
        QVERIFY(headerShowsWhole(g, first));
        f.close();
        QByteArray written;
        for (int k = 0; k < AccountBook::TabCount * AccountEntry::FieldCount; ++k) {
            int width = 30 + k;
            // Columns count from 1 and k from 0, hence the minus one. The file gets the 8 that was
            // asked for, although the column on screen stopped at its header. Only the first tab
            // was dragged, so the other tabs keep 30 + k.
            if (k == first - 1) width = 8;
            if (k == last - 1) width = 400;
            written += ',' + QByteArray::number(width);
        }
        const QByteArray main = f.value(f.ini, "Config", "Main");
        QVERIFY2(main.contains(written + ','), main);
    }

    // All grids' headers are in the window font, whichever way the
    // account view opened and whatever font a platform theme gives header
    // views; the default column widths, measured in it, are the same in all.
    void headersInTheWindowFont_data()
    {
        QTest::addColumn<bool>("withPassword");
        QTest::addColumn<bool>("themeHeaderFont");
        QTest::newRow("login") << true << false;
        QTest::newRow("no password") << false << false;
        QTest::newRow("login, theme's header font") << true << true;
        QTest::newRow("no password, theme's header font") << false << true;
    }
    void headersInTheWindowFont()
    {
        QFETCH(bool, withPassword);
        QFETCH(bool, themeHeaderFont);
        const QFont appFont = QApplication::font();
        QFont small(QStringLiteral("DejaVu Sans"));
        small.setPointSize(7);
        // A font set for the class name "QHeaderView" is what a platform theme would do. It has to
        // be in place before the window is built, so that the header views pick it up unless the
        // program gives them the window font.
        QApplication::setFont(themeHeaderFont ? small : appFont, "QHeaderView");
        WindowFixture f;
        MainWindow *w;
        if (withPassword) {
            w = f.start();
            setFirstPassword(w, QStringLiteral("abc"));
        } else {
            w = f.startOpen();
        }
        // The class font belongs to the application and outlives this window, so it is put back
        // before the first check that could leave the function early. Otherwise later tests would
        // run with the small font.
        QApplication::setFont(appFont, "QHeaderView");
        QVERIFY(w->accountViewOpen());
        for (int t = 1; t <= AccountBook::TabCount; ++t) {
            const QFont h = gridOf(w, t)->horizontalHeader()->font();
            QCOMPARE(h.family(), w->font().family());
            QCOMPARE(h.pointSize(), w->font().pointSize());
            // Family and size are what was asked for; QFontInfo tells what was really chosen to
            // draw with, so two headers that merely ask for the same font do not pass.
            QCOMPARE(QFontInfo(h).pixelSize(), QFontInfo(w->font()).pixelSize());
        }
        f.close();
        const QList<QByteArray> main = f.value(f.ini, "Config", "Main").split(',');
        QCOMPARE(main.size(), 4 + AccountBook::TabCount * AccountEntry::FieldCount + 1);
        // The widths of tab t start after the four place numbers and t groups of FieldCount. Each
        // group is compared with the first tab's, which holds because nothing was stored and all
        // defaults are measured in the same font.
        for (int t = 1; t < AccountBook::TabCount; ++t)
            QCOMPARE(main.mid(4 + t * AccountEntry::FieldCount, AccountEntry::FieldCount), main.mid(4, AccountEntry::FieldCount));
    }

    // A place no screen shows whole is brought inside the available area
    // before the window shows it (a huge one stalled the program); one that
    // fits is kept. What the close writes back fits too.
    void restoredPlaceFitsOnTheScreen_data()
    {
        QTest::addColumn<QByteArray>("main");
        QTest::addColumn<QRect>("expected");
        // The expected places are built from the available area and not from fixed numbers, so the
        // cases hold on a screen of another size, as long as it has room for the small windows.
        const QRect a = QGuiApplication::primaryScreen()->availableGeometry();
        QTest::newRow("larger than the screen") << QByteArray("0,0,40000,40000") << a;
        // Adding such a position and size does not fit into an int, so the fitting has to work
        // without forming that sum.
        QTest::newRow("largest numbers") << QByteArray("2147483647,2147483647,2147483647,2147483647") << a;
        // QRect::right() is the last column inside, hence the + 1. On an area 800 wide starting at
        // 0 that is 799 + 1 - 300 = 500, and the size is kept.
        QTest::newRow("right of the screen")
            << QByteArray("30000,20,300,200") << QRect(a.right() + 1 - 300, a.top() + 20, 300, 200);
        QTest::newRow("above and left") << QByteArray("-5000,-2147483647,300,200") << QRect(a.topLeft(), QSize(300, 200));
        // The two directions are fitted separately: the width is cut and the left edge moved,
        // while the top and the height, which fit, stay.
        QTest::newRow("wider, in the middle")
            << QByteArray("100,100,5000,200") << QRect(a.left(), a.top() + 100, a.width(), 200);
        QTest::newRow("fits") << QByteArray("20,30,300,200") << QRect(a.left() + 20, a.top() + 30, 300, 200);
    }
    void restoredPlaceFitsOnTheScreen()
    {
        QFETCH(QByteArray, main);
        QFETCH(QRect, expected);
        WindowFixture f;
        MainWindow *w = f.startOpen("Main=" + main + "\r\n");
        QTRY_COMPARE(w->frameGeometry(), expected);
        f.close();
        const QList<QByteArray> written = f.value(f.ini, "Config", "Main").split(',');
        // value() gives an empty item if the line is too short, which reads as 0, so a damaged
        // line fails the comparison instead of reading past the list.
        QCOMPARE(QRect(written.value(0).toInt(), written.value(1).toInt(), written.value(2).toInt(),
                       written.value(3).toInt()),
                 expected);
    }

    void emptiedTabNameIsRemovedAndComesBackAsDefault()
    {
        WindowFixture f;
        MainWindow *w = f.startOpen("[TabSet]\r\nTab1=Work\r\n");
        QCOMPARE(Tabs(w)->tabText(0), QStringLiteral("Work"));
        openSettingsPage(w);
        edit(w, "tabNameEdit1")->setText(QString());
        f.close();
        QCOMPARE(f.value(f.ini, "TabSet", "Tab1"), QByteArray("<none>"));
        // start() takes the files as the close left them, whereas startOpen() would bring its own
        // configuration text. So the default name seen here really comes from the missing key.
        MainWindow *again = f.start();
        QCOMPARE(Tabs(again)->tabText(0), QString::fromUtf8("分類１"));
    }

    void aSecondCloseRequestSavesNothingMore()
    {
        WindowFixture f;
        MainWindow *w = f.startOpen();
        // The window is closed directly and not through the fixture, because it must still exist
        // to receive the second request.
        w->close();
        const QByteArray ini = WindowFixture::readFile(f.ini);
        QCloseEvent again;
        QCoreApplication::sendEvent(w, &again);
        f.W.reset();
        // Compared after both the second request and the reset, so neither of them may have
        // written to the file.
        QCOMPARE(WindowFixture::readFile(f.ini), ini);
    }

    void backup()
    {
        WindowFixture f;
        QTemporaryDir bak;
        // The 2 at the end of "Main" ticks the backup box and "Bak" names the folder. The same
        // text opens all four runs of this test.
        const QByteArray config = "Main=9,9,680,380,64,64,64,64,64,64,64,64,64,64,64,64,2\r\nBak=" +
                                  QFile::encodeName(bak.path()) + "\r\n";
        const QString copy = bak.filePath(QStringLiteral("vorpass.sec"));

        // No account file yet: nothing to copy.
        f.startOpen(config);
        f.close();
        QVERIFY(!QFile::exists(copy));

        // A saved change is copied, keeping the file's time.
        MainWindow *w = f.startOpen(config);
        // The row is chosen before the settings page opens, since the page edits the row that is
        // current in the grid.
        gridOf(w, 1)->setCurrentRow(1);
        openSettingsPage(w);
        edit(w, "accessEdit")->setText(QStringLiteral("bank"));
        edit(w, "userIdEdit")->setText(QStringLiteral("me"));
        edit(w, "passwordEdit")->setText(QStringLiteral("pw"));
        button(w, "saveButton")->click();
        // A row command leaves the rows for the close to write.
        action(w, "moveRowDownAction")->trigger();
        QVERIFY(w->hasUnsavedRows());
        f.close();
        QVERIFY(QFile::exists(copy));
        QCOMPARE(WindowFixture::readFile(copy), WindowFixture::readFile(f.sec));
        // The equal times matter for the next part: they are how a close tells that the copy is up
        // to date.
        QCOMPARE(QFileInfo(copy).lastModified(), QFileInfo(f.sec).lastModified());

        // A close without changes copies nothing.
        QFile::remove(copy);
        f.writeFile(copy, "older copy");
        QFile c(copy);
        QVERIFY(c.open(QIODevice::ReadWrite));
        // The copy gets other contents but the account file's time. The close goes by the time, so
        // it must leave "older copy" alone. ReadWrite opens the file without emptying it, which
        // keeps the text that is checked afterwards.
        QVERIFY(c.setFileTime(QFileInfo(f.sec).lastModified(), QFileDevice::FileModificationTime));
        c.close();
        f.startOpen(config);
        f.close();
        QCOMPARE(WindowFixture::readFile(copy), QByteArray("older copy"));

        // An older copy is replaced after the next saved change.
        QVERIFY(c.open(QIODevice::ReadWrite));
        // Nothing is edited in this run. A copy 60 seconds older than the account file is reason
        // enough for the close to replace it.
        QVERIFY(c.setFileTime(QFileInfo(f.sec).lastModified().addSecs(-60), QFileDevice::FileModificationTime));
        c.close();
        f.startOpen(config);
        f.close();
        QCOMPARE(WindowFixture::readFile(copy), WindowFixture::readFile(f.sec));
    }

    // A "Bak" that names no folder is a failed backup: said once, naming the
    // folder; the close goes on.
    void backupIntoAMissingFolderIsReportedAndLosesNothing()
    {
        WindowFixture f;
        // There must be an account file, or there would be nothing to copy and no failure to
        // report.
        f.writeFile(f.sec, "[A1]\r\nName=bank\r\n\r\n");
        const QString missing = f.dir.filePath(QStringLiteral("missing/folder"));
        f.startOpen("Main=9,9,680,380,64,64,64,64,64,64,64,64,64,64,64,64,2\r\nBak=" + QFile::encodeName(missing)
                    + "\r\n");
        f.close();
        const auto boxes = Seams::takeShownBoxes();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].text, WindowMessages::backupFailed(missing));
        QVERIFY(boxes[0].text.contains(missing));
        // The text given at the start has no "Row", so finding one shows that the close wrote the
        // settings after the failed copy.
        QVERIFY(f.value(f.ini, "Config", "Row") != "<none>");  // the close went on
        QCOMPARE(WindowFixture::readFile(f.sec), QByteArray("[A1]\r\nName=bank\r\n\r\n"));
    }

    void backupTickedWithoutAFolderCopiesNowhere()
    {
        WindowFixture f;
        f.writeFile(f.sec, "[A1]\r\nName=bank\r\n\r\n");
        // With an empty folder name, folder plus "/vorpass.sec" would be a path in the root
        // directory. Its files are listed before and after to show that none was added.
        const QStringList before = QDir(QStringLiteral("/")).entryList(QDir::Files);
        f.startOpen("Main=9,9,680,380,64,64,64,64,64,64,64,64,64,64,64,64,2\r\n");
        f.close();
        QCOMPARE(QDir(QStringLiteral("/")).entryList(QDir::Files), before);
        QVERIFY(!QFile::exists(QStringLiteral("/vorpass.sec")));
    }
};

// Supplies main() and the application object. The class is declared in this .cpp, so the moc
// output has to be included after it, or its meta-object code would be missing at link time.
QTEST_MAIN(TstConfig)
#include "tst_config.moc"
