#include "main_window/StringGridView.h"

#include "grid/StringGrid.h"
#include "main_window/CellText.h"
#include "main_window/GridSelectionModel.h"
#include "main_window/StringGridDelegate.h"
#include "main_window/StringGridHeader.h"
#include "main_window/StringGridModel.h"

#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>

#include <algorithm>
#include <array>

StringGridView::StringGridView(yomikura::StringGrid& grid, QWidget* parent)
    : QTableView(parent)
    , m_grid(grid)
    , m_model(new StringGridModel(grid, this))
    , m_header(new StringGridHeader(m_drawCell, this))
{
    // The header must be in place before the model, so it picks the model up.
    setHorizontalHeader(m_header);
    setItemDelegate(new StringGridDelegate(m_drawCell, this));
    setModel(m_model);
    QItemSelectionModel* qtSelection = selectionModel();
    m_selection = new GridSelectionModel(m_model, this);
    setSelectionModel(m_selection);
    delete qtSelection;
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
    m_header->setSectionResizeMode(QHeaderView::Interactive);
    m_header->setSectionsMovable(false);
    m_header->setSectionsClickable(false);
    m_header->setHighlightSections(false);
    m_header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    // The columns are wider than the window; whatever moves the view
    // sideways (a click on a half-shown column, a key, a command) shows on
    // this bar, which also takes the reader back.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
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
    m_header->viewport()->installEventFilter(this);

    // A press on a clickable caption would select its column and move the
    // cursor there; a caption only sorts.
    disconnect(m_header, &QHeaderView::sectionPressed, this, nullptr);
    disconnect(m_header, &QHeaderView::sectionEntered, this, nullptr);
    connect(m_header, &QHeaderView::sectionClicked, this, &StringGridView::headerClicked);

    connect(m_selection, &GridSelectionModel::rowToggleRequested, this,
            [this](int modelRow) { emit markToggleRequested(StringGridModel::gridRow(modelRow)); });

    m_header->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_header, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        emit gridContextMenuRequested(m_header->viewport()->mapToGlobal(pos), 0, MenuTrigger::Pointer);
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
    // Rows that were dropped took their selection with them; a mark on
    // their number comes back when the grid has the row again.
    showMarks();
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

std::vector<int> StringGridView::colWidths() const
{
    std::vector<int> widths;
    for (int col = 0; col < m_model->columnCount(); ++col)
        widths.push_back(columnWidth(col));
    return widths;
}

void StringGridView::setColWidths(const std::vector<std::optional<int>>& widths)
{
    const int cols = std::min(static_cast<int>(widths.size()), m_model->columnCount());
    for (int col = 0; col < cols; ++col)
        if (const auto& width = widths[static_cast<std::size_t>(col)])
            setColumnWidth(col, *width);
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
    moveCursorTo(gridRow, col());
}

void StringGridView::moveCursorTo(int gridRow, int col)
{
    const bool scrolls = hasAutoScroll();
    setAutoScroll(false);
    setCurrentIndex(m_model->index(StringGridModel::modelRow(gridRow), col));
    setAutoScroll(scrolls);
}

int StringGridView::col() const
{
    return std::max(currentIndex().column(), 0);
}

void StringGridView::setCol(int col)
{
    if (dataRowCount() == 0)
        return;
    moveCursorTo(std::max(row(), 1), std::clamp(col, 0, m_model->columnCount() - 1));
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
    setSelectionMode(on ? QAbstractItemView::MultiSelection : QAbstractItemView::NoSelection);
}

void StringGridView::setMarkedRows(const std::set<int>& gridRows)
{
    m_markedRows = gridRows;
    showMarks();
}

void StringGridView::showMarks()
{
    std::set<int> modelRows;
    for (auto mark = m_markedRows.lower_bound(1); mark != m_markedRows.end(); ++mark)
        modelRows.insert(modelRows.end(), StringGridModel::modelRow(*mark));
    m_selection->showRows(modelRows);
}

// Only the marks select; the cursor moves on its own.
QItemSelectionModel::SelectionFlags StringGridView::selectionCommand(const QModelIndex&, const QEvent*) const
{
    return QItemSelectionModel::NoUpdate;
}

void StringGridView::setDrawCellHandler(DrawCellHandler handler)
{
    m_drawCell = std::move(handler);
    repaintGrid();
}

void StringGridView::drawCellText(QPainter& painter, const QRect& cell, const QString& text,
                                  const QFont& font)
{
    CellText::draw(painter, cell, text, font);
}

void StringGridView::setWorkSigns(std::shared_ptr<const WorkSigns> signs)
{
    m_model->setWorkSigns(std::move(signs));
    viewport()->update();
}

RowSign StringGridView::rowSign(int gridRow) const
{
    return m_model->rowSign(gridRow);
}

void StringGridView::repaintGrid()
{
    viewport()->update();
    m_header->viewport()->update();
}

void StringGridView::setPlaceholderText(const QString& text)
{
    m_placeholderText = text;
    setAccessibleDescription(text);
    viewport()->update();
}

void StringGridView::paintEvent(QPaintEvent* event)
{
    QTableView::paintEvent(event);
    if (m_placeholderText.isEmpty() || dataRowCount() > 0)
        return;
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::PlaceholderText));
    painter.drawText(viewport()->rect(), Qt::AlignCenter | Qt::TextSingleLine, m_placeholderText);
}

void StringGridView::setSortableByHeader(bool on)
{
    m_header->setSectionsClickable(on);
}

void StringGridView::setSortIndicator(int col, bool descending)
{
    m_header->setSortMark(col, descending);
}

void StringGridView::clearSortIndicator()
{
    m_header->clearSortMark();
}

// ---------------------------------------------------------------- mouse

// The press is reported before Qt moves the cursor, as the handlers expect
// of a grid's mouse-down event. Only the left button moves the cursor: a
// right-click opens the menu over the cursor and view as they are.
void StringGridView::mousePressEvent(QMouseEvent* event)
{
    if (!m_pressReported)
        emit gridMousePressed(event->button(), event->modifiers(),
                              viewport()->mapTo(this, event->position().toPoint()));
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    QTableView::mousePressEvent(event);
}

void StringGridView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    QTableView::mouseReleaseEvent(event);
}

// The second press of a double click arrives as the double click itself: it
// is reported as a press first, then, for the left button, as the double
// click.
void StringGridView::mouseDoubleClickEvent(QMouseEvent* event)
{
    emit gridMousePressed(event->button(), event->modifiers(),
                          viewport()->mapTo(this, event->position().toPoint()));
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    m_pressReported = true;
    QTableView::mouseDoubleClickEvent(event);
    m_pressReported = false;
    emit gridDoubleClicked();
}

bool StringGridView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_header->viewport()) {
        const bool isPress =
            event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
        if (isPress)
            forwardHeaderPress(*static_cast<QMouseEvent*>(event));
        if (event->type() == QEvent::ToolTip)
            return showCaptionToolTip(*event);
    }
    return QTableView::eventFilter(watched, event);
}

void StringGridView::forwardHeaderPress(const QMouseEvent& event)
{
    const QPoint point = m_header->viewport()->mapTo(this, event.position().toPoint());
    emit gridMousePressed(event.button(), event.modifiers(), point);
}

// ---------------------------------------------------------------- context menu

// A right-click asks for the menu at the pointer. The window system may also
// ask on its own for the Menu key; that goes where the key itself goes, to
// the cursor cell. Whichever comes second finds the menu open and goes to it.
void StringGridView::contextMenuEvent(QContextMenuEvent* event)
{
    event->accept();
    if (event->reason() == QContextMenuEvent::Keyboard) {
        requestKeyboardMenu();
        return;
    }
    const QPoint inView = mapFromGlobal(event->globalPos());
    emit gridContextMenuRequested(event->globalPos(), mouseToCell(inView).row, MenuTrigger::Pointer);
}

void StringGridView::requestKeyboardMenu()
{
    emit gridContextMenuRequested(viewport()->mapToGlobal(cursorMenuPoint()), row(), MenuTrigger::Keyboard);
}

// The middle of the cursor cell, kept inside the viewport when the cell is
// scrolled out of it (the auto-scroll keeps the catalogue's cursor just
// above the view).
QPoint StringGridView::cursorMenuPoint() const
{
    const QRect area = viewport()->rect();
    const QRect cell = visualRect(currentIndex());
    if (!cell.isValid() || area.isEmpty())
        return area.topLeft();
    const QPoint middle = cell.center();
    return {std::clamp(middle.x(), area.left(), area.right()),
            std::clamp(middle.y(), area.top(), area.bottom())};
}

// ---------------------------------------------------------------- keys

void StringGridView::keyPressEvent(QKeyEvent* event)
{
    if (handleGridKey(*event)) {
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

bool StringGridView::handleGridKey(const QKeyEvent& event)
{
    struct GridKey
    {
        int key;
        Qt::KeyboardModifiers modifiers;
        void (StringGridView::*action)();
    };
    static const std::array<GridKey, 9> keys{{
        {Qt::Key_Space, Qt::NoModifier, &StringGridView::toggleCursorMark},
        {Qt::Key_Space, Qt::ShiftModifier, &StringGridView::markToCursor},
        {Qt::Key_Up, Qt::ShiftModifier, &StringGridView::markUp},
        {Qt::Key_Down, Qt::ShiftModifier, &StringGridView::markDown},
        {Qt::Key_A, Qt::ControlModifier, &StringGridView::requestAllMarks},
        {Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier, &StringGridView::requestNoMarks},
        {Qt::Key_F10, Qt::ShiftModifier, &StringGridView::requestKeyboardMenu},
        {Qt::Key_Menu, Qt::NoModifier, &StringGridView::requestKeyboardMenu},
        {Qt::Key_Escape, Qt::NoModifier, &StringGridView::reportEscape},
    }};
    // The arrows of a number pad carry the keypad flag; they count the same.
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    const auto found = std::find_if(keys.begin(), keys.end(), [&](const GridKey& gridKey) {
        return gridKey.key == event.key() && gridKey.modifiers == modifiers;
    });
    if (found == keys.end())
        return false;
    (this->*(found->action))();
    return true;
}

void StringGridView::toggleCursorMark()
{
    if (row() >= 1)
        emit markToggleRequested(row());
}

void StringGridView::markToCursor()
{
    if (row() >= 1)
        emit markRangeRequested(row());
}

void StringGridView::markUp()
{
    markWhileMoving(-1);
}

void StringGridView::markDown()
{
    markWhileMoving(1);
}

void StringGridView::markWhileMoving(int step)
{
    if (dataRowCount() == 0)
        return;
    setRow(row() + step);
    emit markRangeRequested(row());
}

void StringGridView::requestAllMarks()
{
    emit markAllRequested();
}

void StringGridView::requestNoMarks()
{
    emit clearMarksRequested();
}

void StringGridView::reportEscape()
{
    emit escapePressed();
}

// ---------------------------------------------------------------- tooltips

bool StringGridView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip)
        return showCellToolTip(*event);
    return QTableView::viewportEvent(event);
}

bool StringGridView::showCellToolTip(QEvent& event)
{
    const QPoint pos = static_cast<QHelpEvent&>(event).pos();
    const QModelIndex index = indexAt(pos);
    if (!index.isValid())
        return showCutText(event, *viewport(), {}, {});
    if (index.column() == 0 && showSignToolTip(event, index))
        return true;
    return showCutText(event, *viewport(), visualRect(index), index.data().toString());
}

// The sign in a No cell says what it means while the pointer stays there.
bool StringGridView::showSignToolTip(QEvent& event, const QModelIndex& index) const
{
    const QString sign = rowSignText(rowSign(StringGridModel::gridRow(index.row())));
    if (sign.isEmpty())
        return false;
    QToolTip::showText(static_cast<QHelpEvent&>(event).globalPos(), sign, viewport(), visualRect(index));
    return true;
}

bool StringGridView::showCaptionToolTip(QEvent& event)
{
    const QPoint pos = static_cast<QHelpEvent&>(event).pos();
    const int col = m_header->logicalIndexAt(pos);
    if (col < 0)
        return showCutText(event, *m_header->viewport(), {}, {});
    const QRect cell(m_header->sectionViewportPosition(col), 0, m_header->sectionSize(col),
                     m_header->viewport()->height());
    return showCutText(event, *m_header->viewport(), cell,
                       m_model->headerData(col, Qt::Horizontal).toString());
}

// The whole text while the pointer stays on its cell, when the cell shows it
// cut; nothing otherwise.
bool StringGridView::showCutText(QEvent& event, QWidget& area, const QRect& cell, const QString& text) const
{
    if (cell.isValid() && CellText::isCut(text, font(), cell)) {
        QToolTip::showText(static_cast<QHelpEvent&>(event).globalPos(), text, &area, cell);
        return true;
    }
    QToolTip::hideText();
    event.ignore();
    return true;
}
