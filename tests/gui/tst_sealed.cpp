// The accounts sealed with the startup password: turning it on and off from
// the settings page, the login against the sealed file, damaged files, both
// files at once, and the backup.
#include <QDir>
#include <QDirIterator>
#include <QTimer>

#include "Fixture.h"
#include "SealedFile.h"
#include "WindowMessages.h"

using namespace Dialogs;

namespace {

const QByteArray Password = "Secret1";
// Texts that must never stand in a file once the accounts are sealed.
const char *const AccountAccess = "BankOfTokyo";
const char *const AccountUser = "yamadaTaro";
const char *const AccountPassword = "Pw4Yamada!";
const char *const AccountUrl = "https://bank.example/login";

QString enc(const WindowFixture &f) { return f.dir.filePath(QStringLiteral("vorpass.enc")); }

// The plain account file with one account in the first tab, as the program writes it.
QByteArray plainAccounts()
{
    auto store = SectionStore::fromBytes(QString(), QByteArray(), [](const QByteArray &) {});
    store->writeString("A1", "Name", AccountAccess);
    store->writeString("A1", "U_ID", AccountUser);
    store->writeScrambled("A1", "Pass", AccountPassword);
    store->writeString("A1", "URL", AccountUrl);
    return store->buildText();
}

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
        loginEdit(w)->setText(QString::fromLatin1(text));
        QTest::keyClick(loginEdit(w), Qt::Key_Return);
    }

    // The .ini with the startup password and the plain account file.
    static void preparePlain(WindowFixture &f, const QByteArray &extraConfig = {})
    {
        {
            auto store = SectionStore::create(f.ini);
            store->writeScrambled("Config", "pPass", Password);
        }
        if (!extraConfig.isEmpty()) f.writeFile(f.ini, WindowFixture::readFile(f.ini) + extraConfig);
        f.writeFile(f.sec, plainAccounts());
    }

    // The .ini with the setting on and the sealed account file.
    static void prepareSealed(WindowFixture &f, const QByteArray &extraConfig = {})
    {
        f.writeFile(f.ini, "[Config]\r\nCrypt=1\r\n" + extraConfig);
        f.writeFile(enc(f), SealedFile::seal(plainAccounts(), SecretBytes::fromBytes(Password), KdfParams::minimal()));
    }

    static QCheckBox *encryptCheckOf(MainWindow *w)
    {
        Tabs(w)->setCurrentIndex(AccountBook::TabCount);
        return check(w, "encryptCheck");
    }

private slots:
    void initTestCase() { MainWindow::setKdfParamsForTests(KdfParams::minimal()); }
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
        box->setChecked(true);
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
        auto store = SectionStore::fromBytes(QString(), opened.text.view().toByteArray(), [](const QByteArray &) {});
        QCOMPARE(store->readString("A2", "Name", {}), QByteArray("NewShop"));
        QCOMPARE(store->readScrambled("A2", "Pass"), QByteArray("NewShopPw"));
        f.close();
        QVERIFY(!QFile::exists(f.sec));
    }

    void bothFilesUseTheSealedOne()
    {
        WindowFixture f;
        prepareSealed(f);
        f.writeFile(f.sec, "[A1]\r\nName=other\r\n");
        MainWindow *w = f.start();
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
            QCOMPARE(f.value(f.sec, "A1", "U_ID"), QByteArray(AccountUser));
            QCOMPARE(f.scrambled(f.sec, "A1", "Pass"), QByteArray(AccountPassword));
            QCOMPARE(f.scrambled(f.ini, "Config", "pPass"), Password);
            QCOMPARE(f.value(f.ini, "Config", "Crypt"), QByteArray("<none>"));
        } else {
            QCOMPARE(f.value(f.ini, "Config", "Crypt"), QByteArray("1"));
        }
    }

    // The reset while sealed asks for the current password, then a new one,
    // and seals the file anew; anything short of that leaves it byte-identical.
    void resetReseals_data()
    {
        QTest::addColumn<bool>("confirmed");
        QTest::addColumn<QString>("current");  // null: the prompt cancelled
        QTest::addColumn<QString>("fresh");
        QTest::addColumn<QString>("box");      // the last box shown
        QTest::addColumn<QByteArray>("opensWith");
        const QString wrong = QStringLiteral("パスワードが一致しません。");
        const QString done = WindowMessages::passwordChanged();
        QTest::newRow("right current") << true << "Secret1" << "NewPass9" << done << QByteArray("NewPass9");
        QTest::newRow("both with spaces") << true << " Secret1 " << "  Neu 7 " << done << QByteArray("Neu 7");
        QTest::newRow("wrong current") << true << "Secret2" << "NewPass9" << wrong << Password;
        QTest::newRow("other case") << true << "secret1" << "NewPass9" << wrong << Password;
        QTest::newRow("current cancelled") << true << QString() << "NewPass9" << QString() << Password;
        QTest::newRow("new cancelled") << true << "Secret1" << QString() << QString() << Password;
        QTest::newRow("new too short") << true << "Secret1" << " ab "
                                       << QStringLiteral("パスワードを３字以上入力してください。") << Password;
        QTest::newRow("reset declined") << false << "Secret1" << "NewPass9" << QString() << Password;
    }

    void resetReseals()
    {
        QFETCH(bool, confirmed);
        QFETCH(QString, current);
        QFETCH(QString, fresh);
        QFETCH(QString, box);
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
        Seams::pushPasswordAnswer(!current.isNull(), current);
        Seams::pushPasswordAnswer(!fresh.isNull(), fresh);
        action(menu(w), "resetStartPasswordAction")->trigger();
        const auto boxes = Seams::takeShownBoxes();
        QVERIFY(!boxes.isEmpty());  // the question
        QCOMPARE(boxes.size() > 1 ? boxes.last().text : QString(), box);
        const QList<QString> prompts = Seams::takePasswordPrompts();
        QCOMPARE(prompts.value(0), confirmed ? WindowMessages::currentPasswordPrompt() : QString());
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
        // The session's saves keep the password the file has; the next start opens with it.
        w = f.start();
        type(w, opensWith);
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
        QByteArray folder;
        QVERIFY(Platform::toCodePage(backup.path(), &folder));
        prepareSealed(f, "Main=9,9,680,380,64,64,64,64,64,64,64,64,64,64,64,64,2\r\nBak=" + folder + "\r\n");
        MainWindow *w = f.start();
        type(w, Password);
        QVERIFY(w->accountViewOpen());
        f.close();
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
        MainWindow::setLockMinuteForTests(10);
        MainWindow *w = f.start();
        type(w, Password);
        QVERIFY(w->accountViewOpen());
        QCOMPARE(gridOf(w, 1)->entries().value(0).field(AccountField::UserId), QByteArray(AccountUser));
        if (onSettingsPage) Tabs(w)->setCurrentIndex(AccountBook::TabCount);
        QTRY_VERIFY_WITH_TIMEOUT(!w->accountViewOpen(), 5000);
        auto *timer = part<QTimer>(w, QStringLiteral("lockTimer"));
        QVERIFY(!timer->isActive());
        QTest::keyClick(loginEdit(w), Qt::Key_A);  // input at the login view starts no count
        QVERIFY(!timer->isActive());
        loginEdit(w)->clear();
        QVERIFY(Seams::takeShownBoxes().isEmpty());
        QVERIFY(w->isVisible());
        QVERIFY(loginEdit(w)->isVisible());
        QVERIFY(loginEdit(w)->text().isEmpty());
        QVERIFY(!Tabs(w)->isVisible());
        QVERIFY(gridOf(w, 1)->entries().isEmpty());
        QCOMPARE(f.value(f.ini, "Config", "LockMin"), QByteArray("2"));
        QVERIFY(QFile::exists(f.ini));
        QCOMPARE(QFile::exists(enc(f)), sealedFile);
        QCOMPARE(QFile::exists(f.sec), !sealedFile);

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
        QCOMPARE(timer->interval(), 60 * 1000);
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
        auto *timer = w->findChild<QTimer *>(QStringLiteral("lockTimer"));
        QVERIFY(!timer || !timer->isActive());
        f.close();
        QCOMPARE(f.value(f.ini, "Config", "LockMin"), QByteArray("<none>"));
    }
};

QTEST_MAIN(TstSealed)
#include "tst_sealed.moc"
