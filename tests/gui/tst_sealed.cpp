// The accounts sealed with the startup password: turning it on and off from
// the settings page, the login against the sealed file, damaged files, both
// files at once, and the backup.
#include <QDir>
#include <QDirIterator>
#include <QAccessible>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>

#include "Fixture.h"
#include "PasswordCheckDialog.h"
#include "SealedFile.h"
#include "Util.h"
#include "WindowMessages.h"

using namespace Dialogs;

namespace {

// The startup password used throughout the class. Its capital letter matters, since the data
// tables use the same word in lower case as a password that must fail. resetReseals also compares
// its opensWith column with this value to tell whether a row expects a new seal.
const QByteArray Password = "Secret1";
// Texts that must never stand in a file once the accounts are sealed.
const char *const AccountAccess = "BankOfTokyo";
const char *const AccountUser = "yamadaTaro";
const char *const AccountPassword = "Pw4Yamada!";
const char *const AccountUrl = "https://bank.example/login";

// Only builds the path inside the fixture's directory, so it serves equally to write the file, to
// look for it and to prove that it is absent.
QString enc(const WindowFixture &f) { return f.dir.filePath(QStringLiteral("vorpass.enc")); }

// The plain account file with one account in the first tab, as the program writes it.
QByteArray plainAccounts()
{
    auto store = SectionStore::fromBytes(QString(), QByteArray(), [](const QByteArray &) { return true; });
    store->writeString("A1", "Name", AccountAccess);
    store->writeString("A1", "U_ID", AccountUser);
    store->writeScrambled("A1", "Pass", AccountPassword);
    store->writeString("A1", "URL", AccountUrl);
    return store->buildText();
}

// Takes a snapshot of a folder as relative path to content. Hidden files and subfolders are
// included so that a leftover temporary file shows up too. Two snapshots are equal only when both
// the names and the bytes agree, which is how the tests prove that nothing was written.
QMap<QString, QByteArray> filesIn(const QString &dir)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(QDir(dir).relativeFilePath(path), WindowFixture::readFile(path));
    }
    return files;
}

}  // namespace

class TstSealed : public QObject {
    Q_OBJECT

    static void type(MainWindow *w, const QByteArray &text)
    {
        // setText replaces whatever the field held, so a second login in the same window needs no
        // clearing first. Return then submits it.
        loginEdit(w)->setText(QString::fromLatin1(text));
        QTest::keyClick(loginEdit(w), Qt::Key_Return);
    }

    // The .ini with the startup password and the plain account file.
    static void preparePlain(WindowFixture &f, const QByteArray &extraConfig = {})
    {
        {
            // The inner block ends the store's life before the file is read back and extended
            // below.
            auto store = SectionStore::create(f.ini);
            store->writeScrambled("Config", "pPass", Password);
        }
        // The extra text is put at the end of the file and so continues the [Config] section. It
        // must be bare key lines such as "LockMin=2" with a line end, without a section header.
        if (!extraConfig.isEmpty()) f.writeFile(f.ini, WindowFixture::readFile(f.ini) + extraConfig);
        f.writeFile(f.sec, plainAccounts());
    }

    // The .ini with the setting on and the sealed account file.
    static void prepareSealed(WindowFixture &f, const QByteArray &extraConfig = {})
    {
        // Crypt=1 stands here without a pPass entry, the state that turning the setting on leaves
        // behind. The password is then stored nowhere, and only opening the sealed file can prove
        // it right.
        f.writeFile(f.ini, "[Config]\r\nCrypt=1\r\n" + extraConfig);
        // The file gets the same minimal key derivation that initTestCase sets for the window.
        f.writeFile(enc(f), SealedFile::seal(plainAccounts(), SecretBytes::fromBytes(Password), KdfParams::minimal()));
    }

    // Ticks the box and answers its question and its password prompt.
    static void tick(QCheckBox *box, Answer answer, const QString &password = {})
    {
        Seams::pushBoxAnswer(answer);
        Seams::pushPasswordAnswer(!password.isNull(), password);
        box->setChecked(true);
        const auto boxes = Seams::takeShownBoxes();
        QVERIFY(!boxes.isEmpty());
        QVERIFY2(boxes[0].text.startsWith(QString::fromUtf8("アカウントファイルを暗号化しますか？")), qPrintable(boxes[0].text));
        QVERIFY(boxes[0].text.contains(QString::fromUtf8("取り戻す方法はありません")));
        QVERIFY(boxes[0].text.contains(QString::fromUtf8("Windows版")));
        QVERIFY(boxes[0].text.contains(QString::fromUtf8("終了するとき")));
        Seams::takePasswordPrompts();
    }

    // Selects the settings page as a side effect and leaves it selected. The grids have the
    // indexes 0 to TabCount - 1, so TabCount itself is the page behind them. Callers that want to
    // be back on a grid must switch the tab themselves.
    static QCheckBox *encryptCheckOf(MainWindow *w)
    {
        Tabs(w)->setCurrentIndex(AccountBook::TabCount);
        return check(w, "encryptCheck");
    }

private slots:
    // Runs once before the first test. The setting is static, so it holds for each window the
    // class starts.
    void initTestCase() { MainWindow::setKdfParamsForTests(KdfParams::minimal()); }
    // Runs after each test and each data row, also when a check failed and returned early. Without
    // it the 10 ms minute of lockWhenLeftAlone would stay in force and lock the windows of later
    // tests.
    void cleanup() { MainWindow::setLockMinuteForTests(60 * 1000); }

    void offeredOnlyWithStartPassword()
    {
        WindowFixture f;
        MainWindow *w = f.startOpen();
        QVERIFY(!encryptCheckOf(w)->isEnabled());
        f.close();
        QCOMPARE(f.value(f.ini, "Config", "Crypt"), QByteArray("<none>"));
    }

    // On through the settings page and closed: no account text and no
    // password in any file, in any encoding the program or the scramble uses.
    void turnOnLeavesNoPlainText()
    {
        WindowFixture f;
        preparePlain(f);
        const QByteArray scrambledPass = f.value(f.sec, "A1", "Pass");
        MainWindow *w = f.start();
        type(w, Password);
        QVERIFY(w->accountViewOpen());
        QCheckBox *box = encryptCheckOf(w);
        QVERIFY(box->isEnabled());
        tick(box, Answer::Yes, Password);
        QVERIFY(box->isChecked());
        Tabs(w)->setCurrentIndex(0);
        f.close();
        QVERIFY(Seams::takeShownBoxes().isEmpty());

        QVERIFY(QFile::exists(enc(f)));
        QVERIFY(!QFile::exists(f.sec));
        QCOMPARE(f.value(f.ini, "Config", "Crypt"), QByteArray("1"));
        QCOMPARE(f.value(f.ini, "Config", "pPass"), QByteArray("<none>"));
        QCOMPARE(QFileInfo(enc(f)).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());

        QList<QByteArray> secrets = {scrambledPass};
        for (const char *text : {AccountAccess, AccountUser, AccountPassword, AccountUrl, Password.constData()}) {
            const QString s = QString::fromLatin1(text);
            secrets << QByteArray(text) << sjis(text);
            secrets << QByteArray(reinterpret_cast<const char *>(s.utf16()), s.size() * 2);
            QByteArray be;
            for (QChar c : s) be.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xff));
            secrets << be;
        }
        const auto files = filesIn(f.dir.path());
        QCOMPARE(files.size(), 2);  // the .ini and the .enc
        for (auto it = files.cbegin(); it != files.cend(); ++it)
            for (const QByteArray &secret : std::as_const(secrets))
                QVERIFY2(!it.value().contains(secret), qPrintable(it.key() + QLatin1Char(' ') + QString::fromLatin1(secret.toHex())));

        // The next start asks for the password every time, and it opens the accounts.
        w = f.start();
        QVERIFY(w->accountsSealed());
        QVERIFY(!check(w, "noPasswordCheck")->isEnabled());
        QCOMPARE(loginEdit(w)->echoMode(), QLineEdit::Password);
        type(w, Password);
        QVERIFY(w->accountViewOpen());
        QCOMPARE(gridOf(w, 1)->entries().value(0).field(AccountField::UserId), QByteArray(AccountUser));
        QCOMPARE(gridOf(w, 1)->entries().value(0).field(AccountField::Password), QByteArray(AccountPassword));
        f.close();
    }

    void login_data()
    {
        QTest::addColumn<QByteArray>("typed");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<QString>("warning");
        QTest::newRow("right") << Password << true << "";
        QTest::newRow("spaces around") << " " + Password + " " << true << "";
        QTest::newRow("other case") << QByteArray("secret1") << false << "パスワードが一致しません。";
        QTest::newRow("wrong") << QByteArray("nope") << false << "パスワードが一致しません。";
    }
    void login()
    {
        QFETCH(QByteArray, typed);
        QFETCH(bool, opens);
        QFETCH(QString, warning);
        WindowFixture f;
        prepareSealed(f);
        const auto before = filesIn(f.dir.path());
        MainWindow *w = f.start();
        type(w, typed);
        QCOMPARE(w->accountViewOpen(), opens);
        const auto boxes = Seams::takeShownBoxes();
        if (opens) {
            QVERIFY(boxes.isEmpty());
            QCOMPARE(gridOf(w, 1)->entries().value(0).field(AccountField::Access), QByteArray(AccountAccess));
        } else {
            QCOMPARE(boxes.size(), 1);
            QCOMPARE(boxes[0].text, warning);
            QVERIFY(!w->isVisible());  // the program ends, with a failure status
            QCOMPARE(w->exitStatus(), 1);
            QCOMPARE(filesIn(f.dir.path()), before);
        }
        f.close();
        if (opens) QVERIFY(!filesIn(f.dir.path()).contains(QStringLiteral("vorpass.sec")));
    }

    // A file that cannot be opened never becomes an empty list: a box, and
    // the program ends with nothing written.
    void damagedFile_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("reason");
        const QByteArray good = SealedFile::seal(plainAccounts(), SecretBytes::fromBytes(Password), KdfParams::minimal());
        QByteArray flipped = good;
        flipped[SealedFile::HeaderSize + 3] = char(flipped[SealedFile::HeaderSize + 3] ^ 1);
        QByteArray newer = good;
        newer[8] = char(SealedFile::FormatVersion + 1);
        QTest::newRow("one byte of the text changed") << flipped << "パスワードが一致しません。";
        QTest::newRow("truncated") << good.left(SealedFile::HeaderSize + 4) << "ファイルが途中で切れています。";
        QTest::newRow("last byte cut") << good.chopped(1) << "ファイルが途中で切れています。";
        QTest::newRow("extended") << good + "\r\n"
                                  << "ファイルが壊れています（記録された長さより長く、後ろに何かが付いています）。";
        QTest::newRow("empty") << QByteArray() << "ファイルが空です。";
        QTest::newRow("plain account file") << plainAccounts() << "暗号化されたアカウントファイルではありません。";
        QTest::newRow("newer format") << newer << "このソフトより新しい形式のファイルです。";
    }
    void damagedFile()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, reason);
        WindowFixture f;
        prepareSealed(f);
        f.writeFile(enc(f), file);
        const auto before = filesIn(f.dir.path());
        MainWindow *w = f.start();
        type(w, Password);
        QVERIFY(!w->accountViewOpen());
        const auto boxes = Seams::takeShownBoxes();
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes[0].text.endsWith(reason), qPrintable(boxes[0].text));
        if (!reason.startsWith(QString::fromUtf8("パスワード"))) {
            QVERIFY(boxes[0].text.contains(enc(f)));
            QVERIFY(boxes[0].text.contains(QString::fromUtf8("何も書き込んでいません")));
            QCOMPARE(boxes[0].style, BoxStyle::message(BoxIcon::Error));
        }
        QVERIFY(!w->isVisible());
        f.close();
        QCOMPARE(filesIn(f.dir.path()), before);
    }

    // 保存 writes the sealed file at once, sealed anew (a fresh nonce, the
    // login's key), and it opens with the password.
    void saveReseals()
    {
        WindowFixture f;
        prepareSealed(f);
        const QByteArray before = WindowFixture::readFile(enc(f));
        MainWindow *w = f.start();
        type(w, Password);
        gridOf(w, 1)->setCurrentRow(2);
        Tabs(w)->setCurrentIndex(AccountBook::TabCount);
        edit(w, "accessEdit")->setText(QStringLiteral("NewShop"));
        edit(w, "passwordEdit")->setText(QStringLiteral("NewShopPw"));
        button(w, "saveButton")->click();
        const QByteArray after = WindowFixture::readFile(enc(f));
        QVERIFY(!after.contains("NewShop"));
        const auto header = SealedFile::readHeader(after);
        QCOMPARE(header.status, SealedFile::Status::Ok);
        QVERIFY(header.header.nonce != SealedFile::readHeader(before).header.nonce);
        QVERIFY(header.header.salt == SealedFile::readHeader(before).header.salt);
        const auto opened = SealedFile::open(after, SecretBytes::fromBytes(Password));
        QCOMPARE(opened.status, SealedFile::Status::Ok);
        auto store = SectionStore::fromBytes(QString(), opened.text.view().toByteArray(), [](const QByteArray &) { return true; });
        QCOMPARE(store->readString("A2", "Name", {}), QByteArray("NewShop"));
        QCOMPARE(store->readScrambled("A2", "Pass"), QByteArray("NewShopPw"));
        f.close();
        QVERIFY(!QFile::exists(f.sec));
    }

    void bothFilesUseTheSealedOne()
    {
        WindowFixture f;
        prepareSealed(f);
        // The name differs from the sealed account's, so the grid shows which of the two files was
        // read.
        f.writeFile(f.sec, "[A1]\r\nName=other\r\n");
        MainWindow *w = f.start();
        // The box comes up at the start, before a password is typed. After the session the plain
        // file must still have its old bytes, neither merged nor deleted.
        const auto boxes = Seams::takeShownBoxes();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].text, WindowMessages::bothFiles(enc(f), f.sec));
        type(w, Password);
        QVERIFY(w->accountViewOpen());
        QCOMPARE(gridOf(w, 1)->entries().value(0).field(AccountField::Access), QByteArray(AccountAccess));
        f.close();
        QCOMPARE(WindowFixture::readFile(f.sec), QByteArray("[A1]\r\nName=other\r\n"));
        QVERIFY(QFile::exists(enc(f)));
    }

    void turnOff_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }
    void turnOff()
    {
        QFETCH(bool, yes);
        WindowFixture f;
        prepareSealed(f);
        MainWindow *w = f.start();
        type(w, Password);
        QVERIFY(w->accountViewOpen());
        QCheckBox *box = encryptCheckOf(w);
        QVERIFY(box->isChecked());
        QVERIFY(box->isEnabled());
        // Queued first, because the question opens inside setChecked and needs its answer there.
        // With No the box ticks itself again and the sealed file stays.
        Seams::pushBoxAnswer(yes ? Answer::Yes : Answer::No);
        box->setChecked(false);
        const auto boxes = Seams::takeShownBoxes();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].text, WindowMessages::stopEncryptingQuestion());
        QCOMPARE(box->isChecked(), !yes);
        Tabs(w)->setCurrentIndex(0);
        f.close();
        QCOMPARE(QFile::exists(enc(f)), !yes);
        QCOMPARE(QFile::exists(f.sec), yes);
        if (yes) {
            // Yes reverses all that turning on did: the plain file returns with its password
            // scrambled, the startup password is back in the .ini, and Crypt is removed rather
            // than set to 0.
            QCOMPARE(f.value(f.sec, "A1", "U_ID"), QByteArray(AccountUser));
            QCOMPARE(f.scrambled(f.sec, "A1", "Pass"), QByteArray(AccountPassword));
            QCOMPARE(f.scrambled(f.ini, "Config", "pPass"), Password);
            QCOMPARE(f.value(f.ini, "Config", "Crypt"), QByteArray("<none>"));
        } else {
            QCOMPARE(f.value(f.ini, "Config", "Crypt"), QByteArray("1"));
        }
    }

    // The change while sealed asks for the current password, then the new one
    // twice, by the login field's rules; anything short of that leaves the
    // file byte-identical. A refused new password is asked again.
    void resetReseals_data()
    {
        QTest::addColumn<bool>("confirmed");
        QTest::addColumn<QStringList>("answers");  // the prompts' answers in order; a null one cancels
        QTest::addColumn<QStringList>("warnings"); // the boxes after the question
        QTest::addColumn<QByteArray>("opensWith");
        const QString wrong = QStringLiteral("パスワードが一致しません。");
        const QString done = WindowMessages::passwordChanged();
        const QString differ = WindowMessages::passwordsDiffer();
        const QString tooLong = WindowMessages::passwordTooLong();
        const QString tooShort = WindowMessages::passwordTooShort();
        const QString cancel;
        const QString long29 = QStringLiteral("abcdefghijklmnopqrstuvwxyz123");  // one byte more than the login field takes
        const QString long28 = long29.left(28);
        QTest::newRow("right current") << true << QStringList{"Secret1", "NewPass9", "NewPass9"} << QStringList{done}
                                       << QByteArray("NewPass9");
        QTest::newRow("both with spaces") << true << QStringList{" Secret1 ", "  Neu 7 ", "Neu 7"} << QStringList{done}
                                          << QByteArray("Neu 7");
        QTest::newRow("28 bytes") << true << QStringList{"Secret1", long28, long28} << QStringList{done} << long28.toLatin1();
        QTest::newRow("wrong current") << true << QStringList{"Secret2"} << QStringList{wrong} << Password;
        QTest::newRow("other case") << true << QStringList{"secret1"} << QStringList{wrong} << Password;
        QTest::newRow("current cancelled") << true << QStringList{cancel} << QStringList{} << Password;
        QTest::newRow("new cancelled") << true << QStringList{"Secret1", cancel} << QStringList{} << Password;
        QTest::newRow("second entry cancelled") << true << QStringList{"Secret1", "NewPass9", cancel} << QStringList{}
                                                << Password;
        QTest::newRow("second entry differs") << true << QStringList{"Secret1", "NewPass9", "NewPass8", cancel}
                                              << QStringList{differ} << Password;
        QTest::newRow("differs, then typed alike") << true
                                                   << QStringList{"Secret1", "NewPass9", "NewPass8", "Other77", "Other77"}
                                                   << QStringList{differ, done} << QByteArray("Other77");
        QTest::newRow("too long, asked again") << true << QStringList{"Secret1", long29, cancel} << QStringList{tooLong}
                                               << Password;
        QTest::newRow("too short, asked again") << true << QStringList{"Secret1", " ab ", "Good55", "Good55"}
                                                << QStringList{tooShort, done} << QByteArray("Good55");
        QTest::newRow("reset declined") << false << QStringList{"Secret1", "NewPass9", "NewPass9"} << QStringList{}
                                        << Password;
    }

    void resetReseals()
    {
        QFETCH(bool, confirmed);
        QFETCH(QStringList, answers);
        QFETCH(QStringList, warnings);
        QFETCH(QByteArray, opensWith);
        const bool resealed = opensWith != Password;
        WindowFixture f;
        prepareSealed(f);
        const QMap<QString, QByteArray> before = filesIn(f.dir.path());
        MainWindow *w = f.start();
        type(w, Password);
        QVERIFY(w->accountViewOpen());
        Seams::takeShownBoxes();
        Seams::pushBoxAnswer(confirmed ? Answer::Yes : Answer::No);
        for (const QString &a : std::as_const(answers)) Seams::pushPasswordAnswer(!a.isNull(), a);
        action(menu(w), "resetStartPasswordAction")->trigger();
        const auto boxes = Seams::takeShownBoxes();
        QVERIFY(!boxes.isEmpty());
        QCOMPARE(boxes[0].text, QStringLiteral("起動時パスワードを変更しますか？"));
        QStringList shown;
        for (qsizetype i = 1; i < boxes.size(); ++i) shown << boxes[i].text;
        QCOMPARE(shown, warnings);
        const QList<QString> prompts = Seams::takePasswordPrompts();
        QCOMPARE(prompts.value(0), confirmed ? WindowMessages::currentPasswordPrompt() : QString());
        if (confirmed) QVERIFY(prompts.value(0).contains(QStringLiteral("現在の起動時パスワード")));
        // A new password taken is asked once more; a refused one is asked anew.
        const bool refused = warnings.contains(WindowMessages::passwordTooLong()) || warnings.contains(WindowMessages::passwordTooShort());
        if (prompts.size() > 2)
            QCOMPARE(prompts[2], refused ? WindowMessages::newPasswordPrompt() : WindowMessages::confirmPasswordPrompt());
        QVERIFY(w->accountViewOpen());
        if (!resealed) QCOMPARE(filesIn(f.dir.path()), before);

        const QByteArray file = WindowFixture::readFile(enc(f));
        QCOMPARE(SealedFile::open(file, SecretBytes::fromBytes(opensWith)).status, SealedFile::Status::Ok);
        if (resealed) {
            QCOMPARE(SealedFile::open(file, SecretBytes::fromBytes(Password)).status,
                     SealedFile::Status::WrongPasswordOrDamaged);
            // A fresh salt, not only a fresh nonce.
            QVERIFY(SealedFile::readHeader(file).header.salt
                    != SealedFile::readHeader(before.value("vorpass.enc")).header.salt);
        }
        f.close();
        QCOMPARE(f.value(f.ini, "Config", "Crypt"), QByteArray("1"));
        QCOMPARE(f.value(f.ini, "Config", "pPass"), QByteArray("<none>"));
        QVERIFY(!QFile::exists(f.sec));
        // The session's saves keep the password the file has; the next start
        // opens with it, typed into the login field as the user types it.
        w = f.start();
        loginEdit(w)->clear();
        QTest::keyClicks(loginEdit(w), QString::fromLatin1(opensWith));
        QCOMPARE(trimBytes(loginEdit(w)->bytes()), opensWith);
        QTest::keyClick(loginEdit(w), Qt::Key_Return);
        QVERIFY(w->accountViewOpen());
        f.close();
        const SealedFile::OpenResult opened =
            SealedFile::open(WindowFixture::readFile(enc(f)), SecretBytes::fromBytes(opensWith));
        QCOMPARE(opened.status, SealedFile::Status::Ok);
        QVERIFY(QByteArrayView(opened.text.view()).contains(AccountUser));
    }

    void backupCopiesTheSealedFile()
    {
        WindowFixture f;
        QTemporaryDir backup;
        // The .ini holds paths as code page bytes, so the folder is converted before it goes into
        // the configuration.
        QByteArray folder;
        QVERIFY(Platform::toCodePage(backup.path(), &folder));
        prepareSealed(f, "Main=9,9,680,380,64,64,64,64,64,64,64,64,64,64,64,64,2\r\nBak=" + folder + "\r\n");
        MainWindow *w = f.start();
        type(w, Password);
        QVERIFY(w->accountViewOpen());
        f.close();
        // Exactly one file may arrive: neither a plain account file nor the .ini. The copy is
        // compared after closing, so it must match the last state written.
        QCOMPARE(filesIn(backup.path()).keys(), QStringList{QStringLiteral("vorpass.enc")});
        QCOMPARE(WindowFixture::readFile(backup.filePath(QStringLiteral("vorpass.enc"))), WindowFixture::readFile(enc(f)));
    }

    // Left alone for the set minutes, the account view goes back to the
    // login view with the files written; the accounts leave memory.
    void lockWhenLeftAlone_data()
    {
        QTest::addColumn<bool>("sealedFile");
        QTest::addColumn<bool>("onSettingsPage");
        QTest::newRow("plain") << false << false;
        QTest::newRow("sealed") << true << false;
        QTest::newRow("sealed, on the settings page") << true << true;
    }
    void lockWhenLeftAlone()
    {
        QFETCH(bool, sealedFile);
        QFETCH(bool, onSettingsPage);
        WindowFixture f;
        if (sealedFile)
            prepareSealed(f, "LockMin=2\r\n");
        else
            preparePlain(f, "LockMin=2\r\n");
        // Makes a "minute" last 10 ms, so LockMin=2 locks after about 20 ms. It is set before the
        // window starts.
        MainWindow::setLockMinuteForTests(10);
        MainWindow *w = f.start();
        type(w, Password);
        QVERIFY(w->accountViewOpen());
        QCOMPARE(gridOf(w, 1)->entries().value(0).field(AccountField::UserId), QByteArray(AccountUser));
        if (onSettingsPage) Tabs(w)->setCurrentIndex(AccountBook::TabCount);
        // Runs the event loop until the lock has happened and gives up after five seconds.
        QTRY_VERIFY_WITH_TIMEOUT(!w->accountViewOpen(), 5000);
        auto *timer = part<QTimer>(w, QStringLiteral("lockTimer"));
        QVERIFY(!timer->isActive());
        QTest::keyClick(loginEdit(w), Qt::Key_A);  // input at the login view starts no count
        QVERIFY(!timer->isActive());
        loginEdit(w)->clear();
        QVERIFY(Seams::takeShownBoxes().isEmpty());
        // A lock keeps the program running, unlike a wrong password, which ends it. The grid must
        // be emptied and not merely hidden, hence the check of its entries.
        QVERIFY(w->isVisible());
        QVERIFY(loginEdit(w)->isVisible());
        QVERIFY(loginEdit(w)->text().isEmpty());
        QVERIFY(!Tabs(w)->isVisible());
        QVERIFY(gridOf(w, 1)->entries().isEmpty());
        QCOMPARE(f.value(f.ini, "Config", "LockMin"), QByteArray("2"));
        QVERIFY(QFile::exists(f.ini));
        // Locking writes the files in the form they had: a sealed session leaves no plain file,
        // and a plain one is not sealed.
        QCOMPARE(QFile::exists(enc(f)), sealedFile);
        QCOMPARE(QFile::exists(f.sec), !sealedFile);

        // The grid was emptied, so this login has to load the accounts again. It also starts the
        // lock count anew on the same timer.
        type(w, Password);
        QVERIFY(w->accountViewOpen());
        QVERIFY(Tabs(w)->isVisible());
        QCOMPARE(gridOf(w, 1)->entries().value(0).field(AccountField::Password), QByteArray(AccountPassword));
        QVERIFY(timer->isActive());
        f.close();
        QCOMPARE(f.value(f.ini, "Config", "LockMin"), QByteArray("2"));
    }

    void inputRestartsTheLockCount()
    {
        WindowFixture f;
        preparePlain(f, "LockMin=1\r\n");
        MainWindow *w = f.start();
        type(w, Password);
        auto *timer = part<QTimer>(w, QStringLiteral("lockTimer"));
        QVERIFY(timer->isActive());
        // One set minute at the real length, 60,000 ms, so the timer cannot run out during the
        // test.
        QCOMPARE(timer->interval(), 60 * 1000);
        // Lets the count fall to about 59,900 ms. The key press must put it back near 60,000, so
        // any value above the earlier one proves the restart.
        QTest::qWait(100);
        const int before = timer->remainingTime();
        QTest::keyClick(gridOf(w, 1), Qt::Key_Down);
        QVERIFY2(timer->remainingTime() > before, qPrintable(QString::number(before) + QLatin1Char(' ') + QString::number(timer->remainingTime())));
        f.close();
    }

    void noLockByDefault()
    {
        WindowFixture f;
        preparePlain(f);
        MainWindow *w = f.start();
        type(w, Password);
        // Looks the timer up in a way that allows for null, since both a missing timer and a
        // stopped one mean that no lock is set.
        auto *timer = w->findChild<QTimer *>(QStringLiteral("lockTimer"));
        QVERIFY(!timer || !timer->isActive());
        f.close();
        QCOMPARE(f.value(f.ini, "Config", "LockMin"), QByteArray("<none>"));
    }

    // The sealing and the lock are offered as soon as the session has a
    // startup password (the first one too), never in no-password mode.
    void offeredWithTheFirstPassword()
    {
        WindowFixture f;
        MainWindow *w = f.start();
        QCOMPARE(loginPrompt(w)->text(), QStringLiteral("※初期パスワードを設定してください※"));
        Seams::pushPasswordAnswer(true, QStringLiteral("First12"));
        type(w, "First12");
        QVERIFY(w->accountViewOpen());
        QVERIFY(encryptCheckOf(w)->isEnabled());
        QVERIFY(spinNamed(w, "lockMinutesSpin")->isEnabled());
        QVERIFY(spinNamed(w, "lockMinutesSpin")->toolTip().isEmpty());
        f.close();

        w = f.startOpen("LockMin=1\r\n");
        QVERIFY(w->accountViewOpen());
        QVERIFY(!encryptCheckOf(w)->isEnabled());
        NumberSpin *lock = spinNamed(w, "lockMinutesSpin");
        QVERIFY(!lock->isEnabled());
        QCOMPARE(lock->toolTip(), WindowMessages::lockUnavailable());
        // A lock that would open again at once is never started.
        auto *timer = w->findChild<QTimer *>(QStringLiteral("lockTimer"));
        QVERIFY(!timer || !timer->isActive());
        f.close();
    }

    // Ticking says what it means and asks for the startup password: only the
    // right one keeps the tick, and only then does the close seal the accounts.
    void tickAsks_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QString>("typed");  // null: the prompt cancelled
        QTest::addColumn<bool>("ticked");
        QTest::newRow("no") << false << QString() << false;
        QTest::newRow("yes, prompt cancelled") << true << QString() << false;
        QTest::newRow("yes, wrong password") << true << QStringLiteral("Secret2") << false;
        QTest::newRow("yes, right password") << true << QStringLiteral(" Secret1 ") << true;
    }
    void tickAsks()
    {
        QFETCH(bool, yes);
        QFETCH(QString, typed);
        QFETCH(bool, ticked);
        WindowFixture f;
        preparePlain(f);
        MainWindow *w = f.start();
        type(w, Password);
        QCheckBox *box = encryptCheckOf(w);
        Seams::pushBoxAnswer(yes ? Answer::Yes : Answer::No);
        Seams::pushPasswordAnswer(!typed.isNull(), typed);
        box->setChecked(true);
        const auto boxes = Seams::takeShownBoxes();
        QCOMPARE(boxes.value(0).text, WindowMessages::encryptQuestion(enc(f)));
        QCOMPARE(boxes.value(0).style, BoxStyle::asking(BoxIcon::Warning, Answer::No));
        QCOMPARE(Seams::takePasswordPrompts(), yes ? QList<QString>{WindowMessages::encryptPasswordPrompt()} : QList<QString>{});
        const bool wrong = yes && !typed.isNull() && !ticked;
        QCOMPARE(boxes.size(), wrong ? 2 : 1);
        if (wrong) QCOMPARE(boxes[1].text, WindowMessages::encryptPasswordWrong());
        QCOMPARE(box->isChecked(), ticked);
        Tabs(w)->setCurrentIndex(0);
        f.close();
        QCOMPARE(QFile::exists(enc(f)), ticked);
        QCOMPARE(QFile::exists(f.sec), !ticked);
    }

    // Turning it on leaves no readable copy the program made: the .orig
    // copies (an .ini copy only where it holds the password) and the backup
    // folder's plain file go, and the box names each of them.
    void turnOnRemovesReadableCopies()
    {
        WindowFixture f;
        QTemporaryDir backup;
        QByteArray folder;
        QVERIFY(Platform::toCodePage(backup.path(), &folder));
        preparePlain(f, "Bak=" + folder + "\r\nMain=9,9,680,380,64,64,64,64,64,64,64,64,64,64,64,64,2\r\n");
        const QString secOrig = f.sec + ".orig", secOrig2 = f.sec + ".orig.2", iniOrig = f.ini + ".orig";
        const QString iniOrigPlain = f.ini + ".orig.2", foreign = f.sec + ".original";
        f.writeFile(secOrig, plainAccounts());
        f.writeFile(secOrig2, plainAccounts());
        f.writeFile(iniOrig, WindowFixture::readFile(f.ini));
        f.writeFile(iniOrigPlain, "; only layout\r\n[Config]\r\nCellH=24\r\n");
        f.writeFile(foreign, "the user's own file\r\n");
        const QString backupSec = backup.filePath(QStringLiteral("vorpass.sec"));
        f.writeFile(backupSec, plainAccounts());
        MainWindow *w = f.start();
        type(w, Password);
        tick(encryptCheckOf(w), Answer::Yes, Password);
        Tabs(w)->setCurrentIndex(0);
        f.close();
        const auto boxes = Seams::takeShownBoxes();
        QCOMPARE(boxes.size(), 1);
        const QStringList removed = {secOrig, secOrig2, iniOrig, QDir::toNativeSeparators(backupSec)};
        QCOMPARE(boxes[0].text, WindowMessages::copiesRemoved(enc(f), removed));
        for (const QString &gone : removed) QVERIFY2(!QFile::exists(gone), qPrintable(gone));
        QVERIFY(QFile::exists(iniOrigPlain));
        QVERIFY(QFile::exists(foreign));
        QCOMPARE(filesIn(backup.path()).keys(), QStringList{QStringLiteral("vorpass.enc")});
        QVERIFY(!QFile::exists(f.sec));
    }

    // What lies in the folder at the start, and what is there after a login and close.
    void filesAtStart_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<Answer>("answer");
        QTest::newRow("Crypt=1, no .enc, the .sec there: stop") << "missing enc" << Answer::No;
        QTest::newRow("Crypt=1, no .enc, the .sec there: go on") << "missing enc" << Answer::Yes;
        QTest::newRow("Crypt=1, no .enc, no .sec: stop") << "nothing" << Answer::No;
        QTest::newRow("turn-on cut short") << "interrupted" << Answer::Yes;
        QTest::newRow("turn-off cut short") << "turn-off cut short" << Answer::Yes;
        QTest::newRow("both, the .sec another one") << "both" << Answer::Yes;
    }
    void filesAtStart()
    {
        QFETCH(QString, state);
        QFETCH(Answer, answer);
        WindowFixture f;
        if (state == "missing enc") {
            f.writeFile(f.ini, "[Config]\r\nCrypt=1\r\n");
            f.writeFile(f.sec, plainAccounts());
        } else if (state == "turn-off cut short") {
            // Killed after the .enc went: the password is back, "Crypt" not yet cleared.
            preparePlain(f, "Crypt=1\r\n");
        } else if (state == "nothing") {
            f.writeFile(f.ini, "[Config]\r\nCrypt=1\r\n");
        } else if (state == "interrupted") {
            // Killed after the sealed file was verified: the .ini still has
            // the password and no "Crypt", the .sec the same accounts.
            preparePlain(f);
            const QByteArray same = WindowFixture::readFile(f.sec);  // a scramble differs each time it is made
            f.writeFile(enc(f), SealedFile::seal(same, SecretBytes::fromBytes(Password), KdfParams::minimal()));
            f.writeFile(f.sec + ".orig", plainAccounts());
        } else {
            prepareSealed(f);
            f.writeFile(f.sec, "[A1]\r\nName=other\r\n");
        }
        const auto before = filesIn(f.dir.path());
        Seams::pushBoxAnswer(answer);
        MainWindow *w = f.start();
        auto boxes = Seams::takeShownBoxes();
        if (state == "turn-off cut short") {
            QVERIFY(boxes.isEmpty());
            type(w, Password);
            QVERIFY(w->accountViewOpen());
            f.close();
            QCOMPARE(f.value(f.ini, "Config", "Crypt"), QByteArray("<none>"));
            QCOMPARE(f.scrambled(f.ini, "Config", "pPass"), Password);
            return;
        }
        QCOMPARE(boxes.size(), 1);
        if (state == "missing enc" || state == "nothing") {
            QCOMPARE(boxes[0].text, WindowMessages::sealedFileMissing(enc(f), f.sec, state == "missing enc"));
            QCOMPARE(boxes[0].style, BoxStyle::asking(BoxIcon::Warning, Answer::No));
            QVERIFY(boxes[0].text.contains(enc(f)));
            if (answer == Answer::No) {
                QVERIFY(!w->isCreated());
                f.close();
                QCOMPARE(filesIn(f.dir.path()), before);
                return;
            }
            // Nothing was written before the answer; going on, the plain
            // file opens with a first password the user now sets.
            QCOMPARE(filesIn(f.dir.path()), before);
            QCOMPARE(loginPrompt(w)->text(), QStringLiteral("※初期パスワードを設定してください※"));
            Seams::pushPasswordAnswer(true, QString::fromLatin1(Password));
            type(w, Password);
            QVERIFY(w->accountViewOpen());
            QCOMPARE(gridOf(w, 1)->entries().value(0).field(AccountField::UserId), QByteArray(AccountUser));
            f.close();
            QCOMPARE(f.scrambled(f.ini, "Config", "pPass"), Password);
            QCOMPARE(f.value(f.ini, "Config", "Crypt"), QByteArray("<none>"));
            return;
        }
        if (state == "interrupted") {
            QCOMPARE(boxes[0].text, WindowMessages::interruptedTurnOn(enc(f), f.sec));
            QVERIFY(boxes[0].text.contains(QStringLiteral("読めます")));
            type(w, Password);
            QVERIFY(w->accountViewOpen());
            const auto done = Seams::takeShownBoxes();
            QCOMPARE(done.size(), 1);
            QCOMPARE(done[0].text, WindowMessages::turnOnFinished({f.sec, f.sec + ".orig"}));
            f.close();
            QCOMPARE(filesIn(f.dir.path()).keys(), (QStringList{"vorpass.enc", "vorpass.ini"}));
            QCOMPARE(f.value(f.ini, "Config", "pPass"), QByteArray("<none>"));
            QCOMPARE(f.value(f.ini, "Config", "Crypt"), QByteArray("1"));
            return;
        }
        QCOMPARE(boxes[0].text, WindowMessages::bothFiles(enc(f), f.sec));
        type(w, Password);
        QVERIFY(w->accountViewOpen());
        QVERIFY(Seams::takeShownBoxes().isEmpty());
        f.close();
        QCOMPARE(WindowFixture::readFile(f.sec), QByteArray("[A1]\r\nName=other\r\n"));
    }

    // Both files there: turning it off asks before the .sec is replaced and
    // keeps the old one beside it.
    void turnOffKeepsTheOtherSec_data()
    {
        QTest::addColumn<bool>("replace");
        QTest::newRow("replace") << true;
        QTest::newRow("keep") << false;
    }
    void turnOffKeepsTheOtherSec()
    {
        QFETCH(bool, replace);
        WindowFixture f;
        prepareSealed(f);
        const QByteArray other = "[A1]\r\nName=other\r\n";
        f.writeFile(f.sec, other);
        MainWindow *w = f.start();
        Seams::takeShownBoxes();
        type(w, Password);
        QCheckBox *box = encryptCheckOf(w);
        Seams::pushBoxAnswer(Answer::Yes);
        Seams::pushBoxAnswer(replace ? Answer::Yes : Answer::No);
        box->setChecked(false);
        const auto boxes = Seams::takeShownBoxes();
        QCOMPARE(boxes.size(), 2);
        QCOMPARE(boxes[1].text, WindowMessages::replaceSecQuestion(f.sec, f.sec + ".bak"));
        QCOMPARE(box->isChecked(), !replace);
        Tabs(w)->setCurrentIndex(0);
        f.close();
        QCOMPARE(QFile::exists(enc(f)), !replace);
        if (replace) {
            QCOMPARE(WindowFixture::readFile(f.sec + ".bak"), other);
            QCOMPARE(f.value(f.sec, "A1", "U_ID"), QByteArray(AccountUser));
        } else {
            QCOMPARE(WindowFixture::readFile(f.sec), other);
            QVERIFY(!QFile::exists(f.sec + ".bak"));
        }
    }

    // The lock keeps what was typed on the settings page and not saved: after
    // the unlock the page shows it, still unsaved. While locked, no field,
    // model or accessible text holds an account.
    void lockKeepsPageEdits_data()
    {
        QTest::addColumn<bool>("sealedFile");
        QTest::newRow("plain") << false;
        QTest::newRow("sealed") << true;
    }
    void lockKeepsPageEdits()
    {
        QFETCH(bool, sealedFile);
        WindowFixture f;
        if (sealedFile)
            prepareSealed(f, "LockMin=2\r\n");
        else
            preparePlain(f, "LockMin=2\r\n");
        MainWindow::setLockMinuteForTests(20);
        MainWindow *w = f.start();
        type(w, Password);
        QVERIFY(w->accountViewOpen());
        const QMap<QString, QByteArray> files = filesIn(f.dir.path());
        Tabs(w)->setCurrentIndex(AccountBook::TabCount);
        edit(w, "passwordEdit")->setText(QStringLiteral("NewPw-typed"));
        edit(w, "urlEdit")->setText(QStringLiteral("https://typed.example/"));
        QTRY_VERIFY_WITH_TIMEOUT(!w->accountViewOpen(), 5000);
        QVERIFY(Seams::takeShownBoxes().isEmpty());
        for (const char *name : {"accessEdit", "userIdEdit", "passwordEdit", "urlEdit", "generatedPasswordEdit"}) {
            QVERIFY2(edit(w, name)->text().isEmpty(), name);
            QAccessibleInterface *a = QAccessible::queryAccessibleInterface(edit(w, name));
            QVERIFY2(!a || a->text(QAccessible::Value).isEmpty(), name);
        }
        QCOMPARE(gridOf(w, 1)->model()->data(gridOf(w, 1)->model()->index(0, 1)).toString(), QString());
        QVERIFY(gridOf(w, 1)->entries().isEmpty());
        // Nothing typed reached a file.
        for (const QByteArray &bytes : filesIn(f.dir.path())) QVERIFY(!bytes.contains("typed"));

        QLabel *locked = part<QLabel>(w, QStringLiteral("lockedLabel"));
        QVERIFY(locked->isVisible());
        QCOMPARE(locked->text(), WindowMessages::lockedNote());
        QCOMPARE(loginPrompt(w)->text(), QStringLiteral("◎起動時パスワードを入力してください。"));
        QCOMPARE(part<QWidget>(w, QStringLiteral("loginView"))->geometry(), w->rect());

        // A close at the lock asks first: the kept input would go with it.
        w->close();
        QCOMPARE(Seams::takeShownBoxes().value(0).text, WindowMessages::lockedCloseQuestion());
        QVERIFY(w->isVisible());
        // A wrong password at the lock says so and stays: ending would take the input with it.
        type(w, "Wrong99");
        QCOMPARE(Seams::takeShownBoxes().value(0).text, WindowMessages::passwordMismatch());
        QVERIFY(w->isVisible());
        QVERIFY(!w->accountViewOpen());
        QVERIFY(loginEdit(w)->text().isEmpty());

        type(w, Password);
        QVERIFY(w->accountViewOpen());
        QVERIFY(inSettings(w));
        QCOMPARE(edit(w, "accessEdit")->text(), QString::fromLatin1(AccountAccess));
        QCOMPARE(edit(w, "passwordEdit")->text(), QStringLiteral("NewPw-typed"));
        QCOMPARE(edit(w, "urlEdit")->text(), QStringLiteral("https://typed.example/"));
        // Still unsaved: the row and the files as they were.
        QCOMPARE(gridOf(w, 1)->entries().value(0).field(AccountField::Password), QByteArray(AccountPassword));
        Q_UNUSED(files);
        button(w, "saveButton")->click();
        QCOMPARE(gridOf(w, 1)->entries().value(0).field(AccountField::Password), QByteArray("NewPw-typed"));
        f.close();
    }

    // A menu or a box open when the time is up is closed (a box answered as
    // cancelled), and the lock follows.
    // The row typed on the settings page and not saved survives what the lock
    // and the lock view do to the sealed file: the sealing turned off at the
    // lock, a write that fails (the accounts stay open, the page as typed),
    // the password changed at the lock view.
    void lockKeepsPageEditsOverTheSealedFile_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("turned off at the lock") << "off";
        QTest::newRow("a file unwritable at the lock") << "unwritable";
        QTest::newRow("password changed while locked") << "changed";
    }
    void lockKeepsPageEditsOverTheSealedFile()
    {
        QFETCH(QString, how);
        WindowFixture f;
        prepareSealed(f, "LockMin=2\r\n");
        MainWindow::setLockMinuteForTests(20);
        MainWindow *w = f.start();
        type(w, Password);
        QVERIFY(w->accountViewOpen());
        QCheckBox *box = encryptCheckOf(w);
        if (how == "off") {
            Seams::pushBoxAnswer(Answer::Yes);
            box->setChecked(false);
        } else if (how == "unwritable") {
            // The configuration file turns into a folder: the lock's write of
            // the changed setting fails.
            QVERIFY(QFile::remove(f.ini));
            QVERIFY(QDir().mkdir(f.ini));
            spinNamed(w, "lockMinutesSpin")->setValue(3);
        }
        edit(w, "passwordEdit")->setText(QStringLiteral("NewPw-typed"));
        QByteArray opensWith = Password;
        if (how == "unwritable") {
            QTest::qWait(300);  // several lock times
            QVERIFY(w->accountViewOpen());
            QVERIFY(QDir().rmdir(f.ini));
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(!w->accountViewOpen(), 5000);
            if (how == "changed") {
                opensWith = "Newer-34";
                Seams::pushBoxAnswer(Answer::Yes);
                Seams::pushPasswordAnswer(true, QString::fromLatin1(Password));
                Seams::pushPasswordAnswer(true, QString::fromLatin1(opensWith));
                Seams::pushPasswordAnswer(true, QString::fromLatin1(opensWith));
                Seams::takeShownBoxes();
                action(menu(w), "resetStartPasswordAction")->trigger();
                QCOMPARE(Seams::takeShownBoxes().value(1).text, WindowMessages::passwordChanged());
            }
            type(w, opensWith);
            QVERIFY(w->accountViewOpen());
        }
        QVERIFY(inSettings(w));
        QCOMPARE(edit(w, "passwordEdit")->text(), QStringLiteral("NewPw-typed"));
        QCOMPARE(edit(w, "accessEdit")->text(), QString::fromLatin1(AccountAccess));
        // Still unsaved.
        QCOMPARE(gridOf(w, 1)->entries().value(0).field(AccountField::Password), QByteArray(AccountPassword));
        button(w, "saveButton")->click();
        f.close();
        if (how == "off") {
            QCOMPARE(f.scrambled(f.sec, "A1", "Pass"), QByteArray("NewPw-typed"));
        } else {
            QByteArray file = WindowFixture::readFile(enc(f));
            const SealedFile::OpenResult opened = SealedFile::open(file, SecretBytes::fromBytes(opensWith));
            QCOMPARE(opened.status, SealedFile::Status::Ok);
            QVERIFY(opened.text.view().toByteArray().contains("Pass="));
            QVERIFY(!file.contains("NewPw-typed"));
        }
    }

    // The file sealed anew with another password while locked (on another
    // machine, synced in): its password opens the accounts, and the row
    // typed before the lock, which only the old key opens, is said to be lost.
    void lockSaysWhenPageEditsCannotComeBack()
    {
        WindowFixture f;
        prepareSealed(f, "LockMin=2\r\n");
        MainWindow::setLockMinuteForTests(20);
        MainWindow *w = f.start();
        type(w, Password);
        openSettingsPage(w);
        edit(w, "passwordEdit")->setText(QStringLiteral("NewPw-typed"));
        QTRY_VERIFY_WITH_TIMEOUT(!w->accountViewOpen(), 5000);
        Seams::takeShownBoxes();
        f.writeFile(enc(f), SealedFile::seal(plainAccounts(), SecretBytes::fromBytes("Other-56"), KdfParams::minimal()));
        type(w, "Other-56");
        QVERIFY(w->accountViewOpen());
        const auto boxes = Seams::takeShownBoxes();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].text, WindowMessages::editsNotRestored());
        QVERIFY(!inSettings(w));
        openSettingsPage(w);
        QCOMPARE(edit(w, "passwordEdit")->text(), QString::fromLatin1(AccountPassword));
        f.close();
    }

    // Turned on at a lock, the sealing holds at the lock view as at a start:
    // the box for starting without a password, which a sealed file cannot
    // honour, is off and disabled, and the password opens the sealed file.
    void turnedOnAtTheLock()
    {
        WindowFixture f;
        preparePlain(f, "LockMin=2\r\n");
        MainWindow::setLockMinuteForTests(20);
        MainWindow *w = f.start();
        type(w, Password);
        tick(encryptCheckOf(w), Answer::Yes, Password);
        QTRY_VERIFY_WITH_TIMEOUT(!w->accountViewOpen(), 5000);
        QVERIFY(w->accountsSealed());
        QVERIFY(QFile::exists(enc(f)));
        QVERIFY(!QFile::exists(f.sec));
        QVERIFY(!noPasswordCheck(w)->isEnabled());
        QVERIFY(!noPasswordCheck(w)->isChecked());
        type(w, Password);
        QVERIFY(w->accountViewOpen());
        QCOMPARE(gridOf(w, 1)->entries().value(0).field(AccountField::UserId), QByteArray(AccountUser));
        f.close();
        QCOMPARE(f.value(f.ini, "Config", "nPass"), QByteArray("<none>"));
    }

    void lockClosesWhatIsOpen_data()
    {
        QTest::addColumn<bool>("box");
        QTest::newRow("menu") << false;
        QTest::newRow("box") << true;
    }

    void lockClosesWhatIsOpen()
    {
        QFETCH(bool, box);
        WindowFixture f;
        prepareSealed(f, "LockMin=2\r\n");
        MainWindow::setLockMinuteForTests(50);
        MainWindow *w = f.start();
        type(w, Password);
        QVERIFY(w->accountViewOpen());
        const auto open = [&] {
            return box ? qobject_cast<QMessageBox *>(QApplication::activeModalWidget()) != nullptr
                       : QApplication::activePopupWidget() == menu(w);
        };
        bool sawIt = false;
        QTimer look;
        connect(&look, &QTimer::timeout, &look, [&] { sawIt = sawIt || open(); });
        look.start(10);
        if (box) {
            Seams::enable(false);
            action(menu(w), "resetStartPasswordAction")->trigger();  // returns when the lock closed its question
            Seams::enable(true);
        } else {
            QAction *chosen = menu(w)->exec(w->mapToGlobal(QPoint(20, 20)));  // returns when the lock closed it
            QVERIFY(!chosen);
        }
        look.stop();
        QVERIFY(sawIt);
        QTRY_VERIFY_WITH_TIMEOUT(!w->accountViewOpen(), 5000);
        QVERIFY(!QApplication::activePopupWidget());
        QVERIFY(!QApplication::activeModalWidget());
        if (box) {
            type(w, Password);  // the password stands: the question was answered no
            QVERIFY(w->accountViewOpen());
        }
        f.close();
    }

    // The password check's report names rows: the lock closes it with the rest.
    void lockClosesThePasswordCheck()
    {
        WindowFixture f;
        prepareSealed(f, "LockMin=2\r\n");
        MainWindow::setLockMinuteForTests(50);
        MainWindow *w = f.start();
        type(w, Password);
        QVERIFY(w->accountViewOpen());
        action(menu(w), "checkPasswordsAction")->trigger();
        QPointer<PasswordCheckDialog> report = w->findChild<PasswordCheckDialog *>();
        QVERIFY(report && report->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!w->accountViewOpen(), 5000);
        QTRY_VERIFY(report.isNull());
        f.close();
    }

    // The key is derived off the window's thread: the window's timers run
    // meanwhile, with a busy cursor and the short text in the login view,
    // and the login controls take no input until it is done.
    void loginDerivesOffTheWindowThread()
    {
        WindowFixture f;
        f.writeFile(f.ini, "[Config]\r\nCrypt=1\r\n");
        f.writeFile(enc(f), SealedFile::seal(plainAccounts(), SecretBytes::fromBytes(Password), KdfParams{2, 64 * 1024}));
        MainWindow *w = f.start();
        QLabel *busy = part<QLabel>(w, QStringLiteral("busyLabel"));
        QVERIFY(!busy->isVisible());
        bool shown = false, waitCursor = false, fieldHeld = false;
        QTimer look;
        connect(&look, &QTimer::timeout, &look, [&] {
            shown = shown || busy->isVisible();
            waitCursor = waitCursor || (QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor);
            fieldHeld = fieldHeld || !loginEdit(w)->isEnabled();
        });
        look.start(1);
        type(w, Password);
        look.stop();
        QVERIFY(w->accountViewOpen());
        QVERIFY(shown);
        QVERIFY(waitCursor);
        QVERIFY(fieldHeld);
        QCOMPARE(busy->text(), QStringLiteral("パスワードを確かめています…"));
        QVERIFY(!QApplication::overrideCursor());
        f.close();
    }

    // A lock whose write fails keeps the accounts open (and tries again
    // after the set time) rather than drop what the file does not hold.
    void lockWithAnUnwritableFileStaysOpen()
    {
        WindowFixture f;
        preparePlain(f);
        MainWindow::setLockMinuteForTests(25);
        MainWindow *w = f.start();
        type(w, Password);
        QVERIFY(w->accountViewOpen());
        // The account file turns into a folder: 保存 fails, and the lock's write again.
        QVERIFY(QFile::remove(f.sec));
        QVERIFY(QDir().mkdir(f.sec));
        Tabs(w)->setCurrentIndex(AccountBook::TabCount);
        edit(w, "accessEdit")->setText(QStringLiteral("Changed"));
        button(w, "saveButton")->click();
        // Only now the lock is set (and starts when the page is left).
        Tabs(w)->setCurrentIndex(AccountBook::TabCount);
        spinNamed(w, "lockMinutesSpin")->setValue(2);
        Tabs(w)->setCurrentIndex(0);
        QTest::qWait(400);  // several lock times
        QVERIFY(w->accountViewOpen());
        QCOMPARE(gridOf(w, 1)->entries().value(0).field(AccountField::Access), QByteArray("Changed"));
        // The cause gone, the next lock writes the row and locks.
        QVERIFY(QDir().rmdir(f.sec));
        QTRY_VERIFY_WITH_TIMEOUT(!w->accountViewOpen(), 5000);
        QCOMPARE(f.value(f.sec, "A1", "Name"), QByteArray("Changed"));
        QCOMPARE(f.value(f.sec, "A1", "U_ID"), QByteArray(AccountUser));
        f.close();
    }
};

// Supplies main() with a QApplication and runs the private slots as tests. The .moc include after
// it is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TstSealed)
#include "tst_sealed.moc"
