// The find bar over the tabs, the clipboard delay of a copied password
// and its spin edit on the settings page.
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTabWidget>

#include "AccountBook.h"
#include "FindBar.h"
#include "Fixture.h"

// Drives the main window through keys, clicks and actions, and checks the find bar, the timed
// clearing of copied passwords and the spin that sets the delay. Each test builds its own
// WindowFixture, and open() writes the same seven rows over three tabs before the window starts,
// so the expected tabs and rows follow from that one table. Results are read from the grids, the
// bar's status label, the clipboard or the saved ini file. The bar has to be opened before
// findField() or status() is used, since both look inside it.
class TstFind : public QObject {
    Q_OBJECT

    MainWindow *open(WindowFixture &f, const QByteArray &config = {})
    {
        {
            // The inner block ends the store object's life before startOpen() brings up a window
            // on the same fixture, so the two do not hold the file side by side.
            auto store = SectionStore::create(f.sec);
            // The entries are chosen so that a wrong search shows: "bank" is an access name on the
            // first tab but also the password of "game" on the second, "pw" occurs in passwords
            // alone, and the full-width name on the third tab has to be found with half-width
            // text.
            const QList<AccountEntry> tabs[AccountBook::TabCount] = {
                {AccountEntry{"bank", "alice", "secret1", "https://bank.example/"},
                 AccountEntry{"shop", "bob", "pw2", ""}, AccountEntry{sjis("銀行"), "carol", "pw3", ""}},
                {AccountEntry{"mail", "dave", "pw4", "https://mail.example/"}, AccountEntry{"game", "", "bank", ""}},
                {AccountEntry{"club", "erin", "pw6", ""}, AccountEntry{sjis("ＳＨＯＰ２"), "frank", "pw7", ""}}};
            // Tabs count from 0 but rows from 1, so r runs up to and including size(): the first
            // tab has three entries and gets rows 1, 2 and 3. The tests use the same numbers,
            // except that gridOf() takes the tab counted from 1.
            for (int t = 0; t < AccountBook::TabCount; ++t)
                for (int r = 1; r <= tabs[t].size(); ++r) storeAccountRow(*store, t, tabs[t], r);
        }
        MainWindow *w = f.startOpen(config);
        // QApplication::focusWidget() answers for the active window, so the focus checks depend on
        // this wait. A window that stays inactive gives only a warning here, which explains a
        // focus failure further on.
        if (!QTest::qWaitForWindowActive(w)) qWarning("window not active");
        return w;
    }
    static void openFind(MainWindow *w)
    {
        QTest::keyClick(Tabs(w)->currentWidget(), Qt::Key_F, Qt::ControlModifier);
        QVERIFY(finder(w) && finder(w)->isVisible());
    }
    // Both lookups go by object name and dereference finder(w) unchecked, so the bar must exist by
    // then; openFind() sees to that.
    static QLineEdit *findField(MainWindow *w) { return finder(w)->findChild<QLineEdit *>(QStringLiteral("findField")); }
    static QString status(MainWindow *w) { return finder(w)->findChild<QLabel *>(QStringLiteral("findStatus"))->text(); }
    static void type(QWidget *target, const QString &text)
    {
        // keyClicks takes ASCII only; other text comes as an input method commits it.
        QInputMethodEvent commit;
        // The commit string arrives as finished text without key events, so 銀 gets into the field
        // whatever the keyboard layout.
        commit.setCommitString(text);
        QApplication::sendEvent(target, &commit);
    }

private slots:
    void ctrlFOpensTheBarAndEscClosesIt()
    {
        WindowFixture f;
        MainWindow *w = open(f);
        // The grid gets the focus first because the end of the test expects Escape to hand it back
        // to the widget that had it.
        gridOf(w, 1)->setFocus();
        QTest::keyClick(gridOf(w, 1), Qt::Key_F, Qt::ControlModifier);
        QVERIFY(finder(w) && finder(w)->isVisible());
        QCOMPARE(QApplication::focusWidget(), findField(w));
        auto *label = finder(w)->findChild<QLabel *>();
        QCOMPARE(label->text(), QString::fromUtf8("検索："));
        QCOMPARE(label->buddy(), findField(w));
        // The grids give the bar its room at the bottom.
        QVERIFY(Tabs(w)->geometry().bottom() < finder(w)->geometry().top());
        // QRect::bottom() is top plus height minus 1. Tabs at top 0 with a height of 400 end at
        // 399, so a bar starting at 400 just passes the strict comparison above, and one starting
        // at 399 would overlap and fail.
        QCOMPARE(finder(w)->geometry().bottom(), w->rect().bottom());

        QTest::keyClick(findField(w), Qt::Key_Escape);
        QVERIFY(!finder(w)->isVisible());
        QCOMPARE(QApplication::focusWidget(), gridOf(w, 1));
        // With the bar closed the tabs fill the window again, so the room it took must be given
        // back and not merely left blank.
        QCOMPARE(Tabs(w)->geometry(), w->rect());
    }

    void finds_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("fromTab");
        QTest::addColumn<int>("fromRow");
        QTest::addColumn<QString>("how");  // enter, f3, shift+f3, next, previous
        QTest::addColumn<int>("tab");  // -1: not found
        QTest::addColumn<int>("row");
        // Start and target are both a tab from 0 and a row from 1. The search goes forward through
        // the rows and on into the following tabs, so frank is met at tab 2, row 2.
        QTest::newRow("user ID on tab 3") << "frank" << 0 << 1 << "enter" << 2 << 2;
        QTest::newRow("access destination, case") << "SHOP" << 0 << 1 << "enter" << 0 << 2;
        QTest::newRow("full-width entry, half-width text") << "shop2" << 0 << 2 << "f3" << 2 << 2;
        QTest::newRow("URL") << "mail.example" << 0 << 1 << "next" << 1 << 1;
        // The rest of tab 2 has no match, so the search runs round to tab 0, row 1.
        QTest::newRow("wraps to tab 1") << "bank" << 2 << 1 << "enter" << 0 << 1;
        QTest::newRow("password is not searched") << "secret1" << 0 << 2 << "enter" << -1 << 0;
        QTest::newRow("password of a later row neither") << "pw" << 0 << 1 << "enter" << -1 << 0;
        // Going back from tab 1, row 1, the nearest row is tab 0, row 3, where the user ID carol
        // holds an "o". Row 2 matches too, with shop and bob, but lies further off, so landing
        // there would mean a wrong order.
        QTest::newRow("previous") << "o" << 1 << 1 << "shift+f3" << 0 << 3;
        // Going back from the very first row continues at the last one, tab 2, row 2, and then
        // reaches club in row 1.
        QTest::newRow("previous button wraps to tab 3") << "club" << 0 << 1 << "previous" << 2 << 1;
        QTest::newRow("nothing") << "zzz" << 1 << 2 << "enter" << -1 << 0;
    }

    void finds()
    {
        QFETCH(QString, text);
        QFETCH(int, fromTab);
        QFETCH(int, fromRow);
        QFETCH(QString, how);
        QFETCH(int, tab);
        QFETCH(int, row);
        WindowFixture f;
        MainWindow *w = open(f);
        Tabs(w)->setCurrentIndex(fromTab);
        gridOf(w, (fromTab) + 1)->setCurrentRow(fromRow);
        QModelIndex cell = gridOf(w, (fromTab) + 1)->currentIndex();
        // Starting in the password column tells the outcomes apart: a hit must move to the Access
        // column, while a miss must leave Password current.
        gridOf(w, (fromTab) + 1)->setCurrentIndex(cell.sibling(cell.row(), 3));  // the password column
        openFind(w);
        QLineEdit *field = findField(w);
        QTest::keyClicks(field, text);
        if (how == "enter") QTest::keyClick(field, Qt::Key_Return);
        if (how == "f3") QTest::keyClick(field, Qt::Key_F3);
        if (how == "shift+f3") QTest::keyClick(field, Qt::Key_F3, Qt::ShiftModifier);
        // click() activates a button without moving the focus to it, so the focus check at the end
        // holds for the buttons as well as for the keys.
        if (how == "next") finder(w)->findChild<QPushButton *>(QStringLiteral("findNextButton"))->click();
        if (how == "previous") finder(w)->findChild<QPushButton *>(QStringLiteral("findPreviousButton"))->click();

        // A miss changes the status word and nothing else: tab, row and column stay. The branch
        // returns early because the checks below pick a grid by tab, which is -1 here.
        if (tab < 0) {
            QCOMPARE(status(w), QString::fromUtf8("見つかりません"));
            QCOMPARE(Tabs(w)->currentIndex(), fromTab);
            QCOMPARE(gridOf(w, (fromTab) + 1)->currentRow(), fromRow);
            QCOMPARE(gridOf(w, (fromTab) + 1)->currentField(), AccountField::Password);
            QTest::keyClick(field, Qt::Key_Backspace);  // a changed text drops the word
            QCOMPARE(status(w), QString());
            return;
        }
        QCOMPARE(status(w), QString());
        QCOMPARE(Tabs(w)->currentIndex(), tab);
        QCOMPARE(w->currentTab(), tab);
        QCOMPARE(gridOf(w, (tab) + 1)->currentRow(), row);
        QCOMPARE(gridOf(w, (tab) + 1)->currentField(), AccountField::Access);
        QCOMPARE(QApplication::focusWidget(), field);  // Enter again finds the next
    }

    void japaneseText()
    {
        WindowFixture f;
        MainWindow *w = open(f);
        openFind(w);
        type(findField(w), QString::fromUtf8("銀"));
        QTest::keyClick(findField(w), Qt::Key_Return);
        // 銀 is only the first half of 銀行 in row 3, so a match may be a part of the name.
        QCOMPARE(gridOf(w, 1)->currentRow(), 3);
        // A second Enter finds no other row and stays.
        QTest::keyClick(findField(w), Qt::Key_Return);
        QCOMPARE(gridOf(w, 1)->currentRow(), 3);
        QCOMPARE(status(w), QString());
    }

    void notOnTheSettingsPage()
    {
        WindowFixture f;
        MainWindow *w = open(f);
        // Opened first, so that the change of page really has a visible bar to hide and finder(w)
        // is not null in the checks that follow.
        openFind(w);
        QVERIFY(finder(w)->isVisible());
        openSettingsPage(w);
        QVERIFY(!finder(w)->isVisible());
        QTest::keyClick(edit(w, "accessEdit"), Qt::Key_F, Qt::ControlModifier);
        QVERIFY(!finder(w)->isVisible());
        QCOMPARE(edit(w, "accessEdit")->text(), QStringLiteral("bank"));  // the field took no key
        Tabs(w)->setCurrentIndex(0);
        QTest::keyClick(gridOf(w, 1), Qt::Key_F, Qt::ControlModifier);
        QVERIFY(finder(w)->isVisible());
    }

    void clipboardSecondsSpin_data()
    {
        QTest::addColumn<QByteArray>("config");
        QTest::addColumn<int>("shown");
        QTest::addColumn<QString>("typed");  // empty: left alone
        QTest::addColumn<QByteArray>("written");
        // With no ClipSec in the file the spin shows 30, and closing writes that 30 out although
        // nobody touched the field.
        QTest::newRow("missing") << QByteArray() << 30 << QString() << QByteArray("30");
        QTest::newRow("two") << QByteArray("ClipSec=2\r\n") << 2 << QString() << QByteArray("2");
        // Text that is no number and a number below zero both come out as 0, on the page and in
        // the file, and not as the 30 used when the key is missing.
        QTest::newRow("not an integer") << QByteArray("ClipSec=soon\r\n") << 0 << QString() << QByteArray("0");
        QTest::newRow("negative") << QByteArray("ClipSec=-9\r\n") << 0 << QString() << QByteArray("0");
        QTest::newRow("typed 45") << QByteArray() << 30 << "45" << QByteArray("45");
        QTest::newRow("typed negative") << QByteArray() << 30 << "-3" << QByteArray("0");
    }

    void clipboardSecondsSpin()
    {
        QFETCH(QByteArray, config);
        QFETCH(int, shown);
        QFETCH(QString, typed);
        QFETCH(QByteArray, written);
        WindowFixture f;
        MainWindow *w = open(f, config);
        openSettingsPage(w);
        QCOMPARE(spinNamed(w, "clipSecondsSpin")->value(), shown);
        QCOMPARE(part<QLabel>(w, QStringLiteral("clipSecondsLabel"))->text(), QString::fromUtf8("クリップボード消去（秒）"));
        QCOMPARE(part<QLabel>(w, QStringLiteral("clipSecondsLabel"))->buddy(), spinNamed(w, "clipSecondsSpin"));
        if (!typed.isEmpty()) {
            openSettingsPage(w);
            // With everything selected, the typed 45 replaces the 30 instead of being added to its
            // digits. No Enter or Tab follows, so close() must save an edit that is still in
            // progress.
            spinNamed(w, "clipSecondsSpin")->lineEdit()->selectAll();
            QTest::keyClicks(spinNamed(w, "clipSecondsSpin"), typed);
        }
        f.close();
        QCOMPARE(f.value(f.ini, "Config", "ClipSec"), written);
    }

    void clipboardSecondsSpinBesideTheDesignedRows()
    {
        WindowFixture f;
        MainWindow *w = open(f);
        openSettingsPage(w);
        QVERIFY(QTest::qWaitForWindowActive(w));
        // A row of its own between the generator and the tab names: Tab
        // reaches it after the generator's marks.
        edit(w, "symbolSetEdit")->setFocus();
        QTest::keyClick(edit(w, "symbolSetEdit"), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), spinNamed(w, "clipSecondsSpin"));
        // Inside the group, above the tab names, all of it on the page.
        const QRect spin = spinNamed(w, "clipSecondsSpin")->geometry();
        // geometry() is given in the parent's coordinates, so these comparisons mean something
        // only while the spin, its label and the edits are direct children of the same group box.
        QVERIFY(spin.bottom() < edit(w, "tabNameEdit1")->geometry().top());
        QVERIFY(spin.top() > edit(w, "symbolSetEdit")->geometry().bottom());
        QVERIFY(part<QGroupBox>(w, QStringLiteral("commonSettingsGroup"))->rect().contains(spin));
        QVERIFY(part<QGroupBox>(w, QStringLiteral("commonSettingsGroup"))->parentWidget()->rect().contains(part<QGroupBox>(w, QStringLiteral("commonSettingsGroup"))->geometry()));
        QVERIFY(!part<QLabel>(w, QStringLiteral("clipSecondsLabel"))->geometry().intersects(spin));
        // sizeHint() is the width the text asks for; a narrower label would cut the caption off.
        QVERIFY(part<QLabel>(w, QStringLiteral("clipSecondsLabel"))->sizeHint().width() <= part<QLabel>(w, QStringLiteral("clipSecondsLabel"))->width());  // the caption whole
    }

    void copiedPasswordLeavesTheClipboard()
    {
        WindowFixture f;
        MainWindow *w = open(f, "ClipSec=1\r\n");
        QClipboard *clipboard = QGuiApplication::clipboard();
        // No row is chosen beforehand, so the action works on the one current at the start,
        // alice's row with secret1.
        action(w, "copyPasswordAction")->trigger();
        QCOMPARE(clipboardText(), QStringLiteral("secret1"));
        QVERIFY(clipboardOf(w)->erasePending());
        // The 5000 ms are the longest wait and not a fixed pause: the check ends as soon as the
        // clipboard is empty, normally after the one second set above.
        QTRY_COMPARE_WITH_TIMEOUT(clipboardText(), QString(), 5000);

        // A user ID stays; so does what was copied elsewhere meanwhile.
        action(w, "copyUserIdAction")->trigger();
        QVERIFY(!clipboardOf(w)->erasePending());
        action(w, "copyPasswordAction")->trigger();
        // Foreign text arrives while the erase is still armed. When nothing is pending any more it
        // must still be there, since clearing is meant for the program's own secret alone.
        clipboard->setText(QStringLiteral("from elsewhere"));
        QTRY_VERIFY_WITH_TIMEOUT(!clipboardOf(w)->erasePending(), 5000);
        QCOMPARE(clipboardText(), QStringLiteral("from elsewhere"));
        // This time the program itself puts a plain text over its secret, and the erase armed for
        // the password must not take alice away.
        action(w, "copyPasswordAction")->trigger();
        action(w, "copyUserIdAction")->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(!clipboardOf(w)->erasePending(), 5000);
        QCOMPARE(clipboardText(), QStringLiteral("alice"));

        // PW生成 is a secret too.
        openSettingsPage(w);
        button(w, "generateButton")->click();
        // The generated text is not known in advance, so the test asks only that there is some and
        // then that it goes.
        QVERIFY(!clipboardText().isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(clipboardText(), QString(), 5000);
    }

    // The password field on the settings page hands a copy or a cut of its
    // text to the same clipboard rules: the secret hint, the delay, the clear
    // at exit; never a plain copy of its own.
    void passwordFieldCopiesAsSecret_data()
    {
        // A value of how is either a key sequence that QKeySequence can parse, such as "Ctrl+Ins",
        // or one of the two "menu" words, which lead to a direct call of copy() or cut().
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("cut");
        QTest::newRow("Ctrl+C") << "Ctrl+C" << false;
        QTest::newRow("Ctrl+Insert") << "Ctrl+Ins" << false;
        QTest::newRow("Ctrl+X") << "Ctrl+X" << true;
        QTest::newRow("Shift+Delete") << "Shift+Del" << true;
        QTest::newRow("the menu's copy") << "menu copy" << false;
        QTest::newRow("the menu's cut") << "menu cut" << true;
    }
    void passwordFieldCopiesAsSecret()
    {
        QFETCH(QString, how);
        QFETCH(bool, cut);
        WindowFixture f;
        MainWindow *w = open(f, "ClipSec=1\r\n");
        openSettingsPage(w);
        // QLineEdit copies and cuts only in its normal echo mode, so the mask has to come off
        // before the first half of the test.
        check(w, "maskPasswordCheck")->setChecked(false);
        CodePageEdit *field = edit(w, "passwordEdit");
        QCOMPARE(field->echoMode(), QLineEdit::Normal);
        QCOMPARE(field->text(), QStringLiteral("secret1"));
        // A known text goes in first, so a copy that did nothing would leave "before" and be
        // noticed.
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        field->setFocus();
        // Six of the seven characters are selected: the clipboard must get "secret" and a cut must
        // leave "1", which shows that the selection is handed over and not the whole password.
        field->setSelection(0, 6);
        if (how == QLatin1String("menu copy"))
            field->copy();  // what the edit menu's Copy and Cut call
        else if (how == QLatin1String("menu cut"))
            field->cut();
        else
            QTest::keySequence(field, QKeySequence(how));
        QCOMPARE(clipboardText(), QStringLiteral("secret"));
        const QMimeData *data = QGuiApplication::clipboard()->mimeData();
        // Clipboard managers such as KDE's look for this format to keep a text out of their
        // history; a plain setText() would not carry it.
        QVERIFY(data && data->hasFormat(QStringLiteral("x-kde-passwordManagerHint")));
        QVERIFY(clipboardOf(w)->erasePending());
        QCOMPARE(field->text(), cut ? QStringLiteral("1") : QStringLiteral("secret1"));
        QTRY_COMPARE_WITH_TIMEOUT(clipboardText(), QString(), 5000);

        // Masked, nothing leaves the field.
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        // The field still holds "1" after a cut or "secret1" after a copy. There is text to select
        // either way, so an unchanged clipboard is due to the mask and not to an empty field.
        check(w, "maskPasswordCheck")->setChecked(true);
        field->selectAll();
        QTest::keySequence(field, QKeySequence::Copy);
        QCOMPARE(clipboardText(), QStringLiteral("before"));
    }

    void neverWithZero()
    {
        WindowFixture f;
        MainWindow *w = open(f, "ClipSec=0\r\n");
        action(w, "copyPasswordAction")->trigger();
        QCOMPARE(clipboardText(), QStringLiteral("secret1"));
        // A delay of 0 means that the password is never cleared, not that it is cleared at once.
        QVERIFY(!clipboardOf(w)->erasePending());
        // Lowered on the page: the next copy follows at once.
        openSettingsPage(w);
        // Only a change of tab follows, with no restart, so the new delay must reach the copy
        // action while the window is running.
        spinNamed(w, "clipSecondsSpin")->setValue(1);
        Tabs(w)->setCurrentIndex(0);
        action(w, "copyPasswordAction")->trigger();
        QVERIFY(clipboardOf(w)->erasePending());
    }

    void emptyPasswordArmsNothing()
    {
        // Row 2 of tab 2 has an empty user ID; copy it as if it were a secret.
        WindowFixture f;
        MainWindow *w = open(f, "ClipSec=1\r\n");
        QGuiApplication::clipboard()->clear();
        // The call goes straight to the clipboard object, past the grid and the actions. An empty
        // text leaves nothing to clear, so no erase may be pending even though it is marked
        // secret.
        clipboardOf(w)->copy({}, true, 1);
        QVERIFY(!clipboardOf(w)->erasePending());
    }
};

// The Q_OBJECT class is defined in a .cpp file, so the generated .moc has to be included after it,
// or the test would not link.
QTEST_MAIN(TstFind)
#include "tst_find.moc"
