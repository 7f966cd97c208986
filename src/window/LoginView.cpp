/*
 * Lays out the start password form at fixed positions and leaves every decision to the window:
 * Enter and the button both emit submitted(), and the entered state is then there to read through
 * password() and noPasswordNextTime().
 */
#include "LoginView.h"

#include <QCheckBox>
#include <QLabel>
#include <QToolButton>

#include "Controls.h"

LoginView::LoginView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("loginView"));
    // The same 400 by 114 as the window's first size; no layout stretches the view later.
    setGeometry(0, 0, 400, 114);

    prompt = new QLabel(U("◎起動時パスワードを入力してください。"), this);
    prompt->setObjectName(QStringLiteral("loginPrompt"));
    prompt->setGeometry(16, 16, 380, 19);

    passwordEdit = new CodePageEdit(this);
    passwordEdit->setObjectName(QStringLiteral("startPasswordEdit"));
    passwordEdit->setGeometry(104, 48, 88, 27);
    passwordEdit->setAttribute(Qt::WA_InputMethodEnabled, false);
    passwordEdit->setMaxBytes(28);  // the longest text a scrambled value holds
    prompt->setBuddy(passwordEdit);
    connect(passwordEdit, &QLineEdit::returnPressed, this, &LoginView::submitted);

    runButton = new QToolButton(this);
    runButton->setObjectName(QStringLiteral("loginButton"));
    runButton->setText(U("実行"));
    runButton->setGeometry(200, 48, 81, 27);
    // A click leaves the focus in the password field, and Tab passes the button by.
    runButton->setFocusPolicy(Qt::NoFocus);
    connect(runButton, &QToolButton::clicked, this, &LoginView::submitted);

    noPasswordCheck = new QCheckBox(U("次回からパスワード無しで起動"), this);
    noPasswordCheck->setObjectName(QStringLiteral("noPasswordCheck"));
    noPasswordCheck->setGeometry(32, 84, 353, 17);

    setTabOrder(passwordEdit, noPasswordCheck);
}

QByteArray LoginView::password() const { return passwordEdit->bytes(); }

bool LoginView::noPasswordNextTime() const { return noPasswordCheck->isChecked(); }

void LoginView::setNoPasswordNextTime(bool on) { noPasswordCheck->setChecked(on); }

void LoginView::refuseNoPassword()
{
    // Disabling alone would keep a check mark already set, and noPasswordNextTime() would go on
    // returning true.
    noPasswordCheck->setChecked(false);
    noPasswordCheck->setEnabled(false);
}

// Until this call the field has Qt's normal echo, so a first password is readable while typed.
void LoginView::maskPassword() { passwordEdit->setEchoMode(QLineEdit::Password); }

void LoginView::askForFirstPassword() { prompt->setText(U("※初期パスワードを設定してください※")); }

void LoginView::clearPassword() { passwordEdit->clear(); }

void LoginView::focusPassword() { passwordEdit->setFocus(); }
