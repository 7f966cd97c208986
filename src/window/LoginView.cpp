/*
 * Shows the start password form and reports a wish to go on through submitted(), sent by Enter or
 * the button; the receiver then reads password() and noPasswordNextTime(). The same controls serve
 * the start and the lock: setLocked() stores the state and placeControls() lays them out for it,
 * again at each resize. setBusy() bars input while the password is being checked and gives the
 * focus back afterwards.
 */
#include "LoginView.h"

#include <QCheckBox>
#include <QLabel>
#include <QToolButton>

#include "Controls.h"
#include "SectionStore.h"

LoginView::LoginView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("loginView"));
    // The view is still hidden, so Qt holds the resize event back until it is shown.
    // placeControls() uses the controls made below and could not run yet.
    setGeometry(0, 0, 400, 114);

    m_prompt = new QLabel(U("◎起動時パスワードを入力してください。"), this);
    m_prompt->setObjectName(QStringLiteral("loginPrompt"));
    m_prompt->setGeometry(16, 16, 380, 19);

    m_passwordEdit = new CodePageEdit(this);
    m_passwordEdit->setObjectName(QStringLiteral("startPasswordEdit"));
    m_passwordEdit->setGeometry(104, 48, 88, 27);
    m_passwordEdit->setAttribute(Qt::WA_InputMethodEnabled, false);
    m_passwordEdit->setMaxBytes(int(SectionStore::MaxScrambledBytes));  // the longest text a scrambled value holds
    m_prompt->setBuddy(m_passwordEdit);
    connect(m_passwordEdit, &QLineEdit::returnPressed, this, &LoginView::submitted);

    m_runButton = new QToolButton(this);
    m_runButton->setObjectName(QStringLiteral("loginButton"));
    m_runButton->setText(U("実行"));
    m_runButton->setGeometry(200, 48, 81, 27);
    // A click leaves the focus in the password field, and Tab goes from there straight to the
    // check box.
    m_runButton->setFocusPolicy(Qt::NoFocus);
    connect(m_runButton, &QToolButton::clicked, this, &LoginView::submitted);

    m_noPasswordCheck = new QCheckBox(U("次回からパスワード無しで起動"), this);
    m_noPasswordCheck->setObjectName(QStringLiteral("noPasswordCheck"));
    m_noPasswordCheck->setGeometry(32, 84, 353, 17);

    setTabOrder(m_passwordEdit, m_noPasswordCheck);

    m_lockedLabel = new QLabel(this);
    m_lockedLabel->setObjectName(QStringLiteral("lockedLabel"));
    m_lockedLabel->hide();
    m_busyLabel = new QLabel(U("パスワードを確かめています…"), this);
    m_busyLabel->setObjectName(QStringLiteral("busyLabel"));
    m_busyLabel->hide();
}

void LoginView::setLocked(bool on)
{
    // Set before placeControls(), which chooses the layout by it; the prompt's text also has to be
    // in place by then, as its width is measured there.
    m_locked = on;
    m_lockedLabel->setText(U("一定時間操作がなかったため、ロックしました。"));
    m_lockedLabel->setVisible(on);
    if (on) m_prompt->setText(U("◎起動時パスワードを入力してください。"));
    placeControls();
}

void LoginView::setBusy(bool busy)
{
    m_busyLabel->setVisible(busy);
    m_noPasswordCheck->setVisible(!busy);
    m_passwordEdit->setEnabled(!busy);
    m_runButton->setEnabled(!busy);
    if (busy) m_busyLabel->raise();
    // Disabling the field took its focus away, and a disabled field cannot take it back, so this
    // comes after setEnabled().
    if (!busy) m_passwordEdit->setFocus();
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
    // Locked, everything moves down 40 within the block to make room for the lock's line. In a
    // view of 800 x 600 the block is 400 x 154 and starts at (200, 223), which puts the field at
    // (304, 311). A view smaller than the block starts it at 0, so its top left part stays in
    // sight.
    const int top = m_locked ? 40 : 0;
    const QSize block(400, 114 + top);
    const QPoint at = m_locked ? QPoint(qMax(0, (width() - block.width()) / 2), qMax(0, (height() - block.height()) / 2))
                               : QPoint(0, 0);
    // Measured only where it is used: shaping the Japanese text is most of the
    // placing's work, and the unlocked view shows it at its designed width.
    const int promptWidth = m_locked ? m_prompt->fontMetrics().horizontalAdvance(m_prompt->text()) + 4 : 0;
    m_lockedLabel->setGeometry(at.x(), at.y() + 8, 400, 24);
    m_lockedLabel->setAlignment(Qt::AlignCenter);
    // Locked, the prompt is centred over the field; unlocked it stands at its designed place.
    m_prompt->setGeometry(m_locked ? QRect(at.x() + (400 - qMax(promptWidth, 380)) / 2, at.y() + top + 16, qMax(promptWidth, 380), 19)
                                   : QRect(16, 16, 380, 19));
    // A locked prompt wider than 380 grows evenly to both sides: at 420 it starts 10 left of the
    // block.
    m_prompt->setAlignment(m_locked ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter);
    m_passwordEdit->setGeometry(at.x() + 104, at.y() + top + 48, 88, 27);
    m_runButton->setGeometry(at.x() + 200, at.y() + top + 48, 81, 27);
    m_noPasswordCheck->setGeometry(at.x() + 32, at.y() + top + 84, 353, 17);
    // Shares its place with the check box, which is why setBusy() shows one and hides the other.
    m_busyLabel->setGeometry(at.x() + 16, at.y() + top + 84, 380, 19);
}

QByteArray LoginView::password() const { return m_passwordEdit->bytes(); }

bool LoginView::noPasswordNextTime() const { return m_noPasswordCheck->isChecked(); }

void LoginView::setNoPasswordNextTime(bool on) { m_noPasswordCheck->setChecked(on); }

void LoginView::refuseNoPassword()
{
    // Disabling stops only the user, so the tick is taken off as well. setBusy() merely hides and
    // shows the box, and the refusal outlasts it.
    m_noPasswordCheck->setChecked(false);
    m_noPasswordCheck->setEnabled(false);
}

// Nothing in this class turns the stars off again.
void LoginView::maskPassword() { m_passwordEdit->setEchoMode(QLineEdit::Password); }

void LoginView::askForFirstPassword()
{
    // A lock always has a password to ask for.
    if (!m_locked) m_prompt->setText(U("※初期パスワードを設定してください※"));
}

void LoginView::clearPassword() { m_passwordEdit->clear(); }

void LoginView::focusPassword() { m_passwordEdit->setFocus(); }
