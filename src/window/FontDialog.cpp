// The window font is kept as a family name and a point size only, so the
// dialog offers just those: no style and no effects that would be dropped.
#include "FontDialog.h"
#include "Fonts.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace Dialogs {
namespace {

// Makes the first item whose whole text matches, ignoring case, the current one, so typing 1 does
// not pick 10. With no match it returns null and leaves the list as it was: clearing the old row
// is the caller's part.
QListWidgetItem *selectText(QListWidget *list, const QString &text)
{
    const QList<QListWidgetItem *> found = list->findItems(text, Qt::MatchFixedString);
    if (found.isEmpty()) return nullptr;
    list->setCurrentItem(found.first());
    list->scrollToItem(found.first(), QAbstractItemView::PositionAtTop);
    return found.first();
}

}  // namespace

// The first two names go in without a check that they are installed, so the name in use can be
// selected even where its font is missing. Repeats are dropped regardless of case, keeping the
// first spelling.
QStringList fontFamiliesOffered(const QString &inUse)
{
    QStringList offered{QStringLiteral("ＭＳ ゴシック")};
    auto add = [&](const QString &family) {
        if (!family.isEmpty() && !offered.contains(family, Qt::CaseInsensitive)) offered << family;
    };
    add(inUse);
    // Families that can show Japanese; every family where none can.
    for (QFontDatabase::WritingSystem ws : {QFontDatabase::Japanese, QFontDatabase::Any}) {
        // Counted after the fixed names, so they do not pass for a find: with 2 names before and 7
        // after the Japanese pass, the pass over all families is skipped.
        const int before = int(offered.size());
        for (const QString &f : QFontDatabase::families(ws))
            // A fallback family (Droid Sans Fallback) draws kanji in Chinese forms and is no choice of its own.
            if (!QFontDatabase::isPrivateFamily(f) && !f.startsWith(u'@') && !f.endsWith(QLatin1String("Fallback")))
                add(Platform::japaneseFamilyName(f));
        if (offered.size() > before) break;
    }
    return offered;
}

// The two edits hold the choice and the lists only feed them; the sample, the state of OK and the
// result are read from the edits.
bool chooseFamilyAndSize(QWidget *parent, QFont &font)
{
    QDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("フォント"));

    auto *familyEdit = new QLineEdit;
    familyEdit->setObjectName(QStringLiteral("fontFamily"));
    familyEdit->setReadOnly(true);
    auto *families = new QListWidget;
    families->setObjectName(QStringLiteral("fontFamilies"));
    families->addItems(fontFamiliesOffered(font.family()));

    auto *sizeEdit = new QLineEdit;
    sizeEdit->setObjectName(QStringLiteral("fontSize"));
    // An empty field or a 0 can still stand as unfinished input, so showSample() tests the size
    // again before it enables OK.
    sizeEdit->setValidator(new QIntValidator(1, 1638, sizeEdit));
    auto *sizes = new QListWidget;
    sizes->setObjectName(QStringLiteral("fontSizes"));
    for (int s : {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72}) sizes->addItem(QString::number(s));

    auto *sample = new QLabel(QStringLiteral("Aaあぁアァ亜宇"));
    sample->setObjectName(QStringLiteral("fontSample"));
    sample->setAlignment(Qt::AlignCenter);
    sample->setMinimumHeight(60);
    auto *sampleBox = new QGroupBox(QStringLiteral("サンプル"));
    (new QVBoxLayout(sampleBox))->addWidget(sample);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("キャンセル"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);

    auto *familyLabel = new QLabel(QStringLiteral("フォント名(&F):"));
    // The family edit is read-only, so the label's key leads to the list.
    familyLabel->setBuddy(families);
    auto *sizeLabel = new QLabel(QStringLiteral("サイズ(&S):"));
    sizeLabel->setBuddy(sizeEdit);
    // The widgets made without a parent become the dialog's children through this grid and are
    // deleted with it on return.
    auto *grid = new QGridLayout(&dialog);
    grid->addWidget(familyLabel, 0, 0);
    grid->addWidget(sizeLabel, 0, 1);
    grid->addWidget(familyEdit, 1, 0);
    grid->addWidget(sizeEdit, 1, 1);
    grid->addWidget(families, 2, 0);
    grid->addWidget(sizes, 2, 1);
    grid->addWidget(sampleBox, 3, 0, 1, 2);
    grid->addWidget(buttons, 4, 0, 1, 2);
    grid->setColumnStretch(0, 3);
    grid->setColumnStretch(1, 1);

    auto showSample = [&] {
        QFont f(familyEdit->text());
        const int size = sizeEdit->text().toInt();
        if (size > 0) f.setPointSize(size);
        sample->setFont(f);
        buttons->button(QDialogButtonBox::Ok)->setEnabled(!familyEdit->text().isEmpty() && size > 0);
    };
    QObject::connect(families, &QListWidget::currentTextChanged, &dialog, [&](const QString &t) {
        familyEdit->setText(t);
        showSample();
    });
    QObject::connect(sizes, &QListWidget::currentTextChanged, &dialog, [&](const QString &t) {
        // Typing 13 finds no row, so the list loses its current item and reports an empty text;
        // without the first test that would wipe the 13 just typed. The second test stops the echo
        // when the edit itself picked the row.
        if (!t.isEmpty() && t != sizeEdit->text()) sizeEdit->setText(t);
    });
    QObject::connect(sizeEdit, &QLineEdit::textChanged, &dialog, [&](const QString &t) {
        if (!selectText(sizes, t)) sizes->setCurrentItem(nullptr);
        showSample();
    });

    // Opens on the font in use.
    const int pointSize = font.pointSize() > 0 ? font.pointSize() : QFontInfo(font).pointSize();
    // Both calls work through the connections above, so they have to come after them: this one
    // selects the size row, the next fills the family edit, and only with both filled is OK
    // enabled.
    sizeEdit->setText(QString::number(pointSize));
    selectText(families, font.family());
    families->setFocus();
    dialog.resize(dialog.sizeHint().expandedTo(QSize(420, 400)));

    if (dialog.exec() != QDialog::Accepted) return false;
    // Built anew from the name, so a pixel size, weight or slant of the old font does not carry
    // over.
    font = QFont(familyEdit->text());
    font.setPointSize(sizeEdit->text().toInt());
    return true;
}

}  // namespace Dialogs
