// The settings page: entering and leaving, Save, the generator, the font,
// the backup box and F1.
#include <QAccessible>
#include <QHeaderView>
#include <QCheckBox>
#include <QPushButton>
#include <QTabWidget>

#include "CodePage.h"
#include "AccountBook.h"
#include "Fixture.h"

using namespace Platform;

class TstSettings : public QObject {
    Q_OBJECT

    MainWindow *Open(TWindowFixture &f, const QByteArray &config = {})
    {
        {
            auto store = SectionStore::Create(f.Sec);
            QList<AccountEntry> l = {AccountEntry{"bank", "u1", "pw1", "https://bank.example/"},
                            AccountEntry{"shop", "u2", "pw2", ""}, AccountEntry{Sjis("銀行"), "u3", "pw3", ""}};
            for (int r = 1; r <= l.size(); ++r) StoreAccountRow(*store, 0, l, r);
        }
        return f.StartOpen(config);
    }

private slots:
    void enteringFillsTheFieldsAndTakesTheMenuAway()
    {
        TWindowFixture f;
        MainWindow *w = Open(f);
        Grid(w, 1)->SetRow(3);
        Tabs(w)->setCurrentIndex(3);
        QVERIFY(InSettings(w));
        QCOMPARE(Tabs(w)->tabText(3), QString::fromUtf8("設定（分類１のNo3）"));
        QCOMPARE(Edit(w, "accessEdit")->text(), QString::fromUtf8("銀行"));
        QCOMPARE(Edit(w, "userIdEdit")->text(), QStringLiteral("u3"));
        QCOMPARE(Edit(w, "passwordEdit")->text(), QStringLiteral("pw3"));
        QVERIFY(!Menu(w)->isActive());
        QVERIFY(!w->actions().contains(Action(w, "copyPasswordAction")));  // Ctrl+P does nothing here

        // The wheel must not move the row the page edits.
        Hover(w, true);
        Wheel(Grid(w, 1)->viewport(), -120);
        Wheel(Tabs(w)->tabBar(), -120);
        QCOMPARE(Grid(w, 1)->Row(), 3);

        Tabs(w)->setCurrentIndex(1);
        QVERIFY(!InSettings(w));
        QVERIFY(Menu(w)->isActive());
        QCOMPARE(Tabs(w)->tabText(3), QString::fromUtf8("設定"));
    }

    void leavingRaisesRowCounts_data()
    {
        QTest::addColumn<QString>("spin");
        QTest::addColumn<int>("lastFilled");
        QTest::addColumn<int>("expected");
        QTest::newRow("2 with row 7 filled") << "2" << 7 << 7;
        QTest::newRow("10 with row 4 filled") << "10" << 4 << 10;
        QTest::newRow("0, nothing filled") << "0" << 0 << 3;
        QTest::newRow("empty") << "" << 0 << 3;
        QTest::newRow("not a number") << "abc" << 0 << 3;
        QTest::newRow("above the rows the file holds") << "70" << 0 << 50;
    }
    void leavingRaisesRowCounts()
    {
        QFETCH(QString, spin);
        QFETCH(int, lastFilled);
        QFETCH(int, expected);
        TWindowFixture f;
        if (lastFilled) {
            auto store = SectionStore::Create(f.Sec);
            QList<AccountEntry> l(8);
            l[lastFilled - 1] = AccountEntry{"abc", "", "", ""};
            StoreAccountRow(*store, 0, l, lastFilled);
        }
        MainWindow *w = f.StartOpen();
        QCOMPARE(LastFilledRow(Rows(w, 1)), lastFilled);
        Tabs(w)->setCurrentIndex(3);
        Spin(w, "rowCountSpin1")->lineEdit()->setText(spin);
        Tabs(w)->setCurrentIndex(0);
        QCOMPARE(Spin(w, "rowCountSpin1")->Value(), expected);
        QCOMPARE(Grid(w, 1)->RowCount(), expected + 1);
    }

    void filledMeansMoreThanSixBytes_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<int>("expected");
        QTest::newRow("two letters do not count") << QByteArray("ab") << 3;
        QTest::newRow("three letters count") << QByteArray("abc") << 4;
    }
    void filledMeansMoreThanSixBytes()
    {
        QFETCH(QByteArray, name);
        QFETCH(int, expected);
        TWindowFixture f;
        {
            auto store = SectionStore::Create(f.Sec);
            QList<AccountEntry> l(6);
            l[3] = AccountEntry{name, "", "", ""};
            StoreAccountRow(*store, 0, l, 4);
        }
        MainWindow *w = f.StartOpen();
        QCOMPARE(Rows(w, 1).at(3), (AccountEntry{name, "", "", ""}));
        Tabs(w)->setCurrentIndex(3);
        Spin(w, "rowCountSpin1")->SetValue(0);
        Tabs(w)->setCurrentIndex(0);
        QCOMPARE(Spin(w, "rowCountSpin1")->Value(), expected);
    }

    void leavingAppliesCellHeightPasswordLengthAndNames()
    {
        TWindowFixture f;
        MainWindow *w = f.StartOpen();
        Tabs(w)->setCurrentIndex(3);
        Spin(w, "cellHeightSpin")->SetValue(12);
        Spin(w, "passwordLengthSpin")->SetValue(0);
        Edit(w, "tabNameEdit2")->setText(QString());
        Edit(w, "tabNameEdit3")->setText(QStringLiteral("Games"));
        Tabs(w)->setCurrentIndex(0);
        QCOMPARE(Spin(w, "cellHeightSpin")->Value(), 20);
        for (AccountGrid *g : {Grid(w, 1), Grid(w, 2), Grid(w, 3)}) QCOMPARE(g->DefaultRowHeight(), 20);
        QCOMPARE(Spin(w, "passwordLengthSpin")->Value(), 4);
        QCOMPARE(Tabs(w)->tabText(1), QString());
        QCOMPARE(Tabs(w)->tabText(2), QStringLiteral("Games"));

        Tabs(w)->setCurrentIndex(3);
        Spin(w, "cellHeightSpin")->SetValue(40);
        Tabs(w)->setCurrentIndex(0);
        QCOMPARE(Grid(w, 2)->DefaultRowHeight(), 40);
    }

    // A screen reader names each grid as its tab reads, also after the names change.
    void gridsAreNamedAfterTheirTabs()
    {
        TWindowFixture f;
        MainWindow *w = f.StartOpen("[TabSet]\r\nTab1=Work\r\n");
        auto names = [w] {
            QStringList out;
            for (AccountGrid *g : {Grid(w, 1), Grid(w, 2), Grid(w, 3)})
                out << QAccessible::queryAccessibleInterface(g)->text(QAccessible::Name);
            return out;
        };
        QCOMPARE(names(), (QStringList{QStringLiteral("Work"), QString::fromUtf8("分類２"), QString::fromUtf8("分類３")}));
        Tabs(w)->setCurrentIndex(3);
        Edit(w, "tabNameEdit2")->setText(QString::fromUtf8("銀行"));
        Edit(w, "tabNameEdit3")->setText(QString());
        Tabs(w)->setCurrentIndex(0);
        QCOMPARE(names(), (QStringList{QStringLiteral("Work"), QString::fromUtf8("銀行"), QString::fromUtf8("タブ3")}));
    }

    // PW生成 and フォント設定 take no focus; a shortcut, shown in the caption
    // and told in the tooltip, reaches each from the keyboard while the
    // settings page shows.
    void shortcutsOfTheButtonsWithoutFocus()
    {
        TWindowFixture f;
        MainWindow *w = f.StartOpen();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        QCOMPARE(Button(w, "generateButton")->text(), QString::fromUtf8("PW生成(&G)"));
        QCOMPARE(Button(w, "fontButton")->text(), QString::fromUtf8("フォント設定(&F)"));
        QCOMPARE(Button(w, "generateButton")->toolTip(), QString::fromUtf8("パスワードを生成してコピーします（Alt+G）"));
        QCOMPARE(Button(w, "fontButton")->toolTip(), w->font().family() + QString::fromUtf8("（Alt+F）"));
        for (auto [button, keys] : {std::pair{Button(w, "generateButton"), "Alt+G"}, {Button(w, "fontButton"), "Alt+F"}}) {
            QAccessibleInterface *a = QAccessible::queryAccessibleInterface(button);
            QCOMPARE(a->actionInterface()->keyBindingsForAction(QAccessibleActionInterface::pressAction()),
                     QStringList{QString::fromLatin1(keys)});
        }

        // On a grid tab the keys do nothing.
        QTest::keyClick(Grid(w, 1), Qt::Key_G, Qt::AltModifier);
        QTest::qWait(200);
        QVERIFY(Edit(w, "generatedPasswordEdit")->text().isEmpty());

        Tabs(w)->setCurrentIndex(3);
        QCOMPARE(QApplication::focusWidget(), Edit(w, "accessEdit"));
        Spin(w, "passwordLengthSpin")->SetValue(12);
        QTest::keyClick(Edit(w, "accessEdit"), Qt::Key_G, Qt::AltModifier);
        QTRY_COMPARE(Edit(w, "generatedPasswordEdit")->text().size(), 12);
        QCOMPARE(ClipboardText(), Edit(w, "generatedPasswordEdit")->text());

        QFont chosen(QStringLiteral("DejaVu Sans"));
        chosen.setPointSize(11);
        Seams::PushFontAnswer(true, chosen);
        QTest::keyClick(Edit(w, "accessEdit"), Qt::Key_F, Qt::AltModifier);
        QTRY_COMPARE(w->font().pointSize(), 11);
        QCOMPARE(QApplication::focusWidget(), Edit(w, "accessEdit"));  // the focus stayed where it was
        QVERIFY(Edit(w, "accessEdit")->text().isEmpty());  // and took no letter
    }

    void saveWritesTheRowAtOnceAndReturnsToItsTab()
    {
        TWindowFixture f;
        MainWindow *w = Open(f);
        Tabs(w)->setCurrentIndex(1);  // tab 2 painted last
        Grid(w, 2)->SetRow(2);
        Tabs(w)->setCurrentIndex(3);
        QCOMPARE(Tabs(w)->tabText(3), QString::fromUtf8("設定（分類２のNo2）"));
        Edit(w, "accessEdit")->setText(QString::fromUtf8("メール"));
        Edit(w, "userIdEdit")->setText(QStringLiteral("me@example.org"));
        Edit(w, "passwordEdit")->setText(QStringLiteral("pa ss\"word,"));
        Edit(w, "urlEdit")->setText(QStringLiteral("https://mail.example/"));
        Button(w, "saveButton")->click();
        QCOMPARE(Tabs(w)->currentIndex(), 1);
        QVERIFY(!InSettings(w));
        QVERIFY(!w->hasUnsavedRows());
        QCOMPARE(Tabs(w)->tabText(3), QString::fromUtf8("設定"));
        // In the file before the program closes, password scrambled.
        QCOMPARE(f.Value(f.Sec, "B2", "Name"), Sjis("メール"));
        QCOMPARE(f.Scrambled(f.Sec, "B2", "Pass"), QByteArray("pa ss\"word,"));
        QVERIFY(!TWindowFixture::ReadFile(f.Sec).contains("pa ss"));
        QCOMPARE(Rows(w, 2).at(1).password, QByteArray("pa ss\"word,"));
    }

    void saveOnARowWithoutEntryFillsTheListUpToIt()
    {
        TWindowFixture f;
        MainWindow *w = Open(f);
        // More grid rows than the list holds.
        Tabs(w)->setCurrentIndex(3);
        Spin(w, "rowCountSpin1")->SetValue(10);
        Tabs(w)->setCurrentIndex(0);
        QCOMPARE(Rows(w, 1).size(), 6);
        Grid(w, 1)->SetRow(8);
        Tabs(w)->setCurrentIndex(3);
        QCOMPARE(Edit(w, "accessEdit")->text(), QString());
        Edit(w, "accessEdit")->setText(QStringLiteral("new"));
        Button(w, "saveButton")->click();
        QCOMPARE(Rows(w, 1).size(), 8);
        QCOMPARE(Rows(w, 1).at(7), (AccountEntry{"new", "", "", ""}));
        QCOMPARE(f.Value(f.Sec, "A8", "Name"), QByteArray("new"));
    }

    void unchangedFieldsKeepTheirBytes()
    {
        TWindowFixture f;
        // 0x81 0x20 does not decode, yet the user did not touch it.
        f.WriteFile(f.Sec, "[A1]\r\nName=ok\r\nU_ID=a\x81 z\r\n");
        MainWindow *w = f.StartOpen();
        Tabs(w)->setCurrentIndex(3);
        Edit(w, "accessEdit")->setText(QStringLiteral("renamed"));
        Button(w, "saveButton")->click();
        QCOMPARE(f.Value(f.Sec, "A1", "U_ID"), QByteArray("a\x81 z"));
    }

    void generator_data()
    {
        QTest::addColumn<QString>("length");
        QTest::addColumn<int>("expected");
        QTest::newRow("8") << "8" << 8;
        QTest::newRow("0 gives nothing") << "0" << 0;
        QTest::newRow("not a number gives nothing") << "x" << 0;
        QTest::newRow("40") << "40" << 40;
        QTest::newRow("1000") << "1000" << 1000;
        QTest::newRow("1001 gives the bound") << "1001" << 1000;
        QTest::newRow("two billion gives the bound") << "2000000000" << 1000;
    }
    void generator()
    {
        QFETCH(QString, length);
        QFETCH(int, expected);
        TWindowFixture f;
        MainWindow *w = f.StartOpen();
        Tabs(w)->setCurrentIndex(3);
        Spin(w, "passwordLengthSpin")->lineEdit()->setText(length);
        Button(w, "generateButton")->click();
        const QString p = Edit(w, "generatedPasswordEdit")->text();
        QCOMPARE(p.size(), expected);
        QCOMPARE(ClipboardText(), p);
        QVERIFY(ClipboardIsSecret());
        for (QChar c : p) QVERIFY(c.unicode() < 128 && c.isLetterOrNumber());
        Button(w, "generateButton")->click();
        if (expected >= 8) QVERIFY(Edit(w, "generatedPasswordEdit")->text() != p);
    }

    void generatorUsesEveryLetterAndDigit()
    {
        TWindowFixture f;
        MainWindow *w = f.StartOpen();
        QSet<char> seen;
        QHash<char, int> counts;
        const int n = 62 * 400;
        for (int i = 0; i < n; ++i) ++counts[SettingsPage::randomPasswordChar()];
        QCOMPARE(counts.size(), 62);
        // Every character near its share (400); a biased choice drifts far.
        for (auto it = counts.cbegin(); it != counts.cend(); ++it) QVERIFY2(it.value() > 250 && it.value() < 560, &it.key());
    }

    void tabbingIntoAFieldSelectsNothing()
    {
        TWindowFixture f;
        MainWindow *w = Open(f);
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        Tabs(w)->setCurrentIndex(3);
        QCOMPARE(QApplication::focusWidget(), Edit(w, "accessEdit"));
        QTest::keyClick(Edit(w, "accessEdit"), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), Edit(w, "userIdEdit"));
        QVERIFY(!Edit(w, "userIdEdit")->hasSelectedText());
        QCOMPARE(Edit(w, "userIdEdit")->text(), QStringLiteral("u1"));
    }

    // Tab goes through the page top to bottom, left to right in a row, with
    // no stop on the page itself, and comes round to the first field.
    void tabOrderFollowsThePage()
    {
        TWindowFixture f;
        MainWindow *w = Open(f);
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        Tabs(w)->setCurrentIndex(3);
        const QStringList expected = {
            "accessEdit",         "userIdEdit",     "maskPasswordCheck", "passwordEdit", "urlEdit",
            "rowCountSpin1",      "rowCountSpin2",  "rowCountSpin3",     "generatedPasswordEdit",
            "passwordLengthSpin", "cellHeightSpin", "backupCheck",       "tabNameEdit1", "tabNameEdit2",
            "tabNameEdit3",       "clipSecondsSpin"};
        QStringList visited;
        int lastTop = -1;
        for (int i = 0; i < expected.size(); ++i) {
            QWidget *focus = QApplication::focusWidget();
            QVERIFY(focus);
            visited << focus->objectName();
            // Never upwards on the page.
            const int top = focus->mapTo(Part<SettingsPage>(w, QStringLiteral("settingsPage"))->widget(), QPoint(0, 0)).y();
            QVERIFY2(top + 6 >= lastTop, qPrintable(visited.join(u' ')));
            lastTop = top;
            QTest::keyClick(focus, Qt::Key_Tab);
        }
        QCOMPARE(visited, expected);
        QCOMPARE(QApplication::focusWidget(), Edit(w, "accessEdit"));
    }

    // At the designed font every control is at its designed place; a larger
    // font enlarges the page so that no caption, field or header is cut, up
    // to the largest size the font dialog offers.
    void pageGrowsWithTheFont_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("size");
        QTest::newRow("designed font") << QString() << 14;
        QTest::newRow("IPA Gothic 8") << QStringLiteral("IPAGothic") << 8;
        QTest::newRow("IPA Mincho 20") << QStringLiteral("IPAMincho") << 20;
        QTest::newRow("IPA Gothic 28, by its Japanese name") << QString::fromUtf8("IPAゴシック") << 28;
        QTest::newRow("IPA Mincho 72") << QStringLiteral("IPAMincho") << 72;
    }
    void pageGrowsWithTheFont()
    {
        QFETCH(QString, family);
        QFETCH(int, size);
        TWindowFixture f;
        MainWindow *w = Open(f);
        if (!family.isEmpty()) {
            QFont chosen(family);
            chosen.setPointSize(size);
            Seams::PushFontAnswer(true, chosen);
            Button(w, "fontButton")->click();
            QCOMPARE(w->font().pointSize(), size);
        }
        Tabs(w)->setCurrentIndex(3);
        auto *page = Part<SettingsPage>(w, QStringLiteral("settingsPage"));
        auto *group = Part<QGroupBox>(w, QStringLiteral("commonSettingsGroup"));
        QList<QWidget *> controls;
        for (QWidget *parent : {page->widget(), static_cast<QWidget *>(group)})
            for (QObject *o : parent->children())
                if (auto *c = qobject_cast<QWidget *>(o)) controls << c;
        for (QWidget *c : controls) {
            const QString name = c->objectName().isEmpty() ? c->metaObject()->className() : c->objectName();
            const QRect r = c->geometry();
            QVERIFY2(c->parentWidget()->rect().contains(r), qPrintable(name));
            const QFontMetrics fm = c->fontMetrics();
            QString text;
            if (auto *l = qobject_cast<QLabel *>(c)) text = l->text();
            if (auto *b = qobject_cast<QAbstractButton *>(c)) text = b->text().remove(u'&');
            QVERIFY2(fm.horizontalAdvance(text) <= r.width(), qPrintable(name + u' ' + text));
            if (auto *check = qobject_cast<QCheckBox *>(c)) QVERIFY2(check->sizeHint().width() <= r.width(), qPrintable(name));
            // A caption's line is a little taller than its designed place, at the designed font too.
            if (c != group) QVERIFY2(fm.height() * 0.85 <= r.height(), qPrintable(name));
            if (qobject_cast<QLineEdit *>(c) || qobject_cast<QAbstractSpinBox *>(c))
                QVERIFY2(fm.height() + 4 <= r.height(), qPrintable(name));
            // (The password box reaches under its field, as designed; its caption stops short of it.)
            for (QWidget *other : controls)
                if (other != c && other->parentWidget() == c->parentWidget()
                    && !(c == Check(w, "maskPasswordCheck") && other == Edit(w, "passwordEdit"))
                    && !(other == Check(w, "maskPasswordCheck") && c == Edit(w, "passwordEdit")))
                    QVERIFY2(!r.intersects(other->geometry()), qPrintable(name + u'/' + other->objectName()));
        }
        QVERIFY(Check(w, "maskPasswordCheck")->x() + Check(w, "maskPasswordCheck")->sizeHint().width()
                <= Edit(w, "passwordEdit")->x());
        // The group's title sits above its first row.
        QVERIFY(group->fontMetrics().height() <= Button(w, "fontButton")->y());
        QCOMPARE(Button(w, "generateButton")->height(), Edit(w, "generatedPasswordEdit")->height());
        for (int t = 1; t <= 3; ++t) {
            const QHeaderView *h = Grid(w, t)->horizontalHeader();
            QVERIFY2(h->fontMetrics().height() <= h->sizeHint().height(), qPrintable(QString::number(t)));
        }
        if (size <= 14) {
            QCOMPARE(page->scale(), 1.0);
            QCOMPARE(Edit(w, "accessEdit")->geometry(), QRect(136, 14, 517, 27));
            QCOMPARE(Check(w, "maskPasswordCheck")->geometry(), QRect(8, 98, 145, 20));
            QCOMPARE(Button(w, "saveButton")->geometry(), QRect(516, 64, 131, 41));
            QCOMPARE(Button(w, "fontButton")->geometry(), QRect(472, 22, 161, 38));
            QCOMPARE(Spin(w, "passwordLengthSpin")->geometry(), QRect(514, 73, 49, 29));
            QCOMPARE(Edit(w, "tabNameEdit3")->geometry(), QRect(480, 154, 152, 27));
            QCOMPARE(group->geometry(), QRect(4, 168, 653, 235));
        } else {
            QVERIFY(page->scale() > 1.0);
        }
    }

    void passwordMask()
    {
        TWindowFixture f;
        MainWindow *w = f.StartOpen();
        Check(w, "maskPasswordCheck")->setChecked(true);
        QCOMPARE(Edit(w, "passwordEdit")->echoMode(), QLineEdit::Password);
        Edit(w, "passwordEdit")->setText(QStringLiteral("pw1"));
        QCOMPARE(Edit(w, "passwordEdit")->displayText(), QStringLiteral("***"));
        Check(w, "maskPasswordCheck")->setChecked(false);
        QCOMPARE(Edit(w, "passwordEdit")->echoMode(), QLineEdit::Normal);
        QCOMPARE(Edit(w, "passwordEdit")->displayText(), QStringLiteral("pw1"));
    }

    void passwordPasteKeepsWhatFits()
    {
        TWindowFixture f;
        MainWindow *w = Open(f);
        Tabs(w)->setCurrentIndex(3);
        Edit(w, "passwordEdit")->setFocus();
        Edit(w, "passwordEdit")->selectAll();
        QGuiApplication::clipboard()->setText(QString::fromUtf8("ab一二三四五六七八九十百千万億兆"));
        QTest::keyClick(Edit(w, "passwordEdit"), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(Edit(w, "passwordEdit")->text(), QString::fromUtf8("ab一二三四五六七八九十百千万"));
        QCOMPARE(Edit(w, "passwordEdit")->Bytes().size(), 28);
    }

    void wheelChangesASpinEditOnlyWithFocus_data()
    {
        QTest::addColumn<QString>("spin");
        QTest::addColumn<bool>("focused");
        QTest::addColumn<int>("expected");
        for (const char *name : {"rowCountSpin1", "passwordLengthSpin", "cellHeightSpin"}) {
            QTest::addRow("%s without focus", name) << QString::fromLatin1(name) << false << 10;
            QTest::addRow("%s with focus", name) << QString::fromLatin1(name) << true << 11;
        }
    }
    void wheelChangesASpinEditOnlyWithFocus()
    {
        QFETCH(QString, spin);
        QFETCH(bool, focused);
        QFETCH(int, expected);
        TWindowFixture f;
        MainWindow *w = Open(f);
        Tabs(w)->setCurrentIndex(3);
        QApplication::setActiveWindow(w);
        auto *s = w->findChild<NumberSpin *>(spin);
        QVERIFY(s);
        s->SetValue(10);
        if (focused) {
            s->setFocus();
            QVERIFY(QTest::qWaitFor([s] { return s->hasFocus(); }));
        }
        // The wheel gives a spin edit no focus of its own.
        QVERIFY(s->focusPolicy() != Qt::WheelFocus);
        QWheelEvent we(QPointF(5, 5), s->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, 120), Qt::NoButton,
                       Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(s, &we);
        QCOMPARE(s->Value(), expected);
        // Unfocused, the turn goes on to the page, which scrolls.
        QCOMPARE(we.isAccepted(), focused);
    }

    void fontIsWrittenAtOnce()
    {
        TWindowFixture f;
        MainWindow *w = f.StartOpen();
        QFont chosen(QStringLiteral("DejaVu Sans"));
        chosen.setPointSize(11);
        Seams::PushFontAnswer(false);
        Button(w, "fontButton")->click();
        QCOMPARE(f.Value(f.Ini, "Config", "FontName"), QByteArray("<none>"));
        Seams::PushFontAnswer(true, chosen);
        Button(w, "fontButton")->click();
        QCOMPARE(w->font().pointSize(), 11);
        QCOMPARE(Button(w, "fontButton")->toolTip(), w->font().family() + QString::fromUtf8("（Alt+F）"));
        f.Close();
        QCOMPARE(f.Value(f.Ini, "Config", "FontSize"), QByteArray("11"));
        QCOMPARE(f.Value(f.Ini, "Config", "FontName"), QByteArray("DejaVu Sans"));
        MainWindow *again = f.Start();
        QCOMPARE(again->font().pointSize(), 11);
    }

    void backupBoxAsksForAFolder()
    {
        TWindowFixture f;
        MainWindow *w = f.StartOpen("Bak=/tmp/old\r\n");
        Seams::PushFolderAnswer(false);
        Check(w, "backupCheck")->setChecked(true);
        QVERIFY(!Check(w, "backupCheck")->isChecked());
        QCOMPARE(Check(w, "backupCheck")->toolTip(), QStringLiteral("/tmp/old"));
        QCOMPARE(Seams::TakeFolderTitles(), QList<QString>{QString::fromUtf8("バックアップ・フォルダ|/tmp/old")});

        Seams::PushFolderAnswer(true, QStringLiteral("/tmp/new"));
        Check(w, "backupCheck")->setChecked(true);
        QVERIFY(Check(w, "backupCheck")->isChecked());
        QCOMPARE(Check(w, "backupCheck")->toolTip(), QStringLiteral("/tmp/new"));
        Check(w, "backupCheck")->setChecked(false);  // unticking opens nothing
        QVERIFY(Seams::TakeFolderTitles().size() == 1);
        f.Close();
        QCOMPARE(f.Value(f.Ini, "Config", "Bak"), QByteArray("/tmp/new"));
    }

    // The folder is stored as code page 932 bytes: one whose name the code
    // page cannot hold is refused in the picker, and the old one stays.
    void backupFolderMustFitTheCodePage_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("taken");
        QTest::newRow("latin letters") << QStringLiteral("backup") << true;
        QTest::newRow("Japanese") << QString::fromUtf8("控え") << true;
        QTest::newRow("an accented letter") << QString::fromUtf8("bké") << false;
        QTest::newRow("an emoji") << QString::fromUtf8("\U0001F4C1") << false;
    }
    void backupFolderMustFitTheCodePage()
    {
        QFETCH(QString, name);
        QFETCH(bool, taken);
        TWindowFixture f;
        MainWindow *w = f.StartOpen("Bak=/tmp/old\r\n");
        const QString folder = f.Dir.filePath(name);
        Seams::PushFolderAnswer(true, folder);
        Check(w, "backupCheck")->setChecked(true);
        const auto boxes = Seams::TakeShownBoxes();
        QCOMPARE(Check(w, "backupCheck")->isChecked(), taken);
        QCOMPARE(Check(w, "backupCheck")->toolTip(), taken ? folder : QStringLiteral("/tmp/old"));
        if (taken) {
            QCOMPARE(boxes.size(), 0);
        } else {
            QCOMPARE(boxes.size(), 1);
            QVERIFY2(boxes[0].Text.contains(folder), qPrintable(boxes[0].Text));
        }
        f.Close();
        QByteArray expected = "/tmp/old";
        if (taken) QVERIFY(Platform::ToAnsi(folder, &expected));
        QCOMPARE(f.Value(f.Ini, "Config", "Bak"), expected);
    }

    void f1OnTheSettingsPage_data()
    {
        QTest::addColumn<int>("modifiers");
        QTest::newRow("F1") << int(Qt::NoModifier);
        QTest::newRow("Shift+F1") << int(Qt::ShiftModifier);
        QTest::newRow("Ctrl+F1") << int(Qt::ControlModifier);
    }
    void f1OnTheSettingsPage()
    {
        QFETCH(int, modifiers);
        TWindowFixture f;
        MainWindow *w = f.StartOpen();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        Tabs(w)->setCurrentIndex(3);
        Edit(w, "accessEdit")->setFocus();
        QTest::keyClick(Edit(w, "accessEdit"), Qt::Key_F1, Qt::KeyboardModifiers(modifiers));
        QCOMPARE(f.Launcher.Opened.size(), 1);
        QVERIFY(f.Launcher.Opened[0].endsWith(QStringLiteral("index.html#Set")));

        // On a grid tab F1 is the menu's help command, without "#Set".
        Tabs(w)->setCurrentIndex(0);
        f.Launcher.Opened.clear();
        QTest::keyClick(Grid(w, 1), Qt::Key_F1);
        QCOMPARE(f.Launcher.Opened.size(), 1);
        QVERIFY(f.Launcher.Opened[0].endsWith(QStringLiteral("index.html")));
    }

    void closingOnTheSettingsPageKeepsUnappliedRowCounts()
    {
        TWindowFixture f;
        MainWindow *w = f.StartOpen();
        Tabs(w)->setCurrentIndex(3);
        Spin(w, "rowCountSpin1")->SetValue(20);
        Spin(w, "passwordLengthSpin")->SetValue(12);
        Edit(w, "tabNameEdit1")->setText(QStringLiteral("Work"));
        f.Close();
        QCOMPARE(f.Value(f.Ini, "Config", "Max"), QByteArray("5,5,5"));
        QCOMPARE(f.Value(f.Ini, "Config", "Keta"), QByteArray("12"));
        QCOMPARE(f.Value(f.Ini, "TabSet", "Tab1"), QByteArray("Work"));
    }
};

QTEST_MAIN(TstSettings)
#include "tst_settings.moc"
