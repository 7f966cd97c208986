#include "LoginView.h"

#include <QCheckBox>
#include <QLabel>
#include <QToolButton>

#include "Controls.h"

LoginView::LoginView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("loginView"));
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
    runButton->setFocusPolicy(Qt::NoFocus);
    connect(runButton, &QToolButton::clicked, this, &LoginView::submitted);

    noPasswordCheck = new QCheckBox(U("次回からパスワード無しで起動"), this);
    noPasswordCheck->setObjectName(QStringLiteral("noPasswordCheck"));
    noPasswordCheck->setGeometry(32, 84, 353, 17);

    setTabOrder(passwordEdit, noPasswordCheck);

    lockedLabel = new QLabel(this);
    lockedLabel->setObjectName(QStringLiteral("lockedLabel"));
    lockedLabel->hide();
    busyLabel = new QLabel(U("パスワードを確かめています…"), this);
    busyLabel->setObjectName(QStringLiteral("busyLabel"));
    busyLabel->hide();
}

void LoginView::setLocked(bool on)
{
    locked = on;
    lockedLabel->setText(U("一定時間操作がなかったため、ロックしました。"));
    lockedLabel->setVisible(on);
    if (on) prompt->setText(U("◎起動時パスワードを入力してください。"));
    placeControls();
}

void LoginView::setBusy(bool busy)
{
    busyLabel->setVisible(busy);
    noPasswordCheck->setVisible(!busy);
    passwordEdit->setEnabled(!busy);
    runButton->setEnabled(!busy);
    if (busy) busyLabel->raise();
    if (!busy) passwordEdit->setFocus();
}

void LoginView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeControls();
}

// Unlocked, the controls stand where designed; locked, the same block
// (with the lock's line above it) is centred in the view.
void LoginView::placeControls()
{
    const int top = locked ? 40 : 0;
    const QSize block(400, 114 + top);
    const QPoint at = locked ? QPoint(qMax(0, (width() - block.width()) / 2), qMax(0, (height() - block.height()) / 2))
                             : QPoint(0, 0);
    const int promptWidth = prompt->fontMetrics().horizontalAdvance(prompt->text()) + 4;
    lockedLabel->setGeometry(at.x(), at.y() + 8, 400, 24);
    lockedLabel->setAlignment(Qt::AlignCenter);
    // Locked, the prompt is centred over the field; unlocked it stands at its designed place.
    prompt->setGeometry(locked ? QRect(at.x() + (400 - qMax(promptWidth, 380)) / 2, at.y() + top + 16, qMax(promptWidth, 380), 19)
                               : QRect(16, 16, 380, 19));
    prompt->setAlignment(locked ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter);
    passwordEdit->setGeometry(at.x() + 104, at.y() + top + 48, 88, 27);
    runButton->setGeometry(at.x() + 200, at.y() + top + 48, 81, 27);
    noPasswordCheck->setGeometry(at.x() + 32, at.y() + top + 84, 353, 17);
    busyLabel->setGeometry(at.x() + 16, at.y() + top + 84, 380, 19);
}

QByteArray LoginView::password() const { return passwordEdit->bytes(); }

bool LoginView::noPasswordNextTime() const { return noPasswordCheck->isChecked(); }

void LoginView::setNoPasswordNextTime(bool on) { noPasswordCheck->setChecked(on); }

void LoginView::refuseNoPassword()
{
    noPasswordCheck->setChecked(false);
    noPasswordCheck->setEnabled(false);
}

void LoginView::maskPassword() { passwordEdit->setEchoMode(QLineEdit::Password); }

void LoginView::askForFirstPassword()
{
    // A lock always has a password to ask for.
    if (!locked) prompt->setText(U("※初期パスワードを設定してください※"));
}

void LoginView::clearPassword() { passwordEdit->clear(); }

void LoginView::focusPassword() { passwordEdit->setFocus(); }
