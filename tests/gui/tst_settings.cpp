// The settings page: entering and leaving, Save, the generator, the font,
// the backup box and F1.
#include <QAccessible>
#include <QCheckBox>
#include <QPushButton>
#include <QTabWidget>

#include "CommaText.h"
#include "CodePage.h"
#include "EntryRows.h"
#include "Fixture.h"

using namespace Platform;

class TstSettings : public QObject {
    Q_OBJECT

    MainWindow *Open(TWindowFixture &f, const QByteArray &config = {})
    {
        {
            auto store = SectionStore::Create(f.Sec);
            TEntryList l = {JoinEntryRow("bank", "u1", "pw1", "https://bank.example/"),
                            JoinEntryRow("shop", "u2", "pw2", ""), JoinEntryRow(Sjis("銀行"), "u3", "pw3", "")};
            for (int r = 1; r <= l.size(); ++r) SaveEntryRow(*store, 0, l, r);
        }
        return f.StartOpen(config);
    }

private slots:
    void enteringFillsTheFieldsAndTakesTheMenuAway()
    {
        TWindowFixture f;
        MainWindow *w = Open(f);
        w->DrawG1->SetRow(3);
        w->PageC1->setCurrentIndex(3);
        QVERIFY(w->FInSettings);
        QCOMPARE(w->PageC1->tabText(3), QString::fromUtf8("設定（分類１のNo3）"));
        QCOMPARE(w->Edit1->text(), QString::fromUtf8("銀行"));
        QCOMPARE(w->Edit2->text(), QStringLiteral("u3"));
        QCOMPARE(w->Edit3->text(), QStringLiteral("pw3"));
        QVERIFY(!w->FPopupOn);
        QVERIFY(!w->actions().contains(w->UP1));  // Ctrl+P does nothing here

        // The wheel must not move the row the page edits.
        w->FMouseIn = true;
        w->WMMouseWheel(-120);
        QCOMPARE(w->DrawG1->Row(), 3);

        w->PageC1->setCurrentIndex(1);
        QVERIFY(!w->FInSettings);
        QVERIFY(w->FPopupOn);
        QCOMPARE(w->PageC1->tabText(3), QString::fromUtf8("設定"));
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
        MainWindow *w = f.StartOpen();
        w->FRows1 = TEntryList(8, ",,,,");
        if (lastFilled) w->FRows1[lastFilled - 1] = JoinEntryRow("abc", "", "", "");
        w->PageC1->setCurrentIndex(3);
        w->Spin1->lineEdit()->setText(spin);
        w->PageC1->setCurrentIndex(0);
        QCOMPARE(w->Spin1->Value(), expected);
        QCOMPARE(w->DrawG1->RowCount(), expected + 1);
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
        MainWindow *w = f.StartOpen();
        w->FRows1 = TEntryList(6, ",,,,");
        w->FRows1[3] = JoinEntryRow(name, "", "", "");
        w->PageC1->setCurrentIndex(3);
        w->Spin1->SetValue(0);
        w->PageC1->setCurrentIndex(0);
        QCOMPARE(w->Spin1->Value(), expected);
    }

    void leavingAppliesCellHeightPasswordLengthAndNames()
    {
        TWindowFixture f;
        MainWindow *w = f.StartOpen();
        w->PageC1->setCurrentIndex(3);
        w->Spin9->SetValue(12);
        w->Spin8->SetValue(0);
        w->Edit7->setText(QString());
        w->Edit8->setText(QStringLiteral("Games"));
        w->PageC1->setCurrentIndex(0);
        QCOMPARE(w->Spin9->Value(), 20);
        for (TDrawGrid *g : {w->DrawG1, w->DrawG2, w->DrawG3}) QCOMPARE(g->DefaultRowHeight(), 20);
        QCOMPARE(w->Spin8->Value(), 4);
        QCOMPARE(w->PageC1->tabText(1), QString());
        QCOMPARE(w->PageC1->tabText(2), QStringLiteral("Games"));

        w->PageC1->setCurrentIndex(3);
        w->Spin9->SetValue(40);
        w->PageC1->setCurrentIndex(0);
        QCOMPARE(w->DrawG2->DefaultRowHeight(), 40);
    }

    // A screen reader names each grid as its tab reads, also after the names change.
    void gridsAreNamedAfterTheirTabs()
    {
        TWindowFixture f;
        MainWindow *w = f.StartOpen("[TabSet]\r\nTab1=Work\r\n");
        auto names = [w] {
            QStringList out;
            for (TDrawGrid *g : {w->DrawG1, w->DrawG2, w->DrawG3})
                out << QAccessible::queryAccessibleInterface(g)->text(QAccessible::Name);
            return out;
        };
        QCOMPARE(names(), (QStringList{QStringLiteral("Work"), QString::fromUtf8("分類２"), QString::fromUtf8("分類３")}));
        w->PageC1->setCurrentIndex(3);
        w->Edit7->setText(QString::fromUtf8("銀行"));
        w->Edit8->setText(QString());
        w->PageC1->setCurrentIndex(0);
        QCOMPARE(names(), (QStringList{QStringLiteral("Work"), QString::fromUtf8("銀行"), QString::fromUtf8("タブ3")}));
    }

    // PW生成 and フォント設定 take no focus; a shortcut, told in the tooltip,
    // reaches each from the keyboard while the settings page shows.
    void shortcutsOfTheButtonsWithoutFocus()
    {
        TWindowFixture f;
        MainWindow *w = f.StartOpen();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        QCOMPARE(w->Button2->text(), QStringLiteral("PW生成"));
        QCOMPARE(w->Button3->text(), QString::fromUtf8("フォント設定"));
        QCOMPARE(w->Button2->toolTip(), QString::fromUtf8("パスワードを生成してコピーします（Alt+G）"));
        QCOMPARE(w->Button3->toolTip(), w->font().family() + QString::fromUtf8("（Alt+F）"));
        for (auto [button, keys] : {std::pair{w->Button2, "Alt+G"}, {w->Button3, "Alt+F"}}) {
            QAccessibleInterface *a = QAccessible::queryAccessibleInterface(button);
            QCOMPARE(a->actionInterface()->keyBindingsForAction(QAccessibleActionInterface::pressAction()),
                     QStringList{QString::fromLatin1(keys)});
        }

        // On a grid tab the keys do nothing.
        QTest::keyClick(w->DrawG1, Qt::Key_G, Qt::AltModifier);
        QTest::qWait(200);
        QVERIFY(w->Edit5->text().isEmpty());

        w->PageC1->setCurrentIndex(3);
        QCOMPARE(QApplication::focusWidget(), w->Edit1);
        w->Spin8->SetValue(12);
        QTest::keyClick(w->Edit1, Qt::Key_G, Qt::AltModifier);
        QTRY_COMPARE(w->Edit5->text().size(), 12);
        QCOMPARE(ClipboardText(), w->Edit5->text());

        QFont chosen(QStringLiteral("DejaVu Sans"));
        chosen.setPointSize(11);
        Seams::PushFontAnswer(true, chosen);
        QTest::keyClick(w->Edit1, Qt::Key_F, Qt::AltModifier);
        QTRY_COMPARE(w->font().pointSize(), 11);
        QCOMPARE(QApplication::focusWidget(), w->Edit1);  // the focus stayed where it was
        QVERIFY(w->Edit1->text().isEmpty());  // and took no letter
    }

    void saveWritesTheRowAtOnceAndReturnsToItsTab()
    {
        TWindowFixture f;
        MainWindow *w = Open(f);
        w->PageC1->setCurrentIndex(1);  // tab 2 painted last
        w->DrawG2->SetRow(2);
        w->PageC1->setCurrentIndex(3);
        QCOMPARE(w->PageC1->tabText(3), QString::fromUtf8("設定（分類２のNo2）"));
        w->Edit1->setText(QString::fromUtf8("メール"));
        w->Edit2->setText(QStringLiteral("me@example.org"));
        w->Edit3->setText(QStringLiteral("pa ss\"word,"));
        w->Edit4->setText(QStringLiteral("https://mail.example/"));
        w->Button1->click();
        QCOMPARE(w->PageC1->currentIndex(), 1);
        QVERIFY(!w->FInSettings);
        QVERIFY(!w->FDirty);
        QCOMPARE(w->PageC1->tabText(3), QString::fromUtf8("設定"));
        // In the file before the program closes, password scrambled.
        QCOMPARE(f.Value(f.Sec, "B2", "Name"), Sjis("メール"));
        QCOMPARE(f.Scrambled(f.Sec, "B2", "Pass"), QByteArray("pa ss\"word,"));
        QVERIFY(!TWindowFixture::ReadFile(f.Sec).contains("pa ss"));
        QCOMPARE(SplitCommaText(w->FRows2.at(1)).value(2), QByteArray("pa ss\"word,"));
    }

    void saveOnARowWithoutEntryFillsTheListUpToIt()
    {
        TWindowFixture f;
        MainWindow *w = Open(f);
        w->FRows1.resize(2);
        w->DrawG1->SetRow(5);
        w->PageC1->setCurrentIndex(3);
        QCOMPARE(w->Edit1->text(), QString());
        w->Edit1->setText(QStringLiteral("new"));
        w->Button1->click();
        QCOMPARE(w->FRows1.size(), 5);
        QCOMPARE(w->FRows1.at(4), JoinEntryRow("new", "", "", ""));
        QCOMPARE(f.Value(f.Sec, "A5", "Name"), QByteArray("new"));
    }

    void unchangedFieldsKeepTheirBytes()
    {
        TWindowFixture f;
        // 0x81 0x20 does not decode, yet the user did not touch it.
        f.WriteFile(f.Sec, "[A1]\r\nName=ok\r\nU_ID=a\x81 z\r\n");
        MainWindow *w = f.StartOpen();
        w->PageC1->setCurrentIndex(3);
        w->Edit1->setText(QStringLiteral("renamed"));
        w->Button1->click();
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
        w->PageC1->setCurrentIndex(3);
        w->Spin8->lineEdit()->setText(length);
        w->Button2->click();
        const QString p = w->Edit5->text();
        QCOMPARE(p.size(), expected);
        QCOMPARE(ClipboardText(), p);
        QVERIFY(ClipboardIsSecret());
        for (QChar c : p) QVERIFY(c.unicode() < 128 && c.isLetterOrNumber());
        w->Button2->click();
        if (expected >= 8) QVERIFY(w->Edit5->text() != p);
    }

    void generatorUsesEveryLetterAndDigit()
    {
        TWindowFixture f;
        MainWindow *w = f.StartOpen();
        QSet<char> seen;
        QHash<char, int> counts;
        const int n = 62 * 400;
        for (int i = 0; i < n; ++i) ++counts[w->RandomPasswordChar()];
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
        w->PageC1->setCurrentIndex(3);
        QCOMPARE(QApplication::focusWidget(), w->Edit1);
        QTest::keyClick(w->Edit1, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), w->Edit2);
        QVERIFY(!w->Edit2->hasSelectedText());
        QCOMPARE(w->Edit2->text(), QStringLiteral("u1"));
    }

    void passwordMask()
    {
        TWindowFixture f;
        MainWindow *w = f.StartOpen();
        w->Check1->setChecked(true);
        QCOMPARE(w->Edit3->echoMode(), QLineEdit::Password);
        w->Edit3->setText(QStringLiteral("pw1"));
        QCOMPARE(w->Edit3->displayText(), QStringLiteral("***"));
        w->Check1->setChecked(false);
        QCOMPARE(w->Edit3->echoMode(), QLineEdit::Normal);
        QCOMPARE(w->Edit3->displayText(), QStringLiteral("pw1"));
    }

    void passwordPasteKeepsWhatFits()
    {
        TWindowFixture f;
        MainWindow *w = Open(f);
        w->PageC1->setCurrentIndex(3);
        w->Edit3->setFocus();
        w->Edit3->selectAll();
        QGuiApplication::clipboard()->setText(QString::fromUtf8("ab一二三四五六七八九十百千万億兆"));
        QTest::keyClick(w->Edit3, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(w->Edit3->text(), QString::fromUtf8("ab一二三四五六七八九十百千万"));
        QCOMPARE(w->Edit3->Bytes().size(), 28);
    }

    void wheelChangesASpinEditOnlyWithFocus_data()
    {
        QTest::addColumn<QString>("spin");
        QTest::addColumn<bool>("focused");
        QTest::addColumn<int>("expected");
        for (const char *name : {"Spin1", "Spin8", "Spin9"}) {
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
        w->PageC1->setCurrentIndex(3);
        QApplication::setActiveWindow(w);
        auto *s = w->findChild<TSpinEdit *>(spin);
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
        w->Button3->click();
        QCOMPARE(f.Value(f.Ini, "Config", "FontName"), QByteArray("<none>"));
        Seams::PushFontAnswer(true, chosen);
        w->Button3->click();
        QCOMPARE(w->font().pointSize(), 11);
        QCOMPARE(w->Button3->toolTip(), w->font().family() + QString::fromUtf8("（Alt+F）"));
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
        w->Check2->setChecked(true);
        QVERIFY(!w->Check2->isChecked());
        QCOMPARE(w->Check2Hint, QStringLiteral("/tmp/old"));
        QCOMPARE(Seams::TakeFolderTitles(), QList<QString>{QString::fromUtf8("バックアップ・フォルダ|/tmp/old")});

        Seams::PushFolderAnswer(true, QStringLiteral("/tmp/new"));
        w->Check2->setChecked(true);
        QVERIFY(w->Check2->isChecked());
        QCOMPARE(w->Check2->toolTip(), QStringLiteral("/tmp/new"));
        w->Check2->setChecked(false);  // unticking opens nothing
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
        w->Check2->setChecked(true);
        const auto boxes = Seams::TakeShownBoxes();
        QCOMPARE(w->Check2->isChecked(), taken);
        QCOMPARE(w->Check2Hint, taken ? folder : QStringLiteral("/tmp/old"));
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
        w->PageC1->setCurrentIndex(3);
        w->Edit1->setFocus();
        QTest::keyClick(w->Edit1, Qt::Key_F1, Qt::KeyboardModifiers(modifiers));
        QCOMPARE(f.Launcher.Opened.size(), 1);
        QVERIFY(f.Launcher.Opened[0].endsWith(QStringLiteral("index.html#Set")));

        // On a grid tab F1 is the menu's help command, without "#Set".
        w->PageC1->setCurrentIndex(0);
        f.Launcher.Opened.clear();
        QTest::keyClick(w->DrawG1, Qt::Key_F1);
        QCOMPARE(f.Launcher.Opened.size(), 1);
        QVERIFY(f.Launcher.Opened[0].endsWith(QStringLiteral("index.html")));
    }

    void closingOnTheSettingsPageKeepsUnappliedRowCounts()
    {
        TWindowFixture f;
        MainWindow *w = f.StartOpen();
        w->PageC1->setCurrentIndex(3);
        w->Spin1->SetValue(20);
        w->Spin8->SetValue(12);
        w->Edit6->setText(QStringLiteral("Work"));
        f.Close();
        QCOMPARE(f.Value(f.Ini, "Config", "Max"), QByteArray("5,5,5"));
        QCOMPARE(f.Value(f.Ini, "Config", "Keta"), QByteArray("12"));
        QCOMPARE(f.Value(f.Ini, "TabSet", "Tab1"), QByteArray("Work"));
    }
};

QTEST_MAIN(TstSettings)
#include "tst_settings.moc"
