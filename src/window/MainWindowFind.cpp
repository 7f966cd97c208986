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

// Needs m_tabs to exist and should run once: a second Ctrl+F shortcut on the window would make the
// key ambiguous, and Qt then no longer emits activated.
void MainWindow::setUpFind()
{
    auto *shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), this);
    connect(shortcut, &QShortcut::activated, this, &MainWindow::openFindBar);
    // Connected after the page change of the settings page, so inSettings is current.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this] {
        if (m_inSettings && m_findBar) m_findBar->close();
    });
}

void MainWindow::openFindBar()
{
    if (!m_mainOpen || m_inSettings || !m_tabs || !m_tabs->isVisible() || m_tabs->currentIndex() >= AccountBook::TabCount) return;
    // The bar is made at the first Ctrl+F and kept, so its signals are connected only once.
    if (!m_findBar) {
        m_findBar = new FindBar(this);
        m_findBar->setFont(font());
        connect(m_findBar, &FindBar::findNext, this, [this](const QString &text) { findRow(text, true); });
        connect(m_findBar, &FindBar::findPrevious, this, [this](const QString &text) { findRow(text, false); });
        connect(m_findBar, &FindBar::closed, this, [this] {
            placeAccountView();
            // When the settings page caused the close, the focus is not pulled back to a grid.
            if (!m_inSettings && m_currentGrid) m_currentGrid->setFocus(Qt::OtherFocusReason);
        });
    }
    m_findBar->open();
    // Comes after open() because placeAccountView leaves room only for a visible bar.
    placeAccountView();
}

// Splits the window between tabs and bar: at 600 high with a bar of 30, the bar starts at y 570
// and the tabs get 570.
void MainWindow::placeAccountView()
{
    if (!m_tabs || !m_tabs->isVisible()) return;
    QRect view = rect();
    if (m_findBar && m_findBar->isVisible()) {
        const int h = m_findBar->sizeHint().height();
        m_findBar->setGeometry(0, view.height() - h, view.width(), h);
        m_findBar->raise();
        view.setHeight(qMax(0, view.height() - h));
    }
    m_tabs->setGeometry(view);
}

void MainWindow::findRow(const QString &text, bool forward)
{
    if (!m_mainOpen || m_inSettings) return;
    const int tab = m_currentGrid ? m_currentGrid->tab() : qBound(0, m_tabs->currentIndex(), AccountBook::TabCount - 1);
    // Rows with an entry that the grid shows.
    std::array<int, AccountBook::TabCount> shown;
    // With 40 entries in the book but 25 grid rows this gives 25, so a match cannot land on a row
    // the grid lacks.
    for (int t = 0; t < AccountBook::TabCount; ++t) shown[t] = qMin(m_book.count(t), m_grids[t]->dataRowCount());
    const QString needle = foldedFindText(text);
    const auto found = findNextPlace(shown, FindPlace{tab, m_grids[tab]->currentRow()}, forward,
                                     [&](int t, int r) { return m_findTexts.rowMatches(m_book, t, r, needle); });
    if (!found) {
        // Without a match, tab and selection stay as they were.
        m_findBar->showNotFound(true);
        return;
    }
    m_tabs->setCurrentIndex(found->tab);
    AccountGrid *grid = m_grids[found->tab];
    setCurrentGrid(grid);
    // Found rows count from 1, model rows from 0: row 7 is model row 6.
    const QModelIndex cell = grid->model()->index(found->row - 1, 1);
    grid->setCurrentIndex(cell);
    grid->scrollTo(cell);
}
