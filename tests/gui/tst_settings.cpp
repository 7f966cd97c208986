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

using namespace Dialogs;

// Drives the main window through its settings page and checks the widgets, the in-memory rows and
// the files on disk. Qt Test runs the private slots in order, and a slot with a matching `_data`
// slot once per row of that table. A test builds its own WindowFixture, so files and window start
// afresh. Dialog answers go through the static Seams queues instead: an answer is pushed before
// the action that opens the dialog, and the record of shown boxes is emptied before it is counted.
// Most checks follow one path: choose a grid row, open the page, change controls, then leave by
// tab, Save, Enter or close.
class TstSettings : public QObject {
    Q_OBJECT

    MainWindow *open(WindowFixture &f, const QByteArray &config = {})
    {
        {
            // The store lives in an inner block so that it is destroyed before the window starts
            // and opens the same file.
            auto store = SectionStore::create(f.sec);
            QList<AccountEntry> l = {AccountEntry{"bank", "u1", "pw1", "https://bank.example/"},
                            AccountEntry{"shop", "u2", "pw2", ""}, AccountEntry{sjis("銀行"), "u3", "pw3", ""}};
            // Tabs count from 0 here and rows from 1, so r = 3 writes l[2], the third entry of the
            // first tab. The tests read these back from the file under section names such as A2,
            // for tab 1 row 2.
            for (int r = 1; r <= l.size(); ++r) storeAccountRow(*store, 0, l, r);
        }
        return f.startOpen(config);
    }

private slots:
    void enteringFillsTheFieldsAndTakesTheMenuAway()
    {
        WindowFixture f;
        MainWindow *w = open(f);
        // Grid rows count from 1 for data, so row 3 is the third entry, u3. The title checked
        // below carries the same number.
        gridOf(w, 1)->setCurrentRow(3);
        openSettingsPage(w);
        QVERIFY(inSettings(w));
        QCOMPARE(Tabs(w)->tabText(SettingsTab), QString::fromUtf8("設定（分類１のNo3）"));
        QCOMPARE(edit(w, "accessEdit")->text(), QString::fromUtf8("銀行"));
        QCOMPARE(edit(w, "userIdEdit")->text(), QStringLiteral("u3"));
        QCOMPARE(edit(w, "passwordEdit")->text(), QStringLiteral("pw3"));
        QVERIFY(!menu(w)->isActive());
        QVERIFY(!w->actions().contains(action(w, "copyPasswordAction")));  // Ctrl+P does nothing here

        // The wheel must not move the row the page edits.
        hover(w, true);
        // One notch down, sent to the grid and to the tab bar while the page is open. Either could
        // otherwise change the current row or tab under the edited fields.
        turnWheel(gridOf(w, 1)->viewport(), -120);
        turnWheel(Tabs(w)->tabBar(), -120);
        QCOMPARE(gridOf(w, 1)->currentRow(), 3);

        // The fields still hold the stored row, so this tab change leaves without a question. The
        // menu comes back and the tab title loses its row number.
        Tabs(w)->setCurrentIndex(1);
        QVERIFY(!inSettings(w));
        QVERIFY(menu(w)->isActive());
        QCOMPARE(Tabs(w)->tabText(SettingsTab), QString::fromUtf8("設定"));
    }

    // The count applied on leaving is the largest of the entered number, the last filled row and
    // 3, held to at most 50. So 2 with row 7 filled becomes 7, 10 with row 4 filled stays 10, and
    // text that is no number ends at the floor of 3.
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
        WindowFixture f;
        // lastFilled 0 means that no row is written, so the window starts from an empty file.
        // Otherwise one entry is placed at list index lastFilled - 1, since rows count from 1.
        if (lastFilled) {
            auto store = SectionStore::create(f.sec);
            QList<AccountEntry> l(8);
            l[lastFilled - 1] = AccountEntry{"abc", "", "", ""};
            storeAccountRow(*store, 0, l, lastFilled);
        }
        MainWindow *w = f.startOpen();
        // Confirms that the prepared row was loaded as intended, so that a wrong count further
        // down can be blamed on the leaving code.
        QCOMPARE(lastFilledRow(rowsOf(w, 1)), lastFilled);
        openSettingsPage(w);
        // Sets the text directly instead of typing it. Key by key, "abc" or "70" would be refused
        // by the spin's range check, and the handling on leaving would not be reached.
        spinNamed(w, "rowCountSpin1")->lineEdit()->setText(spin);
        Tabs(w)->setCurrentIndex(0);
        // The spin and the grid must agree: the corrected number is written back into the spin as
        // well as applied to the grid.
        QCOMPARE(spinNamed(w, "rowCountSpin1")->value(), expected);
        QCOMPARE(gridOf(w, 1)->dataRowCount(), expected);
    }

    // The row counts take no number past what the file holds while typing,
    // nor by the arrows; the other spins stay unbounded.
    void rowCountsRefuseTypingPastTheirRange_data()
    {
        QTest::addColumn<QString>("spin");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("upPresses");
        QTest::addColumn<QString>("shown");
        // A key is refused when the text it would produce lies above 50: "6" stands, "60" does
        // not, so "6" remains.
        QTest::newRow("60") << "rowCountSpin1" << "60" << 0 << "6";
        QTest::newRow("61 in tab 3") << "rowCountSpin3" << "61" << 0 << "6";
        QTest::newRow("50 stands") << "rowCountSpin2" << "50" << 0 << "50";
        // The check goes by value, not by number of digits: 0, 00 and 006 pass, and the last 0
        // would make 60.
        QTest::newRow("leading zeros do not hide 60") << "rowCountSpin1" << "0060" << 0 << "006";
        // 1 and 12 pass, 123 is too large, and so is 12 followed by whichever later digit is
        // tried, so the text stays at 12.
        QTest::newRow("a long number") << "rowCountSpin1" << "12345678901234" << 0 << "12";
        // A lone minus sign is accepted as an unfinished number. The 4 is refused, since -4 lies
        // below the range.
        QTest::newRow("below zero") << "rowCountSpin1" << "-4" << 0 << "-";
        // A leading $ marks a hexadecimal number: $4 is 4 and passes, $40 is 64 and is refused.
        QTest::newRow("hex above 50") << "rowCountSpin1" << "$40" << 0 << "$4";
        QTest::newRow("a low number stands, raised on leaving") << "rowCountSpin1" << "1" << 0 << "1";
        // Three presses from 49 would give 52 without a limit. The first reaches 50 and the other
        // two change nothing.
        QTest::newRow("up from 49 stops at 50") << "rowCountSpin1" << "49" << 3 << "50";
        QTest::newRow("cell height unbounded") << "cellHeightSpin" << "600" << 0 << "600";
        QTest::newRow("password length unbounded") << "passwordLengthSpin" << "61" << 1 << "62";
    }
    void rowCountsRefuseTypingPastTheirRange()
    {
        QFETCH(QString, spin);
        QFETCH(QString, typed);
        QFETCH(int, upPresses);
        QFETCH(QString, shown);
        WindowFixture f;
        MainWindow *w = f.startOpen();
        w->activateWindow();
        // Key presses and focus need an active window, so the test waits for activation before it
        // goes on.
        QVERIFY(QTest::qWaitForWindowActive(w));
        openSettingsPage(w);
        NumberSpin *s = spinNamed(w, spin.toLatin1());
        s->setFocus();
        // Emptied first, so that the typed characters form the whole text and are not added to the
        // count already shown.
        s->lineEdit()->clear();
        QTest::keyClicks(s, typed);
        for (int k = 0; k < upPresses; ++k) QTest::keyClick(s, Qt::Key_Up);
        QCOMPARE(s->text(), shown);
    }

    // Both names sit in row 4, just above the floor of 3, so the count on leaving tells whether
    // the row was taken as filled: 3 for "ab", 4 for "abc".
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
        WindowFixture f;
        {
            auto store = SectionStore::create(f.sec);
            QList<AccountEntry> l(6);
            l[3] = AccountEntry{name, "", "", ""};
            storeAccountRow(*store, 0, l, 4);
        }
        MainWindow *w = f.startOpen();
        // The short name is loaded like the longer one. Not counting as filled affects the row
        // count, not whether the entry is kept.
        QCOMPARE(rowsOf(w, 1).at(3), (AccountEntry{name, "", "", ""}));
        openSettingsPage(w);
        // With 0 entered, the result comes from the floor or from the filled row, not from the
        // number in the spin.
        spinNamed(w, "rowCountSpin1")->setValue(0);
        Tabs(w)->setCurrentIndex(0);
        QCOMPARE(spinNamed(w, "rowCountSpin1")->value(), expected);
    }

    // Values too low are raised on leaving: a cell height of 12 becomes 20 and a password length
    // of 0 becomes 4. An empty tab name is accepted as it stands. The second visit shows that a
    // height above the minimum, 40, is applied unchanged.
    void leavingAppliesCellHeightPasswordLengthAndNames()
    {
        WindowFixture f;
        MainWindow *w = f.startOpen();
        openSettingsPage(w);
        spinNamed(w, "cellHeightSpin")->setValue(12);
        spinNamed(w, "passwordLengthSpin")->setValue(0);
        edit(w, "tabNameEdit2")->setText(QString());
        edit(w, "tabNameEdit3")->setText(QStringLiteral("Games"));
        Tabs(w)->setCurrentIndex(0);
        QCOMPARE(spinNamed(w, "cellHeightSpin")->value(), 20);
        for (AccountGrid *g : gridsOf(w)) QCOMPARE(g->defaultRowHeight(), 20);
        QCOMPARE(spinNamed(w, "passwordLengthSpin")->value(), 4);
        QCOMPARE(Tabs(w)->tabText(1), QString());
        QCOMPARE(Tabs(w)->tabText(2), QStringLiteral("Games"));

        openSettingsPage(w);
        spinNamed(w, "cellHeightSpin")->setValue(40);
        Tabs(w)->setCurrentIndex(0);
        QCOMPARE(gridOf(w, 2)->defaultRowHeight(), 40);
    }

    // A screen reader names each grid as its tab reads, also after the names change.
    void gridsAreNamedAfterTheirTabs()
    {
        WindowFixture f;
        MainWindow *w = f.startOpen("[TabSet]\r\nTab1=Work\r\n");
        // Reads the names afresh through the accessibility interface on each call, so the same
        // lambda serves before and after the renaming.
        auto names = [w] {
            QStringList out;
            for (AccountGrid *g : {gridOf(w, 1), gridOf(w, 2), gridOf(w, 3)})
                out << QAccessible::queryAccessibleInterface(g)->text(QAccessible::Name);
            return out;
        };
        QCOMPARE(names(), (QStringList{QStringLiteral("Work"), QString::fromUtf8("分類２"), QString::fromUtf8("分類３")}));
        openSettingsPage(w);
        edit(w, "tabNameEdit2")->setText(QString::fromUtf8("銀行"));
        edit(w, "tabNameEdit3")->setText(QString());
        Tabs(w)->setCurrentIndex(0);
        // An emptied name leaves the tab's caption blank, but a grid without a name would tell a
        // screen reader nothing, so the third grid is called by its number instead. Tab 1 was not
        // edited and keeps its configured name.
        QCOMPARE(names(), (QStringList{QStringLiteral("Work"), QString::fromUtf8("銀行"), QString::fromUtf8("タブ3")}));
    }

    // PW生成 and フォント設定 take no focus; a shortcut, shown in the caption
    // and told in the tooltip, reaches each from the keyboard while the
    // settings page shows.
    void shortcutsOfTheButtonsWithoutFocus()
    {
        WindowFixture f;
        MainWindow *w = f.startOpen();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        openSettingsPage(w);
        QCOMPARE(button(w, "generateButton")->text(), QString::fromUtf8("PW生成(&G)"));
        QCOMPARE(button(w, "fontButton")->text(), QString::fromUtf8("フォント設定(&F)"));
        QCOMPARE(button(w, "generateButton")->toolTip(), QString::fromUtf8("パスワードを生成してコピーします（Alt+G）"));
        // The configured name, not the installed font that draws it.
        QCOMPARE(button(w, "fontButton")->toolTip(), QString::fromUtf8("ＭＳ ゴシック（Alt+F）"));
        // Within the loop body the name button means the widget and hides the helper function of
        // that name. The helper calls in the list are evaluated before the loop variable exists.
        for (auto [button, keys] : {std::pair{button(w, "generateButton"), "Alt+G"}, {button(w, "fontButton"), "Alt+F"}}) {
            QAccessibleInterface *a = QAccessible::queryAccessibleInterface(button);
            QCOMPARE(a->actionInterface()->keyBindingsForAction(QAccessibleActionInterface::pressAction()),
                     QStringList{QString::fromLatin1(keys)});
        }

        // On a grid tab the keys do nothing.
        Tabs(w)->setCurrentIndex(0);
        QTest::keyClick(gridOf(w, 1), Qt::Key_G, Qt::AltModifier);
        // There is no event to wait for when nothing should happen, so a fixed wait gives a
        // wrongly triggered shortcut time to act before the field is checked.
        QTest::qWait(200);
        QVERIFY(edit(w, "generatedPasswordEdit")->text().isEmpty());

        openSettingsPage(w);
        QCOMPARE(QApplication::focusWidget(), edit(w, "accessEdit"));
        // A known length of 12 lets the check below wait for the finished password instead of just
        // for some text.
        spinNamed(w, "passwordLengthSpin")->setValue(12);
        QTest::keyClick(edit(w, "accessEdit"), Qt::Key_G, Qt::AltModifier);
        QTRY_COMPARE(edit(w, "generatedPasswordEdit")->text().size(), 12);
        QCOMPARE(clipboardText(), edit(w, "generatedPasswordEdit")->text());

        QFont chosen(QStringLiteral("DejaVu Sans"));
        chosen.setPointSize(11);
        // Queued before the key press, since the font dialog takes its answer from here as soon as
        // the shortcut opens it.
        Seams::pushFontAnswer(true, chosen);
        QTest::keyClick(edit(w, "accessEdit"), Qt::Key_F, Qt::AltModifier);
        QTRY_COMPARE(w->font().pointSize(), 11);
        QCOMPARE(QApplication::focusWidget(), edit(w, "accessEdit"));  // the focus stayed where it was
        QVERIFY(edit(w, "accessEdit")->text().isEmpty());  // and took no letter
    }

    // The page edits the row of the tab that was current before it opened, here tab 2 row 2, and
    // Save returns to that tab. The row must be in the file, in section B2, and in memory by the
    // time the click returns. The password holds a space, a quote and a comma, and must come back
    // unchanged from both.
    void saveWritesTheRowAtOnceAndReturnsToItsTab()
    {
        WindowFixture f;
        MainWindow *w = open(f);
        Tabs(w)->setCurrentIndex(1);  // tab 2 painted last
        gridOf(w, 2)->setCurrentRow(2);
        openSettingsPage(w);
        QCOMPARE(Tabs(w)->tabText(SettingsTab), QString::fromUtf8("設定（分類２のNo2）"));
        edit(w, "accessEdit")->setText(QString::fromUtf8("メール"));
        edit(w, "userIdEdit")->setText(QStringLiteral("me@example.org"));
        edit(w, "passwordEdit")->setText(QStringLiteral("pa ss\"word,"));
        edit(w, "urlEdit")->setText(QStringLiteral("https://mail.example/"));
        button(w, "saveButton")->click();
        QCOMPARE(Tabs(w)->currentIndex(), 1);
        QVERIFY(!inSettings(w));
        QVERIFY(!w->hasUnsavedRows());
        QCOMPARE(Tabs(w)->tabText(SettingsTab), QString::fromUtf8("設定"));
        // In the file before the program closes, password scrambled.
        QCOMPARE(f.value(f.sec, "B2", "Name"), sjis("メール"));
        QCOMPARE(f.scrambled(f.sec, "B2", "Pass"), QByteArray("pa ss\"word,"));
        // Looks at the raw bytes of the file, so the password would be found in whichever section
        // or key it stood in plain form.
        QVERIFY(!WindowFixture::readFile(f.sec).contains("pa ss"));
        QCOMPARE(rowsOf(w, 2).at(1).field(AccountField::Password), QByteArray("pa ss\"word,"));
    }

    // Leaving for a grid tab with typed, unsaved row fields asks first; each
    // answer does what it says, and fields as stored leave without a word.
    void leavingWithUnsavedEdits_data()
    {
        QTest::addColumn<bool>("edited");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("left");
        QTest::addColumn<bool>("saved");
        // An answer of -1 stands for no question expected: nothing is queued, and the count of
        // shown boxes must be 0.
        QTest::newRow("nothing changed: no question") << false << -1 << true << false;
        QTest::newRow("はい saves and leaves") << true << int(Answer::Yes) << true << true;
        QTest::newRow("いいえ drops the edits and leaves") << true << int(Answer::No) << true << false;
        QTest::newRow("キャンセル stays with the edits") << true << int(Answer::Cancel) << false << false;
    }
    void leavingWithUnsavedEdits()
    {
        QFETCH(bool, edited);
        QFETCH(int, answer);
        QFETCH(bool, left);
        QFETCH(bool, saved);
        WindowFixture f;
        MainWindow *w = open(f);
        gridOf(w, 1)->setCurrentRow(2);
        openSettingsPage(w);
        if (edited) {
            edit(w, "userIdEdit")->setText(QStringLiteral("typed-id"));
            // Moves the focus to a field other than the edited one, so that the Cancel case can
            // check that it returns to where it was.
            edit(w, "passwordEdit")->setFocus();
        }
        // The file as it was before leaving. Where nothing is saved it must stay identical byte
        // for byte, not just in the edited key.
        const QByteArray fileBefore = WindowFixture::readFile(f.sec);
        // Empties the record, so that the count below covers just the boxes shown by this attempt
        // to leave.
        Seams::takeShownBoxes();
        if (answer >= 0) Seams::pushBoxAnswer(Answer(answer));
        // The tab next to the settings tab, not the one the page was opened from, so the check on
        // the current index shows that the requested tab is reached.
        Tabs(w)->setCurrentIndex(SettingsTab - 1);

        const auto boxes = Seams::takeShownBoxes();
        QCOMPARE(boxes.size(), edited ? 1 : 0);
        if (edited) {
            QCOMPARE(boxes[0].text, QString::fromUtf8("変更を保存しますか？"));
            QCOMPARE(boxes[0].caption, QString::fromUtf8(ProgramCaption));
            QCOMPARE(boxes[0].style, BoxStyle::askingOrCancel(BoxIcon::Question, Answer::Yes));
        }
        QCOMPARE(inSettings(w), !left);
        QCOMPARE(Tabs(w)->currentIndex(), left ? SettingsTab - 1 : SettingsTab);
        QCOMPARE(rowsOf(w, 1).at(1).field(AccountField::UserId), QByteArray(saved ? "typed-id" : "u2"));
        QCOMPARE(f.value(f.sec, "A2", "U_ID"), QByteArray(saved ? "typed-id" : "u2"));
        if (!saved) QCOMPARE(WindowFixture::readFile(f.sec), fileBefore);
        if (left) {
            QVERIFY(menu(w)->isActive());
            QCOMPARE(Tabs(w)->tabText(SettingsTab), QString::fromUtf8("設定"));
            // The rest concerns the Cancel case, the one that stays on the page.
            return;
        }
        // Still on the page as it was: the same row, the typed text, the field typed in.
        QCOMPARE(Tabs(w)->tabText(SettingsTab), QString::fromUtf8("設定（分類１のNo2）"));
        QCOMPARE(edit(w, "userIdEdit")->text(), QStringLiteral("typed-id"));
        QCOMPARE(QApplication::focusWidget(), edit(w, "passwordEdit"));
        QVERIFY(!menu(w)->isActive());
        QCOMPARE(gridOf(w, 1)->currentRow(), 2);
        // Asked again on the next try; 保存 itself asks nothing.
        Seams::pushBoxAnswer(Answer::No);
        Tabs(w)->setCurrentIndex(0);
        QCOMPARE(Seams::takeShownBoxes().size(), 1);
        QCOMPARE(rowsOf(w, 1).at(1).field(AccountField::UserId), QByteArray("u2"));
        openSettingsPage(w);
        QCOMPARE(edit(w, "userIdEdit")->text(), QStringLiteral("u2"));  // the row as stored
        edit(w, "userIdEdit")->setText(QStringLiteral("typed-id"));
        button(w, "saveButton")->click();
        QVERIFY(Seams::takeShownBoxes().isEmpty());
        QCOMPARE(Tabs(w)->currentIndex(), 0);
        QCOMPARE(f.value(f.sec, "A2", "U_ID"), QByteArray("typed-id"));
    }

    // Enter in any of the row's fields saves, as 保存 does.
    void enterInARowFieldSaves_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("key");
        QTest::newRow("access destination") << "accessEdit" << int(Qt::Key_Return);
        QTest::newRow("user ID") << "userIdEdit" << int(Qt::Key_Return);
        QTest::newRow("password, keypad Enter") << "passwordEdit" << int(Qt::Key_Enter);
        QTest::newRow("URL") << "urlEdit" << int(Qt::Key_Return);
    }
    void enterInARowFieldSaves()
    {
        QFETCH(QString, field);
        QFETCH(int, key);
        // Row 4 of tab 2 has no stored entry, so the text "typed" found there afterwards can come
        // from nothing but this save.
        WindowFixture f;
        MainWindow *w = open(f);
        Tabs(w)->setCurrentIndex(1);
        gridOf(w, 2)->setCurrentRow(4);
        openSettingsPage(w);
        edit(w, field.toLatin1())->setText(QStringLiteral("typed"));
        edit(w, field.toLatin1())->setFocus();
        // Clears earlier boxes, so that the emptiness check after the key press is about Enter
        // alone.
        Seams::takeShownBoxes();
        QTest::keyClick(edit(w, field.toLatin1()), Qt::Key(key));
        QVERIFY(Seams::takeShownBoxes().isEmpty());
        QCOMPARE(Tabs(w)->currentIndex(), 1);
        QVERIFY(!inSettings(w));
        // The position in this list is used as an index into AccountEntry::Fields, so the edit
        // names must stand in the same order as the fields there.
        const int k = QStringList{"accessEdit", "userIdEdit", "passwordEdit", "urlEdit"}.indexOf(field);
        QCOMPARE(rowsOf(w, 2).at(3).field(AccountEntry::Fields[k]), QByteArray("typed"));
        // The file is compared for user ID and name. The other two fields are checked in memory,
        // and the password would be scrambled in the file.
        if (field == "userIdEdit") QCOMPARE(f.value(f.sec, "B4", "U_ID"), QByteArray("typed"));
        if (field == "accessEdit") QCOMPARE(f.value(f.sec, "B4", "Name"), QByteArray("typed"));
    }

    void saveOnARowWithoutEntryFillsTheListUpToIt()
    {
        WindowFixture f;
        MainWindow *w = open(f);
        // More grid rows than the list holds.
        openSettingsPage(w);
        spinNamed(w, "rowCountSpin1")->setValue(10);
        Tabs(w)->setCurrentIndex(0);
        // The grid can show more rows than the list has entries: 10 rows here against 6 entries.
        // Row 8 therefore has no entry when the page opens, and its fields are empty.
        QCOMPARE(rowsOf(w, 1).size(), 6);
        gridOf(w, 1)->setCurrentRow(8);
        openSettingsPage(w);
        QCOMPARE(edit(w, "accessEdit")->text(), QString());
        edit(w, "accessEdit")->setText(QStringLiteral("new"));
        button(w, "saveButton")->click();
        // Saving row 8 lengthens the list from 6 to 8. Row 7 gets an empty entry on the way,
        // because the row number is the position in the list.
        QCOMPARE(rowsOf(w, 1).size(), 8);
        QCOMPARE(rowsOf(w, 1).at(7), (AccountEntry{"new", "", "", ""}));
        QCOMPARE(f.value(f.sec, "A8", "Name"), QByteArray("new"));
    }

    // A field is turned back into bytes only if its text was changed. Decoding and encoding the
    // user ID again would lose the undecodable pair, even though the user edited nothing but the
    // name. The space after \x81 also ends the hex escape, so z remains a letter of its own.
    void unchangedFieldsKeepTheirBytes()
    {
        WindowFixture f;
        // 0x81 0x20 does not decode, yet the user did not touch it.
        f.writeFile(f.sec, "[A1]\r\nName=ok\r\nU_ID=a\x81 z\r\n");
        MainWindow *w = f.startOpen();
        openSettingsPage(w);
        edit(w, "accessEdit")->setText(QStringLiteral("renamed"));
        button(w, "saveButton")->click();
        QCOMPARE(f.value(f.sec, "A1", "U_ID"), QByteArray("a\x81 z"));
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
        // Lengths above 1000 are cut to 1000, which keeps a huge number such as two billion from
        // producing a string of that size.
        QTest::newRow("1001 gives the bound") << "1001" << 1000;
        QTest::newRow("two billion gives the bound") << "2000000000" << 1000;
    }
    void generator()
    {
        QFETCH(QString, length);
        QFETCH(int, expected);
        WindowFixture f;
        MainWindow *w = f.startOpen();
        openSettingsPage(w);
        // Text is set directly, so "x" and "0" reach the generator as they are. The minimum of 4
        // is applied on leaving the page, not on generating.
        spinNamed(w, "passwordLengthSpin")->lineEdit()->setText(length);
        button(w, "generateButton")->click();
        const QString p = edit(w, "generatedPasswordEdit")->text();
        QCOMPARE(p.size(), expected);
        // Also holds for length 0: the clipboard is then expected to be empty, not to keep what it
        // held before.
        QCOMPARE(clipboardText(), p);
        QVERIFY(clipboardIsSecret());
        // The test below 128 is needed as well, because isLetterOrNumber accepts Japanese and
        // other non-ASCII letters too.
        for (QChar c : p) QVERIFY(c.unicode() < 128 && c.isLetterOrNumber());
        button(w, "generateButton")->click();
        // Two passwords of 8 characters from 62 agree about once in 2 * 10^14 times, so equality
        // means a repeated sequence. Two empty results are rightly equal, hence the condition.
        if (expected >= 8) QVERIFY(edit(w, "generatedPasswordEdit")->text() != p);
    }

    void generatorUsesEveryLetterAndDigit()
    {
        WindowFixture f;
        f.startOpen();
        QHash<char, int> counts;
        // 24800 draws give an expected 400 for a character with a standard deviation of about 20.
        // The bounds 250 and 560 used below lie more than seven deviations away, so an even
        // generator practically does not fail by chance.
        const int n = 62 * 400;
        for (int i = 0; i < n; ++i) ++counts[SettingsPage::randomPasswordChar()];
        QCOMPARE(counts.size(), 62);
        // Every character near its share (400); a biased choice drifts far.
        for (auto it = counts.cbegin(); it != counts.cend(); ++it) QVERIFY2(it.value() > 250 && it.value() < 560, &it.key());
    }

    // QLineEdit by default selects its whole text when Tab brings the focus, and the next key
    // would then replace the stored value. The fields of this page must not do so.
    void tabbingIntoAFieldSelectsNothing()
    {
        WindowFixture f;
        MainWindow *w = open(f);
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        openSettingsPage(w);
        QCOMPARE(QApplication::focusWidget(), edit(w, "accessEdit"));
        QTest::keyClick(edit(w, "accessEdit"), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), edit(w, "userIdEdit"));
        QVERIFY(!edit(w, "userIdEdit")->hasSelectedText());
        QCOMPARE(edit(w, "userIdEdit")->text(), QStringLiteral("u1"));
    }

    // Tab goes through the page top to bottom, left to right in a row, with
    // no stop on the page itself, and comes round to the first field.
    void tabOrderFollowsThePage()
    {
        WindowFixture f;
        MainWindow *w = open(f);
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        openSettingsPage(w);
        QStringList expected;
        for (const AccountFieldInfo &info : AccountFields) {
            // The mask box stands to the left of the password field in the same row, so it comes
            // one step before it.
            if (info.field == AccountField::Password) expected << "maskPasswordCheck";
            expected << QLatin1String(info.editName);
        }
        for (int t = 1; t <= AccountBook::TabCount; ++t)
            expected << QStringLiteral("rowCountSpin%1").arg(t);
        expected << "cellHeightSpin"
                 << "generatedPasswordEdit"
                 << "passwordLengthSpin"
                 << "upperCaseCheck"
                 << "lowerCaseCheck"
                 << "digitsCheck"
                 << "symbolsCheck"
                 << "symbolSetEdit"
                 << "clipSecondsSpin"
                 << "lookAlikeCheck"
                 << "backupCheck";  // no password: neither the sealing nor the lock is offered
        for (int t = 1; t <= AccountBook::TabCount; ++t)
            expected << QStringLiteral("tabNameEdit%1").arg(t);
        QStringList visited;
        // Below the first possible top, so that the first control passes the comparison.
        int lastTop = -1;
        for (int i = 0; i < expected.size(); ++i) {
            QWidget *focus = QApplication::focusWidget();
            QVERIFY(focus);
            visited << focus->objectName();
            // Never upwards on the page.
            const int top = focus->mapTo(part<SettingsPage>(w, QStringLiteral("settingsPage"))->widget(), QPoint(0, 0)).y();
            // Controls in one row may differ a little in their tops: the mask box is designed at
            // 68, while rows start at 4 and are 30 apart, which puts the third at 64. The 6 pixels
            // allow for that step back but not for a return to the row above.
            QVERIFY2(top + 6 >= lastTop, qPrintable(visited.join(u' ')));
            lastTop = top;
            QTest::keyClick(focus, Qt::Key_Tab);
        }
        QCOMPARE(visited, expected);
        // After as many Tab presses as there are stops, the focus must be back on the first field.
        // An extra stop at the end of the page would show up here.
        QCOMPARE(QApplication::focusWidget(), edit(w, "accessEdit"));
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
        WindowFixture f;
        MainWindow *w = open(f);
        // The first row of the table leaves the configured font alone and measures the page as
        // designed. The others choose a font through the button, as a user would.
        if (!family.isEmpty()) {
            QFont chosen(family);
            chosen.setPointSize(size);
            Seams::pushFontAnswer(true, chosen);
            openSettingsPage(w);
            button(w, "fontButton")->click();
            QCOMPARE(w->font().pointSize(), size);
        }
        openSettingsPage(w);
        auto *page = part<SettingsPage>(w, QStringLiteral("settingsPage"));
        auto *group = part<QGroupBox>(w, QStringLiteral("commonSettingsGroup"));
        QList<QWidget *> controls;
        // Takes the direct children of the page and of the group box. Their coordinates belong to
        // different parents, which is why the overlap check further down compares siblings only.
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
            // The & marks the shortcut letter and is not drawn as such, so it is removed before
            // the width is measured.
            if (auto *b = qobject_cast<QAbstractButton *>(c)) text = b->text().remove(u'&');
            QVERIFY2(fm.horizontalAdvance(text) <= r.width(), qPrintable(name + u' ' + text));
            // The check box needs room for its box as well as its text, which the plain text width
            // above leaves out.
            if (auto *check = qobject_cast<QCheckBox *>(c)) QVERIFY2(check->sizeHint().width() <= r.width(), qPrintable(name));
            // A caption's line is a little taller than its designed place, at the designed font too.
            if (c != group) QVERIFY2(fm.height() * 0.85 <= r.height(), qPrintable(name));
            // Input fields need the full line height and 4 pixels more, a stricter rule than the
            // 0.85 of a line allowed for captions.
            if (qobject_cast<QLineEdit *>(c) || qobject_cast<QAbstractSpinBox *>(c))
                QVERIFY2(fm.height() + 4 <= r.height(), qPrintable(name));
            // (The password box reaches under its field, as designed; its caption stops short of it.)
            for (QWidget *other : controls)
                if (other != c && other->parentWidget() == c->parentWidget()
                    && !(c == check(w, "maskPasswordCheck") && other == edit(w, "passwordEdit"))
                    && !(other == check(w, "maskPasswordCheck") && c == edit(w, "passwordEdit")))
                    QVERIFY2(!r.intersects(other->geometry()), qPrintable(name + u'/' + other->objectName()));
        }
        // The two rectangles overlap by design, the box being 145 wide from x = 8, so this
        // compares where its content ends with where the field begins.
        QVERIFY(check(w, "maskPasswordCheck")->x() + check(w, "maskPasswordCheck")->sizeHint().width()
                <= edit(w, "passwordEdit")->x());
        // The group's title sits above its first row.
        QVERIFY(group->fontMetrics().height() <= button(w, "fontButton")->y());
        QCOMPARE(button(w, "generateButton")->height(), edit(w, "generatedPasswordEdit")->height());
        for (int t = 1; t <= AccountBook::TabCount; ++t) {
            const QHeaderView *h = gridOf(w, t)->horizontalHeader();
            QVERIFY2(h->fontMetrics().height() <= h->sizeHint().height(), qPrintable(QString::number(t)));
        }
        // Size 8 falls under this branch too: a font smaller than the designed 14 does not shrink
        // the page, and the scale stays at exactly 1.
        if (size <= 14) {
            QCOMPARE(page->scale(), 1.0);
            QCOMPARE(edit(w, "accessEdit")->geometry(), QRect(136, 4, 517, 27));
            QCOMPARE(check(w, "maskPasswordCheck")->geometry(), QRect(8, 68, 145, 20));
            QCOMPARE(button(w, "saveButton")->geometry(), QRect(516, 31, 131, 31));
            QCOMPARE(button(w, "fontButton")->geometry(), QRect(486, 22, 158, 27));
            QCOMPARE(spinNamed(w, "passwordLengthSpin")->geometry(), QRect(474, 50, 49, 27));
            QCOMPARE(edit(w, "tabNameEdit3")->geometry(), QRect(480, 162, 152, 27));
            // Below the fields' rows, 30 pixels each.
            QCOMPARE(group->geometry(), QRect(4, 4 + 30 * AccountEntry::FieldCount, 653, 196));
        } else {
            QVERIFY(page->scale() > 1.0);
        }
    }

    void passwordMask()
    {
        WindowFixture f;
        MainWindow *w = f.startOpen();
        openSettingsPage(w);
        check(w, "maskPasswordCheck")->setChecked(true);
        QCOMPARE(edit(w, "passwordEdit")->echoMode(), QLineEdit::Password);
        edit(w, "passwordEdit")->setText(QStringLiteral("pw1"));
        // In Qt the mask character comes from the widget style, so this fixes the asterisk as well
        // as the count, three for "pw1".
        QCOMPARE(edit(w, "passwordEdit")->displayText(), QStringLiteral("***"));
        check(w, "maskPasswordCheck")->setChecked(false);
        QCOMPARE(edit(w, "passwordEdit")->echoMode(), QLineEdit::Normal);
        QCOMPARE(edit(w, "passwordEdit")->displayText(), QStringLiteral("pw1"));
    }

    // The limit counts code page bytes, not characters: "ab" takes 2 and the 13 kanji up to 万 take
    // 2 each, 28 together. The next one would make 30. The paste is cut between characters instead
    // of being refused whole, so no half character remains.
    void passwordPasteKeepsWhatFits()
    {
        WindowFixture f;
        MainWindow *w = open(f);
        openSettingsPage(w);
        edit(w, "passwordEdit")->setFocus();
        edit(w, "passwordEdit")->selectAll();
        QGuiApplication::clipboard()->setText(QString::fromUtf8("ab一二三四五六七八九十百千万億兆"));
        QTest::keyClick(edit(w, "passwordEdit"), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(edit(w, "passwordEdit")->text(), QString::fromUtf8("ab一二三四五六七八九十百千万"));
        QCOMPARE(edit(w, "passwordEdit")->bytes().size(), 28);
    }

    void wheelChangesASpinEditOnlyWithFocus_data()
    {
        QTest::addColumn<QString>("spin");
        QTest::addColumn<bool>("focused");
        QTest::addColumn<int>("expected");
        for (const char *name : {"rowCountSpin1", "passwordLengthSpin", "cellHeightSpin"}) {
            // Starting from 10, one notch up gives 11 with focus, and without it the value stays
            // at 10.
            QTest::addRow("%s without focus", name) << QString::fromLatin1(name) << false << 10;
            QTest::addRow("%s with focus", name) << QString::fromLatin1(name) << true << 11;
        }
    }
    void wheelChangesASpinEditOnlyWithFocus()
    {
        QFETCH(QString, spin);
        QFETCH(bool, focused);
        QFETCH(int, expected);
        WindowFixture f;
        MainWindow *w = open(f);
        openSettingsPage(w);
        QApplication::setActiveWindow(w);
        auto *s = w->findChild<NumberSpin *>(spin);
        QVERIFY(s);
        s->setValue(10);
        if (focused) {
            s->setFocus();
            // Focus may arrive later than the call that asks for it, so the wheel is not turned
            // until the spin really has it.
            QVERIFY(QTest::qWaitFor([s] { return s->hasFocus(); }));
        }
        // The wheel gives a spin edit no focus of its own.
        QVERIFY(s->focusPolicy() != Qt::WheelFocus);
        // Built by hand and sent straight to the spin, so that the event can be asked afterwards
        // whether it was accepted. An angle of 120 is one notch.
        QWheelEvent we(QPointF(5, 5), s->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, 120), Qt::NoButton,
                       Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(s, &we);
        QCOMPARE(s->value(), expected);
        // Unfocused, the turn goes on to the page, which scrolls.
        QCOMPARE(we.isAccepted(), focused);
    }

    void fontIsWrittenAtOnce()
    {
        WindowFixture f;
        MainWindow *w = f.startOpen();
        QFont chosen(QStringLiteral("DejaVu Sans"));
        chosen.setPointSize(11);
        // The first answer cancels the dialog, after which the file must still hold no font name.
        // The second accepts, and the window takes the font at once. After closing, the file is
        // read and a second start must come up with the same size.
        Seams::pushFontAnswer(false);
        openSettingsPage(w);
        button(w, "fontButton")->click();
        QCOMPARE(f.value(f.ini, "Config", "FontName"), QByteArray("<none>"));
        Seams::pushFontAnswer(true, chosen);
        button(w, "fontButton")->click();
        QCOMPARE(w->font().pointSize(), 11);
        QCOMPARE(button(w, "fontButton")->toolTip(), w->font().family() + QString::fromUtf8("（Alt+F）"));
        f.close();
        QCOMPARE(f.value(f.ini, "Config", "FontSize"), QByteArray("11"));
        QCOMPARE(f.value(f.ini, "Config", "FontName"), QByteArray("DejaVu Sans"));
        MainWindow *again = f.start();
        QCOMPARE(again->font().pointSize(), 11);
    }

    void backupBoxAsksForAFolder()
    {
        WindowFixture f;
        MainWindow *w = f.startOpen("Bak=/tmp/old\r\n");
        Seams::pushFolderAnswer(false);
        openSettingsPage(w);
        // Ticking the box opens the folder picker. As that is cancelled, the box goes back to
        // unticked and the folder already configured remains.
        check(w, "backupCheck")->setChecked(true);
        QVERIFY(!check(w, "backupCheck")->isChecked());
        QCOMPARE(check(w, "backupCheck")->toolTip(), QStringLiteral("/tmp/old"));
        // The recorded text joins the dialog's title and its starting folder with a bar, so this
        // also shows that the picker opens at the old folder.
        QCOMPARE(Seams::takeFolderTitles(), QList<QString>{QString::fromUtf8("バックアップ・フォルダ|/tmp/old")});

        Seams::pushFolderAnswer(true, QStringLiteral("/tmp/new"));
        check(w, "backupCheck")->setChecked(true);
        QVERIFY(check(w, "backupCheck")->isChecked());
        QCOMPARE(check(w, "backupCheck")->toolTip(), QStringLiteral("/tmp/new"));
        check(w, "backupCheck")->setChecked(false);  // unticking opens nothing
        // Reading the titles above emptied the record, so the one left here belongs to the second
        // ticking and the unticking added none.
        QVERIFY(Seams::takeFolderTitles().size() == 1);
        f.close();
        // The folder outlasts the unticking: the path chosen last is written although the box is
        // off at closing.
        QCOMPARE(f.value(f.ini, "Config", "Bak"), QByteArray("/tmp/new"));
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
        WindowFixture f;
        MainWindow *w = f.startOpen("Bak=/tmp/old\r\n");
        const QString folder = f.dir.filePath(name);
        Seams::pushFolderAnswer(true, folder);
        openSettingsPage(w);
        check(w, "backupCheck")->setChecked(true);
        const auto boxes = Seams::takeShownBoxes();
        QCOMPARE(check(w, "backupCheck")->isChecked(), taken);
        QCOMPARE(check(w, "backupCheck")->toolTip(), taken ? folder : QStringLiteral("/tmp/old"));
        if (taken) {
            QCOMPARE(boxes.size(), 0);
        } else {
            QCOMPARE(boxes.size(), 1);
            // The message must name the refused folder, so that the user can tell which choice was
            // not accepted.
            QVERIFY2(boxes[0].text.contains(folder), qPrintable(boxes[0].text));
        }
        f.close();
        // A refused folder leaves the old path in the file. An accepted one is compared as
        // converted bytes, since the file holds code page bytes and not Unicode text.
        QByteArray expected = "/tmp/old";
        if (taken) QVERIFY(Platform::toCodePage(folder, &expected));
        QCOMPARE(f.value(f.ini, "Config", "Bak"), expected);
    }

    void f1OnTheSettingsPage_data()
    {
        QTest::addColumn<int>("modifiers");
        QTest::newRow("F1") << int(Qt::NoModifier);
        QTest::newRow("Shift+F1") << int(Qt::ShiftModifier);
        QTest::newRow("Ctrl+F1") << int(Qt::ControlModifier);
    }
    // With or without Shift or Ctrl, F1 on the page opens the help once, at the section for the
    // settings.
    void f1OnTheSettingsPage()
    {
        QFETCH(int, modifiers);
        WindowFixture f;
        MainWindow *w = f.startOpen();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        openSettingsPage(w);
        edit(w, "accessEdit")->setFocus();
        QTest::keyClick(edit(w, "accessEdit"), Qt::Key_F1, Qt::KeyboardModifiers(modifiers));
        QCOMPARE(f.Launcher.opened.size(), 1);
        QVERIFY(f.Launcher.opened[0].endsWith(QStringLiteral("index.html#Set")));

        // On a grid tab F1 is the menu's help command, without "#Set".
        Tabs(w)->setCurrentIndex(0);
        // Forgets the page opened before, so that the count and index 0 below refer to the second
        // key press.
        f.Launcher.opened.clear();
        QTest::keyClick(gridOf(w, 1), Qt::Key_F1);
        QCOMPARE(f.Launcher.opened.size(), 1);
        QVERIFY(f.Launcher.opened[0].endsWith(QStringLiteral("index.html")));
    }

    // Closing the window is not the same as leaving by a tab. The row count of 20 was not applied
    // to the grid, so the file keeps 5, while the password length and the tab name are taken from
    // the page as they stand.
    void closingOnTheSettingsPageKeepsUnappliedRowCounts()
    {
        WindowFixture f;
        MainWindow *w = f.startOpen();
        openSettingsPage(w);
        spinNamed(w, "rowCountSpin1")->setValue(20);
        spinNamed(w, "passwordLengthSpin")->setValue(12);
        edit(w, "tabNameEdit1")->setText(QStringLiteral("Work"));
        f.close();
        QCOMPARE(f.value(f.ini, "Config", "Max"), numberList(perTabList({}, 5)));
        QCOMPARE(f.value(f.ini, "Config", "Keta"), QByteArray("12"));
        QCOMPARE(f.value(f.ini, "TabSet", "Tab1"), QByteArray("Work"));
    }
};

// Supplies main() with a QApplication and runs the class above. The moc include has to follow the
// class, because Q_OBJECT is used in a source file and the generated code needs the full
// definition.
QTEST_MAIN(TstSettings)
#include "tst_settings.moc"
