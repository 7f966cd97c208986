#pragma once
// One account tab's grid: the model over the tab's entry rows, the view and
// the delegate that paints a cell from the model. It never calls the window:
// what the window must know comes out as signals.
#include <QAbstractTableModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <array>

#include "AccountBook.h"

// The grid's columns: the row number, then the account's fields in their
// order (columnOf).
enum class GridColumn : int { Number };
constexpr int GridColumnCount = 1 + AccountEntry::FieldCount;
constexpr int columnOf(AccountField field) { return int(field) + 1; }

// The grid's data: the display text of every cell is exactly what is painted
// (the mask, never a password), so the accessibility tree reads it as shown.
// Its row edits change the tab's rows in the account book and tell the view
// through Qt's model signals.
class AccountGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    AccountGridModel(AccountBook *book, int tab, QObject *parent);
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    int dataRows() const { return m_dataRowCount; }
    void setDataRows(int rows);
    // The tab's rows replaced as a whole (a load, an import, the lock).
    void setRows(const QList<AccountEntry> &rows);

    // The account book's row commands on this tab; rows from 1.
    bool deleteRow(int row);
    AccountBook::InsertResult insertEmptyRow(int row);
    bool moveUp(int row);
    bool moveDown(int row);  // never below the last data row
    void setEntry(int row, const AccountEntry &entry);

    // Text of a cell as the grid shows it; row 0 is the header.
    static QByteArray cellText(const QList<AccountEntry> &rows, GridColumn column, int row);

private:
    // Rows first..last (from 1) show other texts now.
    void rowsShowOther(int first, int last);

    AccountBook *m_book;
    int m_tab;
    int m_dataRowCount = 0;
};

// Paints a data cell's text from the model: the fixed column like the header.
class AccountCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

// The row numbers, then a column per field; one fixed row (the header) and
// one fixed column (row numbers), one selected cell, no editing.
class AccountGrid : public QTableView {
    Q_OBJECT
public:
    // book: the accounts, owned by the window; the grid shows tab's rows.
    AccountGrid(int tab, AccountBook *book, QWidget *parent);

    int tab() const { return m_tabIndex; }
    const QList<AccountEntry> &entries() const { return m_book->rows(m_tabIndex); }
    AccountGridModel &accounts() { return *m_gridModel; }

    int dataRowCount() const;
    void setDataRowCount(int rows);
    int currentRow() const;  // 1 .. dataRowCount
    void setCurrentRow(int row);
    AccountField currentField() const;
    // A field's width as the user set it (the file keeps it); the column
    // shows at least its header whole in the grid's font, whatever the font
    // becomes, and a drag narrower than that stops there.
    int fieldWidth(AccountField field) const;
    void setFieldWidth(AccountField field, int width);
    void setNumberColumnWidth(int width);
    int headerTextWidth(AccountField field) const;  // the width that shows the header text whole
    // The row height as set (the cell height setting); rows are never lower
    // than a line of the grid's font, and the number column never narrower
    // than "50" in it, whatever the font becomes.
    void setDefaultRowHeight(int height);
    int defaultRowHeight() const { return m_rowHeight; }
    int shownRowHeight() const;

signals:
    // A left double-click on a cell or on the header: acts on the selected cell.
    void cellDoubleClicked();
    // A wheel turn over any part of the grid; the grid itself never scrolls by it.
    void wheelTurned(int delta);
    // The grid has painted its cells: it is the one the user sees.
    void painted();

protected:
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    int m_tabIndex;
    const AccountBook *m_book;
    AccountGridModel *m_gridModel;
    int m_rowHeight = 0;
    int m_numberWidth = 0;
    std::array<int, AccountEntry::FieldCount> m_fieldWidths{};
    bool m_showingWidth = false;  // the grid, not the user, sizes a column
    void fitToFont();
    void showFieldWidth(AccountField field);
    void userResized(int column, int width);
};
