/*
 * Turns the field's text and a direction into signals and searches nothing itself. Enter in the
 * field, the two buttons and the F3 shortcuts end in ask(), which clears the last message and then
 * emits findNext() or findPrevious(). The receiver reports a miss through showNotFound(). An event
 * filter on the field and the buttons catches Escape and runs close(), which emits closed() once
 * the bar is hidden.
 */
#include "FindBar.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>

FindBar::FindBar(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("findBar"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 3, 6, 3);
    m_caption = new QLabel(QString::fromUtf8("検索："), this);
    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("findField"));
    m_caption->setBuddy(m_field);
    m_nextButton = new QPushButton(QString::fromUtf8("次へ"), this);
    m_nextButton->setObjectName(QStringLiteral("findNextButton"));
    m_previousButton = new QPushButton(QString::fromUtf8("前へ"), this);
    m_previousButton->setObjectName(QStringLiteral("findPreviousButton"));
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("findStatus"));
    layout->addWidget(m_caption);
    layout->addWidget(m_field, 1);
    layout->addWidget(m_nextButton);
    layout->addWidget(m_previousButton);
    layout->addWidget(m_status);
    layout->addStretch(0);
    setTabOrder(m_field, m_nextButton);
    setTabOrder(m_nextButton, m_previousButton);

    connect(m_field, &QLineEdit::returnPressed, this, [this] { ask(true); });
    // A message about the old text must not stand beside a new one.
    connect(m_field, &QLineEdit::textChanged, this, [this] { showNotFound(false); });
    connect(m_nextButton, &QPushButton::clicked, this, [this] { ask(true); });
    connect(m_previousButton, &QPushButton::clicked, this, [this] { ask(false); });
    for (auto [keys, forward] : {std::pair{QKeySequence(Qt::Key_F3), true}, {QKeySequence(Qt::SHIFT | Qt::Key_F3), false}}) {
        auto *shortcut = new QShortcut(keys, this);
        // With this context the two keys work only while the focus is inside the bar.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, forward = forward] { ask(forward); });
    }
    // Esc reaches the bar whichever of its controls has the focus.
    for (QWidget *w : {static_cast<QWidget *>(m_field), static_cast<QWidget *>(m_nextButton),
                       static_cast<QWidget *>(m_previousButton)})
        w->installEventFilter(this);
    hide();
}

void FindBar::open()
{
    show();
    m_field->setFocus(Qt::ShortcutFocusReason);
    m_field->selectAll();
}

void FindBar::clearText() { m_field->clear(); }

void FindBar::close()
{
    // isHidden() tells the bar's own state: a bar that is up inside a hidden parent still closes,
    // while a second call emits no second closed().
    if (isHidden()) return;
    showNotFound(false);
    hide();
    emit closed();
}

QString FindBar::text() const { return m_field->text(); }

void FindBar::showNotFound(bool notFound) { m_status->setText(notFound ? QString::fromUtf8("見つかりません") : QString()); }

void FindBar::ask(bool forward)
{
    // Cleared before the signal goes out: a directly connected slot may call showNotFound(true)
    // before emit returns, and clearing afterwards would wipe its message.
    showNotFound(false);
    if (m_field->text().isEmpty()) return;
    if (forward)
        emit findNext(m_field->text());
    else
        emit findPrevious(m_field->text());
}

bool FindBar::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        close();
        return true;
    }
    // Enter on a button is that button's click, not the field's.
    if (event->type() == QEvent::KeyPress && watched != m_field) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // The cast relies on the filter being installed only on the field and the two push
            // buttons; another kind of control would need its own case here.
            static_cast<QPushButton *>(watched)->click();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
