// The find bar over the three tabs, the clipboard delay of a copied password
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

class TstFind : public QObject {
    Q_OBJECT

    MainWindow *Open(TWindowFixture &f, const QByteArray &config = {})
    {
        {
            auto store = SectionStore::Create(f.Sec);
            const QList<AccountEntry> tabs[3] = {
                {AccountEntry{"bank", "alice", "secret1", "https://bank.example/"},
                 AccountEntry{"shop", "bob", "pw2", ""}, AccountEntry{Sjis("銀行"), "carol", "pw3", ""}},
                {AccountEntry{"mail", "dave", "pw4", "https://mail.example/"}, AccountEntry{"game", "", "bank", ""}},
                {AccountEntry{"club", "erin", "pw6", ""}, AccountEntry{Sjis("ＳＨＯＰ２"), "frank", "pw7", ""}}};
            for (int t = 0; t < 3; ++t)
                for (int r = 1; r <= tabs[t].size(); ++r) StoreAccountRow(*store, t, tabs[t], r);
        }
        MainWindow *w = f.StartOpen(config);
        if (!QTest::qWaitForWindowActive(w)) qWarning("window not active");
        return w;
    }
    static void OpenFind(MainWindow *w)
    {
        QTest::keyClick(Tabs(w)->currentWidget(), Qt::Key_F, Qt::ControlModifier);
        QVERIFY(Finder(w) && Finder(w)->isVisible());
    }
    static QLineEdit *Field(MainWindow *w) { return Finder(w)->findChild<QLineEdit *>(QStringLiteral("findField")); }
    static QString Status(MainWindow *w) { return Finder(w)->findChild<QLabel *>(QStringLiteral("findStatus"))->text(); }
    static void Type(QWidget *target, const QString &text)
    {
        // keyClicks takes ASCII only; other text comes as an input method commits it.
        QInputMethodEvent commit;
        commit.setCommitString(text);
        QApplication::sendEvent(target, &commit);
    }

private slots:
    void ctrlFOpensTheBarAndEscClosesIt()
    {
        TWindowFixture f;
        MainWindow *w = Open(f);
        Grid(w, 1)->setFocus();
        QTest::keyClick(Grid(w, 1), Qt::Key_F, Qt::ControlModifier);
        QVERIFY(Finder(w) && Finder(w)->isVisible());
        QCOMPARE(QApplication::focusWidget(), Field(w));
        auto *label = Finder(w)->findChild<QLabel *>();
        QCOMPARE(label->text(), QString::fromUtf8("検索:"));
        QCOMPARE(label->buddy(), Field(w));
        // The grids give the bar its room at the bottom.
        QVERIFY(Tabs(w)->geometry().bottom() < Finder(w)->geometry().top());
        QCOMPARE(Finder(w)->geometry().bottom(), w->rect().bottom());

        QTest::keyClick(Field(w), Qt::Key_Escape);
        QVERIFY(!Finder(w)->isVisible());
        QCOMPARE(QApplication::focusWidget(), Grid(w, 1));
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
        QTest::newRow("user ID on tab 3") << "frank" << 0 << 1 << "enter" << 2 << 2;
        QTest::newRow("access destination, case") << "SHOP" << 0 << 1 << "enter" << 0 << 2;
        QTest::newRow("full-width entry, half-width text") << "shop2" << 0 << 2 << "f3" << 2 << 2;
        QTest::newRow("URL") << "mail.example" << 0 << 1 << "next" << 1 << 1;
        QTest::newRow("wraps to tab 1") << "bank" << 2 << 1 << "enter" << 0 << 1;
        QTest::newRow("password is not searched") << "secret1" << 0 << 2 << "enter" << -1 << 0;
        QTest::newRow("password of a later row neither") << "pw" << 0 << 1 << "enter" << -1 << 0;
        QTest::newRow("previous") << "o" << 1 << 1 << "shift+f3" << 0 << 3;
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
        TWindowFixture f;
        MainWindow *w = Open(f);
        Tabs(w)->setCurrentIndex(fromTab);
        Grid(w, (fromTab) + 1)->SetRow(fromRow);
        QModelIndex cell = Grid(w, (fromTab) + 1)->currentIndex();
        Grid(w, (fromTab) + 1)->setCurrentIndex(cell.sibling(cell.row(), 3));  // the password column
        OpenFind(w);
        QLineEdit *field = Field(w);
        QTest::keyClicks(field, text);
        if (how == "enter") QTest::keyClick(field, Qt::Key_Return);
        if (how == "f3") QTest::keyClick(field, Qt::Key_F3);
        if (how == "shift+f3") QTest::keyClick(field, Qt::Key_F3, Qt::ShiftModifier);
        if (how == "next") Finder(w)->findChild<QPushButton *>(QStringLiteral("findNextButton"))->click();
        if (how == "previous") Finder(w)->findChild<QPushButton *>(QStringLiteral("findPreviousButton"))->click();

        if (tab < 0) {
            QCOMPARE(Status(w), QString::fromUtf8("見つかりません"));
            QCOMPARE(Tabs(w)->currentIndex(), fromTab);
            QCOMPARE(Grid(w, (fromTab) + 1)->Row(), fromRow);
            QCOMPARE(Grid(w, (fromTab) + 1)->Col(), 3);
            QTest::keyClick(field, Qt::Key_Backspace);  // a changed text drops the word
            QCOMPARE(Status(w), QString());
            return;
        }
        QCOMPARE(Status(w), QString());
        QCOMPARE(Tabs(w)->currentIndex(), tab);
        QCOMPARE(w->currentTab(), tab);
        QCOMPARE(Grid(w, (tab) + 1)->Row(), row);
        QCOMPARE(Grid(w, (tab) + 1)->Col(), 1);
        QCOMPARE(QApplication::focusWidget(), field);  // Enter again finds the next
    }

    void japaneseText()
    {
        TWindowFixture f;
        MainWindow *w = Open(f);
        OpenFind(w);
        Type(Field(w), QString::fromUtf8("銀"));
        QTest::keyClick(Field(w), Qt::Key_Return);
        QCOMPARE(Grid(w, 1)->Row(), 3);
        // A second Enter finds no other row and stays.
        QTest::keyClick(Field(w), Qt::Key_Return);
        QCOMPARE(Grid(w, 1)->Row(), 3);
        QCOMPARE(Status(w), QString());
    }

    void notOnTheSettingsPage()
    {
        TWindowFixture f;
        MainWindow *w = Open(f);
        OpenFind(w);
        QVERIFY(Finder(w)->isVisible());
        Tabs(w)->setCurrentIndex(3);
        QVERIFY(!Finder(w)->isVisible());
        QTest::keyClick(Edit(w, "accessEdit"), Qt::Key_F, Qt::ControlModifier);
        QVERIFY(!Finder(w)->isVisible());
        QCOMPARE(Edit(w, "accessEdit")->text(), QStringLiteral("bank"));  // the field took no key
        Tabs(w)->setCurrentIndex(0);
        QTest::keyClick(Grid(w, 1), Qt::Key_F, Qt::ControlModifier);
        QVERIFY(Finder(w)->isVisible());
    }

    void clipboardSecondsSpin_data()
    {
        QTest::addColumn<QByteArray>("config");
        QTest::addColumn<int>("shown");
        QTest::addColumn<QString>("typed");  // empty: left alone
        QTest::addColumn<QByteArray>("written");
        QTest::newRow("missing") << QByteArray() << 30 << QString() << QByteArray("30");
        QTest::newRow("two") << QByteArray("ClipSec=2\r\n") << 2 << QString() << QByteArray("2");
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
        TWindowFixture f;
        MainWindow *w = Open(f, config);
        QCOMPARE(Spin(w, "clipSecondsSpin")->Value(), shown);
        QCOMPARE(Part<QLabel>(w, QStringLiteral("clipSecondsLabel"))->text(), QString::fromUtf8("クリップボード消去（秒）"));
        QCOMPARE(Part<QLabel>(w, QStringLiteral("clipSecondsLabel"))->buddy(), Spin(w, "clipSecondsSpin"));
        if (!typed.isEmpty()) {
            Tabs(w)->setCurrentIndex(3);
            Spin(w, "clipSecondsSpin")->lineEdit()->selectAll();
            QTest::keyClicks(Spin(w, "clipSecondsSpin"), typed);
        }
        f.Close();
        QCOMPARE(f.Value(f.Ini, "Config", "ClipSec"), written);
    }

    void clipboardSecondsSpinIsTheLastRow()
    {
        TWindowFixture f;
        MainWindow *w = Open(f);
        Tabs(w)->setCurrentIndex(3);
        QVERIFY(QTest::qWaitForWindowActive(w));
        // The last row of the page: Tab reaches it after the tab names.
        Edit(w, "tabNameEdit3")->setFocus();
        QTest::keyClick(Edit(w, "tabNameEdit3"), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), Spin(w, "clipSecondsSpin"));
        // Inside the group, below the tab names, all of it on the page.
        const QRect spin = Spin(w, "clipSecondsSpin")->geometry();
        QVERIFY(spin.top() > Edit(w, "tabNameEdit1")->geometry().bottom());
        QVERIFY(Part<QGroupBox>(w, QStringLiteral("commonSettingsGroup"))->rect().contains(spin));
        QVERIFY(Part<QGroupBox>(w, QStringLiteral("commonSettingsGroup"))->parentWidget()->rect().contains(Part<QGroupBox>(w, QStringLiteral("commonSettingsGroup"))->geometry()));
        QVERIFY(!Part<QLabel>(w, QStringLiteral("clipSecondsLabel"))->geometry().intersects(spin));
        QVERIFY(Part<QLabel>(w, QStringLiteral("clipSecondsLabel"))->sizeHint().width() <= Part<QLabel>(w, QStringLiteral("clipSecondsLabel"))->width());  // the caption whole
    }

    void copiedPasswordLeavesTheClipboard()
    {
        TWindowFixture f;
        MainWindow *w = Open(f, "ClipSec=1\r\n");
        QClipboard *clipboard = QGuiApplication::clipboard();
        Action(w, "copyPasswordAction")->trigger();
        QCOMPARE(ClipboardText(), QStringLiteral("secret1"));
        QVERIFY(Clipboard(w)->erasePending());
        QTRY_COMPARE_WITH_TIMEOUT(ClipboardText(), QString(), 5000);

        // A user ID stays; so does what was copied elsewhere meanwhile.
        Action(w, "copyUserIdAction")->trigger();
        QVERIFY(!Clipboard(w)->erasePending());
        Action(w, "copyPasswordAction")->trigger();
        clipboard->setText(QStringLiteral("from elsewhere"));
        QTRY_VERIFY_WITH_TIMEOUT(!Clipboard(w)->erasePending(), 5000);
        QCOMPARE(ClipboardText(), QStringLiteral("from elsewhere"));
        Action(w, "copyPasswordAction")->trigger();
        Action(w, "copyUserIdAction")->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(!Clipboard(w)->erasePending(), 5000);
        QCOMPARE(ClipboardText(), QStringLiteral("alice"));

        // PW生成 is a secret too.
        Tabs(w)->setCurrentIndex(3);
        Button(w, "generateButton")->click();
        QVERIFY(!ClipboardText().isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(ClipboardText(), QString(), 5000);
    }

    // The password field on the settings page hands a copy or a cut of its
    // text to the same clipboard rules: the secret hint, the delay, the clear
    // at exit; never a plain copy of its own.
    void passwordFieldCopiesAsSecret_data()
    {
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
        TWindowFixture f;
        MainWindow *w = Open(f, "ClipSec=1\r\n");
        Tabs(w)->setCurrentIndex(3);
        Check(w, "maskPasswordCheck")->setChecked(false);
        CodePageEdit *field = Edit(w, "passwordEdit");
        QCOMPARE(field->echoMode(), QLineEdit::Normal);
        QCOMPARE(field->text(), QStringLiteral("secret1"));
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        field->setFocus();
        field->setSelection(0, 6);
        if (how == QLatin1String("menu copy"))
            field->copy();  // what the edit menu's Copy and Cut call
        else if (how == QLatin1String("menu cut"))
            field->cut();
        else
            QTest::keySequence(field, QKeySequence(how));
        QCOMPARE(ClipboardText(), QStringLiteral("secret"));
        const QMimeData *data = QGuiApplication::clipboard()->mimeData();
        QVERIFY(data && data->hasFormat(QStringLiteral("x-kde-passwordManagerHint")));
        QVERIFY(Clipboard(w)->erasePending());
        QCOMPARE(field->text(), cut ? QStringLiteral("1") : QStringLiteral("secret1"));
        QTRY_COMPARE_WITH_TIMEOUT(ClipboardText(), QString(), 5000);

        // Masked, nothing leaves the field.
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        Check(w, "maskPasswordCheck")->setChecked(true);
        field->selectAll();
        QTest::keySequence(field, QKeySequence::Copy);
        QCOMPARE(ClipboardText(), QStringLiteral("before"));
    }

    void neverWithZero()
    {
        TWindowFixture f;
        MainWindow *w = Open(f, "ClipSec=0\r\n");
        Action(w, "copyPasswordAction")->trigger();
        QCOMPARE(ClipboardText(), QStringLiteral("secret1"));
        QVERIFY(!Clipboard(w)->erasePending());
        // Lowered on the page: the next copy follows at once.
        Spin(w, "clipSecondsSpin")->SetValue(1);
        Action(w, "copyPasswordAction")->trigger();
        QVERIFY(Clipboard(w)->erasePending());
    }

    void emptyPasswordArmsNothing()
    {
        // Row 2 of tab 2 has an empty user ID; copy it as if it were a secret.
        TWindowFixture f;
        MainWindow *w = Open(f, "ClipSec=1\r\n");
        QGuiApplication::clipboard()->clear();
        Clipboard(w)->copy({}, true, Spin(w, "clipSecondsSpin")->Value());
        QVERIFY(!Clipboard(w)->erasePending());
    }
};

QTEST_MAIN(TstFind)
#include "tst_find.moc"
