#include "AccountGrid.h"

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include "Controls.h"
#include "CodePage.h"
#include "SectionStore.h"
#include "Util.h"


// ---------------------------------------------------------------- cells

static const char *const HeaderTexts[5] = {"No", "アクセス先", "User ID", "Pass", "URL"};

QByteArray AccountGridModel::cellText(const QList<AccountEntry> &list, int col, int row)
{
    if (row < 1) return col >= 0 && col < 5 ? ansi(HeaderTexts[col]) : QByteArray();
    if (col < 1) return QByteArray::number(row);
    if (row - 1 >= list.size()) return {};
    QByteArray text = list.at(row - 1).field(col - 1);
    if (col == 3 && !isBlank(text)) text = "******";
    return text;
}

// ---------------------------------------------------------------- model

AccountGridModel::AccountGridModel(const QList<AccountEntry> *rows, QObject *parent)
    : QAbstractTableModel(parent), entries(rows)
{
}

int AccountGridModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : dataRows; }
int AccountGridModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : 5; }

QVariant AccountGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid()) return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
        return Platform::fromCodePage(cellText(*entries, index.column(), index.row() + 1));
    }
    if (role == Qt::TextAlignmentRole)
        return index.column() == 0 ? QVariant(Qt::AlignCenter) : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}

QVariant AccountGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && section >= 0 && section < 5) {
        if (role == Qt::DisplayRole) return QString::fromUtf8(HeaderTexts[section]);
        if (role == Qt::TextAlignmentRole) return QVariant(Qt::AlignCenter);
    }
    if (orientation == Qt::Vertical && role == Qt::DisplayRole) return section + 1;
    return {};
}

Qt::ItemFlags AccountGridModel::flags(const QModelIndex &index) const
{
    // The row-number column is fixed: it takes neither selection nor focus.
    if (!index.isValid() || index.column() == 0) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

void AccountGridModel::setDataRows(int rows)
{
    rows = qMax(0, rows);
    if (rows == dataRows) return;
    if (rows > dataRows) {
        beginInsertRows({}, dataRows, rows - 1);
        dataRows = rows;
        endInsertRows();
    } else {
        beginRemoveRows({}, rows, dataRows - 1);
        dataRows = rows;
        endRemoveRows();
    }
}

void AccountGridModel::refresh()
{
    if (dataRows > 0) emit dataChanged(index(0, 0), index(dataRows - 1, 4));
}

// ---------------------------------------------------------------- grid

AccountGrid::AccountGrid(int tab, const QList<AccountEntry> *rows, QWidget *parent)
    : QTableView(parent), tabIndex(tab), rowList(rows), gridModel(new AccountGridModel(rows, this))
{
    setModel(gridModel);
    setItemDelegate(new AccountCellDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false);
    setWordWrap(false);
    setTextElideMode(Qt::ElideNone);
    verticalHeader()->hide();
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setMinimumSectionSize(1);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setStretchLastSection(false);
    setCornerButtonEnabled(false);
    // The header, like the cells and the scroll bars, takes its mouse events
    // in a widget of its own.
    for (QWidget *part : {viewport(), horizontalHeader()->viewport(), static_cast<QWidget *>(verticalScrollBar()),
                          static_cast<QWidget *>(horizontalScrollBar())})
        part->installEventFilter(this);
    horizontalHeader()->setFont(font());
}

void AccountGrid::changeEvent(QEvent *event)
{
    // The header is in the grid's font, always: a style or platform theme may
    // give header views a small font of their own, which would not follow the
    // window's (and the default column widths are measured in it).
    if (event->type() == QEvent::FontChange) horizontalHeader()->setFont(font());
    QTableView::changeEvent(event);
}

bool AccountGrid::eventFilter(QObject *watched, QEvent *event)
{
    // A double-click on the header acts on the selected cell, as on a fixed cell.
    if (event->type() == QEvent::MouseButtonDblClick && watched == horizontalHeader()->viewport()) {
        if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) emit cellDoubleClicked();
        return true;
    }
    if (event->type() == QEvent::Wheel) {
        // Every wheel turn moves the selection; nothing of the grid, its
        // scroll bars neither, scrolls the view away from it. A sideways
        // scroll is no wheel turn.
        const int delta = static_cast<QWheelEvent *>(event)->angleDelta().y();
        if (delta != 0) emit wheelTurned(delta);
        return true;
    }
    return QTableView::eventFilter(watched, event);
}

void AccountGrid::paintEvent(QPaintEvent *event)
{
    QTableView::paintEvent(event);
    emit painted();
}

int AccountGrid::rowCount() const { return gridModel->rowCount() + 1; }

void AccountGrid::setRowCount(int rowCount)
{
    const int current = row();
    gridModel->setDataRows(qMax(1, rowCount) - 1);
    setRow(qBound(1, current, this->rowCount() - 1));
}

int AccountGrid::row() const
{
    QModelIndex i = currentIndex();
    return i.isValid() ? i.row() + 1 : 1;
}

void AccountGrid::setRow(int row)
{
    if (gridModel->rowCount() == 0) return;
    row = qBound(1, row, gridModel->rowCount());
    QModelIndex cur = currentIndex();
    int col = cur.isValid() ? qMax(1, cur.column()) : 1;
    QModelIndex next = gridModel->index(row - 1, col);
    setCurrentIndex(next);
    scrollTo(next);
}

int AccountGrid::col() const
{
    QModelIndex i = currentIndex();
    return i.isValid() ? qMax(1, i.column()) : 1;
}

int AccountGrid::colWidth(int col) const { return columnWidth(col); }
void AccountGrid::setColWidth(int col, int width) { setColumnWidth(col, width); }
int AccountGrid::headerTextWidth(int col) const
{
    // The style's margins and a blank's room, so the text does not touch the lines.
    const QHeaderView *h = horizontalHeader();
    return h->sectionSizeHint(col) + h->fontMetrics().horizontalAdvance(QLatin1Char(' '));
}
void AccountGrid::setDefaultRowHeight(int height)
{
    verticalHeader()->setDefaultSectionSize(qMax(1, height));
}
int AccountGrid::defaultRowHeight() const { return verticalHeader()->defaultSectionSize(); }

void AccountGrid::invalidate()
{
    gridModel->refresh();
    viewport()->update();
}

void AccountGrid::mousePressEvent(QMouseEvent *event)
{
    // The context menu acts on the selected row: a right-click must not move it.
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    QTableView::mousePressEvent(event);
}

void AccountGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) return;
    QTableView::mouseDoubleClickEvent(event);
    emit cellDoubleClicked();
}

void AccountCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QWidget *w = option.widget;
    QStyle *style = w ? w->style() : QApplication::style();
    if (index.column() != 0) {
        // The style draws the text too: only it knows which colour reads on
        // the selection it paints (Windows' light selection wants dark text).
        opt.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
        opt.textElideMode = Qt::ElideNone;
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, w);
        return;
    }
    // The fixed column looks like the header, and is drawn as enabled like it.
    painter->fillRect(opt.rect, opt.palette.button());
    painter->save();
    painter->setPen(opt.palette.color(QPalette::Active, QPalette::ButtonText));
    painter->setFont(opt.font);
    painter->setClipRect(opt.rect);
    painter->drawText(opt.rect, Qt::TextSingleLine | Qt::AlignVCenter | Qt::AlignHCenter,
                      index.data(Qt::DisplayRole).toString());
    painter->restore();
}
