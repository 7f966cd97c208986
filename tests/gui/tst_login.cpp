// The startup password gate, the no-password mode, the reset and closing
// from the login view.
#include <QCheckBox>
#include <QLabel>
#include <QTabWidget>

#include "Fixture.h"

using namespace Platform;

class TstLogin : public QObject {
    Q_OBJECT

    static void StorePassword(TWindowFixture &f, const QByteArray &password)
    {
        auto store = SectionStore::Create(f.Ini);
        store->WriteScrambled("Config", "pPass", password);
    }

    // Both files before the start, with the password "Secret1" stored.
    struct Before {
        QByteArray Ini, Sec;
    };
    static Before PrepareStoredPassword(TWindowFixture &f, const QByteArray &sec)
    {
        StorePassword(f, "Secret1");
        f.WriteFile(f.Sec, sec);
        return {TWindowFixture::ReadFile(f.Ini), TWindowFixture::ReadFile(f.Sec)};
    }

    static void Type(MainWindow *w, const QString &text)
    {
        LoginEdit(w)->setText(text);
        QTest::keyClick(LoginEdit(w), Qt::Key_Return);
    }

private slots:
    void firstPasswordIsAskedForAndStoredTrimmed()
    {
        TWindowFixture f;
        MainWindow *w = f.Start();
        QCOMPARE(LoginPrompt(w)->text(), QString::fromUtf8("※初期パスワードを設定してください※"));
        QCOMPARE(LoginEdit(w)->echoMode(), QLineEdit::Normal);

        Type(w, QStringLiteral("ab"));
        auto boxes = Seams::TakeShownBoxes();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].Text, QString::fromUtf8("パスワードを３字以上入力してください。"));
        QCOMPARE(boxes[0].Caption, QStringLiteral("VorPass Ver1.8"));
        QCOMPARE(boxes[0].Flags, unsigned(MB_ICONWARNING));
        QVERIFY(!w->accountViewOpen());

        Type(w, QStringLiteral(" abc "));
        QVERIFY(w->accountViewOpen());
        QVERIFY(Tabs(w)->isVisible());
        // The first password reaches the file with the close, not before.
        QVERIFY(!QFile::exists(f.Ini));
        f.Close();
        QCOMPARE(f.Scrambled(f.Ini, "Config", "pPass"), QByteArray("abc"));
        QVERIFY(!TWindowFixture::ReadFile(f.Ini).contains("abc"));
    }

    void storedPassword_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<QString>("warning");
        QTest::addColumn<bool>("ends");
        QTest::newRow("exact") << "Secret1" << true << "" << false;
        QTest::newRow("spaces around") << "  Secret1 " << true << "" << false;
        QTest::newRow("other case") << "secret1" << false << "パスワードが一致しません。" << true;
        QTest::newRow("wrong") << "nope" << false << "パスワードが一致しません。" << true;
        QTest::newRow("empty") << "   " << false << "パスワードを入れてください。" << false;
    }
    void storedPassword()
    {
        QFETCH(QString, typed);
        QFETCH(bool, opens);
        QFETCH(QString, warning);
        QFETCH(bool, ends);
        TWindowFixture f;
        const auto [ini, sec] = PrepareStoredPassword(f, "[A1]\r\nName=x\r\n\r\n");
        MainWindow *w = f.Start();
        QCOMPARE(LoginEdit(w)->echoMode(), QLineEdit::Password);
        NoPasswordCheck(w)->setChecked(true);  // the box changes nothing for a refused password
        Type(w, typed);
        QCOMPARE(w->accountViewOpen(), opens);
        auto boxes = Seams::TakeShownBoxes();
        QCOMPARE(boxes.size(), warning.isEmpty() ? 0 : 1);
        if (!warning.isEmpty()) QCOMPARE(boxes[0].Text, QString::fromUtf8(warning.toUtf8()));
        QCOMPARE(w->isVisible(), !ends);
        if (!opens) {
            f.W.reset();
            QCOMPARE(TWindowFixture::ReadFile(f.Ini), ini);
            QCOMPARE(TWindowFixture::ReadFile(f.Sec), sec);
        }
    }

    // An editor that saved the configuration with a UTF-8 byte-order mark
    // hides nothing: the stored password is still asked for, never a new one.
    void byteOrderMarkHidesNoPassword_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("opens");
        QTest::newRow("the stored password") << "Secret1" << true;
        QTest::newRow("another password") << "anything" << false;
    }
    void byteOrderMarkHidesNoPassword()
    {
        QFETCH(QString, typed);
        QFETCH(bool, opens);
        TWindowFixture f;
        StorePassword(f, "Secret1");
        f.WriteFile(f.Ini, "\xEF\xBB\xBF" + TWindowFixture::ReadFile(f.Ini));
        f.WriteFile(f.Sec, "\xEF\xBB\xBF[A1]\r\nName=bank\r\n\r\n");
        MainWindow *w = f.Start();
        QVERIFY(LoginPrompt(w)->text() != QString::fromUtf8("※初期パスワードを設定してください※"));
        QCOMPARE(LoginEdit(w)->echoMode(), QLineEdit::Password);
        Type(w, typed);
        QCOMPARE(w->accountViewOpen(), opens);
        if (opens) QCOMPARE(Rows(w, 1).value(0).access, QByteArray("bank"));  // the first row is read too
    }

    void aOneOrTwoByteStoredPasswordCountsAsNone()
    {
        TWindowFixture f;
        StorePassword(f, "ab");
        MainWindow *w = f.Start();
        QCOMPARE(LoginPrompt(w)->text(), QString::fromUtf8("※初期パスワードを設定してください※"));
        Type(w, QStringLiteral("newpass"));
        QVERIFY(w->accountViewOpen());
        f.Close();
        QCOMPARE(f.Scrambled(f.Ini, "Config", "pPass"), QByteArray("newpass"));
    }

    void noPasswordModeIsWrittenAtOnce()
    {
        TWindowFixture f;
        StorePassword(f, "Secret1");
        MainWindow *w = f.Start();
        NoPasswordCheck(w)->setChecked(true);
        Type(w, QStringLiteral("Secret1"));
        QVERIFY(w->accountViewOpen());
        // Before the program closes.
        QCOMPARE(f.Value(f.Ini, "Config", "nPass"), QByteArray("1"));
        QCOMPARE(f.Value(f.Ini, "Config", "pPass"), QByteArray("<none>"));
        f.Close();

        // The next start opens the account view directly.
        MainWindow *again = f.Start();
        QVERIFY(again->accountViewOpen());
        QVERIFY(Tabs(again)->isVisible());
    }

    void noPasswordModeWithoutStoredPasswordTakesAnything()
    {
        TWindowFixture f;
        MainWindow *w = f.Start();
        NoPasswordCheck(w)->setChecked(true);
        Type(w, QString());
        QVERIFY(w->accountViewOpen());
        QCOMPARE(f.Value(f.Ini, "Config", "nPass"), QByteArray("1"));
    }

    void reset_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("fromAccountView");
        QTest::newRow("no, login view") << int(IDNO) << false;
        QTest::newRow("yes, login view") << int(IDYES) << false;
        QTest::newRow("no, account view") << int(IDNO) << true;
        QTest::newRow("yes, account view") << int(IDYES) << true;
    }
    void reset()
    {
        QFETCH(int, answer);
        QFETCH(bool, fromAccountView);
        TWindowFixture f;
        const auto [ini, sec] = PrepareStoredPassword(f, "[A1]\r\nName=bank\r\n\r\n");
        MainWindow *w = f.Start();
        if (fromAccountView) Type(w, QStringLiteral("Secret1"));
        Seams::PushBoxAnswer(answer);
        Action(w, "resetStartPasswordAction")->trigger();
        auto boxes = Seams::TakeShownBoxes();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].Text, QString::fromUtf8("このソフト起動時のパスワードをリセットしますか？"));
        QCOMPARE(boxes[0].Flags, unsigned(MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2));
        QCOMPARE(w->isVisible(), answer == IDNO);
        if (answer == IDNO) w->close();
        f.W.reset();
        QCOMPARE(TWindowFixture::ReadFile(f.Sec), sec);  // the accounts stay
        if (answer == IDYES && fromAccountView) {
            QCOMPARE(f.Value(f.Ini, "Config", "pPass"), QByteArray("<none>"));
            MainWindow *again = f.Start();
            QCOMPARE(LoginPrompt(again)->text(), QString::fromUtf8("※初期パスワードを設定してください※"));
        } else if (!fromAccountView) {
            // Nothing chosen in the login view reaches the file.
            QCOMPARE(TWindowFixture::ReadFile(f.Ini), ini);
        }
    }

    void closingFromTheLoginViewWritesNothing()
    {
        TWindowFixture f;
        QGuiApplication::clipboard()->setText(QStringLiteral("keep me"));
        MainWindow *w = f.Start();
        LoginEdit(w)->setText(QStringLiteral("abc"));
        f.Close();
        QVERIFY(!QFile::exists(f.Ini));
        QVERIFY(!QFile::exists(f.Sec));
        QCOMPARE(ClipboardText(), QStringLiteral("keep me"));
    }

    void minimumSizeAppliesOnlyToTheAccountView()
    {
        TWindowFixture f;
        MainWindow *w = f.Start();
        QVERIFY(w->minimumWidth() < 400);
        LoginEdit(w)->setText(QStringLiteral("abc"));
        LogIn(w);
        QVERIFY(w->accountViewOpen());
        // The default 680-wide window is not widened; larger stays above 688.
        QTRY_COMPARE(w->frameGeometry().width(), 680);
        w->resize(900, 500);
        QCoreApplication::processEvents();
        QCOMPARE(w->minimumSize() + (w->frameGeometry().size() - w->size()), QSize(688, 310));
    }

    void unreadableFileEndsTheProgramWithoutTouchingIt()
    {
        TWindowFixture f;
        // A file that cannot be opened: no read permission (root reads anyway).
        f.WriteFile(f.Ini, "[Config]\r\nKeta=9\r\n");
        QFile::setPermissions(f.Ini, QFileDevice::WriteOwner);
        QFile probe(f.Ini);
        if (probe.open(QIODevice::ReadOnly)) QSKIP("this user reads any file (root)");
        MainWindow *w = new MainWindow(f.Ini, f.Sec);
        QVERIFY(!w->Created());
        QCOMPARE(Seams::TakeShownBoxes().size(), 1);
        delete w;
        QFile::setPermissions(f.Ini, QFileDevice::WriteOwner | QFileDevice::ReadOwner);
        QCOMPARE(TWindowFixture::ReadFile(f.Ini), QByteArray("[Config]\r\nKeta=9\r\n"));
    }

    void refusedCharactersNeverEnterAField_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("ascii") << "abc" << true;
        QTest::newRow("japanese") << QString::fromUtf8("銀行") << true;
        QTest::newRow("wave dash, linux form") << QString::fromUtf8("a〜b") << true;
        QTest::newRow("wave dash, windows form") << QString::fromUtf8("a～b") << true;
        QTest::newRow("emoji") << QString::fromUtf8("a😀") << false;
        QTest::newRow("accented") << QString::fromUtf8("café") << false;
        QTest::newRow("tab") << "a\tb" << false;
    }
    void refusedCharactersNeverEnterAField()
    {
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        TWindowFixture f;
        MainWindow *w = f.Start();
        QStringList notices;
        CodePageEdit::RefusalNotice = [&](QWidget *, const QString &m) { notices << m; };
        LoginEdit(w)->setFocus();
        QInputMethodEvent commit;
        commit.setCommitString(typed);
        QCoreApplication::sendEvent(LoginEdit(w), &commit);
        QCoreApplication::processEvents();
        QCOMPARE(LoginEdit(w)->text(), accepted ? typed : QString());
        QCOMPARE(notices.size(), accepted ? 0 : 1);
        CodePageEdit::RefusalNotice = nullptr;
    }

    void startupPasswordFieldTakesAtMost28Bytes()
    {
        TWindowFixture f;
        MainWindow *w = f.Start();
        QInputMethodEvent commit;
        commit.setCommitString(QString::fromUtf8("あいうえおかきくけこさしすせ"));  // 28 bytes
        QCoreApplication::sendEvent(LoginEdit(w), &commit);
        QCOMPARE(LoginEdit(w)->Bytes().size(), 28);
        QTest::keyClick(LoginEdit(w), Qt::Key_A);
        QCOMPARE(LoginEdit(w)->Bytes().size(), 28);
    }

    void storedPasswordIsMaskedWithAsterisks()
    {
        TWindowFixture f;
        StorePassword(f, "Secret1");
        MainWindow *w = f.Start();
        QTest::keyClicks(LoginEdit(w), QStringLiteral("abc"));
        QCOMPARE(LoginEdit(w)->displayText(), QStringLiteral("***"));
    }

    void pasteKeepsWhatFitsIn28Bytes_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<bool>("selectAll");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("after");
        const QString x40(40, u'x');
        const QString kanji15 = QString::fromUtf8("一二三四五六七八九十百千万億兆");  // 30 bytes
        const QString kanji14 = kanji15.left(14);
        QTest::newRow("fits whole") << "" << 0 << false << "short" << "short";
        QTest::newRow("ascii, first 28") << "" << 0 << false << x40 << QString(28, u'x');
        QTest::newRow("double-byte, first 28 bytes") << "" << 0 << false << kanji15 << kanji14;
        QTest::newRow("one byte free, never half a character")
            << "a" << 1 << false << kanji15 << QString(u'a') + kanji15.left(13);
        QTest::newRow("in the middle, the tail stays")
            << "abcd" << 2 << false << x40 << QStringLiteral("ab") + QString(24, u'x') + QStringLiteral("cd");
        QTest::newRow("over a selection") << "abcd" << 0 << true << x40 << QString(28, u'x');
        QTest::newRow("full field takes nothing") << QString(28, u'z') << 28 << false << x40 << QString(28, u'z');
    }
    void pasteKeepsWhatFitsIn28Bytes()
    {
        QFETCH(QString, before);
        QFETCH(int, cursor);
        QFETCH(bool, selectAll);
        QFETCH(QString, pasted);
        QFETCH(QString, after);
        TWindowFixture f;
        MainWindow *w = f.Start();
        LoginEdit(w)->setText(before);
        LoginEdit(w)->setCursorPosition(cursor);
        if (selectAll) LoginEdit(w)->selectAll();
        QGuiApplication::clipboard()->setText(pasted);
        QTest::keyClick(LoginEdit(w), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(LoginEdit(w)->text(), after);
        QVERIFY(LoginEdit(w)->Bytes().size() <= 28);
    }
};

QTEST_MAIN(TstLogin)
#include "tst_login.moc"
