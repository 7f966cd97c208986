#pragma once
// One account tab's grid: the model over the tab's entry rows, the view and
// the delegate that paints a cell from the model. It never calls the window:
// what the window must know comes out as signals.
#include <QAbstractTableModel>
#include <QStyledItemDelegate>
#include <QTableView>

#include "AccountBook.h"

// The grid's data: the display text of every cell is exactly what is painted
// (the mask, never a password), so the accessibility tree reads it as shown.
class AccountGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    AccountGridModel(const QList<AccountEntry> *rows, QObject *parent);
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    void setDataRows(int rows);
    void refresh();

    // Text of a cell as the grid shows it; row 0 is the header, column 0 the row number.
    static QByteArray cellText(const QList<AccountEntry> &rows, int col, int row);

private:
    const QList<AccountEntry> *entries;
    int dataRows = 0;
};

// Paints a data cell's text from the model: the fixed column like the header.
class AccountCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

// Five columns, one fixed row (the header) and one fixed column (row
// numbers), one selected cell, no editing.
class AccountGrid : public QTableView {
    Q_OBJECT
public:
    // rows: the tab's entry rows, owned by the window and read only here.
    AccountGrid(int tab, const QList<AccountEntry> *rows, QWidget *parent);

    int tab() const { return tabIndex; }
    const QList<AccountEntry> &entries() const { return *rowList; }

    int rowCount() const;  // data rows + 1
    void setRowCount(int rowCount);
    int row() const;       // 1 .. rowCount - 1
    void setRow(int row);
    int col() const;       // 1 .. 4
    int colWidth(int col) const;
    void setColWidth(int col, int width);
    int headerTextWidth(int col) const;  // the width that shows the header text whole
    void setDefaultRowHeight(int height);
    int defaultRowHeight() const;
    void invalidate();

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
    int tabIndex;
    const QList<AccountEntry> *rowList;
    AccountGridModel *gridModel;
};
