#include "Widgets.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QWheelEvent>

#include "CommaText.h"
#include "CodePage.h"
#include "MainWindow.h"
#include "SectionStore.h"
#include "Util.h"

// The account grids: cell texts, the model over an entry list, the view.

// ---------------------------------------------------------------- cells

static const char *const HeaderTexts[5] = {"No", "アクセス先", "User ID", "Pass", "URL"};

QByteArray Ansi(const char *utf8)
{
    QByteArray out;
    Platform::ToAnsi(QString::fromUtf8(utf8), &out);
    return out;
}

QByteArray CellText(const TEntryList &list, int col, int row, QList<QByteArray> &parts)
{
    if (row < 1) return col >= 0 && col < 5 ? Ansi(HeaderTexts[col]) : QByteArray();
    if (col < 1) return QByteArray::number(row);
    if (row - 1 >= list.size()) return {};
    parts = SplitCommaText(list.at(row - 1));
    if (col - 1 >= parts.size()) return {};
    QByteArray text = parts.at(col - 1);
    if (col == 3 && !IsBlank(text)) text = "******";
    return text;
}

// ---------------------------------------------------------------- model

TGridModel::TGridModel(TDrawGrid *grid, TEntryList *list) : QAbstractTableModel(grid), FList(list) {}

int TGridModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : FDataRows; }
int TGridModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : 5; }

QVariant TGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid()) return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
        QList<QByteArray> parts;
        return Platform::FromAnsi(CellText(*FList, index.column(), index.row() + 1, parts));
    }
    if (role == Qt::TextAlignmentRole)
        return index.column() == 0 ? QVariant(Qt::AlignCenter) : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}

QVariant TGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && section >= 0 && section < 5) {
        if (role == Qt::DisplayRole) return QString::fromUtf8(HeaderTexts[section]);
        if (role == Qt::TextAlignmentRole) return QVariant(Qt::AlignCenter);
    }
    if (orientation == Qt::Vertical && role == Qt::DisplayRole) return section + 1;
    return {};
}

Qt::ItemFlags TGridModel::flags(const QModelIndex &index) const
{
    // The row-number column is fixed: it takes neither selection nor focus.
    if (!index.isValid() || index.column() == 0) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

void TGridModel::SetDataRows(int rows)
{
    rows = qMax(0, rows);
    if (rows == FDataRows) return;
    if (rows > FDataRows) {
        beginInsertRows({}, FDataRows, rows - 1);
        FDataRows = rows;
        endInsertRows();
    } else {
        beginRemoveRows({}, rows, FDataRows - 1);
        FDataRows = rows;
        endRemoveRows();
    }
}

void TGridModel::Refresh()
{
    if (FDataRows > 0) emit dataChanged(index(0, 0), index(FDataRows - 1, 4));
}

// ---------------------------------------------------------------- grid

TDrawGrid::TDrawGrid(int tag, TEntryList *list, MainWindow *owner, QWidget *parent)
    : QTableView(parent), Tag(tag), List(list), Owner(owner), FModel(new TGridModel(this, list))
{
    setModel(FModel);
    auto *delegate = new TCellDelegate(owner);
    delegate->setParent(this);
    setItemDelegate(delegate);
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
}

int TDrawGrid::RowCount() const { return FModel->rowCount() + 1; }

void TDrawGrid::SetRowCount(int rowCount)
{
    int row = Row();
    FModel->SetDataRows(qMax(1, rowCount) - 1);
    SetRow(qBound(1, row, RowCount() - 1));
}

int TDrawGrid::Row() const
{
    QModelIndex i = currentIndex();
    return i.isValid() ? i.row() + 1 : 1;
}

void TDrawGrid::SetRow(int row)
{
    if (FModel->rowCount() == 0) return;
    row = qBound(1, row, FModel->rowCount());
    QModelIndex cur = currentIndex();
    int col = cur.isValid() ? qMax(1, cur.column()) : 1;
    QModelIndex next = FModel->index(row - 1, col);
    setCurrentIndex(next);
    scrollTo(next);
}

int TDrawGrid::Col() const
{
    QModelIndex i = currentIndex();
    return i.isValid() ? qMax(1, i.column()) : 1;
}

int TDrawGrid::ColWidth(int col) const { return columnWidth(col); }
void TDrawGrid::SetColWidth(int col, int width) { setColumnWidth(col, width); }
int TDrawGrid::HeaderTextWidth(int col) const
{
    // The style's margins and a blank's room, so the text does not touch the lines.
    const QHeaderView *h = horizontalHeader();
    return h->sectionSizeHint(col) + h->fontMetrics().horizontalAdvance(QLatin1Char(' '));
}
void TDrawGrid::SetDefaultRowHeight(int height)
{
    verticalHeader()->setDefaultSectionSize(qMax(1, height));
}
int TDrawGrid::DefaultRowHeight() const { return verticalHeader()->defaultSectionSize(); }

void TDrawGrid::Invalidate()
{
    FModel->Refresh();
    viewport()->update();
}

void TDrawGrid::mousePressEvent(QMouseEvent *event)
{
    // The context menu acts on the selected row: a right-click must not move it.
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    QTableView::mousePressEvent(event);
}

void TDrawGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) return;
    QTableView::mouseDoubleClickEvent(event);
    emit DblClick();
}

void TCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    auto *grid = qobject_cast<TDrawGrid *>(const_cast<QWidget *>(option.widget));
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    opt.text.clear();
    const QWidget *w = option.widget;
    QStyle *style = w ? w->style() : QApplication::style();
    if (index.column() == 0) {
        // The fixed column looks like the header.
        painter->fillRect(opt.rect, opt.palette.button());
        opt.state &= ~QStyle::State_Selected;
    } else {
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, w);
    }
    if (!grid) return;
    const QString text = Platform::FromAnsi(FOwner->DrawG1DrawCell(grid, index.column(), index.row() + 1));
    painter->save();
    QRect r = opt.rect;
    int flags = Qt::TextSingleLine | Qt::AlignVCenter;
    if (index.column() == 0) {
        flags |= Qt::AlignHCenter;
        // The fixed column is drawn as enabled, like the header beside it.
        painter->setPen(opt.palette.color(QPalette::Active, QPalette::ButtonText));
    } else {
        r.setLeft(r.left() + 4);
        flags |= Qt::AlignLeft;
        painter->setPen(opt.palette.color(opt.state & QStyle::State_Selected ? QPalette::HighlightedText
                                                                              : QPalette::Text));
    }
    painter->setFont(opt.font);
    painter->setClipRect(opt.rect);
    painter->drawText(r, flags, text);
    painter->restore();
}
