// Making and judging passwords on the settings page: the generator's
// classes into the row in one step, its settings in the configuration, the
// strength beside the fields, the password check; and the page fitting the
// default window.
#include <QAccessible>
#include <QLabel>
#include <QLayout>
#include <QProgressBar>
#include <QScrollBar>
#include <QHeaderView>
#include <QTreeWidget>

#include "Fixture.h"
#include "PasswordCheckDialog.h"
#include "StrengthBar.h"

using namespace Dialogs;

class TstQuality : public QObject {
    Q_OBJECT

    MainWindow *open(WindowFixture &f, const QList<AccountEntry> &rows, const QByteArray &config = {})
    {
        {
            auto store = SectionStore::create(f.sec);
            for (int r = 1; r <= rows.size(); ++r) storeAccountRow(*store, 0, rows, r);
        }
        return f.startOpen(config);
    }
    static QList<AccountEntry> someRows()
    {
        return {AccountEntry{"bank", "taro", "x#9Lq$2v&Tz!", "https://bank.example/"},
                AccountEntry{"shop", "taro", "password", ""}, AccountEntry{"mail", "taro", "x#9Lq$2v&Tz!", ""}};
    }
    static StrengthBar *strength(const QObject *w, const char *name) { return part<StrengthBar>(w, QLatin1String(name)); }

private slots:
    // Every control of the page inside the part of it that shows, at the
    // default window and font: nothing to scroll to.
    void pageFitsTheDefaultWindow()
    {
        WindowFixture f;
        MainWindow *w = open(f, someRows());
        openSettingsPage(w);
        QCoreApplication::processEvents();
        auto *page = part<SettingsPage>(w, QStringLiteral("settingsPage"));
        QCOMPARE(page->scale(), 1.0);
        QWidget *content = page->widget();
        QVERIFY2(content->height() <= page->viewport()->height(),
                 qPrintable(QStringLiteral("%1 > %2").arg(content->height()).arg(page->viewport()->height())));
        QVERIFY(content->width() <= page->viewport()->width());
        QVERIFY(!page->verticalScrollBar()->isVisible());
        const QRect shown = page->viewport()->rect();
        for (QWidget *c : content->findChildren<QWidget *>()) {
            if (!c->isVisibleTo(content) || qobject_cast<QProgressBar *>(c)) continue;
            const QRect r(c->mapTo(page->viewport(), QPoint(0, 0)), c->size());
            QVERIFY2(shown.contains(r), qPrintable(c->objectName() + u' ' + c->metaObject()->className()));
        }
    }

    // Large fonts: rows at least a line of the font high, the number column
    // wide enough for "50", the header as high as its text; the cell height
    // setting stays as the user set it.
    void gridsFollowTheFont_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("cellHeight");
        QTest::newRow("IPA Mincho 20") << QStringLiteral("IPAMincho") << 20 << 32;
        QTest::newRow("IPA Gothic 28") << QString::fromUtf8("IPAゴシック") << 28 << 32;
        QTest::newRow("IPA Gothic 28, higher cells set") << QString::fromUtf8("IPAゴシック") << 28 << 80;
    }
    void gridsFollowTheFont()
    {
        QFETCH(QString, family);
        QFETCH(int, size);
        QFETCH(int, cellHeight);
        WindowFixture f;
        MainWindow *w = open(f, someRows(), "CellH=" + QByteArray::number(cellHeight) + "\r\n");
        QFont chosen(family);
        chosen.setPointSize(size);
        Seams::pushFontAnswer(true, chosen);
        openSettingsPage(w);
        button(w, "fontButton")->click();
        Tabs(w)->setCurrentIndex(0);
        for (int t = 1; t <= AccountBook::TabCount; ++t) {
            AccountGrid *g = gridOf(w, t);
            const QFontMetrics fm = g->fontMetrics();
            QCOMPARE(g->font().pointSize(), size);
            QCOMPARE(g->defaultRowHeight(), cellHeight);
            QCOMPARE(g->shownRowHeight(), qMax(cellHeight, fm.height()));
            QVERIFY(g->rowHeight(0) >= fm.height());
            QVERIFY2(g->columnWidth(0) >= fm.horizontalAdvance(QStringLiteral("50")) + fm.horizontalAdvance(u' '),
                     qPrintable(QString::number(g->columnWidth(0))));
            QVERIFY(g->horizontalHeader()->sizeHint().height() >= g->horizontalHeader()->fontMetrics().height());
        }
        f.close();
        QCOMPARE(f.value(f.ini, "Config", "CellH"), QByteArray::number(cellHeight));
    }

    // PW欄へ: a password of the chosen classes and length, up to what the
    // field holds, straight into the row's field and its strength beside it;
    // the clipboard is left alone; 保存 stores it.
    void generatorFillsTheRow_data()
    {
        QTest::addColumn<QString>("ticked");  // of U(pper), L(ower), D(igits), S(ymbols)
        QTest::addColumn<bool>("noLookAlikes");
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("expected");
        QTest::newRow("all four") << "ULDS" << false << 16 << 16;
        QTest::newRow("digits and marks, no look-alikes") << "DS" << true << 12 << 12;
        QTest::newRow("letters only, longest") << "UL" << false << 28 << 28;
        QTest::newRow("longer than the field: what it holds") << "ULDS" << false << 40 << 28;
    }
    void generatorFillsTheRow()
    {
        QFETCH(QString, ticked);
        QFETCH(bool, noLookAlikes);
        QFETCH(int, length);
        QFETCH(int, expected);
        WindowFixture f;
        MainWindow *w = open(f, someRows());
        openSettingsPage(w);
        const char *names[] = {"upperCaseCheck", "lowerCaseCheck", "digitsCheck", "symbolsCheck"};
        const QString letters = QStringLiteral("ULDS");
        // Ticks first, then unticks: the last class is never unticked.
        for (int k = 0; k < 4; ++k)
            if (ticked.contains(letters[k])) check(w, names[k])->setChecked(true);
        for (int k = 0; k < 4; ++k)
            if (!ticked.contains(letters[k])) check(w, names[k])->setChecked(false);
        check(w, "lookAlikeCheck")->setChecked(noLookAlikes);
        spinNamed(w, "passwordLengthSpin")->setValue(length);
        QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
        button(w, "fillPasswordButton")->click();
        const QString p = edit(w, "passwordEdit")->text();
        QCOMPARE(p.size(), expected);
        QCOMPARE(edit(w, "generatedPasswordEdit")->text(), p);
        QCOMPARE(clipboardText(), QStringLiteral("kept"));
        const QString classes[] = {QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ"), QStringLiteral("abcdefghijklmnopqrstuvwxyz"),
                                   QStringLiteral("0123456789"), QString::fromLatin1(PasswordRecipe::defaultSymbols())};
        for (int k = 0; k < 4; ++k) {
            const bool any = std::any_of(p.cbegin(), p.cend(), [&](QChar c) { return classes[k].contains(c); });
            QVERIFY2(any == ticked.contains(letters[k]), qPrintable(letters[k]));
        }
        if (noLookAlikes)
            for (QChar c : QStringLiteral("0Oo1lI|")) QVERIFY(!p.contains(c));
        QVERIFY(!strength(w, "passwordStrength")->verdict().isEmpty());
        QCOMPARE(strength(w, "generatedStrength")->level(), strength(w, "passwordStrength")->level());
        button(w, "saveButton")->click();
        QCOMPARE(f.scrambled(f.sec, "A1", "Pass"), p.toLatin1());
    }

    // The generator's settings go into the configuration file under keys of
    // their own and come back; a file that never changed them gets none.
    void generatorSettingsAreKept()
    {
        WindowFixture f;
        {
            MainWindow *w = open(f, someRows());
            openSettingsPage(w);
            Tabs(w)->setCurrentIndex(0);
            f.close();
            QCOMPARE(f.value(f.ini, "Config", "PwKind"), QByteArray("<none>"));
            QCOMPARE(f.value(f.ini, "Config", "PwSymbols"), QByteArray("<none>"));
        }
        {
            MainWindow *w = f.start();
            openSettingsPage(w);
            QVERIFY(check(w, "upperCaseCheck")->isChecked() && check(w, "lowerCaseCheck")->isChecked()
                    && check(w, "digitsCheck")->isChecked() && !check(w, "symbolsCheck")->isChecked());
            check(w, "symbolsCheck")->setChecked(true);
            check(w, "upperCaseCheck")->setChecked(false);
            check(w, "lookAlikeCheck")->setChecked(true);
            edit(w, "symbolSetEdit")->setText(QStringLiteral("@-_ @a"));
            f.close();
            QCOMPARE(f.value(f.ini, "Config", "PwKind"), QByteArray("30"));
            QCOMPARE(f.value(f.ini, "Config", "PwSymbols"), QByteArray("@-_"));
        }
        MainWindow *w = f.start();
        openSettingsPage(w);
        QVERIFY(!check(w, "upperCaseCheck")->isChecked());
        QVERIFY(check(w, "symbolsCheck")->isChecked() && check(w, "lookAlikeCheck")->isChecked());
        QCOMPARE(edit(w, "symbolSetEdit")->text(), QStringLiteral("@-_"));
        // The last ticked class stays ticked.
        check(w, "symbolsCheck")->setChecked(false);
        check(w, "lowerCaseCheck")->setChecked(false);
        check(w, "digitsCheck")->setChecked(false);
        QVERIFY(check(w, "digitsCheck")->isChecked());
        // Shown anew from a value, that value's classes, whichever were ticked.
        WindowSettings values;
        values.passwordRecipe.classes = PasswordRecipe::Symbols;
        part<SettingsPage>(w, QStringLiteral("settingsPage"))->showSettings(values);
        QVERIFY(!check(w, "upperCaseCheck")->isChecked() && !check(w, "lowerCaseCheck")->isChecked()
                && !check(w, "digitsCheck")->isChecked() && check(w, "symbolsCheck")->isChecked());
    }

    // The verdict beside the password field follows the typing, also for a
    // screen reader, and names no password.
    void strengthFollowsTheTyping_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("verdict");
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("a common word") << QStringLiteral("password") << QStringLiteral("とても弱い");
        QTest::newRow("the user ID and a year") << QStringLiteral("taro2024") << QStringLiteral("とても弱い");
        QTest::newRow("eight random") << QStringLiteral("q7Rk2mXa") << QStringLiteral("普通");
        QTest::newRow("twenty random") << QStringLiteral("G7%kq!2Zr^8w@Lm4#Tx9") << QStringLiteral("とても強い");
    }
    void strengthFollowsTheTyping()
    {
        QFETCH(QString, password);
        QFETCH(QString, verdict);
        WindowFixture f;
        MainWindow *w = open(f, someRows());
        openSettingsPage(w);
        edit(w, "passwordEdit")->setText(password);
        StrengthBar *bar = strength(w, "passwordStrength");
        QCOMPARE(bar->verdict(), verdict);
        const QLabel *label = part<QLabel>(bar, QStringLiteral("strengthVerdict"));
        const QString shown = label->text();
        QCOMPARE(shown, verdict.isEmpty() ? QString() : QStringLiteral("強度：") + verdict);
        // The whole verdict shows: the meter gives way, not the words.
        bar->layout()->activate();
        QVERIFY2(label->width() >= label->sizeHint().width(), qPrintable(QString::number(label->width())));
        const auto *meter = bar->findChild<QProgressBar *>();
        QCOMPARE(meter->accessibleDescription(), shown);
        QCOMPARE(meter->value(), int(bar->level()));
        if (!password.isEmpty()) QVERIFY(!shown.contains(password));
    }

    // パスワードの点検: the rows with a weak, reused, user-ID or empty password,
    // by tab, No and access destination and never a password; choosing one
    // selects that row in its tab.
    void passwordCheckListsAndJumps()
    {
        WindowFixture f;
        {
            auto store = SectionStore::create(f.sec);
            const QList<AccountEntry> tab2 = {AccountEntry{"game", "t", "x#9Lq$2v&Tz!", ""},
                                              AccountEntry{"chat", "hanako", "hanako", ""}};
            for (int r = 1; r <= 2; ++r) storeAccountRow(*store, 1, tab2, r);
            const QList<AccountEntry> tab3 = {AccountEntry{"fine", "t", "G7%kq!2Zr^8w@Lm4#Tx9", ""},
                                              AccountEntry{sjis("銀行"), "t", "", ""}};
            for (int r = 1; r <= 2; ++r) storeAccountRow(*store, 2, tab3, r);
        }
        MainWindow *w = open(f, someRows());
        action(w, "checkPasswordsAction")->trigger();
        auto *report = w->findChild<PasswordCheckDialog *>();
        QVERIFY(report);
        QCOMPARE(report->windowTitle(), QStringLiteral("パスワードの点検"));
        auto *list = part<QTreeWidget>(report, QStringLiteral("passwordCheckList"));
        QStringList lines;
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            QStringList cells;
            for (int c = 0; c < list->columnCount(); ++c) cells << list->topLevelItem(i)->text(c);
            lines << cells.join(u'|');
        }
        const QStringList expected = {
            QStringLiteral("分類１|1|bank|ほか2行と同じ"), QStringLiteral("分類１|2|shop|弱い"),
            QStringLiteral("分類１|3|mail|ほか2行と同じ"), QStringLiteral("分類２|1|game|ほか2行と同じ"),
            QStringLiteral("分類２|2|chat|弱い、ユーザーIDと同じ"), QStringLiteral("分類３|2|銀行|パスワードが空欄")};
        QCOMPARE(lines, expected);
        for (const QString &line : lines)
            for (const char *secret : {"x#9Lq", "password", "G7%kq"}) QVERIFY(!line.contains(QLatin1String(secret)));
        report->choose(4);
        QCOMPARE(Tabs(w)->currentIndex(), 1);
        QCOMPARE(gridOf(w, 2)->currentRow(), 2);
        QCoreApplication::processEvents();
        QVERIFY(!w->findChild<PasswordCheckDialog *>());
    }
};

QTEST_MAIN(TstQuality)
#include "tst_quality.moc"
