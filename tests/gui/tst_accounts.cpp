// The account grids: what each cell shows, the row commands, the wheel and
// the copy to the clipboard.
#include <QAction>
#include <QHeaderView>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStyleFactory>
#include <QTabWidget>

#include "AccountBook.h"
#include "Fixture.h"

using namespace Dialogs;

// Paints a selected cell light, as Windows' own style does, and wants its
// text in a colour of its choosing (here a marker red).
class LightSelectionStyle : public QProxyStyle {
public:
    // QProxyStyle takes ownership of the base style passed to it, so the created Fusion object
    // needs no delete here.
    LightSelectionStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override
    {
        // The cast gives null when the option is of another kind, which is why the next test
        // checks the pointer before it reads the state.
        const auto *item = qstyleoption_cast<const QStyleOptionViewItem *>(option);
        if (element != CE_ItemViewItem || !item || !(item->state & State_Selected))
            return QProxyStyle::drawControl(element, option, painter, widget);
        // The option comes in as const and belongs to the caller, so the two colours go into a
        // copy that lasts for this one paint.
        QStyleOptionViewItem light = *item;
        light.palette.setColor(QPalette::Highlight, QColor(0xcc, 0xe8, 0xff));
        light.palette.setColor(QPalette::HighlightedText, QColor(0xff, 0, 0));
        QProxyStyle::drawControl(element, &light, painter, widget);
    }
};

// Each test makes its own WindowFixture, so the files, window and launcher start afresh every
// time. The clipboard belongs to the whole process and outlives a fixture, so tests that check it
// for being untouched first put a known text there.
class TstAccounts : public QObject {
    Q_OBJECT

    // Tab 1: five data rows, rows 1..4 filled, one empty entry behind them.
    MainWindow *open(WindowFixture &f)
    {
        {
            // The inner block destroys the store before startOpen runs, because the rows have to
            // be in the file by the time the window reads it.
            auto store = SectionStore::create(f.sec);
            // The fields are name, user ID, password and URL. Row 2 has a password of spaces and
            // no URL, and row 3 has neither user ID nor URL. Other tests count on these gaps, and
            // on "pw" standing in no field but the passwords.
            QList<AccountEntry> l = {AccountEntry{sjis("銀行"), "u1", "pw1", "https://bank.example/"},
                            AccountEntry{"A&B", "u2", "   ", ""},
                            AccountEntry{"shop", "", "pw3", ""},
                            AccountEntry{"mail", "u4", "pw4", "https://mail.example/"}};
            // Rows count from 1 here but the tab counts from 0, while gridOf and rowsOf take a tab
            // counted from 1. Tab 0 here is therefore the one read back as rowsOf(w, 1).
            for (int r = 1; r <= l.size(); ++r) storeAccountRow(*store, 0, l, r);
        }
        MainWindow *w = f.startOpen();
        // QVERIFY leaves its function with a bare return, which does not compile in one that
        // returns a pointer. The lambda gives it a void function to leave. A failure is still
        // recorded, but open() carries on and returns the window.
        [&] { QVERIFY(w->accountViewOpen()); }();
        return w;
    }

private slots:
    // Row 0 stands for the header and rows from 1 for the data. Row 7 lies behind the four entries
    // the test keeps, so it shows what a cell without an entry gives.
    void cellTexts_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("col");
        QTest::addColumn<QString>("text");
        QTest::newRow("header No") << 0 << 0 << "No";
        QTest::newRow("header name") << 0 << 1 << QString::fromUtf8("アクセス先");
        QTest::newRow("header pass") << 0 << 3 << "Pass";
        QTest::newRow("row number") << 2 << 0 << "2";
        QTest::newRow("name") << 1 << 1 << QString::fromUtf8("銀行");
        // The mask does not tell the password's length: "pw1" has three characters and shows six
        // asterisks.
        QTest::newRow("password masked") << 1 << 3 << "******";
        QTest::newRow("ampersand kept") << 2 << 1 << "A&B";
        QTest::newRow("spaces-only password drawn as is") << 2 << 3 << "   ";
        QTest::newRow("empty password") << 3 << 2 << "";
        QTest::newRow("row without entry") << 7 << 1 << "";
        QTest::newRow("number of a row without entry") << 7 << 0 << "7";
    }
    void cellTexts()
    {
        QFETCH(int, row);
        QFETCH(int, col);
        QFETCH(QString, text);
        WindowFixture f;
        MainWindow *w = open(f);
        // This is a copy, so the edits below change what cellText is given and leave the window's
        // own rows alone.
        QList<AccountEntry> rows = rowsOf(w, 1);
        rows[1] = AccountEntry{"A&B", "u2", "   ", ""};  // as typed, before a save
        rows.resize(4);  // rows 5 and 6 have no entry now
        // cellText returns code page bytes, so they are turned back into Unicode before the
        // comparison.
        QCOMPARE(Platform::fromCodePage(AccountGridModel::cellText(rows, GridColumn(col), row)), text);
        // The grid shows the same, to the eye and to the accessibility tree.
        AccountGrid *grid = gridOf(w, 1);
        // The grid can only be compared where it holds the same entry as the edited copy. Row 7 is
        // behind the grid's five rows and is left out, and row 2 is compared only if the window
        // still holds its three spaces after loading.
        if (row == 0)
            QCOMPARE(grid->model()->headerData(col, Qt::Horizontal).toString(), text);
        else if (row <= grid->dataRowCount() && rowsOf(w, 1).value(row - 1) == rows.value(row - 1))
            QCOMPARE(grid->model()->index(row - 1, col).data().toString(), text);
        QCOMPARE(w->currentTab(), 0);
    }

    // A light selection with the palette's white text on it could not be read.
    void selectedTextTakesTheStylesColour()
    {
        WindowFixture f;
        MainWindow *w = open(f);
        AccountGrid *grid = gridOf(w, 1);
        LightSelectionStyle style;
        grid->setStyle(&style);
        const QModelIndex cell = grid->model()->index(0, 1);
        // The test selects nothing itself: it needs the window to start with row 1 selected, name
        // cell included. On an unselected cell the style would pass the paint through unchanged
        // and no red could appear.
        QVERIFY(grid->selectionModel()->isSelected(cell));
        // visualRect and grab both use the viewport's coordinates, so the picture holds this one
        // cell and no red from elsewhere can be counted.
        const QImage shot = grid->viewport()->grab(grid->visualRect(cell)).toImage();
        // A widget does not own the style set on it, and this local one is destroyed before the
        // fixture's window. It is taken off while both still exist.
        grid->setStyle(nullptr);
        int marker = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) {
                const QColor c = shot.pixelColor(x, y);
                // The comparison adds 1 for a reddish pixel and 0 for others, with room for
                // smoothed glyph edges. The light background is 204, 232, 255: its red passes 180,
                // but its green is far above 90, so it does not count. White text fails in the
                // same way.
                marker += c.red() > 180 && c.green() < 90 && c.blue() < 90;
            }
        QVERIFY2(marker > 5, "the selected cell's text is not in the colour the style chose");
    }

    void theAccessibilityTreeNeverHoldsAPassword()
    {
        WindowFixture f;
        MainWindow *w = open(f);
        QAbstractItemModel *m = gridOf(w, 1)->model();
        for (int r = 0; r < m->rowCount(); ++r)
            for (int c = 0; c < m->columnCount(); ++c)
                for (int role : {int(Qt::DisplayRole), int(Qt::AccessibleTextRole), int(Qt::ToolTipRole)}) {
                    // The roles are asked for one by one because a password hidden in the
                    // displayed text could still leak through the accessible text or the tool tip.
                    const QString t = m->data(m->index(r, c), role).toString();
                    QVERIFY2(!t.contains(QStringLiteral("pw")), qPrintable(t));
                }
        // Without this check a model that returned nothing at all would pass the loop above.
        QCOMPARE(m->data(m->index(0, 3), Qt::DisplayRole).toString(), QStringLiteral("******"));
    }

    // A command is either a copy action's name, or "col" or "header" followed by the number of the
    // column to select. An expected clipboard of "before" means that nothing was copied.
    void copyCommands_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<bool>("secret");
        QTest::newRow("user ID") << 1 << "copyUserId" << "u1" << false;
        QTest::newRow("password") << 1 << "copyPassword" << "pw1" << true;
        // An empty user ID is still copied: it replaces "before" with an empty text, unlike the
        // blank URL below, which leaves the clipboard alone.
        QTest::newRow("empty user ID") << 3 << "copyUserId" << "" << false;
        QTest::newRow("double-click user ID") << 4 << "col2" << "u4" << false;
        QTest::newRow("double-click password") << 4 << "col3" << "pw4" << true;
        QTest::newRow("double-click name opens URL, copies ID") << 4 << "col1" << "u4" << false;
        QTest::newRow("double-click URL, blank URL copies nothing") << 3 << "col4" << "before" << false;
        // The header acts on the selected cell, whichever header cell is hit.
        QTest::newRow("header double-click, password selected") << 4 << "header3" << "pw4" << true;
        QTest::newRow("header double-click, user ID selected") << 4 << "header2" << "u4" << false;
    }
    void copyCommands()
    {
        QFETCH(int, row);
        QFETCH(QString, command);
        QFETCH(QString, clipboard);
        QFETCH(bool, secret);
        WindowFixture f;
        MainWindow *w = open(f);
        // The clipboard still holds what the previous data row copied, so it is set to a text that
        // no command produces.
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        gridOf(w, 1)->setCurrentRow(row);
        if (command == QLatin1String("copyUserId"))
            action(w, "copyUserIdAction")->trigger();
        else if (command == QLatin1String("copyPassword"))
            action(w, "copyPasswordAction")->trigger();
        else {
            // The last character is the column: "col4" gives 4 and "header3" gives 3.
            const int col = command.right(1).toInt();
            // This sets the column as well as the row. The header case depends on it, since the
            // header acts on the selected cell.
            gridOf(w, 1)->setCurrentIndex(gridOf(w, 1)->model()->index(row - 1, col));
            if (command.startsWith(QLatin1String("header"))) {
                QHeaderView *header = gridOf(w, 1)->horizontalHeader();
                // The click lands in the middle of the name column's header, whichever column is
                // selected. With "header3" a command that went by the place hit would not copy the
                // password.
                const int x = header->sectionViewportPosition(1) + header->sectionSize(1) / 2;
                QTest::mouseDClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
            } else {
                doubleClickCell(gridOf(w, 1), row, col);
            }
        }
        QCOMPARE(clipboardText(), clipboard);
        // The hint for password managers has to be there for a password and absent for a user ID,
        // so that clipboard histories skip only the former.
        QCOMPARE(clipboardIsSecret(), secret);
        if (command == QLatin1String("col1"))
            QCOMPARE(f.Launcher.opened, QStringList{QStringLiteral("https://mail.example/")});
        else
            QVERIFY(f.Launcher.opened.isEmpty());
    }

    void openingAFailingUrlShowsTheErrorBox()
    {
        WindowFixture f;
        MainWindow *w = open(f);
        // The recording launcher returns this result for the next openings, so the failure needs
        // no broken URL or missing program.
        f.Launcher.result = Platform::LaunchResult::FileNotFound;
        gridOf(w, 1)->setCurrentRow(1);
        action(w, "openUrlAction")->trigger();
        auto boxes = Seams::takeShownBoxes();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].text, QString::fromUtf8("起動できません。（エラーNo2）"));
        QCOMPARE(boxes[0].caption, QStringLiteral("https://bank.example/"));
        // The user ID is copied even though the URL could not be opened.
        QCOMPARE(clipboardText(), QStringLiteral("u1"));
    }

    // The question names the row in its caption and, since a window manager
    // may cut a long caption short, in its text too.
    void deleteAsksFirst_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QString>("named");
        // The name expected in the same row afterwards. After a deletion it is the next entry's,
        // as the rows behind move up: with row 3 gone, "mail" stands in its place.
        QTest::addColumn<QByteArray>("nextThere");
        QTest::newRow("no keeps the row") << 1 << false << QString::fromUtf8("No1　銀行") << sjis("銀行");
        QTest::newRow("yes deletes it") << 1 << true << QString::fromUtf8("No1　銀行") << QByteArray("A&B");
        QTest::newRow("row 3, yes") << 3 << true << QString::fromUtf8("No3　shop") << QByteArray("mail");
    }
    void deleteAsksFirst()
    {
        QFETCH(int, row);
        QFETCH(bool, yes);
        QFETCH(QString, named);
        QFETCH(QByteArray, nextThere);
        WindowFixture f;
        MainWindow *w = open(f);
        gridOf(w, 1)->setCurrentRow(row);
        // The answer has to be queued before the action is triggered, because the question is
        // asked and answered inside trigger().
        Seams::pushBoxAnswer(yes ? Dialogs::Answer::Yes : Dialogs::Answer::No);
        action(w, "deleteRowAction")->trigger();
        auto boxes = Seams::takeShownBoxes();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].text, QString::fromUtf8("この行を削除しますか？") + QStringLiteral("\r\r") + named);
        QCOMPARE(boxes[0].caption, named);
        QCOMPARE(boxes[0].style, Dialogs::BoxStyle::asking(Dialogs::BoxIcon::Question, Dialogs::Answer::No));
        QCOMPARE(w->hasUnsavedRows(), yes);
        QCOMPARE(rowsOf(w, 1).at(row - 1).field(AccountField::Access), nextThere);
    }

    void rowCommandsAndTheirEdges()
    {
        WindowFixture f;
        MainWindow *w = open(f);
        // A copy, not a reference: the window's list changes below, and the later checks compare
        // against this first state.
        const QList<AccountEntry> before = rowsOf(w, 1);

        gridOf(w, 1)->setCurrentRow(1);
        action(w, "moveRowUpAction")->trigger();  // up on row 1
        QCOMPARE(rowsOf(w, 1), before);
        // A move that changes nothing must not mark the rows as unsaved either.
        QVERIFY(!w->hasUnsavedRows());

        gridOf(w, 1)->setCurrentRow(5);
        action(w, "moveRowDownAction")->trigger();  // down on the last grid row, though an entry lies behind it
        QCOMPARE(rowsOf(w, 1), before);

        gridOf(w, 1)->setCurrentRow(3);
        action(w, "moveRowUpAction")->trigger();
        // The selection stays on the row number and does not follow the entry. The entry from row
        // 3 is now in row 2, and the former row 2, before.at(1), is in row 3.
        QCOMPARE(gridOf(w, 1)->currentRow(), 3);
        QCOMPARE(rowsOf(w, 1).at(2), before.at(1));
        QVERIFY(w->hasUnsavedRows());

        gridOf(w, 1)->setCurrentRow(2);
        action(w, "insertRowAction")->trigger();
        QCOMPARE(rowsOf(w, 1).at(1), AccountEntry());
        QCOMPARE(rowsOf(w, 1).size(), before.size() + 1);

        // Commands on a row without entry do nothing: more grid rows than entries.
        openSettingsPage(w);
        // The settings page is made when its tab is first opened, and part() ends the whole run if
        // it finds nothing, so the spin box can be looked up only after that.
        spinNamed(w, "rowCountSpin1")->setValue(10);
        Tabs(w)->setCurrentIndex(0);
        const QList<AccountEntry> shortList = rowsOf(w, 1);
        QCOMPARE(shortList.size(), before.size() + 1);
        gridOf(w, 1)->setCurrentRow(9);
        // Makes sure that row 9 was really selected. If the grid had refused it, the commands
        // below would act on a row with an entry.
        QCOMPARE(gridOf(w, 1)->currentRow(), 9);
        for (QAction *a : {action(w, "deleteRowAction"), action(w, "insertRowAction"), action(w, "moveRowUpAction"), action(w, "moveRowDownAction"), action(w, "copyUserIdAction"), action(w, "copyPasswordAction")}) a->trigger();
        QCOMPARE(rowsOf(w, 1), shortList);
        // An empty list of boxes shows that deleting does not even ask its question when the row
        // has no entry.
        QVERIFY(Seams::takeShownBoxes().isEmpty());
    }

    void insertNeverPushesAnAccountBehindRow50()
    {
        WindowFixture f;
        {
            auto store = SectionStore::create(f.sec);
            // The list has 50 entries so that index 49 is row 50. Only that row is stored, which
            // leaves the 49 before it without an account.
            QList<AccountEntry> l(50);
            l[49] = AccountEntry{"last", "u", "p", ""};
            storeAccountRow(*store, 0, l, 50);
        }
        MainWindow *w = open(f);
        const QList<AccountEntry> before = rowsOf(w, 1);
        // Guards the index below and shows that the filled row 50 was loaded although no row count
        // is configured.
        QVERIFY(before.size() >= 50);
        QCOMPARE(before[49], (AccountEntry{"last", "u", "p", ""}));
        gridOf(w, 1)->setCurrentRow(1);
        action(w, "insertRowAction")->trigger();
        // Inserting at row 1 would move "last" to row 51, so the command is refused with a
        // warning, and neither the rows nor the unsaved mark change.
        QCOMPARE(rowsOf(w, 1), before);
        QVERIFY(!w->hasUnsavedRows());
        auto boxes = Seams::takeShownBoxes();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].style, Dialogs::BoxStyle::message(Dialogs::BoxIcon::Warning));
    }

    // More filled rows in the account file than the configuration's "Max"
    // (none: a file copied without its configuration) are all shown, and a
    // row command and a close erase none of them.
    void rowsBeyondTheConfiguredCountStay_data()
    {
        // rowCounts is one more than the grid's data rows. The larger of the configured count and
        // the last filled row wins: 7 filled rows against Max 3 give 7 data rows, listed as 8, and
        // Max 30 against 20 filled rows gives 30, listed as 31.
        QTest::addColumn<QByteArray>("config");
        QTest::addColumn<QList<int>>("last");  // per tab: rows 1 to this one are filled
        QTest::addColumn<bool>("lone");         // only the last one is
        QTest::addColumn<QList<int>>("rowCounts");
        QTest::newRow("no Max, 20 rows") << QByteArray() << QList<int>{20, 0, 0} << false << QList<int>{21, 6, 6};
        QTest::newRow("Max 3,3,3") << QByteArray("Max=3,3,3\r\n") << QList<int>{7, 12, 4} << false
                                   << QList<int>{8, 13, 5};
        QTest::newRow("a lone row 50") << QByteArray() << QList<int>{0, 50, 0} << true << QList<int>{6, 51, 6};
        // The grid stops at 50 data rows, listed as 51. A lone row 60 does not widen it at all, so
        // that tab keeps its 5. The rows behind 50 must still be in the file at the end.
        QTest::newRow("70 rows") << QByteArray() << QList<int>{70, 0, 0} << false << QList<int>{51, 6, 6};
        QTest::newRow("a lone row 60") << QByteArray() << QList<int>{60, 0, 0} << true << QList<int>{6, 6, 6};
        QTest::newRow("Max above the rows") << QByteArray("Max=30,5,5\r\n") << QList<int>{20, 0, 0} << false
                                            << QList<int>{31, 6, 6};
    }
    void rowsBeyondTheConfiguredCountStay()
    {
        QFETCH(QByteArray, config);
        QFETCH(QList<int>, last);
        QFETCH(bool, lone);
        QFETCH(QList<int>, rowCounts);
        // The tabs the row leaves out are empty: 5 rows and the new one, or with
        // "Max" the fewest (a missing number reads as 0).
        last = perTabList(last, 0);
        // Without "Max" an empty tab has 5 data rows, listed as 6. With it the count does not go
        // below 3, listed as 4.
        rowCounts = perTabList(rowCounts, config.contains("Max=") ? 4 : 6);
        WindowFixture f;
        QList<QPair<QByteArray, QByteArray>> names;  // section, name
        {
            auto store = SectionStore::create(f.sec);
            // A lone row starts the inner loop at the last row instead of row 1. The test for r >
            // 0 matters there: an empty tab has last 0, and without it the loop would write a row
            // 0.
            for (int t = 0; t < AccountBook::TabCount; ++t)
                for (int r = lone ? last[t] : 1; r <= last[t] && r > 0; ++r) {
                    // A short name only: an entry counts however little it holds.
                    names.append({AccountBook::sectionName(t, r), "n" + QByteArray::number(r)});
                    store->writeString(names.back().first, "Name", names.back().second);
                }
        }
        MainWindow *w = f.startOpen(config);
        const auto grids = gridsOf(w);
        for (int t = 0; t < AccountBook::TabCount; ++t) QCOMPARE((grids[t]->dataRowCount() + 1), rowCounts[t]);
        // Row 1 down and back up: the rows are as they were, and all are saved.
        gridOf(w, 1)->setCurrentRow(1);
        action(w, "moveRowDownAction")->trigger();
        // The selection is still on row 1 after the move, so row 2 has to be selected to bring the
        // same entry back up.
        gridOf(w, 1)->setCurrentRow(2);
        action(w, "moveRowUpAction")->trigger();
        // The rows are in their old order again but still count as unsaved. The close below
        // therefore has to save, which is what could erase rows.
        QVERIFY(w->hasUnsavedRows());
        f.close();
        // The names are read from the file after the window is gone. They include the rows behind
        // 50, which the grid does not show.
        for (const auto &[section, name] : std::as_const(names)) QCOMPARE(f.value(f.sec, section, "Name"), name);
    }

    void dirtyRowsAreSavedOnClose()
    {
        WindowFixture f;
        MainWindow *w = open(f);
        gridOf(w, 1)->setCurrentRow(2);
        Seams::pushBoxAnswer(Dialogs::Answer::Yes);
        action(w, "deleteRowAction")->trigger();
        f.close();
        // With row 2 deleted, "shop" moves to A2 and "mail" to A3. The password is read through
        // scrambled() because it is not stored as plain text.
        QCOMPARE(f.value(f.sec, "A2", "Name"), QByteArray("shop"));
        QCOMPARE(f.scrambled(f.sec, "A3", "Pass"), QByteArray("pw4"));
        QCOMPARE(f.value(f.sec, "A4", "Name"), QByteArray("<none>"));
    }

    void wheel_data()
    {
        // A positive delta turns the wheel away from the user and moves the selection up. One
        // notch is 120, so 1200 is ten notches in one event and still moves a single row.
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("delta");
        QTest::addColumn<int>("expected");
        QTest::addColumn<QString>("over");
        QTest::newRow("away on row 1 stays") << 1 << 120 << 1 << "cells";
        QTest::newRow("towards on the last row stays") << 5 << -120 << 5 << "cells";
        QTest::newRow("large delta moves one row") << 3 << 1200 << 2 << "cells";
        QTest::newRow("towards moves down") << 3 << -120 << 4 << "cells";
        // Over the rest of the grid the wheel moves the selection too and
        // never scrolls the view away from it.
        QTest::newRow("vertical scroll bar, towards") << 30 << -120 << 31 << "vertical scroll bar";
        QTest::newRow("vertical scroll bar, away") << 30 << 120 << 29 << "vertical scroll bar";
        QTest::newRow("horizontal scroll bar") << 30 << -120 << 31 << "horizontal scroll bar";
        QTest::newRow("header") << 30 << 120 << 29 << "header";
    }
    void wheel()
    {
        QFETCH(int, start);
        QFETCH(int, delta);
        QFETCH(int, expected);
        QFETCH(QString, over);
        WindowFixture f;
        MainWindow *w = open(f);
        // Only the grid's row count is raised, so that there is something to scroll. The entries
        // stay as they were.
        if (over != QLatin1String("cells")) gridOf(w, 1)->setDataRowCount(50);  // more rows than the window shows
        gridOf(w, 1)->setCurrentRow(start);
        // The window reacts to the wheel only while the pointer is inside it, so the enter event
        // has to come before the turn.
        hover(w, true);
        QWidget *target = over == QLatin1String("vertical scroll bar")     ? gridOf(w, 1)->verticalScrollBar()
                          : over == QLatin1String("horizontal scroll bar") ? gridOf(w, 1)->horizontalScrollBar()
                          : over == QLatin1String("header")                ? gridOf(w, 1)->horizontalHeader()->viewport()
                                                                           : gridOf(w, 1)->viewport();
        turnWheel(target, delta);
        QCOMPARE(gridOf(w, 1)->currentRow(), expected);
        const QRect cell = gridOf(w, 1)->visualRect(gridOf(w, 1)->currentIndex());
        // The whole cell must be visible, not just a part, so a selection that moves without the
        // view following it fails here.
        QVERIFY2(gridOf(w, 1)->viewport()->rect().contains(cell), "the selected cell is out of view");

        hover(w, false);  // pointer outside the window
        // With the pointer inside, this turn would take a selection on row 2 to row 3. Outside, it
        // has to stay.
        turnWheel(gridOf(w, 1)->viewport(), -120);
        QCOMPARE(gridOf(w, 1)->currentRow(), expected);
    }

    void rowCommandsDoNothingInTheLoginView()
    {
        WindowFixture f;
        // There is no configuration file, so the window starts in the login view instead of going
        // straight to the accounts.
        MainWindow *w = f.start();
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        const QList<QAction *> rowCommands = {action(w, "copyUserIdAction"), action(w, "copyPasswordAction"),
                                              action(w, "openUrlAction"),    action(w, "deleteRowAction"),
                                              action(w, "insertRowAction"),  action(w, "moveRowUpAction"),
                                              action(w, "moveRowDownAction")};
        // Shown as off in the menu, and doing nothing by their keys either.
        for (QAction *a : rowCommands) QVERIFY2(!a->isEnabled(), qPrintable(a->objectName()));
        QVERIFY(action(w, "helpAction")->isEnabled());
        QVERIFY(action(w, "exitAction")->isEnabled());
        for (QAction *a : rowCommands) a->trigger();
        // Keys reach an action by another way than trigger(), so the shortcut is tried on its own.
        // A copy would replace "before".
        QTest::keyClick(w, Qt::Key_U, Qt::ControlModifier);
        QCOMPARE(clipboardText(), QStringLiteral("before"));
        QVERIFY(Seams::takeShownBoxes().isEmpty());

        setFirstPassword(w, QStringLiteral("abc"));
        QVERIFY(w->accountViewOpen());
        // The same action objects are switched on by the login, so the pointers fetched before it
        // are still good.
        for (QAction *a : rowCommands) QVERIFY2(a->isEnabled(), qPrintable(a->objectName()));
    }

    void helpOpensThePageShippedWithTheProgram()
    {
        WindowFixture f;
        MainWindow *w = open(f);
        action(w, "helpAction")->trigger();
        // Checked first, as the next line reads entry 0. Only the end of the path is compared
        // there, because the folder depends on where the program is.
        QCOMPARE(f.Launcher.opened.size(), 1);
        QVERIFY(f.Launcher.opened[0].endsWith(QStringLiteral("index.html")));
    }
};

// Makes the QApplication that widgets need and runs the private slots as tests, each once per row
// of its _data slot if it has one. The moc output is included below because the Q_OBJECT class is
// defined in a source file, not a header.
QTEST_MAIN(TstAccounts)
#include "tst_accounts.moc"
