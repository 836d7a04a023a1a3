#include "main_window/StringGridView.h"

#include "grid/StringGrid.h"
#include "main_window/StringGridDelegate.h"
#include "main_window/StringGridHeader.h"
#include "main_window/StringGridModel.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>

#include <algorithm>

StringGridView::StringGridView(yomikura::StringGrid& grid, QWidget* parent)
    : QTableView(parent)
    , m_grid(grid)
    , m_model(new StringGridModel(grid, this))
{
    // The header must be in place before the model, so it picks the model up.
    setHorizontalHeader(new StringGridHeader(m_drawCell, this));
    setItemDelegate(new StringGridDelegate(m_drawCell, this));
    setModel(m_model);
    setUpLook();
    setUpEvents();
    setRowSelect(false);
    keepCursorOnDataRow();
}

StringGridView::~StringGridView() = default;

void StringGridView::setUpLook()
{
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(uniformRowHeight());
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setSectionsMovable(false);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerItem);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(true);
    setWordWrap(false);
    setTextElideMode(Qt::ElideNone);
    setCornerButtonEnabled(false);
    setTabKeyNavigation(false);
}

void StringGridView::setUpEvents()
{
    horizontalHeader()->viewport()->installEventFilter(this);

    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { emit gridContextMenuRequested(viewport()->mapToGlobal(pos)); });

    QHeaderView* header = horizontalHeader();
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(header, &QWidget::customContextMenuRequested, this, [this, header](const QPoint& pos) {
        emit gridContextMenuRequested(header->viewport()->mapToGlobal(pos));
    });
}

// Text height plus the room the window's handler leaves around its text.
int StringGridView::uniformRowHeight() const
{
    return fontMetrics().height() + 6;
}

int StringGridView::dataRowCount() const
{
    return m_model->rowCount();
}

void StringGridView::gridChanged()
{
    m_model->refresh();
    keepCursorOnDataRow();
    // Scroll ranges follow the new row count now, not at the next layout, so
    // topRow() and setTopRow() clamp against the rows that are there.
    updateGeometries();
}

void StringGridView::setColWidth(int col, int width)
{
    setColumnWidth(col, width);
}

int StringGridView::colWidth(int col) const
{
    return columnWidth(col);
}

int StringGridView::row() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() ? StringGridModel::gridRow(current.row()) : 0;
}

void StringGridView::setRow(int row)
{
    const int rows = dataRowCount();
    if (rows == 0)
        return;
    const int gridRow = std::clamp(row, 1, rows);
    moveCursorTo(gridRow);
    scrollRowIntoView(gridRow);
}

// Moves the cursor without Qt's own scrolling, which would also bring the
// cursor's column into view and undo a setLeftCol().
void StringGridView::moveCursorTo(int gridRow)
{
    const int col = std::max(currentIndex().column(), 0);
    const bool scrolls = hasAutoScroll();
    setAutoScroll(false);
    setCurrentIndex(m_model->index(StringGridModel::modelRow(gridRow), col));
    setAutoScroll(scrolls);
}

void StringGridView::scrollRowIntoView(int gridRow)
{
    updateGeometries();
    const int target = StringGridModel::modelRow(gridRow);
    const int top = verticalScrollBar()->value();
    const int fullyVisible = viewport()->height() / uniformRowHeight();
    if (target < top || fullyVisible == 0)
        verticalScrollBar()->setValue(target);
    else if (target >= top + fullyVisible)
        verticalScrollBar()->setValue(target - fullyVisible + 1);
}

// A grid with data rows always has a cursor row, as a fresh grid starts on
// row 1; rows that remain after a change keep theirs.
void StringGridView::keepCursorOnDataRow()
{
    if (dataRowCount() > 0 && !currentIndex().isValid())
        moveCursorTo(1);
}

// In per-item scrolling the scroll bar's value is the first row in view and
// its range ends at the last row from which the rows still fill the view.
int StringGridView::topRow() const
{
    return StringGridModel::gridRow(verticalScrollBar()->value());
}

void StringGridView::setTopRow(int row)
{
    updateGeometries();
    verticalScrollBar()->setValue(StringGridModel::modelRow(row));
}

int StringGridView::leftCol() const
{
    return horizontalScrollBar()->value();
}

void StringGridView::setLeftCol(int col)
{
    updateGeometries();
    horizontalScrollBar()->setValue(col);
}

GridCell StringGridView::mouseToCell(const QPoint& point) const
{
    const QPoint inViewport = viewport()->mapFrom(this, point);
    return {colAtViewportX(inViewport.x()), rowAtViewportY(inViewport.y())};
}

int StringGridView::colAtViewportX(int x) const
{
    const int col = columnAt(x);
    if (col >= 0)
        return col;
    if (x < 0)
        return std::max(columnAt(0), 0);
    return m_model->columnCount() - 1;
}

// Above the viewport is the header row; below the last row counts as the
// last row.
int StringGridView::rowAtViewportY(int y) const
{
    if (y < 0 || dataRowCount() == 0)
        return 0;
    const int modelRow = rowAt(y);
    return modelRow >= 0 ? StringGridModel::gridRow(modelRow) : dataRowCount();
}

void StringGridView::setRowSelect(bool on)
{
    setSelectionBehavior(on ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
    setSelectionMode(on ? QAbstractItemView::SingleSelection : QAbstractItemView::ContiguousSelection);
    if (on && currentIndex().isValid())
        selectionModel()->select(currentIndex(),
                                 QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void StringGridView::setDrawCellHandler(DrawCellHandler handler)
{
    m_drawCell = std::move(handler);
    repaintGrid();
}

void StringGridView::repaintGrid()
{
    viewport()->update();
    horizontalHeader()->viewport()->update();
}

// The press is reported before Qt moves the cursor, as the handlers expect
// of a grid's mouse-down event.
void StringGridView::mousePressEvent(QMouseEvent* event)
{
    if (!m_pressReported)
        emit gridMousePressed(event->button(), event->modifiers(),
                              viewport()->mapTo(this, event->position().toPoint()));
    QTableView::mousePressEvent(event);
}

// The second press of a double click arrives as the double click itself: it
// is reported as a press first, then as the double click.
void StringGridView::mouseDoubleClickEvent(QMouseEvent* event)
{
    emit gridMousePressed(event->button(), event->modifiers(),
                          viewport()->mapTo(this, event->position().toPoint()));
    m_pressReported = true;
    QTableView::mouseDoubleClickEvent(event);
    m_pressReported = false;
    emit gridDoubleClicked();
}

bool StringGridView::eventFilter(QObject* watched, QEvent* event)
{
    const bool isPress =
        event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
    if (watched == horizontalHeader()->viewport() && isPress)
        forwardHeaderPress(*static_cast<QMouseEvent*>(event));
    return QTableView::eventFilter(watched, event);
}

void StringGridView::forwardHeaderPress(const QMouseEvent& event)
{
    const QPoint point = horizontalHeader()->viewport()->mapTo(this, event.position().toPoint());
    emit gridMousePressed(event.button(), event.modifiers(), point);
}
