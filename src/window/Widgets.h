#pragma once
// The controls of the main window: an edit that holds code page 932 text, a
// spin edit without bounds, and the account grid over its entry list.
#include <QAbstractSpinBox>
#include <QAbstractTableModel>
#include <QLineEdit>
#include <QStyledItemDelegate>
#include <QTableView>
#include <functional>

#include "EntryRows.h"

// One-line edit whose text is code page 932 bytes. A character the code page
// cannot hold, or a control character, is refused where it is typed or pasted.
class TEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TEdit(QWidget *parent = nullptr);

    // Bytes given by the program come back unchanged while the user leaves the
    // text alone, even when they do not decode cleanly.
    void SetBytes(const QByteArray &bytes);
    QByteArray Bytes() const;

    // 0: no limit. Counts code page 932 bytes, a double-byte character as two.
    void SetMaxBytes(int maxBytes);
    int MaxBytes() const { return FMaxBytes; }

    // A secret shown in the clear: text selected in it never stays in the
    // X primary selection (which any program reads, with no secret hint).
    void SetKeepOutOfPrimarySelection(bool on);

    // Shows why a character was refused; tests replace it.
    static std::function<void(QWidget *, const QString &)> RefusalNotice;

signals:
    void Refused(const QString &message);

protected:
    void focusInEvent(QFocusEvent *event) override;

private:
    friend class TAnsiValidator;
    int FMaxBytes = 0;
    QByteArray FOriginal;
    QString FOriginalText;
    QString FAccepted;  // text before the edit being validated
    bool FNoticePending = false;
    bool FSettingBytes = false;
    bool FKeepOutOfPrimary = false;
};

// Spin edit with no bounds; its value is the integer in its text, else 0.
class TSpinEdit : public QAbstractSpinBox {
    Q_OBJECT
public:
    explicit TSpinEdit(QWidget *parent = nullptr);
    int Value() const;
    void SetValue(int value);
    void stepBy(int steps) override;
    using QAbstractSpinBox::lineEdit;

protected:
    StepEnabled stepEnabled() const override;
    void wheelEvent(QWheelEvent *event) override;
    QValidator::State validate(QString &input, int &pos) const override;
};

class QAbstractButton;
class MainWindow;
class TDrawGrid;

// The grid's data: the display text of every cell is exactly what is painted
// (the mask, never a password), so the accessibility tree reads it as shown.
class TGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    TGridModel(TDrawGrid *grid, TEntryList *list);
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    void SetDataRows(int rows);
    void Refresh();

private:
    TEntryList *FList;
    int FDataRows = 0;
};

// Draw grid: five columns, one fixed row (the header) and one fixed column
// (row numbers), one selected cell, no editing.
class TDrawGrid : public QTableView {
    Q_OBJECT
public:
    TDrawGrid(int tag, TEntryList *list, MainWindow *owner, QWidget *parent);

    int Tag;
    TEntryList *List;
    MainWindow *Owner;

    int RowCount() const;  // data rows + 1
    void SetRowCount(int rowCount);
    int Row() const;       // 1 .. RowCount - 1
    void SetRow(int row);
    int Col() const;       // 1 .. 4
    int ColWidth(int col) const;
    void SetColWidth(int col, int width);
    int HeaderTextWidth(int col) const;  // the width that shows the header text whole
    void SetDefaultRowHeight(int height);
    int DefaultRowHeight() const;
    void Invalidate();
    TGridModel *Model() const { return FModel; }

signals:
    void DblClick();

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    TGridModel *FModel;
};

// Paints every data cell through the window's cell painter.
class TCellDelegate : public QStyledItemDelegate {
public:
    explicit TCellDelegate(MainWindow *owner) : FOwner(owner) {}
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    MainWindow *FOwner;
};

// Code page 932 bytes of a text written in the source (UTF-8).
QByteArray Ansi(const char *utf8);
// A text of the interface, written in the source (UTF-8).
inline QString U(const char *utf8) { return QString::fromUtf8(utf8); }

// The hint of a button, shown as its tooltip with the button's shortcut after it.
void SetButtonHint(QAbstractButton *button, const QString &hint);

// Text of a cell as the grid shows it.
QByteArray CellText(const TEntryList &list, int col, int row, QList<QByteArray> &parts);
