// Turning encryption on (and off) at the close while one of its steps cannot be done:
// the account file cannot be written, the sealed file cannot be made, the
// configuration cannot be written, the account file cannot be removed. Each
// time the box says what happened, the files on the disk open at the next
// start with the password, and no readable file goes before the
// configuration that points away from it is written. Needs root (it mounts a
// tmpfs of its own and sets the immutable flag).
#include <QCheckBox>
#include <QTabWidget>

#include "Faults.h"
#include "Fixture.h"
#include "SealedFile.h"
#include "WindowMessages.h"

using namespace Faults;
using namespace Dialogs;

namespace {

const QByteArray Password = "Secret1";

enum class Step { WriteSec,
                  MakeEnc,
                  WriteIni,
                  RemoveSec };

QString textsOf(const QList<Seams::ShownBox> &boxes)
{
    QStringList texts;
    for (const auto &box : boxes) texts << box.text;
    return texts.join(QStringLiteral("\n----\n"));
}

}  // namespace

Q_DECLARE_METATYPE(Step)

class TstTurnOnFaults : public QObject {
    Q_OBJECT

    static void logIn(MainWindow *w)
    {
        loginEdit(w)->setText(QString::fromLatin1(Password));
        QTest::keyClick(loginEdit(w), Qt::Key_Return);
    }

    static void saveName(MainWindow *w, const QByteArray &name)
    {
        Tabs(w)->setCurrentIndex(0);
        gridOf(w, 1)->setCurrentRow(1);
        openSettingsPage(w);
        edit(w, "accessEdit")->setBytes(name);
        button(w, "saveButton")->click();
    }

    // The window's files in the small file system; the sealed file's name back.
    static QString placeFilesIn(const Tmpfs &fs, WindowFixture &f)
    {
        f.ini = fs.filePath(QStringLiteral("vorpass.ini"));
        f.sec = fs.filePath(QStringLiteral("vorpass.sec"));
        return MainWindow::sealedPathFor(f.sec);
    }

private slots:
    void initTestCase() { MainWindow::setKdfParamsForTests(KdfParams::minimal()); }
    void cleanup() { LineFile::setWriteErrorHandler({}); }

    void failedStepKeepsOpenableFiles_data()
    {
        QTest::addColumn<Step>("step");
        QTest::newRow("the account file cannot be written") << Step::WriteSec;
        QTest::newRow("the sealed file cannot be made") << Step::MakeEnc;
        QTest::newRow("the configuration cannot be written") << Step::WriteIni;
        QTest::newRow("the account file cannot be removed") << Step::RemoveSec;
    }

    void failedStepKeepsOpenableFiles()
    {
        QFETCH(Step, step);
        if (!isRoot()) QSKIP("needs root: mounts a small tmpfs and sets the immutable flag");
        Tmpfs fs("4M");
        if (!fs.mounted()) QSKIP(qPrintable(QStringLiteral("cannot mount a tmpfs here: ") + fs.error()));

        WindowFixture f;
        const QString enc = placeFilesIn(fs, f);
        {
            auto config = SectionStore::create(f.ini);
            config->writeScrambled("Config", "pPass", Password);
            auto accounts = SectionStore::create(f.sec);
            storeAccountRow(*accounts, 0, {AccountEntry{"bank", "u1", "pw1", ""}}, 1);
        }
        installWriteErrorBox();
        MainWindow *w = f.start();
        logIn(w);
        QVERIFY(w->accountViewOpen());
        openSettingsPage(w);
        Seams::pushBoxAnswer(Answer::Yes);
        Seams::pushPasswordAnswer(true, QString::fromLatin1(Password));
        check(w, "encryptCheck")->setChecked(true);
        Seams::takeShownBoxes();
        Seams::takePasswordPrompts();

        QString locked = f.sec;
        if (step == Step::MakeEnc) locked = fs.path();
        if (step == Step::WriteIni) locked = f.ini;
        const QByteArray iniBefore = readBytes(f.ini), secBefore = readBytes(f.sec);
        if (!setImmutable(locked, true))
            QSKIP(qPrintable(QStringLiteral("no immutable flag here: ") + QString::fromLocal8Bit(std::strerror(errno))));
        // A change for the close to write (the account file cannot take one
        // where it cannot be removed either).
        if (step != Step::RemoveSec) saveName(w, "edited");
        Seams::takeShownBoxes();
        Tabs(w)->setCurrentIndex(0);
        w->close();
        const auto boxes = Seams::takeShownBoxes();
        const QString told = textsOf(boxes);
        const bool stillOpen = w->isVisible();
        setImmutable(locked, false);

        switch (step) {
        case Step::WriteSec:
        case Step::WriteIni: {
            // Nothing of the attempt stays, the close is refused and both are said.
            const QString unwritable = step == Step::WriteSec ? f.sec : f.ini;
            QVERIFY(stillOpen);
            QVERIFY2(told.contains(WindowMessages::turnOnFailed(unwritable, f.sec)), qPrintable(told));
            QVERIFY2(told.contains(WindowMessages::closeRefused({unwritable})), qPrintable(told));
            QVERIFY(!QFileInfo::exists(enc));
            if (step == Step::WriteIni) QCOMPARE(readBytes(f.ini), iniBefore);
            if (step == Step::WriteSec) QCOMPARE(readBytes(f.sec), secBefore);
            QCOMPARE(f.scrambled(f.ini, "Config", "pPass"), Password);
            QVERIFY(!check(w, "encryptCheck")->isChecked());
            // Room again: the next close writes the plain files.
            f.close();
            QVERIFY(Seams::takeShownBoxes().isEmpty());
            break;
        }
        case Step::MakeEnc:
            // The folder takes no new file; the files in it are written in place.
            QVERIFY(!stillOpen);
            QCOMPARE(boxes.size(), 1);
            QCOMPARE(boxes[0].text, WindowMessages::turnOnFailed(enc, f.sec));
            QCOMPARE(boxes[0].style, BoxStyle::message(BoxIcon::Error));
            QVERIFY(!QFileInfo::exists(enc));
            f.W.reset();
            break;
        case Step::RemoveSec:
            // Sealed and pointed to, but the readable file is still there: said.
            QVERIFY(!stillOpen);
            QCOMPARE(boxes.size(), 1);
            QCOMPARE(boxes[0].text, WindowMessages::readableLeft({f.sec}));
            QVERIFY(QFileInfo::exists(enc));
            QCOMPARE(f.value(f.ini, "Config", "Crypt"), QByteArray("1"));
            QCOMPARE(f.value(f.ini, "Config", "pPass"), QByteArray("<none>"));
            f.W.reset();
            break;
        }
        QStringList left = folderEntries(fs.path());
        for (const QString &name : std::as_const(left)) QVERIFY2(!name.contains(QStringLiteral(".saving-")), qPrintable(name));

        // The next start opens the accounts with the password from what is on the disk.
        const bool sealed = step == Step::RemoveSec;
        if (!sealed) {
            QCOMPARE(f.scrambled(f.ini, "Config", "pPass"), Password);
            QVERIFY(f.value(f.ini, "Config", "Crypt") != "1");
        }
        w = f.start();
        QCOMPARE(w->accountsSealed(), sealed);
        Seams::takeShownBoxes();
        logIn(w);
        QVERIFY(w->accountViewOpen());
        QCOMPARE(rowsOf(w, 1).value(0).field(AccountField::Access),
                 QByteArray(step == Step::RemoveSec ? "bank" : "edited"));
        QCOMPARE(rowsOf(w, 1).value(0).field(AccountField::Password), QByteArray("pw1"));
        if (sealed) {
            // The turn-on is finished there: the readable file goes, and that is said.
            QVERIFY(!QFileInfo::exists(f.sec));
            QVERIFY(textsOf(Seams::takeShownBoxes()).contains(WindowMessages::turnOnFinished({f.sec})));
        }
        f.close();
    }

    // Turning it off while the configuration cannot be written: the sealed
    // file stays the accounts' file, no readable one is left, and that is said.
    void failedTurnOffKeepsTheSealedFile()
    {
        if (!isRoot()) QSKIP("needs root: mounts a small tmpfs and sets the immutable flag");
        Tmpfs fs("4M");
        if (!fs.mounted()) QSKIP(qPrintable(QStringLiteral("cannot mount a tmpfs here: ") + fs.error()));
        WindowFixture f;
        const QString enc = placeFilesIn(fs, f);
        {
            auto accounts = SectionStore::fromBytes(QString(), QByteArray(), [](const QByteArray &) { return true; });
            accounts->writeOnDestroy = false;
            storeAccountRow(*accounts, 0, {AccountEntry{"bank", "u1", "pw1", ""}}, 1);
            QVERIFY(writeBytes(enc, SealedFile::seal(accounts->buildText(), SecretBytes::fromBytes(Password), KdfParams::minimal())));
            QVERIFY(writeBytes(f.ini, "[Config]\r\nCrypt=1\r\n"));
        }
        installWriteErrorBox();
        MainWindow *w = f.start();
        logIn(w);
        QVERIFY(w->accountViewOpen());
        openSettingsPage(w);
        Seams::pushBoxAnswer(Answer::Yes);
        check(w, "encryptCheck")->setChecked(false);
        Seams::takeShownBoxes();
        const QByteArray iniBefore = readBytes(f.ini), encBefore = readBytes(enc);
        if (!setImmutable(f.ini, true))
            QSKIP(qPrintable(QStringLiteral("no immutable flag here: ") + QString::fromLocal8Bit(std::strerror(errno))));
        Tabs(w)->setCurrentIndex(0);
        w->close();
        const QString told = textsOf(Seams::takeShownBoxes());
        setImmutable(f.ini, false);
        QVERIFY(w->isVisible());
        QVERIFY2(told.contains(WindowMessages::turnOffFailed(f.ini, enc)), qPrintable(told));
        QCOMPARE(readBytes(f.ini), iniBefore);
        QCOMPARE(readBytes(enc), encBefore);
        QVERIFY(!QFileInfo::exists(f.sec));
        QVERIFY(check(w, "encryptCheck")->isChecked());
        f.close();
        QCOMPARE(f.value(f.ini, "Config", "Crypt"), QByteArray("1"));
        QCOMPARE(f.value(f.ini, "Config", "pPass"), QByteArray("<none>"));
        QVERIFY(!QFileInfo::exists(f.sec));
        w = f.start();
        QVERIFY(w->accountsSealed());
        logIn(w);
        QVERIFY(w->accountViewOpen());
        QCOMPARE(rowsOf(w, 1).value(0).field(AccountField::Password), QByteArray("pw1"));
        f.close();
    }
};

QTEST_MAIN(TstTurnOnFaults)
#include "tst_turnonfaults.moc"
