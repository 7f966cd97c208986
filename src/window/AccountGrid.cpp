#include "AccountGrid.h"

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QWheelEvent>

#include "Controls.h"
#include "CodePage.h"
#include "SectionStore.h"
#include "Util.h"


// ---------------------------------------------------------------- cells

static const char *headerText(int column)
{
    return column == int(GridColumn::Number) ? "No" : AccountFields[size_t(column - 1)].header;
}

QByteArray AccountGridModel::cellText(const QList<AccountEntry> &list, GridColumn column, int row)
{
    const int c = int(column);
    if (row < 1) return c >= 0 && c < GridColumnCount ? codePageBytes(headerText(c)) : QByteArray();
    if (column == GridColumn::Number) return QByteArray::number(row);
    if (row - 1 >= list.size()) return {};
    const AccountField field = AccountEntry::Fields[c - 1];
    QByteArray text = list.at(row - 1).field(field);
    if (fieldInfo(field).secret && !isBlank(text)) text = "******";
    return text;
}

// ---------------------------------------------------------------- model

AccountGridModel::AccountGridModel(AccountBook *book, int tab, QObject *parent)
    : QAbstractTableModel(parent), m_book(book), m_tab(tab)
{
}

int AccountGridModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_dataRowCount; }
int AccountGridModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : GridColumnCount; }

QVariant AccountGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid()) return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
        return Platform::fromCodePage(cellText(m_book->rows(m_tab), GridColumn(index.column()), index.row() + 1));
    }
    if (role == Qt::TextAlignmentRole)
        return GridColumn(index.column()) == GridColumn::Number ? QVariant(Qt::AlignCenter) : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}

QVariant AccountGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && section >= 0 && section < GridColumnCount) {
        if (role == Qt::DisplayRole) return QString::fromUtf8(headerText(section));
        if (role == Qt::TextAlignmentRole) return QVariant(Qt::AlignCenter);
    }
    if (orientation == Qt::Vertical && role == Qt::DisplayRole) return section + 1;
    return {};
}

Qt::ItemFlags AccountGridModel::flags(const QModelIndex &index) const
{
    // The row-number column is fixed: it takes neither selection nor focus.
    if (!index.isValid() || GridColumn(index.column()) == GridColumn::Number) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

void AccountGridModel::setDataRows(int rows)
{
    rows = qMax(0, rows);
    if (rows == m_dataRowCount) return;
    if (rows > m_dataRowCount) {
        beginInsertRows({}, m_dataRowCount, rows - 1);
        m_dataRowCount = rows;
        endInsertRows();
    } else {
        beginRemoveRows({}, rows, m_dataRowCount - 1);
        m_dataRowCount = rows;
        endRemoveRows();
    }
}

void AccountGridModel::setRows(const QList<AccountEntry> &rows)
{
    m_book->setRows(m_tab, rows);
    // Not a model reset: that would drop the selected cell.
    rowsShowOther(1, m_dataRowCount);
}

void AccountGridModel::rowsShowOther(int first, int last)
{
    first = qMax(1, first);
    last = qMin(last, m_dataRowCount);
    if (first <= last) emit dataChanged(index(first - 1, 0), index(last - 1, GridColumnCount - 1));
}

// The grid shows a fixed number of rows: a deleted or inserted entry moves
// the texts of the rows below it, not the rows themselves.
bool AccountGridModel::deleteRow(int row)
{
    if (!m_book->deleteRow(m_tab, row)) return false;
    rowsShowOther(row, m_dataRowCount);
    return true;
}

AccountBook::InsertResult AccountGridModel::insertEmptyRow(int row)
{
    const AccountBook::InsertResult result = m_book->insertEmptyRow(m_tab, row);
    if (result == AccountBook::InsertResult::Inserted) rowsShowOther(row, m_dataRowCount);
    return result;
}

bool AccountGridModel::moveUp(int row)
{
    if (!m_book->moveUp(m_tab, row)) return false;
    rowsShowOther(row - 1, row);
    return true;
}

bool AccountGridModel::moveDown(int row)
{
    if (!m_book->moveDown(m_tab, row, m_dataRowCount)) return false;
    rowsShowOther(row, row + 1);
    return true;
}

void AccountGridModel::setEntry(int row, const AccountEntry &entry)
{
    m_book->setEntry(m_tab, row, entry);
    rowsShowOther(row, row);
}

// ---------------------------------------------------------------- grid

AccountGrid::AccountGrid(int tab, AccountBook *book, QWidget *parent)
    : QTableView(parent), m_tabIndex(tab), m_book(book), m_gridModel(new AccountGridModel(book, tab, this))
{
    setModel(m_gridModel);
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
    connect(horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int column, int, int width) { userResized(column, width); });
}

void AccountGrid::changeEvent(QEvent *event)
{
    // The header is in the grid's font, always: a style or platform theme may
    // give header views a small font of their own, which would not follow the
    // window's (and the default column widths are measured in it).
    if (event->type() == QEvent::FontChange) {
        horizontalHeader()->setFont(font());
        fitToFont();
    }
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

int AccountGrid::dataRowCount() const { return m_gridModel->dataRows(); }

void AccountGrid::setDataRowCount(int rows)
{
    const int current = currentRow();
    m_gridModel->setDataRows(rows);
    setCurrentRow(qBound(1, current, dataRowCount()));
}

int AccountGrid::currentRow() const
{
    QModelIndex i = currentIndex();
    return i.isValid() ? i.row() + 1 : 1;
}

void AccountGrid::setCurrentRow(int row)
{
    if (m_gridModel->dataRows() == 0) return;
    row = qBound(1, row, m_gridModel->dataRows());
    QModelIndex cur = currentIndex();
    const int column = cur.isValid() ? qMax(columnOf(AccountField::Access), cur.column()) : columnOf(AccountField::Access);
    QModelIndex next = m_gridModel->index(row - 1, column);
    setCurrentIndex(next);
    scrollTo(next);
}

AccountField AccountGrid::currentField() const
{
    QModelIndex i = currentIndex();
    return i.isValid() && i.column() > 0 ? AccountEntry::Fields[i.column() - 1] : AccountField::Access;
}

int AccountGrid::fieldWidth(AccountField field) const { return m_fieldWidths[int(field)]; }
void AccountGrid::setFieldWidth(AccountField field, int width)
{
    m_fieldWidths[int(field)] = width;
    showFieldWidth(field);
}
void AccountGrid::showFieldWidth(AccountField field)
{
    const QScopedValueRollback showing(m_showingWidth, true);
    setColumnWidth(columnOf(field), qMax(m_fieldWidths[int(field)], headerTextWidth(field)));
}
void AccountGrid::userResized(int column, int width)
{
    if (m_showingWidth || column <= int(GridColumn::Number) || column >= GridColumnCount) return;
    const AccountField field = AccountEntry::Fields[column - 1];
    m_fieldWidths[int(field)] = width;
    if (width < headerTextWidth(field)) showFieldWidth(field);
}
void AccountGrid::setNumberColumnWidth(int width)
{
    m_numberWidth = width;
    fitToFont();
}
int AccountGrid::headerTextWidth(AccountField field) const
{
    // The style's margins and a blank's room, so the text does not touch the lines.
    const QHeaderView *h = horizontalHeader();
    return h->sectionSizeHint(columnOf(field)) + h->fontMetrics().horizontalAdvance(QLatin1Char(' '));
}
void AccountGrid::setDefaultRowHeight(int height)
{
    m_rowHeight = height;
    fitToFont();
}
int AccountGrid::shownRowHeight() const { return verticalHeader()->defaultSectionSize(); }

void AccountGrid::fitToFont()
{
    const QFontMetrics fm = fontMetrics();
    verticalHeader()->setDefaultSectionSize(qMax(qMax(1, m_rowHeight), fm.height()));
    // The highest row number with a blank's room, as the header gives its texts.
    const int number = fm.horizontalAdvance(QStringLiteral("50")) + fm.horizontalAdvance(QLatin1Char(' '));
    setColumnWidth(int(GridColumn::Number), qMax(m_numberWidth, number));
    for (AccountField field : AccountEntry::Fields) showFieldWidth(field);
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
    if (GridColumn(index.column()) != GridColumn::Number) {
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
