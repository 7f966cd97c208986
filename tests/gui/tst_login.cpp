// The startup password gate, the no-password mode, the reset and closing
// from the login view.
#include <QCheckBox>
#include <QLabel>
#include <QTabWidget>

#include "Fixture.h"
#include "WindowMessages.h"

using namespace Dialogs;

// Drives a real MainWindow through its login view and checks what opened, which boxes and prompts
// were shown, and what bytes the configuration and account files hold afterwards. A test that
// needs a stored password writes the files before starting the window, then submits text through
// type() or setFirstPassword(). Answers to boxes and prompts are queued in Seams before the step
// that raises them, and the record of what was shown is taken afterwards. Files are compared after
// the window is closed or destroyed, except where a test is about a write that must happen
// earlier.
class TstLogin : public QObject {
    Q_OBJECT

    static void storePassword(WindowFixture &f, const QByteArray &password)
    {
        // The store is local, so it is already destroyed when a caller reads the file back or
        // starts the window. Keeping it alive longer would let two owners work on the same ini.
        auto store = SectionStore::create(f.ini);
        store->writeScrambled("Config", "pPass", password);
    }

    // Both files before the start, with the password "Secret1" stored.
    struct Before {
        // Callers unpack this by position as [ini, sec]. Both members have the same type, so
        // swapping them would still compile and compare each file with the other's bytes.
        QByteArray ini, sec;
    };
    // The contents are read back from disk instead of reusing literals, because the ini holds the
    // password in scrambled form and the test has no literal for it.
    static Before prepareStoredPassword(WindowFixture &f, const QByteArray &sec)
    {
        storePassword(f, "Secret1");
        f.writeFile(f.sec, sec);
        return {WindowFixture::readFile(f.ini), WindowFixture::readFile(f.sec)};
    }

    static void type(MainWindow *w, const QString &text)
    {
        // setText replaces whatever the field held, so type() can be called again in one test
        // without clearing first. The Return key is what submits the entry.
        loginEdit(w)->setText(text);
        QTest::keyClick(loginEdit(w), Qt::Key_Return);
    }

private slots:
    // With no files present the window asks for a new password and shows it in clear while it is
    // typed. "ab" has two characters and is refused by a box before any confirmation; " abc " is
    // trimmed to "abc", which has the three needed, and is then confirmed.
    void firstPasswordIsAskedForAndStoredTrimmed()
    {
        WindowFixture f;
        MainWindow *w = f.start();
        QCOMPARE(loginPrompt(w)->text(), QString::fromUtf8("※初期パスワードを設定してください※"));
        QCOMPARE(loginEdit(w)->echoMode(), QLineEdit::Normal);

        type(w, QStringLiteral("ab"));
        auto boxes = Seams::takeShownBoxes();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].text, QString::fromUtf8("パスワードを３字以上入力してください。"));
        QCOMPARE(boxes[0].caption, QStringLiteral("VorPass Ver1.8"));
        QCOMPARE(boxes[0].style, Dialogs::BoxStyle::message(Dialogs::BoxIcon::Warning));
        QVERIFY(!w->accountViewOpen());
        QVERIFY(Seams::takePasswordPrompts().isEmpty());  // too short: not asked again

        // The confirmation prompt opens while Return is being handled inside type(), so its answer
        // has to be waiting before that call.
        Seams::pushPasswordAnswer(true, QStringLiteral("abc"));
        type(w, QStringLiteral(" abc "));
        QVERIFY(w->accountViewOpen());
        QVERIFY(Tabs(w)->isVisible());
        // The first password reaches the file with the close, not before.
        QVERIFY(!QFile::exists(f.ini));
        f.close();
        QCOMPARE(f.scrambled(f.ini, "Config", "pPass"), QByteArray("abc"));
        // The line above reads the value through the fixture's decoding; this one looks at the raw
        // file, where the password must not appear as plain text.
        QVERIFY(!WindowFixture::readFile(f.ini).contains("abc"));
    }

    // An empty warning stands for no box at all. Only a mismatch ends the program; an entry with
    // nothing in it gets a warning and leaves the window open for another try.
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
        // Three spaces are trimmed to nothing, so this counts as an empty entry and not as a wrong
        // password.
        QTest::newRow("empty") << "   " << false << "パスワードを入れてください。" << false;
    }
    void storedPassword()
    {
        QFETCH(QString, typed);
        QFETCH(bool, opens);
        QFETCH(QString, warning);
        QFETCH(bool, ends);
        WindowFixture f;
        const auto [ini, sec] = prepareStoredPassword(f, "[A1]\r\nName=x\r\n\r\n");
        MainWindow *w = f.start();
        QCOMPARE(loginEdit(w)->echoMode(), QLineEdit::Password);
        noPasswordCheck(w)->setChecked(true);  // the box changes nothing for a refused password
        type(w, typed);
        QCOMPARE(w->accountViewOpen(), opens);
        auto boxes = Seams::takeShownBoxes();
        QCOMPARE(boxes.size(), warning.isEmpty() ? 0 : 1);
        if (!warning.isEmpty()) QCOMPARE(boxes[0].text, QString::fromUtf8(warning.toUtf8()));
        QCOMPARE(w->isVisible(), !ends);
        // A refused password ends the program with a failure status.
        QCOMPARE(w->exitStatus(), ends ? 1 : 0);
        if (!opens) {
            // The window is destroyed before the files are read, so anything written during its
            // teardown would show up in the comparison too.
            f.W.reset();
            QCOMPARE(WindowFixture::readFile(f.ini), ini);
            QCOMPARE(WindowFixture::readFile(f.sec), sec);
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
        WindowFixture f;
        storePassword(f, "Secret1");
        // The mark is added after storePassword() has finished with the file. It lands directly in
        // front of the first section header, where a reader that took it as part of the line would
        // miss the section and find no password.
        f.writeFile(f.ini, "\xEF\xBB\xBF" + WindowFixture::readFile(f.ini));
        f.writeFile(f.sec, "\xEF\xBB\xBF[A1]\r\nName=bank\r\n\r\n");
        MainWindow *w = f.start();
        QVERIFY(loginPrompt(w)->text() != QString::fromUtf8("※初期パスワードを設定してください※"));
        QCOMPARE(loginEdit(w)->echoMode(), QLineEdit::Password);
        type(w, typed);
        QCOMPARE(w->accountViewOpen(), opens);
        if (opens) QCOMPARE(rowsOf(w, 1).value(0).field(AccountField::Access), QByteArray("bank"));  // the first row is read too
    }

    // "ab" is two bytes, below the minimum of three, so the start treats it as no password and
    // asks for a first one. The close then replaces the short value with the new password.
    void aOneOrTwoByteStoredPasswordCountsAsNone()
    {
        WindowFixture f;
        storePassword(f, "ab");
        MainWindow *w = f.start();
        QCOMPARE(loginPrompt(w)->text(), QString::fromUtf8("※初期パスワードを設定してください※"));
        setFirstPassword(w, QStringLiteral("newpass"));
        QVERIFY(w->accountViewOpen());
        f.close();
        QCOMPARE(f.scrambled(f.ini, "Config", "pPass"), QByteArray("newpass"));
    }

    // The first password is typed again, masked, by the login field's rules:
    // only the same text is set. A second entry that differs sets nothing and
    // says so, with the field emptied to start over; a prompt called off sets
    // nothing and leaves the field as typed.
    void firstPasswordIsTypedTwice_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<bool>("answered");
        QTest::addColumn<QString>("again");
        QTest::addColumn<bool>("opens");
        QTest::newRow("same") << "Start-12" << true << "Start-12" << true;
        QTest::newRow("same, spaces around") << " Start-12" << true << "  Start-12 " << true;
        QTest::newRow("28 bytes, the most the field takes")
            << "abcdefghijklmnopqrstuvwxyz12" << true << "abcdefghijklmnopqrstuvwxyz12" << true;
        QTest::newRow("Japanese") << QString::fromUtf8("銀行の鍵") << true << QString::fromUtf8("銀行の鍵") << true;
        QTest::newRow("one key differs") << "Start-12" << true << "Start-13" << false;
        QTest::newRow("other case") << "Start-12" << true << "start-12" << false;
        // The confirmation has 29 characters against 28. It must count as different; cutting it to
        // the field's limit first would make the two equal and accept it.
        QTest::newRow("a key more than the field takes")
            << "abcdefghijklmnopqrstuvwxyz12" << true << "abcdefghijklmnopqrstuvwxyz123" << false;
        QTest::newRow("empty") << "Start-12" << true << "" << false;
        // With answered false the text in the next column plays no part: no box appears and the
        // first entry stays in the field.
        QTest::newRow("called off") << "Start-12" << false << "" << false;
    }
    void firstPasswordIsTypedTwice()
    {
        QFETCH(QString, first);
        QFETCH(bool, answered);
        QFETCH(QString, again);
        QFETCH(bool, opens);
        WindowFixture f;
        MainWindow *w = f.start();
        Seams::pushPasswordAnswer(answered, again);
        type(w, first);
        // Exactly one confirmation is asked for per submitted entry, whether it matches, differs
        // or is called off.
        QCOMPARE(Seams::takePasswordPrompts(), QList<QString>{WindowMessages::confirmPasswordPrompt()});
        QCOMPARE(w->accountViewOpen(), opens);
        const auto boxes = Seams::takeShownBoxes();
        // The expected bytes are the trimmed first entry in the code page, so " Start-12" is
        // expected in the file as "Start-12". The failing cases replace this value below, which
        // lets the last check serve both branches.
        QByteArray stored;
        QVERIFY(Platform::toCodePage(first.trimmed(), &stored));
        if (!opens) {
            QCOMPARE(boxes.size(), answered ? 1 : 0);
            if (answered) {
                QCOMPARE(boxes[0].text, WindowMessages::firstPasswordsDiffer());
                QCOMPARE(boxes[0].style, Dialogs::BoxStyle::message(Dialogs::BoxIcon::Warning));
            }
            QVERIFY(w->isVisible());
            QCOMPARE(loginEdit(w)->text(), answered ? QString() : first);
            QCOMPARE(loginPrompt(w)->text(), QString::fromUtf8("※初期パスワードを設定してください※"));
            QVERIFY(!QFile::exists(f.ini));
            // Tried again, it takes.
            stored = "Other-34";
            setFirstPassword(w, QString::fromLatin1(stored));
            QVERIFY(w->accountViewOpen());
        } else {
            QVERIFY(boxes.isEmpty());
        }
        f.close();
        QCOMPARE(f.scrambled(f.ini, "Config", "pPass"), stored);
    }

    // The box is ticked before the correct password is submitted. The mode and the removal of the
    // stored password must both be in the file while the window is still open, so that ending
    // without a normal close would not lose them.
    void noPasswordModeIsWrittenAtOnce()
    {
        WindowFixture f;
        storePassword(f, "Secret1");
        MainWindow *w = f.start();
        noPasswordCheck(w)->setChecked(true);
        type(w, QStringLiteral("Secret1"));
        QVERIFY(w->accountViewOpen());
        // Before the program closes.
        QCOMPARE(f.value(f.ini, "Config", "nPass"), QByteArray("1"));
        QCOMPARE(f.value(f.ini, "Config", "pPass"), QByteArray("<none>"));
        f.close();

        // The next start opens the account view directly.
        MainWindow *again = f.start();
        QVERIFY(again->accountViewOpen());
        QVERIFY(Tabs(again)->isVisible());
    }

    // With the box ticked and nothing stored, even an empty entry opens the account view: neither
    // the three-character minimum nor the confirmation applies, and no prompt answer is queued.
    void noPasswordModeWithoutStoredPasswordTakesAnything()
    {
        WindowFixture f;
        MainWindow *w = f.start();
        noPasswordCheck(w)->setChecked(true);
        type(w, QString());
        QVERIFY(w->accountViewOpen());
        QCOMPARE(f.value(f.ini, "Config", "nPass"), QByteArray("1"));
    }

    void reset_data()
    {
        QTest::addColumn<Dialogs::Answer>("answer");
        QTest::addColumn<bool>("fromAccountView");
        QTest::newRow("no, login view") << Dialogs::Answer::No << false;
        QTest::newRow("yes, login view") << Dialogs::Answer::Yes << false;
        QTest::newRow("no, account view") << Dialogs::Answer::No << true;
        QTest::newRow("yes, account view") << Dialogs::Answer::Yes << true;
    }
    void reset()
    {
        QFETCH(Dialogs::Answer, answer);
        QFETCH(bool, fromAccountView);
        WindowFixture f;
        const auto [ini, sec] = prepareStoredPassword(f, "[A1]\r\nName=bank\r\n\r\n");
        MainWindow *w = f.start();
        if (fromAccountView) type(w, QStringLiteral("Secret1"));
        Seams::pushBoxAnswer(answer);
        action(w, "resetStartPasswordAction")->trigger();
        auto boxes = Seams::takeShownBoxes();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].text, QString::fromUtf8("このソフト起動時のパスワードをリセットしますか？"));
        // No is the preselected answer, so a stray Return does not reset the password.
        QCOMPARE(boxes[0].style, Dialogs::BoxStyle::asking(Dialogs::BoxIcon::Question, Dialogs::Answer::No));
        // Yes makes the window close by itself. After No it stays open, so the next line closes it
        // by hand to bring both cases to the same state.
        QCOMPARE(w->isVisible(), answer == Dialogs::Answer::No);
        if (answer == Dialogs::Answer::No) w->close();
        f.W.reset();
        QCOMPARE(WindowFixture::readFile(f.sec), sec);  // the accounts stay
        // Yes clears the stored password only when given from the account view, that is, after the
        // password was entered. From the login view the ini must stay byte for byte the same, even
        // after Yes.
        if (answer == Dialogs::Answer::Yes && fromAccountView) {
            QCOMPARE(f.value(f.ini, "Config", "pPass"), QByteArray("<none>"));
            MainWindow *again = f.start();
            QCOMPARE(loginPrompt(again)->text(), QString::fromUtf8("※初期パスワードを設定してください※"));
        } else if (!fromAccountView) {
            // Nothing chosen in the login view reaches the file.
            QCOMPARE(WindowFixture::readFile(f.ini), ini);
        }
    }

    // "abc" would be long enough for a password, but it is never submitted, so closing must create
    // neither file. The clipboard text shows that closing from this view also leaves the clipboard
    // alone.
    void closingFromTheLoginViewWritesNothing()
    {
        WindowFixture f;
        QGuiApplication::clipboard()->setText(QStringLiteral("keep me"));
        MainWindow *w = f.start();
        loginEdit(w)->setText(QStringLiteral("abc"));
        f.close();
        QVERIFY(!QFile::exists(f.ini));
        QVERIFY(!QFile::exists(f.sec));
        QCOMPARE(clipboardText(), QStringLiteral("keep me"));
    }

    void minimumSizeAppliesOnlyToTheAccountView()
    {
        WindowFixture f;
        MainWindow *w = f.start();
        QVERIFY(w->minimumWidth() < 400);
        setFirstPassword(w, QStringLiteral("abc"));
        QVERIFY(w->accountViewOpen());
        // The default 680-wide window is not widened; larger stays above 688.
        QTRY_COMPARE(w->frameGeometry().width(), 680);
        w->resize(900, 500);
        QCoreApplication::processEvents();
        // minimumSize() leaves out the window frame, so the frame's share is added before
        // comparing. With a frame of 8 by 30 pixels, for example, the window's own minimum would
        // have to be 680 by 280.
        QCOMPARE(w->minimumSize() + (w->frameGeometry().size() - w->size()), QSize(688, 310));
    }

    void unreadableFileEndsTheProgramWithoutTouchingIt()
    {
        WindowFixture f;
        // A file that cannot be opened: no read permission (root reads anyway).
        f.writeFile(f.ini, "[Config]\r\nKeta=9\r\n");
        QFile::setPermissions(f.ini, QFileDevice::WriteOwner);
        QFile probe(f.ini);
        // Removing the read permission has no effect for root, so the test first tries to open the
        // file itself and skips if that works.
        if (probe.open(QIODevice::ReadOnly)) QSKIP("this user reads any file (root)");
        // The window is created directly, not through f.start(), because here it is expected to
        // fail. The test therefore owns it and deletes it below.
        MainWindow *w = new MainWindow(f.ini, f.sec);
        QVERIFY(!w->isCreated());
        QCOMPARE(Seams::takeShownBoxes().size(), 1);
        delete w;
        // Read permission has to come back before the contents can be compared.
        QFile::setPermissions(f.ini, QFileDevice::WriteOwner | QFileDevice::ReadOwner);
        QCOMPARE(WindowFixture::readFile(f.ini), QByteArray("[Config]\r\nKeta=9\r\n"));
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
        WindowFixture f;
        MainWindow *w = f.start();
        QStringList notices;
        // The hook is a static member and the lambda refers to the local list, so it is cleared at
        // the end before that list goes out of scope.
        CodePageEdit::refusalNotice = [&](QWidget *, const QString &m) { notices << m; };
        loginEdit(w)->setFocus();
        // A commit event delivers the whole string at once, as an input method does. Refusal also
        // covers the whole string: "a" followed by an emoji leaves the field empty, not holding
        // "a".
        QInputMethodEvent commit;
        commit.setCommitString(typed);
        QCoreApplication::sendEvent(loginEdit(w), &commit);
        QCoreApplication::processEvents();
        QCOMPARE(loginEdit(w)->text(), accepted ? typed : QString());
        QCOMPARE(notices.size(), accepted ? 0 : 1);
        CodePageEdit::refusalNotice = nullptr;
    }

    void startupPasswordFieldTakesAtMost28Bytes()
    {
        WindowFixture f;
        MainWindow *w = f.start();
        QInputMethodEvent commit;
        // Fourteen kana at two bytes each fill the field exactly, so the single-byte key pressed
        // next would be byte 29 and must be dropped.
        commit.setCommitString(QString::fromUtf8("あいうえおかきくけこさしすせ"));  // 28 bytes
        QCoreApplication::sendEvent(loginEdit(w), &commit);
        QCOMPARE(loginEdit(w)->bytes().size(), 28);
        QTest::keyClick(loginEdit(w), Qt::Key_A);
        QCOMPARE(loginEdit(w)->bytes().size(), 28);
    }

    // A password is stored first because the field masks its text only then. Three keys must show
    // as three asterisks, whatever mask character the platform style would use.
    void storedPasswordIsMaskedWithAsterisks()
    {
        WindowFixture f;
        storePassword(f, "Secret1");
        MainWindow *w = f.start();
        QTest::keyClicks(loginEdit(w), QStringLiteral("abc"));
        QCOMPARE(loginEdit(w)->displayText(), QStringLiteral("***"));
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
        // Fourteen of the fifteen kanji take 28 bytes, exactly the limit.
        const QString kanji14 = kanji15.left(14);
        QTest::newRow("fits whole") << "" << 0 << false << "short" << "short";
        QTest::newRow("ascii, first 28") << "" << 0 << false << x40 << QString(28, u'x');
        QTest::newRow("double-byte, first 28 bytes") << "" << 0 << false << kanji15 << kanji14;
        // One byte is used and 27 are free. Thirteen kanji take 26 of them, and the last byte
        // stays unused because a fourteenth would need two.
        QTest::newRow("one byte free, never half a character")
            << "a" << 1 << false << kanji15 << QString(u'a') + kanji15.left(13);
        // "abcd" uses four bytes, so 24 of the forty x fit at the cursor, between "ab" and "cd".
        QTest::newRow("in the middle, the tail stays")
            << "abcd" << 2 << false << x40 << QStringLiteral("ab") + QString(24, u'x') + QStringLiteral("cd");
        // The selected text is replaced, so its four bytes count as free and all 28 are available.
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
        WindowFixture f;
        MainWindow *w = f.start();
        loginEdit(w)->setText(before);
        // setText leaves the cursor at the end, so the position is set afterwards.
        loginEdit(w)->setCursorPosition(cursor);
        if (selectAll) loginEdit(w)->selectAll();
        QGuiApplication::clipboard()->setText(pasted);
        QTest::keyClick(loginEdit(w), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(loginEdit(w)->text(), after);
        QVERIFY(loginEdit(w)->bytes().size() <= 28);
    }
};

// The class is declared in a .cpp file, so its generated moc code has to be included below, after
// the class.
QTEST_MAIN(TstLogin)
#include "tst_login.moc"
