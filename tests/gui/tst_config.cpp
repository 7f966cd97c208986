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

using namespace Platform;

namespace {
// Whether the header text of column col shows whole, not clipped by its width.
bool HeaderShowsWhole(AccountGrid *g, int col)
{
    QHeaderView *h = g->horizontalHeader();
    const QString text = g->model()->headerData(col, Qt::Horizontal).toString();
    const int margins = 2 * h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
    return h->fontMetrics().horizontalAdvance(text) + margins <= g->ColWidth(col);
}
}  // namespace

class TstConfig : public QObject {
    Q_OBJECT

private slots:
    void defaultsWithoutAConfigurationFile()
    {
        TWindowFixture f;
        MainWindow *w = f.Start();
        LoginEdit(w)->setText(QStringLiteral("abc"));
        LogIn(w);
        QVERIFY(w->accountViewOpen());
        QTRY_COMPARE(w->frameGeometry(), QRect(9, 9, 680, 380));
        for (AccountGrid *g : {Grid(w, 1), Grid(w, 2), Grid(w, 3)}) {
            QCOMPARE(g->RowCount(), 6);
            QCOMPARE(g->Row(), 1);
            QCOMPARE(g->DefaultRowHeight(), 32);
            for (int c = 1; c <= 4; ++c) {
                QVERIFY2(HeaderShowsWhole(g, c), qPrintable(QString::number(c)));
                QVERIFY(g->ColWidth(c) >= 64);
            }
        }
        QByteArray widths;
        for (AccountGrid *g : {Grid(w, 1), Grid(w, 2), Grid(w, 3)})
            for (int c = 1; c <= 4; ++c) widths += QByteArray::number(g->ColWidth(c)) + ',';
        QCOMPARE(Rows(w, 1), QList<AccountEntry>(6));
        QCOMPARE(Tabs(w)->currentIndex(), 0);
        QCOMPARE(Tabs(w)->tabText(0), QString::fromUtf8("分類１"));
        QCOMPARE(Tabs(w)->tabText(2), QString::fromUtf8("分類３"));
        QCOMPARE(Spin(w, "passwordLengthSpin")->Value(), 8);
        QVERIFY(!Check(w, "maskPasswordCheck")->isChecked());
        QVERIFY(!Check(w, "backupCheck")->isChecked());
        QCOMPARE(Edit(w, "passwordEdit")->echoMode(), QLineEdit::Normal);

        QGuiApplication::clipboard()->setText(QStringLiteral("secret on the clipboard"));
        f.Close();
        QCOMPARE(f.Value(f.Ini, "Config", "Main"), "9,9,680,380," + widths + "0");
        QCOMPARE(f.Value(f.Ini, "Config", "Row"), QByteArray("1,1,1"));
        QCOMPARE(f.Value(f.Ini, "Config", "Max"), QByteArray("5,5,5"));
        QCOMPARE(f.Value(f.Ini, "Config", "Keta"), QByteArray("8"));
        QCOMPARE(f.Value(f.Ini, "Config", "CellH"), QByteArray("32"));
        QCOMPARE(f.Value(f.Ini, "TabSet", "Page"), QByteArray("0"));
        QCOMPARE(f.Value(f.Ini, "TabSet", "Tab2"), Sjis("分類２"));
        QCOMPARE(f.Value(f.Ini, "Config", "Bak"), QByteArray("<none>"));
        QVERIFY(ClipboardText().isEmpty());
        // Nothing was saved into the account store, so no account file appears.
        QVERIFY(!QFile::exists(f.Sec));
    }

    void restoredValues_data()
    {
        QTest::addColumn<QByteArray>("config");
        QTest::addColumn<QList<int>>("rowCounts");
        QTest::addColumn<QList<int>>("rows");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("cellH");
        QTest::newRow("Max 2,10") << QByteArray("Max=2,10\r\n") << QList<int>{4, 11, 4} << QList<int>{1, 1, 1} << 0 << 32;
        QTest::newRow("Max above 50") << QByteArray("Max=80,5,5\r\n") << QList<int>{51, 6, 6} << QList<int>{1, 1, 1} << 0 << 32;
        QTest::newRow("Row 7") << QByteArray("Row=7\r\n") << QList<int>{6, 6, 6} << QList<int>{5, 1, 1} << 0 << 32;
        QTest::newRow("Row 0,0,0") << QByteArray("Row=0,0,0\r\n") << QList<int>{6, 6, 6} << QList<int>{1, 1, 1} << 0 << 32;
        QTest::newRow("Row 2,3,4") << QByteArray("Row=2,3,4\r\n") << QList<int>{6, 6, 6} << QList<int>{2, 3, 4} << 0 << 32;
        QTest::newRow("CellH 10") << QByteArray("CellH=10\r\n") << QList<int>{6, 6, 6} << QList<int>{1, 1, 1} << 0 << 10;
        QTest::newRow("Page 2") << QByteArray("[TabSet]\r\nPage=2\r\n") << QList<int>{6, 6, 6} << QList<int>{1, 1, 1} << 2 << 32;
        QTest::newRow("Page 3") << QByteArray("[TabSet]\r\nPage=3\r\n") << QList<int>{6, 6, 6} << QList<int>{1, 1, 1} << 0 << 32;
        QTest::newRow("Page -1") << QByteArray("[TabSet]\r\nPage=-1\r\n") << QList<int>{6, 6, 6} << QList<int>{1, 1, 1} << 0 << 32;
    }
    void restoredValues()
    {
        QFETCH(QByteArray, config);
        QFETCH(QList<int>, rowCounts);
        QFETCH(QList<int>, rows);
        QFETCH(int, page);
        QFETCH(int, cellH);
        TWindowFixture f;
        MainWindow *w = f.StartOpen(config);
        QVERIFY(w->accountViewOpen());
        AccountGrid *grids[3] = {Grid(w, 1), Grid(w, 2), Grid(w, 3)};
        for (int t = 0; t < 3; ++t) {
            QCOMPARE(grids[t]->RowCount(), rowCounts[t]);
            QCOMPARE(grids[t]->Row(), rows[t]);
            QCOMPARE(grids[t]->DefaultRowHeight(), cellH);
        }
        QCOMPARE(Tabs(w)->currentIndex(), page);
        QCOMPARE(w->currentTab(), page);
        f.Close();
        QCOMPARE(f.Value(f.Ini, "TabSet", "Page"), QByteArray::number(page));
        QCOMPARE(f.Value(f.Ini, "Config", "CellH"), QByteArray::number(qMax(20, cellH)));
        QCOMPARE(f.Value(f.Ini, "Config", "Row"),
                 QByteArray::number(rows[0]) + ',' + QByteArray::number(rows[1]) + ',' + QByteArray::number(rows[2]));
    }

    void mainNumberList()
    {
        TWindowFixture f;
        // (The offscreen screen is 800 x 600: the place fits on it.)
        MainWindow *w = f.StartOpen("Main=100,50,600,3,70,80,90,2,1,1,1,1,1,1,1,1,3\r\n");
        QTRY_COMPARE(w->frameGeometry().topLeft(), QPoint(100, 50));
        QTRY_COMPARE(w->frameGeometry().width(), 600);
        QCOMPARE(Grid(w, 1)->ColWidth(1), 70);
        QCOMPARE(Grid(w, 1)->ColWidth(4), 64);  // below 6 comes back 64
        QVERIFY(Check(w, "maskPasswordCheck")->isChecked());
        QVERIFY(Check(w, "backupCheck")->isChecked());
        QCOMPARE(Edit(w, "passwordEdit")->echoMode(), QLineEdit::Password);
        QVERIFY(Seams::TakeFolderTitles().isEmpty());  // restoring the box opens no picker
    }

    // Widths the file holds are restored as they are; the others fit their headers.
    void columnWidths_data()
    {
        QTest::addColumn<QByteArray>("config");
        QTest::addColumn<QList<int>>("stored");  // 0: not in the file
        const QList<int> none(12, 0);
        const QList<int> all{70, 30, 90, 100, 71, 72, 73, 74, 75, 76, 77, 78};
        QTest::newRow("no Main") << QByteArray() << none;
        QTest::newRow("bounds only, larger font") << QByteArray("Main=9,9,680,380\r\nFontSize=20\r\n") << none;
        QTest::newRow("bounds and a comma") << QByteArray("Main=9,9,680,380,\r\n") << none;
        QTest::newRow("all stored, larger font")
            << QByteArray("Main=9,9,680,380,70,30,90,100,71,72,73,74,75,76,77,78,0\r\nFontSize=20\r\n") << all;
        QTest::newRow("first grid stored")
            << QByteArray("Main=9,9,680,380,70,30,90,100\r\n") << all.mid(0, 4) + QList<int>(8, 0);
        QTest::newRow("stored up to the second URL")
            << QByteArray("Main=9,9,680,380,70,30,90,100,71,72,73,74\r\n") << all.mid(0, 8) + QList<int>(4, 0);
    }
    void columnWidths()
    {
        QFETCH(QByteArray, config);
        QFETCH(QList<int>, stored);
        TWindowFixture f;
        MainWindow *w = f.StartOpen(config);
        QVERIFY(w->accountViewOpen());
        AccountGrid *grids[3] = {Grid(w, 1), Grid(w, 2), Grid(w, 3)};
        for (int t = 0; t < 3; ++t)
            for (int c = 1; c <= 4; ++c) {
                const QByteArray where = "tab " + QByteArray::number(t + 1) + " column " + QByteArray::number(c);
                if (const int width = stored[t * 4 + c - 1]) {
                    QCOMPARE(grids[t]->ColWidth(c), width);
                } else {
                    QVERIFY2(HeaderShowsWhole(grids[t], c), where);
                    QVERIFY2(grids[t]->ColWidth(c) >= 64, where);
                }
            }
    }

    // All three grids' headers are in the window font, whichever way the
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
        QApplication::setFont(themeHeaderFont ? small : appFont, "QHeaderView");
        TWindowFixture f;
        MainWindow *w;
        if (withPassword) {
            w = f.Start();
            LoginEdit(w)->setText(QStringLiteral("abc"));
            LogIn(w);
        } else {
            w = f.StartOpen();
        }
        QApplication::setFont(appFont, "QHeaderView");
        QVERIFY(w->accountViewOpen());
        for (int t = 1; t <= 3; ++t) {
            const QFont h = Grid(w, t)->horizontalHeader()->font();
            QCOMPARE(h.family(), w->font().family());
            QCOMPARE(h.pointSize(), w->font().pointSize());
            QCOMPARE(QFontInfo(h).pixelSize(), QFontInfo(w->font()).pixelSize());
        }
        f.Close();
        const QList<QByteArray> main = f.Value(f.Ini, "Config", "Main").split(',');
        QCOMPARE(main.size(), 17);
        QCOMPARE(main.mid(8, 4), main.mid(4, 4));
        QCOMPARE(main.mid(12, 4), main.mid(4, 4));
    }

    // A place no screen shows whole is brought inside the available area
    // before the window shows it (a huge one stalled the program); one that
    // fits is kept. What the close writes back fits too.
    void restoredPlaceFitsOnTheScreen_data()
    {
        QTest::addColumn<QByteArray>("main");
        QTest::addColumn<QRect>("expected");
        const QRect a = QGuiApplication::primaryScreen()->availableGeometry();
        QTest::newRow("larger than the screen") << QByteArray("0,0,40000,40000") << a;
        QTest::newRow("largest numbers") << QByteArray("2147483647,2147483647,2147483647,2147483647") << a;
        QTest::newRow("right of the screen")
            << QByteArray("30000,20,300,200") << QRect(a.right() + 1 - 300, a.top() + 20, 300, 200);
        QTest::newRow("above and left") << QByteArray("-5000,-2147483647,300,200") << QRect(a.topLeft(), QSize(300, 200));
        QTest::newRow("wider, in the middle")
            << QByteArray("100,100,5000,200") << QRect(a.left(), a.top() + 100, a.width(), 200);
        QTest::newRow("fits") << QByteArray("20,30,300,200") << QRect(a.left() + 20, a.top() + 30, 300, 200);
    }
    void restoredPlaceFitsOnTheScreen()
    {
        QFETCH(QByteArray, main);
        QFETCH(QRect, expected);
        TWindowFixture f;
        MainWindow *w = f.StartOpen("Main=" + main + "\r\n");
        QTRY_COMPARE(w->frameGeometry(), expected);
        f.Close();
        const QList<QByteArray> written = f.Value(f.Ini, "Config", "Main").split(',');
        QCOMPARE(QRect(written.value(0).toInt(), written.value(1).toInt(), written.value(2).toInt(),
                       written.value(3).toInt()),
                 expected);
    }

    void emptiedTabNameIsRemovedAndComesBackAsDefault()
    {
        TWindowFixture f;
        MainWindow *w = f.StartOpen("[TabSet]\r\nTab1=Work\r\n");
        QCOMPARE(Tabs(w)->tabText(0), QStringLiteral("Work"));
        Edit(w, "tabNameEdit1")->setText(QString());
        f.Close();
        QCOMPARE(f.Value(f.Ini, "TabSet", "Tab1"), QByteArray("<none>"));
        MainWindow *again = f.Start();
        QCOMPARE(Tabs(again)->tabText(0), QString::fromUtf8("分類１"));
    }

    void aSecondCloseRequestSavesNothingMore()
    {
        TWindowFixture f;
        MainWindow *w = f.StartOpen();
        w->close();
        const QByteArray ini = TWindowFixture::ReadFile(f.Ini);
        QCloseEvent again;
        QCoreApplication::sendEvent(w, &again);
        f.W.reset();
        QCOMPARE(TWindowFixture::ReadFile(f.Ini), ini);
    }

    void backup()
    {
        TWindowFixture f;
        QTemporaryDir bak;
        const QByteArray config = "Main=9,9,680,380,64,64,64,64,64,64,64,64,64,64,64,64,2\r\nBak=" +
                                  QFile::encodeName(bak.path()) + "\r\n";
        const QString copy = bak.filePath(QStringLiteral("vorpass.sec"));

        // No account file yet: nothing to copy.
        f.StartOpen(config);
        f.Close();
        QVERIFY(!QFile::exists(copy));

        // A saved change is copied, keeping the file's time.
        MainWindow *w = f.StartOpen(config);
        Grid(w, 1)->SetRow(1);
        Tabs(w)->setCurrentIndex(3);
        Edit(w, "accessEdit")->setText(QStringLiteral("bank"));
        Edit(w, "userIdEdit")->setText(QStringLiteral("me"));
        Edit(w, "passwordEdit")->setText(QStringLiteral("pw"));
        Button(w, "saveButton")->click();
        // A row command leaves the rows for the close to write.
        Action(w, "moveRowDownAction")->trigger();
        QVERIFY(w->hasUnsavedRows());
        f.Close();
        QVERIFY(QFile::exists(copy));
        QCOMPARE(TWindowFixture::ReadFile(copy), TWindowFixture::ReadFile(f.Sec));
        QCOMPARE(QFileInfo(copy).lastModified(), QFileInfo(f.Sec).lastModified());

        // A close without changes copies nothing.
        QFile::remove(copy);
        f.WriteFile(copy, "older copy");
        QFile c(copy);
        QVERIFY(c.open(QIODevice::ReadWrite));
        QVERIFY(c.setFileTime(QFileInfo(f.Sec).lastModified(), QFileDevice::FileModificationTime));
        c.close();
        f.StartOpen(config);
        f.Close();
        QCOMPARE(TWindowFixture::ReadFile(copy), QByteArray("older copy"));

        // An older copy is replaced after the next saved change.
        QVERIFY(c.open(QIODevice::ReadWrite));
        QVERIFY(c.setFileTime(QFileInfo(f.Sec).lastModified().addSecs(-60), QFileDevice::FileModificationTime));
        c.close();
        f.StartOpen(config);
        f.Close();
        QCOMPARE(TWindowFixture::ReadFile(copy), TWindowFixture::ReadFile(f.Sec));
    }

    // A "Bak" that names no folder is a failed backup: said once, naming the
    // folder; the close goes on.
    void backupIntoAMissingFolderIsReportedAndLosesNothing()
    {
        TWindowFixture f;
        f.WriteFile(f.Sec, "[A1]\r\nName=bank\r\n\r\n");
        const QString missing = f.Dir.filePath(QStringLiteral("missing/folder"));
        f.StartOpen("Main=9,9,680,380,64,64,64,64,64,64,64,64,64,64,64,64,2\r\nBak=" + QFile::encodeName(missing)
                    + "\r\n");
        f.Close();
        const auto boxes = Seams::TakeShownBoxes();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].Text, MainWindow::BackupErrorText(missing));
        QVERIFY(boxes[0].Text.contains(missing));
        QVERIFY(f.Value(f.Ini, "Config", "Row") != "<none>");  // the close went on
        QCOMPARE(TWindowFixture::ReadFile(f.Sec), QByteArray("[A1]\r\nName=bank\r\n\r\n"));
    }

    void backupTickedWithoutAFolderCopiesNowhere()
    {
        TWindowFixture f;
        f.WriteFile(f.Sec, "[A1]\r\nName=bank\r\n\r\n");
        const QStringList before = QDir(QStringLiteral("/")).entryList(QDir::Files);
        f.StartOpen("Main=9,9,680,380,64,64,64,64,64,64,64,64,64,64,64,64,2\r\n");
        f.Close();
        QCOMPARE(QDir(QStringLiteral("/")).entryList(QDir::Files), before);
        QVERIFY(!QFile::exists(QStringLiteral("/vorpass.sec")));
    }
};

QTEST_MAIN(TstConfig)
#include "tst_config.moc"
