// MainWindow: the find bar over the account tabs.
#include <QKeySequence>
#include <QShortcut>
#include <QTabWidget>

#include "AccountGrid.h"
#include "CodePage.h"
#include "ClipboardSeconds.h"
#include "FindBar.h"
#include "FindText.h"
#include "MainWindow.h"

void MainWindow::setUpFind()
{
    auto *shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), this);
    connect(shortcut, &QShortcut::activated, this, &MainWindow::openFindBar);
    // Connected after the page change of the settings page, so inSettings is current.
    connect(tabs, &QTabWidget::currentChanged, this, [this] {
        if (inSettings && findBar) findBar->close();
    });
}

void MainWindow::openFindBar()
{
    if (!mainOpen || inSettings || !tabs || !tabs->isVisible() || tabs->currentIndex() >= AccountBook::TabCount) return;
    if (!findBar) {
        findBar = new FindBar(this);
        findBar->setFont(font());
        connect(findBar, &FindBar::findNext, this, [this](const QString &text) { findRow(text, true); });
        connect(findBar, &FindBar::findPrevious, this, [this](const QString &text) { findRow(text, false); });
        connect(findBar, &FindBar::closed, this, [this] {
            placeAccountView();
            if (!inSettings && currentGrid) currentGrid->setFocus(Qt::OtherFocusReason);
        });
    }
    findBar->open();
    placeAccountView();
}

void MainWindow::placeAccountView()
{
    if (!tabs || !tabs->isVisible()) return;
    QRect view = rect();
    if (findBar && findBar->isVisible()) {
        const int h = findBar->sizeHint().height();
        findBar->setGeometry(0, view.height() - h, view.width(), h);
        findBar->raise();
        view.setHeight(qMax(0, view.height() - h));
    }
    tabs->setGeometry(view);
}

void MainWindow::findRow(const QString &text, bool forward)
{
    if (!mainOpen || inSettings) return;
    const int tab = currentGrid ? currentGrid->tab() : qBound(0, tabs->currentIndex(), AccountBook::TabCount - 1);
    // Rows with an entry that the grid shows.
    std::array<int, AccountBook::TabCount> shown;
    for (int t = 0; t < AccountBook::TabCount; ++t) shown[t] = qMin(book.count(t), grids[t]->dataRowCount());
    const QString needle = foldedFindText(text);
    const auto found = findNextPlace(shown, FindPlace{tab, grids[tab]->currentRow()}, forward,
                                     [&](int t, int r) { return findTexts.rowMatches(book, t, r, needle); });
    if (!found) {
        findBar->showNotFound(true);
        return;
    }
    tabs->setCurrentIndex(found->tab);
    AccountGrid *grid = grids[found->tab];
    setCurrentGrid(grid);
    const QModelIndex cell = grid->model()->index(found->row - 1, 1);
    grid->setCurrentIndex(cell);
    grid->scrollTo(cell);
}
