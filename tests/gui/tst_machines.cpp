// Two machines sharing the files through a sync tool: what the other machine
// wrote while this window was open is merged before every write, shown in the
// grids and said; nothing either side wrote is lost.
#include <QDir>
#include <QThread>

#include <thread>
#include <QFileInfo>

#include "AccountMerge.h"
#include "Fixture.h"
#include "LineFile.h"
#include "SealedFile.h"
#include "WindowMessages.h"

using namespace Dialogs;

namespace {

// Checks how a running window shares its files with a second machine. The window is one side; the
// other is played by writing the same files behind its back, either through a separate store and
// account book or as ready sealed bytes. A typical test starts the window with known rows, changes
// the files, lets the window save, close or notice the change by itself, and then reads the files
// back. Boxes collect in a shared list that is emptied when taken, so helpers drain it before the
// step under test.
AccountEntry account(const QByteArray &name, const QByteArray &password = {})
{
    AccountEntry e;
    e.setField(AccountField::Access, name);
    e.setField(AccountField::UserId, name + "-id");
    // account("c") gets the user "c-id" and the password "c-pw", so a later check for "c-pw" shows
    // that more than the name came across. Passing a password makes two versions of one account
    // that differ only there.
    e.setField(AccountField::Password, password.isEmpty() ? name + "-pw" : password);
    return e;
}

// What the other machine does: its own program reads the file, changes
// rows and writes it whole.
void otherMachineWrites(const QString &sec, const std::function<void(QList<AccountEntry> &)> &change)
{
    auto store = SectionStore::create(sec);
    AccountBook book;
    book.load(*store, perTab(AccountBook::MaxSavedRow - 1));
    // The list includes the empty rows after the filled ones, which is why a test may assign
    // rows[2] or rows[5] when only a and b exist. It is a local list, so it has to be set back
    // into the book before saving.
    QList<AccountEntry> rows = book.rows(0);
    change(rows);
    book.setRows(0, rows);
    book.saveChangedRows(*store);
}

QByteArrayList namesIn(const QString &sec)
{
    auto store = SectionStore::create(sec);
    // This helper only looks. Without this flag, destroying the store could write the file, and a
    // check would change what it checks.
    store->writeOnDestroy = false;
    QByteArrayList names;
    // A row without a name reads as "-". Trailing ones are cut off below but gaps inside stay, so
    // names in rows 1 and 3 give "a", "-", "c". Rows after the eighth are not seen.
    for (int row = 1; row <= 8; ++row) names.append(store->readString(AccountBook::sectionName(0, row), "Name", "-"));
    while (!names.isEmpty() && names.back() == "-") names.removeLast();
    return names;
}

QString shownTexts()
{
    QStringList texts;
    // Taking the boxes empties the record, so a second call reports only what was shown since the
    // first. A test with several checks on the same boxes keeps the returned text.
    for (const auto &box : Seams::takeShownBoxes()) texts.append(box.text);
    return texts.join(QLatin1Char('|'));
}

}  // namespace

QByteArray accountsText(const QList<AccountEntry> &rows)
{
    // This store exists in memory only: it has no path, starts empty and is told not to write when
    // destroyed. It is used just to build the text an account file with these rows would have.
    auto store = SectionStore::fromBytes(QString(), QByteArray(), [](const QByteArray &) { return true; });
    store->writeOnDestroy = false;
    // Rows are numbered from 1, matching section names such as A1 and A3, so the loop includes
    // rows.size().
    for (int r = 1; r <= rows.size(); ++r) storeAccountRow(*store, 0, rows, r);
    return store->buildText();
}

QByteArray sealedWith(const QList<AccountEntry> &rows, const QByteArray &password)
{
    // The minimal key derivation settings keep sealing quick, since many tests seal and open files
    // several times.
    return SealedFile::seal(accountsText(rows), SecretBytes::fromBytes(password), KdfParams::minimal());
}

// Only the private slots run as tests; the functions above them are helpers. Each test builds its
// own fixture, so no files carry over from one to the next.
class TstMachines : public QObject {
    Q_OBJECT

    // The accounts sealed with "Secret1", the window past the login.
    MainWindow *openSealed(WindowFixture &f, const QList<AccountEntry> &rows)
    {
        // The setting belongs to the class, not to one window, and is made before the window
        // starts so that its own sealing uses the quick parameters too.
        MainWindow::setKdfParamsForTests(KdfParams::minimal());
        f.writeFile(f.ini, "[Config]\r\nCrypt=1\r\n");
        f.writeFile(MainWindow::sealedPathFor(f.sec), sealedWith(rows, "Secret1"));
        MainWindow *w = f.start();
        loginEdit(w)->setText(QStringLiteral("Secret1"));
        QTest::keyClick(loginEdit(w), Qt::Key_Return);
        // QVERIFY leaves the enclosing function with a plain return, which does not compile in a
        // function that returns a pointer. The lambda takes that return; a failure is still
        // recorded, and the helper goes on to return w.
        [&] { QVERIFY(w->accountViewOpen()); }();
        return w;
    }

    // Tab 1 holds a and b, as both machines read them.
    MainWindow *open(WindowFixture &f)
    {
        {
            // The inner block destroys the store before the window starts, so the window finds the
            // finished file and no second writer.
            auto store = SectionStore::create(f.sec);
            const QList<AccountEntry> rows = {account("a"), account("b")};
            for (int r = 1; r <= rows.size(); ++r) storeAccountRow(*store, 0, rows, r);
        }
        MainWindow *w = f.startOpen();
        [&] { QVERIFY(w->accountViewOpen()); }();
        Seams::takeShownBoxes();
        return w;
    }

    // 保存 of row `row` with the access destination name.
    void saveRow(MainWindow *w, int row, const QByteArray &name, const QByteArray &password = {})
    {
        // Grid rows count from 1 here, so row 4 ends up in section A4. An empty password leaves
        // the field as the page loaded it, and the row keeps its old one.
        gridOf(w, 1)->setCurrentRow(row);
        openSettingsPage(w);
        edit(w, "accessEdit")->setText(QString::fromLatin1(name));
        if (!password.isEmpty()) edit(w, "passwordEdit")->setText(QString::fromLatin1(password));
        button(w, "saveButton")->click();
    }

private slots:
    // Runs before each test function and each data row, so boxes left over from an earlier one
    // cannot satisfy or upset a check.
    void init() { Seams::takeShownBoxes(); }

    void saveTakesTheOtherMachinesRow()
    {
        WindowFixture f;
        MainWindow *w = open(f);
        // The window has already read a and b, so c in row 3 is unknown to it. Saving row 4 must
        // not write back the window's own idea of row 3, which is empty.
        otherMachineWrites(f.sec, [](QList<AccountEntry> &rows) { rows[2] = account("c"); });
        saveRow(w, 4, "d");
        QCOMPARE(namesIn(f.sec), (QByteArrayList{"a", "b", "c", "d"}));
        QCOMPARE(rowsOf(w, 1).at(2).field(AccountField::Access), QByteArray("c"));
        QVERIFY2(shownTexts().contains(WindowMessages::mergedFromOther(1, 0, 0)), "the merge was not said");
        QCOMPARE(WindowMessages::mergedFromOther(1, 0, 0), QString::fromUtf8("他の端末の変更を取り込みました（追加 1 行）"));
    }

    void closeWithoutEditKeepsTheOtherMachinesRow()
    {
        WindowFixture f;
        MainWindow *w = open(f);
        // A row command of this session first: the close used to write all rows.
        Seams::pushBoxAnswer(Answer::Yes);
        gridOf(w, 1)->setCurrentRow(1);
        action(w, "insertRowAction")->trigger();
        // This runs after the row command, and row commands are written at once, so the other
        // machine starts from the file with the inserted row. Its c goes into the sixth row, away
        // from a and b.
        otherMachineWrites(f.sec, [](QList<AccountEntry> &rows) { rows[5] = account("c"); });
        f.close();
        // Only the presence of the names is checked, because the inserted row has shifted the
        // others.
        const QByteArrayList names = namesIn(f.sec);
        QVERIFY2(names.contains("c"), names.join(' '));
        QVERIFY(names.contains("a") && names.contains("b"));
    }

    void rowCommandsAreWrittenWhenMade()
    {
        WindowFixture f;
        MainWindow *w = open(f);
        Seams::pushBoxAnswer(Answer::Yes);
        gridOf(w, 1)->setCurrentRow(1);
        action(w, "deleteRowAction")->trigger();
        // The file is read while the window is still open, so the deletion cannot have waited for
        // the close. b has moved up into row 1.
        QCOMPARE(namesIn(f.sec), (QByteArrayList{"b"}));
    }

    void deletedThereEditedHere()
    {
        WindowFixture f;
        MainWindow *w = open(f);
        // Removing a moves b to row 1 in the file while the window still shows it in row 2. The
        // edit must follow the account, not the row number: writing to row 2 blindly would leave
        // both "b" and "b2".
        otherMachineWrites(f.sec, [](QList<AccountEntry> &rows) { rows.removeFirst(); });
        saveRow(w, 2, "b2");
        QCOMPARE(namesIn(f.sec), (QByteArrayList{"b2"}));
    }

    void sameRowChangedOnBothKeepsBoth()
    {
        WindowFixture f;
        MainWindow *w = open(f);
        // Both sides change the password of a, one to "there" and one to "here". Neither can be
        // dropped, so this window's version keeps row 1 and the other goes to the first free row,
        // 3, with a mark on its name.
        otherMachineWrites(f.sec, [](QList<AccountEntry> &rows) { rows[0] = account("a", "there"); });
        saveRow(w, 1, "a", "here");
        const QByteArray mark = AccountMerge::otherMark();
        QCOMPARE(namesIn(f.sec), (QByteArrayList{"a", "b", "a" + mark}));
        QCOMPARE(f.scrambled(f.sec, "A1", "Pass"), QByteArray("here"));
        QCOMPARE(f.scrambled(f.sec, "A3", "Pass"), QByteArray("there"));
        const QString said = shownTexts();
        // The message has to name both rows, so the user can find the two versions and choose.
        QVERIFY2(said.contains(QStringLiteral("No1")) && said.contains(QStringLiteral("No3")), qPrintable(said));
    }

    void csvImportTakesTheOtherMachinesRow()
    {
        WindowFixture f;
        MainWindow *w = open(f);
        otherMachineWrites(f.sec, [](QList<AccountEntry> &rows) { rows[2] = account("c"); });
        const QString csv = f.dir.filePath(QStringLiteral("in.csv"));
        // The file has a header and one account with only a name. The import must add it beside
        // the other machine's c, which this window has not seen yet.
        f.writeFile(csv, "name,url,username,password\nimported,,,\n");
        Seams::pushFileAnswer(true, csv);
        action(w, "importCsvAction")->trigger();
        const QByteArrayList names = namesIn(f.sec);
        QVERIFY2(names.contains("c") && names.contains("imported") && names.contains("a") && names.contains("b"),
                 names.join(' '));
    }

    void unchangedRowsKeepTheirBytes()
    {
        WindowFixture f;
        MainWindow *w = open(f);
        // The stored value is compared as it stands in the file, not decoded, so a needless
        // rewrite of row 1 that changed its bytes would be noticed even with the same password.
        const QByteArray before = f.value(f.sec, "A1", "Pass");
        saveRow(w, 2, "b2");
        QCOMPARE(f.value(f.sec, "A1", "Pass"), before);
    }

    void theGridShowsTheOtherMachinesRows()
    {
        WindowFixture f;
        MainWindow *w = open(f);
        otherMachineWrites(f.sec, [](QList<AccountEntry> &rows) { rows[2] = account("c"); });
        // Nothing is clicked here: the window has to notice the changed file by itself within five
        // seconds. value(2) gives an empty entry while the row is missing, so the polling cannot
        // run past the end of the list.
        QTRY_COMPARE_WITH_TIMEOUT(rowsOf(w, 1).value(2).field(AccountField::Access), QByteArray("c"), 5000);
        // Taken in, not written: the file is the other machine's.
        QCOMPARE(namesIn(f.sec), (QByteArrayList{"a", "b", "c"}));
    }

    void conflictCopyIsMergedAndRemoved()
    {
        WindowFixture f;
        {
            auto store = SectionStore::create(f.sec);
            const QList<AccountEntry> rows = {account("a"), account("b")};
            for (int r = 1; r <= rows.size(); ++r) storeAccountRow(*store, 0, rows, r);
        }
        const QString copy = f.dir.filePath(QStringLiteral("vorpass.sync-conflict-20270102-211507-ABCDEFG.sec"));
        {
            auto store = SectionStore::create(copy);
            // The copy agrees on a, has another password for b and adds c, which covers an equal,
            // a conflicting and a new row in one merge.
            const QList<AccountEntry> rows = {account("a"), account("b", "other"), account("c")};
            for (int r = 1; r <= rows.size(); ++r) storeAccountRow(*store, 0, rows, r);
        }
        MainWindow *w = f.startOpen();
        QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(copy), 5000);
        const QByteArray mark = AccountMerge::otherMark();
        // The other version of b takes row 3 beside its original, so c, which stood in row 3 of
        // the copy, ends up in row 4.
        QCOMPARE(namesIn(f.sec), (QByteArrayList{"a", "b", "b" + mark, "c"}));
        QCOMPARE(f.scrambled(f.sec, "A3", "Pass"), QByteArray("other"));
        QVERIFY(shownTexts().contains(QDir::toNativeSeparators(copy)));
        QVERIFY(w->accountViewOpen());
    }

    void conflictCopiesAllGo_data()
    {
        QTest::addColumn<int>("copies");
        QTest::newRow("one") << 1;
        QTest::newRow("eleven") << 11;  // more than Syncthing keeps
    }
    void conflictCopiesAllGo()
    {
        QFETCH(int, copies);
        WindowFixture f;
        open(f);
        for (int i = 0; i < copies; ++i) {
            // The index is padded to two digits, so the names run from 211500 to 211510 and each
            // copy gets its own file.
            const QString copy = f.dir.filePath(QStringLiteral("vorpass.sync-conflict-20270102-2115%1-ABCDEFG.sec").arg(i, 2, 10, QLatin1Char('0')));
            auto store = SectionStore::create(copy);
            // Each copy puts a different account in row 3, from c0 to c10, so every merge after
            // the first meets a row that is already taken.
            const QList<AccountEntry> rows = {account("a"), account("b"), account("c" + QByteArray::number(i))};
            for (int r = 1; r <= rows.size(); ++r) storeAccountRow(*store, 0, rows, r);
        }
        QTRY_VERIFY_WITH_TIMEOUT(QDir(f.dir.path()).entryList({QStringLiteral("*sync-conflict*")}, QDir::Files).isEmpty(), 10000);
        // namesIn() reads eight rows and a and b use two, so the loop below looks for six of the
        // copies' names at most.
        const QByteArrayList names = namesIn(f.sec);
        // The first in its own row, the others beside it as other versions of that row.
        for (int i = 0; i < copies && i < 6; ++i) {
            const QByteArray name = "c" + QByteArray::number(i);
            QVERIFY2(names.contains(name) || names.contains(name + AccountMerge::otherMark()), name);
        }
        QCOMPARE(Seams::takeShownBoxes().size(), copies);
    }

    void configurationCopyNeverBringsBackThePassword()
    {
        WindowFixture f;
        openSealed(f, {account("a")});
        const QString copy = f.dir.filePath(QStringLiteral("vorpass.sync-conflict-20270102-211507-ABCDEFG.ini"));
        {
            // The copy holds a password from before encryption, as a machine that had not caught
            // up would leave it. Merging it must not put that password back into a configuration
            // whose accounts are sealed.
            auto store = SectionStore::create(copy);
            store->writeScrambled("Config", "pPass", "Secret1");
            store->writeInteger("Config", "Keta", 21);
        }
        QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(copy), 5000);
        f.close();
        QCOMPARE(f.value(f.ini, "Config", "pPass"), QByteArray("<none>"));
        QCOMPARE(f.value(f.ini, "Config", "Crypt"), QByteArray("1"));
    }

    void sealedCopyOfAnotherPasswordIsKeptAndSaid()
    {
        WindowFixture f;
        openSealed(f, {account("a")});
        Seams::takeShownBoxes();
        const QString copy = f.dir.filePath(QStringLiteral("vorpass.sync-conflict-20270102-211507-ABCDEFG.enc"));
        // The copy is sealed with a password this window does not have, and no prompt answer is
        // queued. It cannot be merged, so removing it would lose z; it must stay and be named in a
        // box.
        f.writeFile(copy, sealedWith({account("a"), account("z")}, "Another9"));
        QString said;  // taking the boxes empties their list
        QTRY_VERIFY_WITH_TIMEOUT((said += shownTexts()).contains(QDir::toNativeSeparators(copy)), 5000);
        QVERIFY(QFileInfo::exists(copy));
    }

    // Given that other password, the copy is opened, merged and removed.
    void sealedCopyOfAnotherPasswordOpensWithIt()
    {
        WindowFixture f;
        MainWindow *w = openSealed(f, {account("a")});
        Seams::takeShownBoxes();
        const QString copy = f.dir.filePath(QStringLiteral("vorpass.sync-conflict-20270102-211507-ABCDEFG.enc"));
        // Both answers are queued before the copy is written, because the window may find the file
        // at any moment after that. The wrong one comes first to show that the window asks again.
        Seams::pushPasswordAnswer(true, QStringLiteral("Wrong99"));
        Seams::pushPasswordAnswer(true, QStringLiteral("Another9"));
        f.writeFile(copy, sealedWith({account("a"), account("z")}, "Another9"));
        QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(copy), 5000);
        const QStringList prompts = Seams::takePasswordPrompts();
        QCOMPARE(prompts.size(), 2);
        QVERIFY(prompts[0].startsWith(WindowMessages::conflictCopyPasswordPrompt(QDir::toNativeSeparators(copy))));
        // The second prompt ends with the mismatch message, which tells the user why it has
        // appeared again.
        QVERIFY(prompts[1].endsWith(WindowMessages::passwordMismatch()));
        QCOMPARE(rowsOf(w, 1).value(1).field(AccountField::Access), QByteArray("z"));
        QVERIFY(shownTexts().contains(QDir::toNativeSeparators(copy)));
        f.close();
        // In the sealed file, which still opens with this machine's password.
        const SealedFile::OpenResult opened = SealedFile::open(WindowFixture::readFile(MainWindow::sealedPathFor(f.sec)),
                                                               SecretBytes::fromBytes("Secret1"));
        // Opening the copy with another password must not change the password of the main file,
        // which still opens with "Secret1".
        QCOMPARE(opened.status, SealedFile::Status::Ok);
        QVERIFY(opened.text.view().contains(QByteArrayView("Name=z\r\n")));
    }

    void settingsOfTheOtherMachineStay()
    {
        WindowFixture f;
        open(f);
        {
            // Both settings change after the window has read its configuration. The close must
            // leave them in place and not write back the older values it holds in memory.
            auto store = SectionStore::create(f.ini);
            store->writeInteger("Config", "Keta", 17);
            store->writeString("TabSet", "Tab2", "elsewhere");
        }
        f.close();
        QCOMPARE(f.value(f.ini, "Config", "Keta"), QByteArray("17"));
        QCOMPARE(f.value(f.ini, "TabSet", "Tab2"), QByteArray("elsewhere"));
    }

    // A sealed file that nothing opens here: nothing plain is written, the
    // box says the rows are not written, and the close asks before it drops them.
    void encryptionTurnedOnElsewhereHolds()
    {
        WindowFixture f;
        MainWindow *w = open(f);
        // What the other machine's turn-on leaves: the sealed file, Crypt=1, no .sec.
        f.writeFile(MainWindow::sealedPathFor(f.sec), "VORPENC\x1a");
        {
            auto store = SectionStore::create(f.ini);
            store->writeBool("Config", "Crypt", true);
            store->deleteKey("Config", "nPass");
        }
        // With the plain file gone, a save that simply wrote its rows would create it again,
        // unencrypted, next to the sealed one. The later checks make sure it stays away.
        QFile::remove(f.sec);
        saveRow(w, 1, "a2");
        QVERIFY(shownTexts().contains(WindowMessages::encryptedElsewhere()));
        Seams::pushBoxAnswer(Answer::No);
        // No stops the close, so close() returns false and the unsaved rows are still in the
        // window. Only the Yes queued below lets it end without them.
        QVERIFY(!w->close());
        QVERIFY(shownTexts().contains(WindowMessages::closeDropsRowsQuestion()));
        Seams::pushBoxAnswer(Answer::Yes);
        f.close();
        QVERIFY(!QFileInfo::exists(f.sec));
        QCOMPARE(f.value(f.ini, "Config", "Crypt"), QByteArray("1"));
        QCOMPARE(f.value(f.ini, "Config", "pPass"), QByteArray("<none>"));
    }

    // Turned on elsewhere while this window is plain: its rows go into that
    // sealed file with the other machine's, through the merge; the startup
    // password is asked only where the shared one does not open it.
    void encryptionTurnedOnElsewhereIsJoined_data()
    {
        QTest::addColumn<QByteArray>("password");
        QTest::addColumn<QStringList>("typed");  // the prompts' answers; an empty one cancels
        QTest::newRow("the shared password") << QByteArray("Secret1") << QStringList();
        QTest::newRow("changed there too, a wrong one first") << QByteArray("Other22")
                                                              << QStringList{"Wrong99", "Other22"};
        // The null string stands for a cancelled prompt. The test uses it both to queue a refusal
        // and to choose the extra save that has to fail first.
        QTest::newRow("cancelled, then given at the next save") << QByteArray("Other22")
                                                                << QStringList{QString(), "Other22"};
    }
    void encryptionTurnedOnElsewhereIsJoined()
    {
        QFETCH(QByteArray, password);
        QFETCH(QStringList, typed);
        MainWindow::setKdfParamsForTests(KdfParams::minimal());
        WindowFixture f;
        const QString enc = MainWindow::sealedPathFor(f.sec);
        {
            auto store = SectionStore::create(f.ini);
            store->writeScrambled("Config", "pPass", "Secret1");
        }
        // The accounts start as plain text, so this window is not sealed when the other machine
        // turns encryption on.
        f.writeFile(f.sec, accountsText({account("a"), account("b")}));
        MainWindow *w = f.start();
        loginEdit(w)->setText(QStringLiteral("Secret1"));
        logIn(w);
        QVERIFY(w->accountViewOpen());
        Seams::takeShownBoxes();

        // The other machine added c and turned encryption on.
        f.writeFile(enc, sealedWith({account("a"), account("b"), account("c")}, password));
        {
            auto store = SectionStore::create(f.ini);
            store->deleteKey("Config", "pPass");
            store->writeBool("Config", "Crypt", true);
        }
        QFile::remove(f.sec);
        for (const QString &answer : std::as_const(typed)) Seams::pushPasswordAnswer(!answer.isEmpty(), answer);
        if (!typed.isEmpty() && typed.first().isNull()) {
            // The cancelled prompt means the sealed file cannot be opened, so d0 goes to no file
            // and the window stays plain. The save after this block uses the same row and replaces
            // d0 with d.
            saveRow(w, 4, "d0");
            QVERIFY(shownTexts().contains(WindowMessages::encryptedElsewhere()));
            QVERIFY(!QFileInfo::exists(f.sec));
            QVERIFY(!w->accountsSealed());
        }
        saveRow(w, 4, "d");
        const QStringList prompts = Seams::takePasswordPrompts();
        // Each queued answer is used by exactly one prompt, and with the shared password there is
        // none: the password from the login opens the sealed file without asking.
        QCOMPARE(prompts.size(), typed.size());
        for (const QString &prompt : prompts) QVERIFY(prompt.startsWith(WindowMessages::encryptedElsewherePrompt()));
        QVERIFY(w->accountsSealed());
        QVERIFY(shownTexts().contains(WindowMessages::joinedSealing(enc)));
        QVERIFY(!QFileInfo::exists(f.sec));
        f.close();
        QVERIFY(!QFileInfo::exists(f.sec));
        QCOMPARE(f.value(f.ini, "Config", "Crypt"), QByteArray("1"));
        QCOMPARE(f.value(f.ini, "Config", "pPass"), QByteArray("<none>"));

        // Both machines' rows are in the sealed file, which opens with its password.
        w = f.start();
        // Checked before the login, so the window must know from the files alone that the accounts
        // are sealed.
        QVERIFY(w->accountsSealed());
        loginEdit(w)->setText(QString::fromLatin1(password));
        logIn(w);
        QVERIFY(w->accountViewOpen());
        QByteArrayList names;
        for (const AccountEntry &e : rowsOf(w, 1).mid(0, 4)) names << e.field(AccountField::Access);
        QCOMPARE(names, (QByteArrayList{"a", "b", "c", "d"}));
        // The password, not just the name, of the row added on the other machine survived the
        // merge and the restart.
        QCOMPARE(rowsOf(w, 1).value(2).field(AccountField::Password), QByteArray("c-pw"));
    }

    void passwordChangedElsewhereIsAskedFor()
    {
        MainWindow::setKdfParamsForTests(KdfParams::minimal());
        WindowFixture f;
        const auto sealedText = [](const QList<AccountEntry> &rows) {
            auto store = SectionStore::fromBytes(QString(), QByteArray(), [](const QByteArray &) { return true; });
            store->writeOnDestroy = false;
            for (int r = 1; r <= rows.size(); ++r) storeAccountRow(*store, 0, rows, r);
            return store->buildText();
        };
        const QString enc = MainWindow::sealedPathFor(f.sec);
        f.writeFile(f.ini, "[Config]\r\nCrypt=1\r\n");
        f.writeFile(enc, SealedFile::seal(sealedText({account("a"), account("b")}), SecretBytes::fromBytes("Secret1"), KdfParams::minimal()));
        MainWindow *w = f.start();
        loginEdit(w)->setText(QStringLiteral("Secret1"));
        QTest::keyClick(loginEdit(w), Qt::Key_Return);
        QVERIFY(w->accountViewOpen());
        Seams::takeShownBoxes();
        // The other machine changed the startup password and added a row.
        f.writeFile(enc, SealedFile::seal(sealedText({account("a"), account("b"), account("c")}), SecretBytes::fromBytes("Other22"), KdfParams::minimal()));
        // The window still holds "Secret1", which no longer opens the file. The save finds that
        // out and asks, so the new password has to be queued before it.
        Seams::pushPasswordAnswer(true, QStringLiteral("Other22"));
        saveRow(w, 4, "d");
        const QStringList prompts = Seams::takePasswordPrompts();
        QVERIFY2(!prompts.isEmpty() && prompts.first().contains(QString::fromUtf8("起動時パスワードが他の端末で変更されました")),
                 qPrintable(prompts.join('|')));
        // After the save the file must open with the other machine's new password; sealing it
        // again with the old one would lock that machine out.
        const SealedFile::OpenResult opened = SealedFile::open(WindowFixture::readFile(enc), SecretBytes::fromBytes("Other22"));
        QCOMPARE(opened.status, SealedFile::Status::Ok);
        const QByteArray text(opened.text.view().data(), opened.text.size());
        auto store = SectionStore::fromBytes(QString(), text, [](const QByteArray &) { return true; });
        store->writeOnDestroy = false;
        for (const char *name : {"a", "b", "c"})
            QVERIFY2(text.contains(QByteArray("Name=") + name + "\r\n"), name);
        // d stays in the row where it was saved, after the c that came from the other machine.
        QCOMPARE(store->readString("A4", "Name", {}), QByteArray("d"));
        QVERIFY(!QFileInfo::exists(f.sec));
    }

    void aStartWaitsForAFileBeingSwapped()
    {
        WindowFixture f;
        {
            auto store = SectionStore::create(f.ini);
            // The configuration exists but the account file does not yet, which is how the folder
            // looks in the middle of a swap.
            store->writeScrambled("Config", "pPass", "Secret1");
        }
        const QByteArray accounts = accountsText({account("a")});
        // The sync tool puts the new file in place a moment after the start looked.
        std::thread swap([&] {
            // The content is written under another name and then renamed, so the account file
            // appears complete or not at all. The 80 ms delay lets the start look before it is
            // there.
            QFile file(f.sec + QStringLiteral(".incoming"));
            if (file.open(QIODevice::WriteOnly)) file.write(accounts);
            file.close();
            QThread::msleep(80);
            QFile::rename(file.fileName(), f.sec);
        });
        MainWindow *w = f.start();
        // The thread uses local variables by reference, and destroying a thread that has not been
        // joined ends the process. It is therefore joined before any check that could leave the
        // function.
        swap.join();
        loginEdit(w)->setText(QStringLiteral("Secret1"));
        logIn(w);
        QVERIFY(w->accountViewOpen());
        QCOMPARE(rowsOf(w, 1).value(0).field(AccountField::Access), QByteArray("a"));
    }

    void anotherMachinesTemporaryFileStays()
    {
        WindowFixture f;
        const QString theirs = f.dir.filePath(QStringLiteral("vorpass.sec.saving-otherhost-4242-aZ09bY"));
        // The name carries another host, so this is a save under way on that machine. Starting and
        // opening the window here must not clear it away as a leftover of its own.
        f.writeFile(theirs, "[A1]\r\nName=in flight\r\n");
        open(f);
        QVERIFY(QFileInfo::exists(theirs));
    }
};

QTEST_MAIN(TstMachines)
#include "tst_machines.moc"
