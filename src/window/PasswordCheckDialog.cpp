/*
 * Lists password findings in a tree, one top-level item per finding in the order given, so an
 * item's index is also its index in the stored copy. The go button and item activation both turn
 * an item into that index and hand it to choose(), which closes the dialog and then emits the
 * finding's tab and row. Without findings the list and the go button are hidden, leaving the
 * summary and the close button.
 */
#include "PasswordCheckDialog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "CodePage.h"

PasswordCheckDialog::PasswordCheckDialog(const QList<PasswordFinding> &findings, const QStringList &tabNames,
                                         QWidget *parent)
    : QDialog(parent), m_findings(findings), m_summary(new QLabel(this)), m_list(new QTreeWidget(this)),
      m_goButton(new QPushButton(QStringLiteral("その行へ(&J)"), this))
{
    setObjectName(QStringLiteral("passwordCheckDialog"));
    setWindowTitle(QStringLiteral("パスワードの点検"));
    // One line: a wrap in Japanese could fall inside a word.
    m_summary->setWordWrap(false);
    m_summary->setText(findings.isEmpty()
                           ? QStringLiteral("弱いパスワード、使い回しのパスワード、空欄の行は見つかりませんでした。")
                           : QStringLiteral("見直したほうがよい行が %1 行あります。行を選ぶと、その行に移ります。")
                                 .arg(findings.size()));
    m_list->setObjectName(QStringLiteral("passwordCheckList"));
    m_list->setAccessibleName(QStringLiteral("点検の結果"));
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setHeaderLabels({QStringLiteral("タブ"), QStringLiteral("No"), QStringLiteral("アクセス先"),
                             QStringLiteral("問題")});
    for (const PasswordFinding &f : findings) {
        auto *item = new QTreeWidgetItem(m_list);
        // Tabs count from 0, so a tab without a name shows its number from 1: with two names, tab
        // 2 appears as "3". The row number is shown unchanged.
        item->setText(0, f.tab < tabNames.size() ? tabNames[f.tab] : QString::number(f.tab + 1));
        item->setText(1, QString::number(f.row));
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        item->setText(2, Platform::fromCodePage(f.access));
        item->setText(3, problemText(f));
    }
    for (int c = 0; c < m_list->columnCount(); ++c)
        m_list->resizeColumnToContents(c);
    m_list->header()->setStretchLastSection(true);
    // An item is current from the start, so the go button has a row to act on at once.
    if (!findings.isEmpty())
        m_list->setCurrentItem(m_list->topLevelItem(0));
    m_list->setVisible(!findings.isEmpty());

    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(m_goButton, QDialogButtonBox::AcceptRole);
    QPushButton *close = buttons->addButton(QStringLiteral("閉じる"), QDialogButtonBox::RejectRole);
    m_goButton->setEnabled(!findings.isEmpty());
    m_goButton->setVisible(!findings.isEmpty());
    (findings.isEmpty() ? close : m_goButton)->setDefault(true);
    connect(m_goButton, &QPushButton::clicked, this, [this] { choose(m_list->indexOfTopLevelItem(m_list->currentItem())); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_list, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem *item) { choose(m_list->indexOfTopLevelItem(item)); });

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_summary);
    layout->addWidget(m_list, 1);
    layout->addWidget(buttons);
    // This comes after the layout is filled because sizeHint() depends on it. A filled report is
    // at least 60 average characters wide and 16 text lines high.
    if (!findings.isEmpty())
        resize(qMax(sizeHint().width(), fontMetrics().averageCharWidth() * 60),
               qMax(sizeHint().height(), fontMetrics().height() * 16));
}

// The problem bits are independent and each adds its own part: Reused with SameAsUserId and
// sharedWith 3 gives "ほか3行と同じ、ユーザーIDと同じ"; no bits give an empty text.
QString PasswordCheckDialog::problemText(const PasswordFinding &f)
{
    QStringList parts;
    if (f.problems & PasswordFinding::Empty)
        parts << QStringLiteral("パスワードが空欄");
    if (f.problems & PasswordFinding::Weak)
        parts << QStringLiteral("弱い");
    if (f.problems & PasswordFinding::Reused)
        parts << QStringLiteral("ほか%1行と同じ").arg(f.sharedWith);
    if (f.problems & PasswordFinding::SameAsUserId)
        parts << QStringLiteral("ユーザーIDと同じ");
    return parts.join(QStringLiteral("、"));
}

void PasswordCheckDialog::choose(int index)
{
    // With no current item the index arrives as -1 and nothing happens.
    if (index < 0 || index >= m_findings.size())
        return;
    const PasswordFinding f = m_findings[index];
    // Closing comes first, so slots connected directly to rowChosen run with the report already
    // hidden.
    accept();
    emit rowChosen(f.tab, f.row);
}

int PasswordCheckDialog::entryCount() const { return int(m_findings.size()); }

QString PasswordCheckDialog::summary() const { return m_summary->text(); }
