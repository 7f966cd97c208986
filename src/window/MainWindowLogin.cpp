// MainWindow: the login view, the startup password gate and its reset.
#include <QCheckBox>
#include <QLabel>
#include <QTimer>
#include <QToolButton>

#include "MainWindow.h"
#include "Dialogs.h"
#include "Util.h"


// A stored password counts only from 3 bytes on.
static bool HasStartPassword(const QByteArray &p) { return p.size() >= 3; }

void MainWindow::FormShow()
{
    if (!FCreated) return;
    if (Check3->isChecked()) {
        OpenMainView();
        return;
    }
    if (HasStartPassword(FStartPassword))
        Edit9->setEchoMode(QLineEdit::Password);
    else
        Label8->setText(U("※初期パスワードを設定してください※"));
    Edit9->setFocus();
}

void MainWindow::Speed1Click()
{
    if (FMainOpen || !FCreated) return;
    const QByteArray t = TrimBytes(Edit9->Bytes());
    const bool stored = HasStartPassword(FStartPassword);

    if (stored && t != FStartPassword) {
        if (t.isEmpty()) {
            ShowWarning(U("パスワードを入れてください。"));
            Edit9->setFocus();
            return;
        }
        ShowWarning(U("パスワードが一致しません。"));
        close();
        return;
    }

    if (Check3->isChecked()) {
        OpenMainView();
        FConfigIni->WriteBool("Config", "nPass", true);
        FConfigIni->DeleteKey("Config", "pPass");
        FConfigIni->UpdateFile();
        return;
    }

    FConfigIni->DeleteKey("Config", "nPass");
    if (stored) {
        OpenMainView();
    } else if (t.size() >= 3) {
        FConfigIni->WriteScrambled("Config", "pPass", t);
        OpenMainView();
    } else {
        ShowWarning(U("パスワードを３字以上入力してください。"));
        Edit9->setFocus();
    }
}

void MainWindow::N6Click()
{
    if (!FConfigIni) return;
    int answer = Platform::MessageBox(this, U("このソフト起動時のパスワードをリセットしますか？"),
                                      QString::fromUtf8(Caption),
                                      Platform::MB_YESNO | Platform::MB_ICONQUESTION | Platform::MB_DEFBUTTON2);
    if (answer == Platform::IDNO) return;
    FConfigIni->DeleteKey("Config", "nPass");
    FConfigIni->DeleteKey("Config", "pPass");
    close();
}

void MainWindow::Exit1Click() { close(); }
