// MainWindow: the find bar over the three account tabs, and the delay after
// which a copied password leaves the clipboard.
#include <QKeySequence>
#include <QShortcut>
#include <QTabWidget>

#include "ClipboardEraser.h"
#include "CodePage.h"
#include "ClipboardSeconds.h"
#include "CommaText.h"
#include "FindBar.h"
#include "FindText.h"
#include "MainWindow.h"

void MainWindow::setUpFind()
{
    auto *shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), this);
    connect(shortcut, &QShortcut::activated, this, &MainWindow::openFindBar);
    // Connected after the page change of the settings page, so FInSettings is current.
    connect(PageC1, &QTabWidget::currentChanged, this, [this] {
        if (FInSettings && findBar) findBar->close();
    });
}

void MainWindow::openFindBar()
{
    if (!FMainOpen || FInSettings || !PageC1 || !PageC1->isVisible() || PageC1->currentIndex() > 2) return;
    if (!findBar) {
        findBar = new FindBar(this);
        findBar->setFont(font());
        connect(findBar, &FindBar::findNext, this, [this](const QString &text) { findRow(text, true); });
        connect(findBar, &FindBar::findPrevious, this, [this](const QString &text) { findRow(text, false); });
        connect(findBar, &FindBar::closed, this, [this] {
            placeAccountView();
            if (!FInSettings && FCurGrid) FCurGrid->setFocus(Qt::OtherFocusReason);
        });
    }
    findBar->open();
    placeAccountView();
}

void MainWindow::placeAccountView()
{
    if (!PageC1 || !PageC1->isVisible()) return;
    QRect view = rect();
    if (findBar && findBar->isVisible()) {
        const int h = findBar->sizeHint().height();
        findBar->setGeometry(0, view.height() - h, view.width(), h);
        findBar->raise();
        view.setHeight(qMax(0, view.height() - h));
    }
    PageC1->setGeometry(view);
}

void MainWindow::findRow(const QString &text, bool forward)
{
    if (!FMainOpen || FInSettings) return;
    const int tab = FCurGrid ? FCurGrid->Tag : qBound(0, PageC1->currentIndex(), 2);
    // Rows with an entry that the grid shows.
    int rows[3];
    for (int t = 0; t < 3; ++t) rows[t] = qMin(int(EntryListOfTag(t)->size()), GridOfTag(t)->RowCount() - 1);
    const auto found = FindNextPlace(rows, FindPlace{tab, GridOfTag(tab)->Row()}, forward, [&](int t, int r) {
        const QList<QByteArray> items = SplitCommaText(EntryListOfTag(t)->at(r - 1));
        // Access destination, user ID and URL; never the password.
        for (int k : {0, 1, 3})
            if (k < items.size() && ContainsFindText(Platform::FromAnsi(items.at(k)), text)) return true;
        return false;
    });
    if (!found) {
        findBar->showNotFound(true);
        return;
    }
    PageC1->setCurrentIndex(found->tab);
    TDrawGrid *grid = GridOfTag(found->tab);
    SetCurrentGrid(grid);
    const QModelIndex cell = grid->model()->index(found->row - 1, 1);
    grid->setCurrentIndex(cell);
    grid->scrollTo(cell);
}

void MainWindow::watchSecretCopy(const QString &text)
{
    if (!clipboardEraser) clipboardEraser = new ClipboardEraser(this);
    clipboardEraser->watch(text, clipSecondsSpin ? clipSecondsSpin->Value() : DefaultClipboardSeconds);
}
