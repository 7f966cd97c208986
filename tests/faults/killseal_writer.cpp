// Turns the sealing of the accounts on and off in a loop, the way a user
// does: log in, tick or untick 「アカウントファイルを暗号化する」, close. Writes
// one line to stdout after each close. The kill test ends it with SIGKILL at
// random moments.
#include <QApplication>
#include <QCheckBox>
#include <QTabWidget>
#include <QTest>
#include <unistd.h>

#include "AccountGrid.h"
#include "Controls.h"
#include "Dialogs.h"
#include "MainWindow.h"

int main(int argc, char **argv)
{
    if (argc != 2)
        return 2;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    Dialogs::Seams::enable(true);
    MainWindow::setKdfParamsForTests(KdfParams::minimal());
    for (;;) {
        MainWindow w(dir.filePath(QStringLiteral("vorpass.ini")), dir.filePath(QStringLiteral("vorpass.sec")));
        if (!w.isCreated())
            return 3;
        w.show();
        auto *login = w.findChild<CodePageEdit *>(QStringLiteral("startPasswordEdit"));
        login->setText(QStringLiteral("Secret1"));
        QTest::keyClick(login, Qt::Key_Return);
        if (!w.accountViewOpen())
            return 4;
        auto *grid = w.findChild<AccountGrid *>(QStringLiteral("accountGrid1"));
        if (grid->entries().value(0).field(AccountField::UserId) != "yamadaTaro")
            return 5;
        auto *tabs = w.findChild<QTabWidget *>(QStringLiteral("accountTabs"));
        tabs->setCurrentIndex(MainWindow::SettingsTabIndex);
        auto *box = w.findChild<QCheckBox *>(QStringLiteral("encryptCheck"));
        Dialogs::Seams::enable(true);  // no answer left over from the last round
        Dialogs::Seams::pushBoxAnswer(Dialogs::Answer::Yes);  // turning it on or off asks
        if (box->isChecked())
            Dialogs::Seams::pushBoxAnswer(Dialogs::Answer::Yes);  // a .sec left by a kill steps aside
        else
            Dialogs::Seams::pushPasswordAnswer(true, QStringLiteral("Secret1"));  // turning it on asks for it
        box->setChecked(!box->isChecked());
        if (box->isChecked() == w.accountsSealed())
            return 7;  // the answers were not taken
        tabs->setCurrentIndex(0);
        w.close();
        Dialogs::Seams::takeShownBoxes();
        if (::write(STDOUT_FILENO, "switched\n", 9) != 9)
            return 6;
    }
}
