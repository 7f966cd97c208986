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
    caption = new QLabel(QString::fromUtf8("検索:"), this);
    field = new QLineEdit(this);
    field->setObjectName(QStringLiteral("findField"));
    caption->setBuddy(field);
    nextButton = new QPushButton(QString::fromUtf8("次へ"), this);
    nextButton->setObjectName(QStringLiteral("findNextButton"));
    previousButton = new QPushButton(QString::fromUtf8("前へ"), this);
    previousButton->setObjectName(QStringLiteral("findPreviousButton"));
    status = new QLabel(this);
    status->setObjectName(QStringLiteral("findStatus"));
    layout->addWidget(caption);
    layout->addWidget(field, 1);
    layout->addWidget(nextButton);
    layout->addWidget(previousButton);
    layout->addWidget(status);
    layout->addStretch(0);
    setTabOrder(field, nextButton);
    setTabOrder(nextButton, previousButton);

    connect(field, &QLineEdit::returnPressed, this, [this] { ask(true); });
    connect(field, &QLineEdit::textChanged, this, [this] { showNotFound(false); });
    connect(nextButton, &QPushButton::clicked, this, [this] { ask(true); });
    connect(previousButton, &QPushButton::clicked, this, [this] { ask(false); });
    for (auto [keys, forward] : {std::pair{QKeySequence(Qt::Key_F3), true}, {QKeySequence(Qt::SHIFT | Qt::Key_F3), false}}) {
        auto *shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, forward = forward] { ask(forward); });
    }
    // Esc reaches the bar whichever of its controls has the focus.
    for (QWidget *w : {static_cast<QWidget *>(field), static_cast<QWidget *>(nextButton),
                       static_cast<QWidget *>(previousButton)})
        w->installEventFilter(this);
    hide();
}

void FindBar::open()
{
    show();
    field->setFocus(Qt::ShortcutFocusReason);
    field->selectAll();
}

void FindBar::clearText() { field->clear(); }

void FindBar::close()
{
    if (isHidden()) return;
    showNotFound(false);
    hide();
    emit closed();
}

QString FindBar::text() const { return field->text(); }

void FindBar::showNotFound(bool notFound) { status->setText(notFound ? QString::fromUtf8("見つかりません") : QString()); }

void FindBar::ask(bool forward)
{
    showNotFound(false);
    if (field->text().isEmpty()) return;
    if (forward)
        emit findNext(field->text());
    else
        emit findPrevious(field->text());
}

bool FindBar::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        close();
        return true;
    }
    // Enter on a button is that button's click, not the field's.
    if (event->type() == QEvent::KeyPress && watched != field) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            static_cast<QPushButton *>(watched)->click();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
