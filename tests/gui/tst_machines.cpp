// Two machines sharing the files through a sync tool: what the other machine
// wrote while this window was open is merged before every write, shown in the
// grids and said; nothing either side wrote is lost.
#include <QDir>
#include <QFileInfo>

#include "AccountMerge.h"
#include "Fixture.h"
#include "LineFile.h"
#include "SealedFile.h"
#include "WindowMessages.h"

using namespace Dialogs;

namespace {

AccountEntry account(const QByteArray &name, const QByteArray &password = {})
{
    AccountEntry e;
    e.setField(AccountField::Access, name);
    e.setField(AccountField::UserId, name + "-id");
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
    QList<AccountEntry> rows = book.rows(0);
    change(rows);
    book.setRows(0, rows);
    book.saveChangedRows(*store);
}

QByteArrayList namesIn(const QString &sec)
{
    auto store = SectionStore::create(sec);
    store->writeOnDestroy = false;
    QByteArrayList names;
    for (int row = 1; row <= 8; ++row) names.append(store->readString(AccountBook::sectionName(0, row), "Name", "-"));
    while (!names.isEmpty() && names.back() == "-") names.removeLast();
    return names;
}

QString shownTexts()
{
    QStringList texts;
    for (const auto &box : Seams::takeShownBoxes()) texts.append(box.text);
    return texts.join(QLatin1Char('|'));
}

}  // namespace

class TstMachines : public QObject {
    Q_OBJECT

    // Tab 1 holds a and b, as both machines read them.
    MainWindow *open(WindowFixture &f)
    {
        {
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
        gridOf(w, 1)->setCurrentRow(row);
        openSettingsPage(w);
        edit(w, "accessEdit")->setText(QString::fromLatin1(name));
        if (!password.isEmpty()) edit(w, "passwordEdit")->setText(QString::fromLatin1(password));
        button(w, "saveButton")->click();
    }

private slots:
    void init() { Seams::takeShownBoxes(); }

    void saveTakesTheOtherMachinesRow()
    {
        WindowFixture f;
        MainWindow *w = open(f);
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
        otherMachineWrites(f.sec, [](QList<AccountEntry> &rows) { rows[5] = account("c"); });
        f.close();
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
        QCOMPARE(namesIn(f.sec), (QByteArrayList{"b"}));
    }

    void deletedThereEditedHere()
    {
        WindowFixture f;
        MainWindow *w = open(f);
        otherMachineWrites(f.sec, [](QList<AccountEntry> &rows) { rows.removeFirst(); });
        saveRow(w, 2, "b2");
        QCOMPARE(namesIn(f.sec), (QByteArrayList{"b2"}));
    }

    void sameRowChangedOnBothKeepsBoth()
    {
        WindowFixture f;
        MainWindow *w = open(f);
        otherMachineWrites(f.sec, [](QList<AccountEntry> &rows) { rows[0] = account("a", "there"); });
        saveRow(w, 1, "a", "here");
        const QByteArray mark = AccountMerge::otherMark();
        QCOMPARE(namesIn(f.sec), (QByteArrayList{"a", "b", "a" + mark}));
        QCOMPARE(f.scrambled(f.sec, "A1", "Pass"), QByteArray("here"));
        QCOMPARE(f.scrambled(f.sec, "A3", "Pass"), QByteArray("there"));
        const QString said = shownTexts();
        QVERIFY2(said.contains(QStringLiteral("No1")) && said.contains(QStringLiteral("No3")), qPrintable(said));
    }

    void unchangedRowsKeepTheirBytes()
    {
        WindowFixture f;
        MainWindow *w = open(f);
        const QByteArray before = f.value(f.sec, "A1", "Pass");
        saveRow(w, 2, "b2");
        QCOMPARE(f.value(f.sec, "A1", "Pass"), before);
    }

    void theGridShowsTheOtherMachinesRows()
    {
        WindowFixture f;
        MainWindow *w = open(f);
        otherMachineWrites(f.sec, [](QList<AccountEntry> &rows) { rows[2] = account("c"); });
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
            const QList<AccountEntry> rows = {account("a"), account("b", "other"), account("c")};
            for (int r = 1; r <= rows.size(); ++r) storeAccountRow(*store, 0, rows, r);
        }
        MainWindow *w = f.startOpen();
        QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(copy), 5000);
        const QByteArray mark = AccountMerge::otherMark();
        QCOMPARE(namesIn(f.sec), (QByteArrayList{"a", "b", "b" + mark, "c"}));
        QCOMPARE(f.scrambled(f.sec, "A3", "Pass"), QByteArray("other"));
        QVERIFY(shownTexts().contains(QDir::toNativeSeparators(copy)));
        QVERIFY(w->accountViewOpen());
    }

    void settingsOfTheOtherMachineStay()
    {
        WindowFixture f;
        open(f);
        {
            auto store = SectionStore::create(f.ini);
            store->writeInteger("Config", "Keta", 17);
            store->writeString("TabSet", "Tab2", "elsewhere");
        }
        f.close();
        QCOMPARE(f.value(f.ini, "Config", "Keta"), QByteArray("17"));
        QCOMPARE(f.value(f.ini, "TabSet", "Tab2"), QByteArray("elsewhere"));
    }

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
        QFile::remove(f.sec);
        saveRow(w, 1, "a2");
        f.close();
        QVERIFY(!QFileInfo::exists(f.sec));
        QCOMPARE(f.value(f.ini, "Config", "Crypt"), QByteArray("1"));
        QCOMPARE(f.value(f.ini, "Config", "pPass"), QByteArray("<none>"));
        QVERIFY(shownTexts().contains(WindowMessages::encryptedElsewhere()));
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
        Seams::pushPasswordAnswer(true, QStringLiteral("Other22"));
        saveRow(w, 4, "d");
        const QStringList prompts = Seams::takePasswordPrompts();
        QVERIFY2(!prompts.isEmpty() && prompts.first().contains(QString::fromUtf8("起動時パスワードが他の端末で変更されました")),
                 qPrintable(prompts.join('|')));
        const SealedFile::OpenResult opened = SealedFile::open(WindowFixture::readFile(enc), SecretBytes::fromBytes("Other22"));
        QCOMPARE(opened.status, SealedFile::Status::Ok);
        const QByteArray text(opened.text.view().data(), opened.text.size());
        auto store = SectionStore::fromBytes(QString(), text, [](const QByteArray &) { return true; });
        store->writeOnDestroy = false;
        for (const char *name : {"a", "b", "c"})
            QVERIFY2(text.contains(QByteArray("Name=") + name + "\r\n"), name);
        QCOMPARE(store->readString("A4", "Name", {}), QByteArray("d"));
        QVERIFY(!QFileInfo::exists(f.sec));
    }

    void anotherMachinesTemporaryFileStays()
    {
        WindowFixture f;
        const QString theirs = f.dir.filePath(QStringLiteral("vorpass.sec.saving-otherhost-4242-aZ09bY"));
        f.writeFile(theirs, "[A1]\r\nName=in flight\r\n");
        open(f);
        QVERIFY(QFileInfo::exists(theirs));
    }
};

QTEST_MAIN(TstMachines)
#include "tst_machines.moc"
