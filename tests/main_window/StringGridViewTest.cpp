/*
 * Tests StringGridView, a table view over a StringGrid whose row 0 holds the column captions and
 * whose rows from 1 hold data. Grid row r is therefore model row r - 1. ShownGrid builds a shown
 * view from a column count, a data-row count, a height in rows and, optionally, a viewport width;
 * its columns are 100 pixels wide, as the tests' comments give. The helpers here read the scroll
 * position back through QTableView geometry, independent of the view's own topRow and leftCol.
 * Each test then covers scrolling clamps, cursor moves, mapping of points to cells, signal order,
 * painting with and without a draw handler, accessibility, cut text and its tooltips, column
 * resizing, sort indicators and per-work row signs.
 */
#include "ShownGrid.h"
#include "main_window/CellText.h"

#include <QAccessible>
#include <QAccessibleTableInterface>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>
#include <QWindow>

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace yomikura;

namespace {

// The text the fixture puts in grid cell (col, row), e.g. cellText(1, 30) for model index (29, 1).
QString cellText(int col, int row)
{
    return shownCellText(col, row);
}

// Grid row → model row by subtracting 1; the row counts as whole only when its rect starts at or
// below the viewport top and ends above its bottom.
bool rowFullyVisible(const StringGridView& view, int row)
{
    const QRect rect = view.visualRect(view.model()->index(row - 1, 0));
    return rect.top() >= 0 && rect.bottom() < view.viewport()->height();
}

// At the end of its range Qt lines the last row up with the bottom edge, so
// the row above the top row may show in part; the top row is the first one
// that starts inside the view (or the last row, in a view lower than a row).
int firstWholeRow(const StringGridView& view)
{
    // Worked case: with 100 rows, 10.5 high and scrolled to the end, if model row 89 is cut at the
    // top, the result is 89 + 1 + 1 = grid row 91. The trailing + 1 turns the model row into a
    // grid row.
    const int modelRow = view.rowAt(0);
    const bool cut = view.rowViewportPosition(modelRow) < 0;
    const bool isLast = modelRow == view.model()->rowCount() - 1;
    return modelRow + (cut && !isLast ? 1 : 0) + 1;
}

// The same as firstWholeRow but without the final + 1, since columns have no caption offset.
int firstWholeCol(const StringGridView& view)
{
    const int col = view.columnAt(0);
    const bool cut = view.columnViewportPosition(col) < 0;
    const bool isLast = col == view.model()->columnCount() - 1;
    return col + (cut && !isLast ? 1 : 0);
}

// One call the draw handler received, kept so a test can check which cells were drawn and with
// which rect.
struct DrawCall
{
    int col;
    int row;
    QRect rect;
};

// Opaque ARGB values, so they compare directly with QImage::pixel results.
constexpr QRgb white = 0xffffffff;
constexpr QRgb yellow = 0xffffff00;

// Paints every cell white, or yellow on the given row, with its text, as the
// window's handler does.
StringGridView::DrawCellHandler markingHandler(const StringGrid& grid, int yellowRow)
{
    // Holds the grid by reference, so the grid must outlive the view's use of the handler. A
    // yellowRow of -1 matches no row, which paints every cell white.
    return [&grid, yellowRow](QPainter& painter, int col, int row, const QRect& rect) {
        painter.fillRect(rect, row == yellowRow ? QColor(yellow) : QColor(white));
        painter.setPen(Qt::black);
        StringGridView::drawCellText(painter, rect, QString::fromStdString(std::string(grid.cell(col, row))),
                                     painter.font());
    };
}

// Long enough never to fit a 100 pixel column, so it is always cut.
const QString kLongText = QStringLiteral("■■■■■■■■■■■■■■■■■■■■■■■■■■■■■■■■");

} // namespace

class StringGridViewTest : public QObject
{
    Q_OBJECT

private slots:
    void topRowIsClamped_data();
    void topRowIsClamped();
    void cursorRowIsClampedAndScrolledIntoView_data();
    void cursorRowIsClampedAndScrolledIntoView();
    void cursorRowWithoutDataRowsStaysOff();
    void cursorRowDoesNotUndoLeftCol();
    void leftColIsClamped_data();
    void leftColIsClamped();
    void sidewaysMovesShowOnTheBar_data();
    void sidewaysMovesShowOnTheBar();
    void cursorColumnMovesWithoutScrolling();
    void mouseToCellNeverLeavesTheGrid_data();
    void mouseToCellNeverLeavesTheGrid();
    void mouseToCellFollowsScrolling();
    void pressIsReportedBeforeTheCursorMoves();
    void pressOnHeaderIsReportedAsRowZero();
    void doubleClickBelowLastRowIsReportedAfterItsPress();
    void contextMenuIsRequestedOverCellsAndHeader();
    void drawHandlerPaintsCaptionsAndCells();
    void captionsKeepTheStyleLookWithoutHandler();
    void gridChangedFollowsShrinkAndGrow();
    void shrunkGridPaintsBeforeItIsReported();
    void cellsAreReachableThroughAccessibility();
    void cursorCellIsFramedOverTheHandler();
    void noCellTakesTheHighlightColour_data();
    void noCellTakesTheHighlightColour();
    void cutTextEndsInAnEllipsis();
    void cutCaptionsWithoutHandlerEndInAnEllipsis();
    void cutTextShowsWholeAsTooltip_data();
    void cutTextShowsWholeAsTooltip();
    void columnsCanBeDraggedWider();
    void headerClicksAreReportedWhenSortable();
    void sortIndicatorShowsOverTheHandler();
    void rowSignsFollowTheirWorks();
    void rowSignsAreToldInTooltipAndDescription_data();
    void rowSignsAreToldInTooltipAndDescription();
    void rowSignsAreDrawnInTheNoCell();
};

// dataRows and rowsHigh give the grid and the viewport height in rows; requested goes to
// setTopRow, and expected is the top row the view must settle on.
void StringGridViewTest::topRowIsClamped_data()
{
    QTest::addColumn<int>("dataRows");
    QTest::addColumn<double>("rowsHigh");
    QTest::addColumn<int>("requested");
    QTest::addColumn<int>("expected");

    // 100 rows, 10 fit: rows 91..100 fill the view, so 91 is the largest top.
    QTest::newRow("long, in range") << 100 << 10.5 << 50 << 50;
    QTest::newRow("long, past the end") << 100 << 10.5 << 1000 << 91;
    QTest::newRow("long, last row") << 100 << 10.5 << 100 << 91;
    QTest::newRow("long, header row") << 100 << 10.5 << 0 << 1;
    QTest::newRow("long, negative") << 100 << 10.5 << -5 << 1;
    // All 10 rows fit, so no top row but 1 is allowed.
    QTest::newRow("exactly fits") << 10 << 10.0 << 5 << 1;
    // 11 rows in 10: the largest top is 11 - 10 + 1 = 2.
    QTest::newRow("one row more than fits") << 11 << 10.0 << 5 << 2;
    QTest::newRow("short") << 5 << 10.5 << 4 << 1;
    QTest::newRow("one data row") << 1 << 10.5 << 1 << 1;
    // No data rows still give a top row of 1, never 0.
    QTest::newRow("no data rows") << 0 << 10.5 << 3 << 1;
    // Only a view lower than one row lets the last row become the top row.
    QTest::newRow("lower than a row, last row") << 100 << 0.5 << 100 << 100;
    QTest::newRow("lower than a row, past the end") << 100 << 0.5 << 1000 << 100;
    QTest::newRow("lower than a row, one data row") << 1 << 0.5 << 1 << 1;
}

// Checks the view's own answer and, through firstWholeRow, what actually lies at the top. The
// second check is skipped on an empty grid, where rowAt would find no row.
void StringGridViewTest::topRowIsClamped()
{
    QFETCH(int, dataRows);
    QFETCH(double, rowsHigh);
    QFETCH(int, requested);
    QFETCH(int, expected);

    ShownGrid shown(3, dataRows, rowsHigh);
    shown.view->setTopRow(requested);
    QCOMPARE(shown.view->topRow(), expected);
    if (dataRows > 0)
        QCOMPARE(firstWholeRow(*shown.view), expected);
}

// 100 rows, 10.5 high: startTop scrolls first, requested goes to setRow, and the cursor row and
// top row that result are compared.
void StringGridViewTest::cursorRowIsClampedAndScrolledIntoView_data()
{
    QTest::addColumn<int>("startTop");
    QTest::addColumn<int>("requested");
    QTest::addColumn<int>("expectedRow");
    QTest::addColumn<int>("expectedTop");

    // 100 rows, 10 fit.
    QTest::newRow("already in view") << 1 << 5 << 5 << 1;
    // From top 1, row 70 is below the view; it ends up as the bottom whole row, so the top becomes
    // 70 - 10 + 1 = 61.
    QTest::newRow("below the view, ends at the bottom") << 1 << 70 << 70 << 61;
    QTest::newRow("above the view, ends at the top") << 80 << 50 << 50 << 50;
    // Clamped to the last row 100, with the view at its largest top 91.
    QTest::newRow("past the end") << 1 << 1000 << 100 << 91;
    // Row 0 and negatives clamp to the first data row, and the view scrolls back to it.
    QTest::newRow("header row") << 50 << 0 << 1 << 1;
    QTest::newRow("negative") << 50 << -3 << 1 << 1;
}

void StringGridViewTest::cursorRowIsClampedAndScrolledIntoView()
{
    QFETCH(int, startTop);
    QFETCH(int, requested);
    QFETCH(int, expectedRow);
    QFETCH(int, expectedTop);

    ShownGrid shown(3, 100, 10.5);
    shown.view->setTopRow(startTop);
    shown.view->setRow(requested);
    QCOMPARE(shown.view->row(), expectedRow);
    QCOMPARE(shown.view->topRow(), expectedTop);
    // A whole row, not a partly shown one, must be in view.
    QVERIFY(rowFullyVisible(*shown.view, expectedRow));
}

// With no data rows the cursor row is 0 and stays 0; setRow cannot put it on the caption row.
void StringGridViewTest::cursorRowWithoutDataRowsStaysOff()
{
    ShownGrid empty(3, 0, 10.5);
    QCOMPARE(empty.view->row(), 0);
    empty.view->setRow(3);
    QCOMPARE(empty.view->row(), 0);
    QCOMPARE(empty.view->topRow(), 1);

    // Lower than one row: the row cannot be fully visible, so it goes to the top.
    ShownGrid low(3, 100, 0.5);
    low.view->setRow(40);
    QCOMPARE(low.view->row(), 40);
    QCOMPARE(low.view->topRow(), 40);
}

void StringGridViewTest::cursorRowDoesNotUndoLeftCol()
{
    // 8 columns in 350 pixels and 200 rows: moving the cursor row down scrolls only vertically, so
    // the left column set before stays 1.
    ShownGrid shown(8, 200, 10.5, 350);
    QCOMPARE(shown.view->row(), 1);
    shown.view->setTopRow(1);
    shown.view->setLeftCol(1);
    shown.view->setRow(200);
    QCOMPARE(shown.view->leftCol(), 1);
    shown.view->setTopRow(200);
    QCOMPARE(shown.view->row(), 200);
    // The request for 200 as the top clamps to 200 - 10 + 1 = 191.
    QCOMPARE(shown.view->topRow(), 191);
}

void StringGridViewTest::leftColIsClamped_data()
{
    QTest::addColumn<int>("viewportWidth");
    QTest::addColumn<int>("requested");
    QTest::addColumn<int>("expected");

    // 8 columns of 100 pixels; 350 pixels hold 3, so columns 5..7 fill the view.
    QTest::newRow("in range") << 350 << 2 << 2;
    QTest::newRow("past the end") << 350 << 7 << 5;
    QTest::newRow("far past the end") << 350 << 100 << 5;
    QTest::newRow("negative") << 350 << -1 << 0;
    QTest::newRow("all columns fit") << 900 << 3 << 0;
    // Only a view narrower than one column lets the last column be the left one.
    QTest::newRow("narrower than a column") << 50 << 7 << 7;
}

void StringGridViewTest::leftColIsClamped()
{
    QFETCH(int, viewportWidth);
    QFETCH(int, requested);
    QFETCH(int, expected);

    ShownGrid shown(8, 30, 5.5, viewportWidth);
    shown.view->setLeftCol(requested);
    QCOMPARE(shown.view->leftCol(), expected);
    QCOMPARE(firstWholeCol(*shown.view), expected);
    // Wherever the view went sideways, the bar is there and shows it.
    QScrollBar* bar = shown.view->horizontalScrollBar();
    // Eight 100 pixel columns need 800 pixels; the bar shows only when they don't fit.
    QCOMPARE(bar->isVisible(), viewportWidth < 800);
    // The bar counts in whole columns, so its value equals the left column.
    QCOMPARE(bar->value(), expected);
}

// Every way the view moves sideways shows on the bar, and the bar brings
// the first column back.
void StringGridViewTest::sidewaysMovesShowOnTheBar_data()
{
    QTest::addColumn<QString>("move");
    QTest::newRow("click on the half-shown column") << QStringLiteral("click");
    QTest::newRow("keys to the last column") << QStringLiteral("keys");
}

void StringGridViewTest::sidewaysMovesShowOnTheBar()
{
    QFETCH(QString, move);

    // Columns 0..2 whole in 350 pixels, column 3 a sliver of 50.
    ShownGrid shown(8, 30, 5.5, 350);
    QScrollBar* bar = shown.view->horizontalScrollBar();
    QVERIFY(bar->isVisible());
    QCOMPARE(bar->value(), 0);

    if (move == QLatin1String("click")) {
        // x = 345 falls in column 3, which spans 300 to 399 and is cut at 350. The point is mapped
        // from the viewport into the view's coordinates, which mouseToCell takes.
        const QPoint sliver = shown.view->viewport()->mapTo(shown.view.get(), QPoint(345, 5));
        QCOMPARE(shown.view->mouseToCell(sliver).col, 3);
        // The click is sent to the window at the view's point, as a real click arrives.
        QTest::mouseClick(shown.window(), Qt::LeftButton, {}, sliver);
    } else {
        shown.focus();
        QTest::keyClick(shown.view.get(), Qt::Key_End);
    }
    // QTRY because the scroll to the clicked or ended column may land only after the event loop
    // runs.
    QTRY_VERIFY(shown.view->leftCol() > 0);
    QVERIFY(bar->isVisible());
    QCOMPARE(bar->value(), shown.view->leftCol());
    QCOMPARE(firstWholeCol(*shown.view), shown.view->leftCol());

    // Going to the bar's minimum must scroll back so column 0 starts at the viewport's left edge.
    bar->triggerAction(QAbstractSlider::SliderToMinimum);
    QCOMPARE(shown.view->leftCol(), 0);
    QCOMPARE(shown.view->columnViewportPosition(0), 0);
}

// setCol moves the cursor column without scrolling: column 7 lies out of the 350 pixel view, yet
// the left column stays 0. Out-of-range requests clamp to 0..7.
void StringGridViewTest::cursorColumnMovesWithoutScrolling()
{
    ShownGrid shown(8, 30, 5.5, 350);
    shown.view->setRow(4);
    shown.view->setCol(7);
    QCOMPARE(shown.view->col(), 7);
    QCOMPARE(shown.view->row(), 4);
    QCOMPARE(shown.view->leftCol(), 0);
    shown.view->setCol(100);
    QCOMPARE(shown.view->col(), 7);
    shown.view->setCol(-3);
    QCOMPARE(shown.view->col(), 0);
}

// "where" names a kind of point plus an optional column or row number, split on the space below.
void StringGridViewTest::mouseToCellNeverLeavesTheGrid_data()
{
    QTest::addColumn<int>("dataRows");
    QTest::addColumn<QString>("where");
    QTest::addColumn<int>("expectedCol");
    QTest::addColumn<int>("expectedRow");

    QTest::newRow("data cell") << 3 << "cell 1 2" << 1 << 2;
    QTest::newRow("header") << 3 << "header 2" << 2 << 0;
    QTest::newRow("below the last row") << 3 << "below 1" << 1 << 3;
    QTest::newRow("right of the last column") << 3 << "right 2" << 2 << 2;
    QTest::newRow("right of the header") << 3 << "right 0" << 2 << 0;
    QTest::newRow("below and right") << 3 << "corner" << 2 << 3;
    // Without data rows every point maps to row 0, even in the empty cells area.
    QTest::newRow("header only, cells area") << 0 << "below 1" << 1 << 0;
    QTest::newRow("header only, header") << 0 << "header 1" << 1 << 0;
    QTest::newRow("header only, corner") << 0 << "corner" << 2 << 0;
}

void StringGridViewTest::mouseToCellNeverLeavesTheGrid()
{
    QFETCH(int, dataRows);
    QFETCH(QString, where);
    QFETCH(int, expectedCol);
    QFETCH(int, expectedRow);

    // Three columns of 100 pixels in a 400 pixel wide view, ten rows high.
    ShownGrid shown(3, dataRows, 10.5);
    const QStringList parts = where.split(' ');
    const int arg = parts.size() > 1 ? parts[1].toInt() : 0;
    // x = 395 lies right of the three 300 pixels of columns but inside the 400 pixel view; y = 10
    // row heights lies below the third row. Both are mapped into view coordinates.
    const QPoint bottomRight =
        shown.view->viewport()->mapTo(shown.view.get(), QPoint(395, 10 * shown.rowHeight()));
    QPoint point;
    if (parts[0] == "cell")
        point = shown.cellCentre(arg, 2);
    else if (parts[0] == "header")
        point = shown.cellCentre(arg, 0);
    else if (parts[0] == "below")
        point = QPoint(shown.cellCentre(arg, 0).x(), bottomRight.y());
    else if (parts[0] == "right")
        point = QPoint(bottomRight.x(), shown.cellCentre(0, arg).y());
    else
        point = bottomRight;

    // Points past the last column or row clamp to column 2 and the last data row (or 0 when there
    // is none).
    const GridCell cell = shown.view->mouseToCell(point);
    QCOMPARE(cell.col, expectedCol);
    QCOMPARE(cell.row, expectedRow);
}

void StringGridViewTest::mouseToCellFollowsScrolling()
{
    // With the view at top 50 and left 2, the viewport's top-left point maps to grid column 2, row
    // 50, so the mapping follows the scroll.
    ShownGrid shown(8, 100, 10.5, 350);
    shown.view->setTopRow(50);
    shown.view->setLeftCol(2);
    const QPoint firstCell = shown.view->viewport()->mapTo(shown.view.get(), QPoint(5, 5));
    const GridCell cell = shown.view->mouseToCell(firstCell);
    QCOMPARE(cell.col, 2);
    QCOMPARE(cell.row, 50);
}

// With row selection on, gridMousePressed must arrive while the cursor is still on its old row 1,
// and only then does the cursor go to row 4. The arguments are button, modifiers and the point in
// view coordinates.
void StringGridViewTest::pressIsReportedBeforeTheCursorMoves()
{
    ShownGrid shown(3, 20, 10.5);
    shown.view->setRowSelect(true);
    std::vector<int> cursorAtPress;
    QObject::connect(shown.view.get(), &StringGridView::gridMousePressed, shown.view.get(),
                     [&] { cursorAtPress.push_back(shown.view->row()); });
    QSignalSpy pressed(shown.view.get(), &StringGridView::gridMousePressed);

    const QPoint point = shown.cellCentre(2, 4);
    QTest::mouseClick(shown.window(), Qt::LeftButton, Qt::ShiftModifier, point);

    QCOMPARE(pressed.count(), 1);
    QCOMPARE(pressed[0][0].value<Qt::MouseButton>(), Qt::LeftButton);
    QCOMPARE(pressed[0][1].value<Qt::KeyboardModifiers>(), Qt::KeyboardModifiers(Qt::ShiftModifier));
    QCOMPARE(pressed[0][2].toPoint(), point);
    QCOMPARE(shown.view->mouseToCell(pressed[0][2].toPoint()).row, 4);
    QCOMPARE(cursorAtPress, std::vector<int>{1});
    QCOMPARE(shown.view->row(), 4);
}

// A right press on a caption reports row 0 and leaves the cursor on row 5.
void StringGridViewTest::pressOnHeaderIsReportedAsRowZero()
{
    ShownGrid shown(3, 20, 10.5);
    shown.view->setRow(5);
    QSignalSpy pressed(shown.view.get(), &StringGridView::gridMousePressed);

    QTest::mouseClick(shown.window(), Qt::RightButton, Qt::NoModifier, shown.cellCentre(1, 0));

    QCOMPARE(pressed.count(), 1);
    QCOMPARE(pressed[0][0].value<Qt::MouseButton>(), Qt::RightButton);
    const GridCell cell = shown.view->mouseToCell(pressed[0][2].toPoint());
    QCOMPARE(cell.col, 1);
    QCOMPARE(cell.row, 0);
    QCOMPARE(shown.view->row(), 5);
}

// Three rows: 8 row heights down lies below them and maps to the last row 3. A double click gives
// two presses before the double-click signal, the second press being that of the double click.
void StringGridViewTest::doubleClickBelowLastRowIsReportedAfterItsPress()
{
    ShownGrid shown(3, 3, 10.5);
    shown.view->setRowSelect(true);
    std::vector<QString> events;
    QObject::connect(shown.view.get(), &StringGridView::gridMousePressed, shown.view.get(),
                     [&] { events.push_back("press"); });
    QObject::connect(shown.view.get(), &StringGridView::gridDoubleClicked, shown.view.get(),
                     [&] { events.push_back("double"); });

    const QPoint below = shown.view->viewport()->mapTo(shown.view.get(), QPoint(50, 8 * shown.rowHeight()));
    QCOMPARE(shown.view->mouseToCell(below).row, 3);
    QTest::mouseDClick(shown.window(), Qt::LeftButton, Qt::NoModifier, below);

    const std::vector<QString> expected{"press", "press", "double"};
    QCOMPARE(events, expected);
}

// Each request carries the global position, the grid row under it (3 or 0) and a Pointer trigger.
// Right clicks leave the cursor on row 1.
void StringGridViewTest::contextMenuIsRequestedOverCellsAndHeader()
{
    ShownGrid shown(3, 20, 10.5);
    QSignalSpy menu(shown.view.get(), &StringGridView::gridContextMenuRequested);

    const QPoint onCell = shown.cellCentre(1, 3);
    QTest::mouseClick(shown.window(), Qt::RightButton, Qt::NoModifier, onCell);
    const QPoint onHeader = shown.cellCentre(2, 0);
    QTest::mouseClick(shown.window(), Qt::RightButton, Qt::NoModifier, onHeader);

    QCOMPARE(menu.count(), 2);
    const QPoint cellGlobal = menu[0][0].toPoint();
    const QPoint headerGlobal = menu[1][0].toPoint();
    QCOMPARE(cellGlobal, shown.view->mapToGlobal(onCell));
    QCOMPARE(headerGlobal, shown.view->mapToGlobal(onHeader));
    QCOMPARE(shown.view->mouseToCell(shown.view->mapFromGlobal(cellGlobal)).row, 3);
    QCOMPARE(shown.view->mouseToCell(shown.view->mapFromGlobal(headerGlobal)).row, 0);
    QCOMPARE(menu[0][1].toInt(), 3);
    QCOMPARE(menu[1][1].toInt(), 0);
    for (const QList<QVariant>& request : menu)
        QCOMPARE(request[2].value<StringGridView::MenuTrigger>(), StringGridView::MenuTrigger::Pointer);
    QCOMPARE(shown.view->row(), 1);
}

// The handler gets the caption cells (row 0) as well as the data cells. A data cell's rect equals
// the visualRect of model row row - 1 in viewport coordinates.
void StringGridViewTest::drawHandlerPaintsCaptionsAndCells()
{
    ShownGrid shown(3, 20, 10.5);
    shown.view->setRowSelect(true);
    shown.view->setRow(1);
    std::vector<DrawCall> calls;
    shown.view->setDrawCellHandler([&](QPainter& painter, int col, int row, const QRect& rect) {
        calls.push_back({col, row, rect});
        painter.fillRect(rect, row == 2 ? QColor(yellow) : QColor(white));
        painter.setPen(Qt::black);
        painter.drawText(rect.topLeft() + QPoint(2, 2), QStringLiteral("■"));
    });

    const QImage image = shown.view->grab().toImage();

    std::set<std::pair<int, int>> drawn;
    for (const DrawCall& call : calls)
        drawn.insert({call.col, call.row});
    for (int col = 0; col < 3; ++col) {
        QVERIFY2(drawn.count({col, 0}), "every caption goes through the handler");
        QVERIFY2(drawn.count({col, 1}) && drawn.count({col, 2}), "every data cell goes through the handler");
    }
    for (const DrawCall& call : calls)
        if (call.row > 0)
            QCOMPARE(call.rect, shown.view->visualRect(shown.view->model()->index(call.row - 1, call.col)));

    // The handler's colours win over the style's caption and cursor-row look.
    const auto pixel = [&](int col, int row, QPoint offset) {
        return image.pixel(shown.cellCentre(col, row) + offset);
    };
    QCOMPARE(pixel(1, 0, {0, 0}), white);
    QCOMPARE(pixel(1, 1, {0, 0}), white);
    QCOMPARE(pixel(1, 2, {0, 0}), yellow);

    // Cell lines come after the handler, on the data cells and the captions.
    const QRect row2 = shown.view->visualRect(shown.view->model()->index(1, 1));
    // One pixel below row 2's bottom edge lies on the cell line, which is neither handler colour,
    // so the line is drawn after the handler.
    const QPoint lineBelowRow2 =
        shown.view->viewport()->mapTo(shown.view.get(), row2.bottomLeft() + QPoint(10, 1));
    QVERIFY(image.pixel(lineBelowRow2) != yellow && image.pixel(lineBelowRow2) != white);
    QHeaderView* header = shown.view->horizontalHeader();
    const QPoint captionRightEdge = header->mapTo(
        shown.view.get(),
        QPoint(header->sectionViewportPosition(1) + header->sectionSize(1) - 1, header->height() / 2));
    // The caption's rightmost pixel carries its dividing line over the handler's white.
    QVERIFY(image.pixel(captionRightEdge) != white);

    // The handler's text is drawn where it put it.
    bool blackInCell = false;
    const QPoint cellTopLeft = shown.view->viewport()->mapTo(shown.view.get(), row2.topLeft());
    // The handler draws "■" at 2,2; any dark pixel in the left 20 columns of the cell shows its
    // text landed there.
    for (int y = 0; y < row2.height(); ++y)
        for (int x = 0; x < 20; ++x)
            blackInCell = blackInCell || qGray(image.pixel(cellTopLeft + QPoint(x, y))) < 64;
    QVERIFY(blackInCell);
}

void StringGridViewTest::captionsKeepTheStyleLookWithoutHandler()
{
    ShownGrid shown(3, 20, 10.5);
    const QImage image = shown.view->grab().toImage();
    // 35 pixels right of the caption centre is clear of its text, so only the style's own caption
    // background shows, which isn't white.
    const QPoint inCaption = shown.cellCentre(1, 0) + QPoint(35, 0);
    QVERIFY(image.pixel(inCaption) != white);
}

// Shrinking from 100 to 9 rows clamps the cursor into 1..9 and the top back to 1. It keeps the set
// column width of 123, and a point far below the rows maps to row 9. Shrinking to the caption row
// alone gives cursor row 0. Growing to 30 puts the cursor on row 1, takes the caption from grid
// row 0, and clamps a top of 30 to 21.
void StringGridViewTest::gridChangedFollowsShrinkAndGrow()
{
    ShownGrid shown(3, 100, 10.5);
    shown.view->setColWidth(1, 123);
    shown.view->setRow(80);
    shown.view->setTopRow(85);

    fillGrid(shown.grid, 9);
    shown.grid.setCell(2, 9, "最後");
    shown.view->gridChanged();
    QCOMPARE(shown.view->model()->rowCount(), 9);
    QVERIFY(shown.view->row() >= 1 && shown.view->row() <= 9);
    QCOMPARE(shown.view->topRow(), 1);
    QCOMPARE(shown.view->model()->index(8, 2).data().toString(), QStringLiteral("最後"));
    QCOMPARE(shown.view->colWidth(1), 123);
    QCOMPARE(shown.view->mouseToCell(shown.view->viewport()->mapTo(shown.view.get(), QPoint(5, 200))).row, 9);

    shown.grid.setRowCount(1);
    shown.view->gridChanged();
    QCOMPARE(shown.view->model()->rowCount(), 0);
    QCOMPARE(shown.view->row(), 0);
    QCOMPARE(shown.view->topRow(), 1);
    QCOMPARE(shown.view->mouseToCell(shown.cellCentre(1, 0) + QPoint(0, 100)).row, 0);

    fillGrid(shown.grid, 30);
    shown.grid.setCell(0, 0, "番号");
    shown.view->gridChanged();
    QCOMPARE(shown.view->model()->rowCount(), 30);
    QCOMPARE(shown.view->row(), 1);
    QCOMPARE(shown.view->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("番号"));
    QCOMPARE(shown.view->model()->index(29, 1).data().toString(), cellText(1, 30));
    shown.view->setTopRow(30);
    QCOMPARE(shown.view->topRow(), 21);
    QCOMPARE(shown.view->colWidth(1), 123);
}

// The grid shrinks without gridChanged: painting must still work, and the model answers a row past
// the grid with an empty string. The new row count takes effect only once gridChanged is called.
void StringGridViewTest::shrunkGridPaintsBeforeItIsReported()
{
    ShownGrid shown(3, 20, 10.5);
    shown.grid.setRowCount(2);
    const QImage image = shown.view->grab().toImage();
    QVERIFY(!image.isNull());
    QCOMPARE(shown.view->model()->index(5, 0).data().toString(), QString());
    shown.view->gridChanged();
    QCOMPARE(shown.view->model()->rowCount(), 1);
}

// The accessible table counts model rows, so cellAt(3, 1) is grid row 4. Column descriptions come
// from the caption row.
void StringGridViewTest::cellsAreReachableThroughAccessibility()
{
    ShownGrid shown(3, 5, 10.5);
    shown.view->setAccessibleName(QStringLiteral("抽出結果"));
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(shown.view.get());
    QVERIFY(accessible);
    QCOMPARE(accessible->role(), QAccessible::Table);
    QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("抽出結果"));
    QAccessibleTableInterface* table = accessible->tableInterface();
    QVERIFY(table);
    QCOMPARE(table->rowCount(), 5);
    QCOMPARE(table->columnCount(), 3);
    QCOMPARE(table->columnDescription(2), cellText(2, 0));

    QAccessibleInterface* cell = table->cellAt(3, 1);
    QVERIFY(cell);
    QCOMPARE(cell->text(QAccessible::Name), cellText(1, 4));
    QAccessibleTableCellInterface* cellInfo = cell->tableCellInterface();
    QVERIFY(cellInfo);
    QCOMPARE(cellInfo->rowIndex(), 3);
    QCOMPARE(cellInfo->columnIndex(), 1);
}

// The handler paints row 2 yellow. The cursor goes to row 2 and, with Right, to column 1. The
// frame in the highlight colour must then cover the cursor cell's left and top edges, while the
// next cell in the row keeps the handler's yellow.
void StringGridViewTest::cursorCellIsFramedOverTheHandler()
{
    ShownGrid shown(3, 20, 10.5);
    shown.view->setRowSelect(true);
    shown.view->setDrawCellHandler(markingHandler(shown.grid, 2));
    shown.focus();
    shown.view->setRow(2);
    QTest::keyClick(shown.view.get(), Qt::Key_Right);
    const QRect cursor = shown.cellRect(1, 2);
    const auto inView = [&](QPoint viewportPoint) {
        return shown.view->viewport()->mapTo(shown.view.get(), viewportPoint);
    };
    const QPoint leftEdge = inView(QPoint(cursor.left(), cursor.center().y()));
    const QPoint topEdge = inView(QPoint(cursor.center().x(), cursor.top()));
    const QPoint middle = inView(cursor.center() + QPoint(0, 3));
    const QPoint besideInRow = inView(QPoint(shown.cellRect(2, 2).left(), cursor.center().y()));

    QImage image = shown.view->grab().toImage();
    const QRgb frame = shown.view->palette().color(QPalette::Active, QPalette::Highlight).rgb();
    QCOMPARE(image.pixel(leftEdge), frame);
    QCOMPARE(image.pixel(topEdge), frame);
    QCOMPARE(image.pixel(besideInRow), yellow);
    QVERIFY(image.pixel(middle) == yellow || qGray(image.pixel(middle)) < 128);

    // Arrowing moves the frame with the cursor.
    QTest::keyClick(shown.view.get(), Qt::Key_Down);
    image = shown.view->grab().toImage();
    QCOMPARE(image.pixel(leftEdge), yellow);
    QCOMPARE(image.pixel(inView(QPoint(cursor.left(), shown.cellRect(1, 3).center().y()))), frame);

    // Without the focus there is no frame.
    shown.view->clearFocus();
    image = shown.view->grab().toImage();
    QCOMPARE(image.pixel(inView(QPoint(cursor.left(), shown.cellRect(1, 3).center().y()))), white);
}

// Both the cell-by-cell and the row-select modes, once with the clicked row also marked.
void StringGridViewTest::noCellTakesTheHighlightColour_data()
{
    QTest::addColumn<bool>("rowSelect");
    QTest::addColumn<bool>("marked");
    QTest::newRow("catalogue grid, clicked cell") << false << false;
    QTest::newRow("result grid, clicked row") << true << false;
    QTest::newRow("result grid, marked row") << true << true;
}

// Without a handler the view draws the cells itself, as the catalogue grid has it.
void StringGridViewTest::noCellTakesTheHighlightColour()
{
    QFETCH(bool, rowSelect);
    QFETCH(bool, marked);

    ShownGrid shown(3, 20, 10.5);
    shown.view->setRowSelect(rowSelect);
    shown.focus();
    QTest::mouseClick(shown.window(), Qt::LeftButton, {}, shown.cellCentre(1, 4));
    if (marked)
        shown.view->setMarkedRows({4});
    QCOMPARE(shown.view->row(), 4);

    // 8 pixels inside each cell's right edge only background shows; it must be Base, not
    // Highlight, for every cell of the cursor row.
    const QImage image = shown.view->grab().toImage();
    const QRgb base = shown.view->palette().color(QPalette::Active, QPalette::Base).rgb();
    // Right of the text, where only the background shows.
    for (int col = 0; col < 3; ++col) {
        const QRect cell = shown.cellRect(col, 4);
        const QPoint background =
            shown.view->viewport()->mapTo(shown.view.get(), QPoint(cell.right() - 8, cell.center().y()));
        QCOMPARE(image.pixel(background), base);
    }
}

// A cell too narrow for its text looks exactly like a cell holding the
// longest start of the text that fits with "…" after it.
void StringGridViewTest::cutTextEndsInAnEllipsis()
{
    // Builds the expected look by lengthening the prefix until prefix plus "…" no longer fits the
    // column less an inset on each side. E.g. if 10 characters plus "…" fit and 11 don't, expected
    // is those 10 plus "…".
    ShownGrid shown(3, 5, 10.5);
    const QFontMetricsF metrics(shown.view->font());
    const int room = shown.view->colWidth(1) - 2 * CellText::kInset;
    QString expected = QStringLiteral("…");
    for (qsizetype length = 1; length <= kLongText.size(); ++length) {
        const QString start = kLongText.left(length) + QStringLiteral("…");
        if (metrics.horizontalAdvance(start) > room)
            break;
        expected = start;
    }
    QVERIFY(expected.size() > 2);
    shown.grid.setCell(1, 2, kLongText.toStdString());
    shown.grid.setCell(1, 3, expected.toStdString());
    shown.view->gridChanged();

    const auto cellImage = [&](int row) {
        return shown.view->viewport()->grab(shown.cellRect(1, row)).toImage();
    };
    // Cut text and its hand-made equivalent must give identical pixels, first through the view's
    // own drawing and then through drawCellText. Row 4, holding other text, must differ, which
    // shows the comparison can fail.
    QVERIFY2(cellImage(2) == cellImage(3), "the view's own drawing");
    shown.view->setDrawCellHandler(markingHandler(shown.grid, -1));
    QVERIFY2(cellImage(2) == cellImage(3), "drawCellText");
    QVERIFY(cellImage(2) != cellImage(4));
}

// The catalogue grid draws its captions without a handler, in the style's
// look; a cut caption still ends in "…" exactly as a cell's text does.
void StringGridViewTest::cutCaptionsWithoutHandlerEndInAnEllipsis()
{
    // CellText::fitted cuts the long text to the caption's room. Caption 1 gets the long text and
    // caption 2 the fitted one, so their images must match.
    ShownGrid shown(4, 5, 10.5);
    const QFont font = shown.view->horizontalHeader()->font();
    const QString fitted = CellText::fitted(kLongText, font, shown.view->colWidth(1) - 2 * CellText::kInset);
    QVERIFY(fitted.endsWith(QStringLiteral("…")));
    QVERIFY(fitted.size() > 2);
    shown.grid.setCell(1, 0, kLongText.toStdString());
    shown.grid.setCell(2, 0, fitted.toStdString());
    shown.view->gridChanged();

    QHeaderView* header = shown.view->horizontalHeader();
    const auto captionImage = [&](int col) {
        const QRect caption(header->sectionViewportPosition(col), 0, header->sectionSize(col),
                            header->height());
        // The left part, clear of the cell line at the right end.
        return header->viewport()->grab(caption.adjusted(0, 0, -4, -2)).toImage();
    };
    QCOMPARE(captionImage(1), captionImage(2));
    // fitted.size() - 1 is the character count before "…"; the same prefix without the ellipsis
    // must look different.
    shown.grid.setCell(2, 0, kLongText.left(fitted.size() - 1).toStdString());
    shown.view->gridChanged();
    QVERIFY(captionImage(1) != captionImage(2));
}

void StringGridViewTest::cutTextShowsWholeAsTooltip_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("shows");
    QTest::newRow("cut cell") << 2 << true;
    QTest::newRow("whole cell") << 3 << false;
    QTest::newRow("cut caption") << 0 << true;
}

// Sends the tooltip event straight to the area under the cell: the header's viewport for captions
// and the view's viewport for data. The full text shows only for cut text; row 3 keeps the
// fixture's short text.
void StringGridViewTest::cutTextShowsWholeAsTooltip()
{
    QFETCH(int, row);
    QFETCH(bool, shows);

    ShownGrid shown(3, 5, 10.5);
    shown.grid.setCell(1, 2, kLongText.toStdString());
    shown.grid.setCell(1, 0, kLongText.toStdString());
    shown.view->gridChanged();
    // Hides any leftover tooltip so isVisible reflects only this event.
    QToolTip::hideText();

    QWidget* area = row == 0 ? shown.view->horizontalHeader()->viewport() : shown.view->viewport();
    const QPoint pos = area->mapFrom(shown.view.get(), shown.cellCentre(1, row));
    QHelpEvent help(QEvent::ToolTip, pos, area->mapToGlobal(pos));
    QCoreApplication::sendEvent(area, &help);

    QCOMPARE(QToolTip::isVisible(), shows);
    if (shows)
        QCOMPARE(QToolTip::text(), kLongText);
    QToolTip::hideText();
}

void StringGridViewTest::columnsCanBeDraggedWider()
{
    ShownGrid shown(3, 5, 10.5);
    shown.view->setRow(2);
    QHeaderView* header = shown.view->horizontalHeader();
    QWidget* headerArea = header->viewport();
    const int y = headerArea->height() / 2;
    // One pixel left of column 1's start is the border of column 0, where the header starts a
    // resize.
    const QPoint border(header->sectionViewportPosition(1) - 1, y);

    QTest::mousePress(headerArea, Qt::LeftButton, {}, border);
    QTest::mouseMove(headerArea, border + QPoint(20, 0));
    QTest::mouseMove(headerArea, border + QPoint(40, 0));
    QTest::mouseRelease(headerArea, Qt::LeftButton, {}, border + QPoint(40, 0));

    // Dragging 40 pixels right widens column 0 from 100 to 140 and leaves column 1 alone. x = 130
    // now falls in column 0, and the cursor row is untouched.
    QCOMPARE(shown.view->colWidth(0), 140);
    QCOMPARE(shown.view->colWidth(1), 100);
    QCOMPARE(shown.view->mouseToCell(shown.view->viewport()->mapTo(shown.view.get(), QPoint(130, 5))).col, 0);
    QCOMPARE(shown.view->row(), 2);
}

// Without setSortableByHeader a caption click reports nothing. With it, the click reports the
// column in both selection modes without moving the cursor, changing the current column or
// selecting anything.
void StringGridViewTest::headerClicksAreReportedWhenSortable()
{
    ShownGrid shown(3, 20, 10.5);
    shown.view->setRowSelect(true);
    shown.view->setRow(5);
    QSignalSpy clicked(shown.view.get(), &StringGridView::headerClicked);

    QTest::mouseClick(shown.window(), Qt::LeftButton, {}, shown.cellCentre(2, 0));
    QCOMPARE(clicked.count(), 0);

    for (const bool rowSelect : {true, false}) {
        shown.view->setRowSelect(rowSelect);
        shown.view->setSortableByHeader(true);
        clicked.clear();
        QTest::mouseClick(shown.window(), Qt::LeftButton, {}, shown.cellCentre(2, 0));
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(clicked[0][0].toInt(), 2);
        QCOMPARE(shown.view->row(), 5);
        QCOMPARE(shown.view->currentIndex().column(), 0);
        QVERIFY(shown.view->selectionModel()->selectedIndexes().isEmpty());
    }
}

// The right half of caption 1, clear of its text, is all white from the handler until an indicator
// is set. Ascending adds other colours, and descending must look different. Moving the indicator
// to column 2, or clearing it, leaves column 1 white again.
void StringGridViewTest::sortIndicatorShowsOverTheHandler()
{
    ShownGrid shown(3, 5, 10.5);
    shown.view->setDrawCellHandler(markingHandler(shown.grid, -1));
    QHeaderView* header = shown.view->horizontalHeader();
    const QRect caption(header->mapTo(shown.view.get(), QPoint(header->sectionViewportPosition(1), 0)),
                        QSize(header->sectionSize(1), header->height()));
    // The right end of the caption, clear of its text.
    const QRect markArea = caption.adjusted(caption.width() / 2, 1, -2, -2);
    const auto markPixels = [&] {
        const QImage image = shown.view->grab(markArea).toImage();
        QSet<QRgb> pixels;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                pixels.insert(image.pixel(x, y));
        return pixels;
    };
    QCOMPARE(markPixels(), QSet<QRgb>{white});

    shown.view->setSortIndicator(1, false);
    const QSet<QRgb> ascending = markPixels();
    QVERIFY(ascending.size() > 1);
    shown.view->setSortIndicator(1, true);
    const QImage descending = shown.view->grab(markArea).toImage();
    shown.view->setSortIndicator(1, false);
    QVERIFY(descending != shown.view->grab(markArea).toImage());

    shown.view->setSortIndicator(2, false);
    QCOMPARE(markPixels(), QSet<QRgb>{white});
    shown.view->clearSortIndicator();
    QCOMPARE(markPixels(), QSet<QRgb>{white});
}

namespace {

// Works 行1列0 and 行3列0 stored, 行4列0 revised since.
std::shared_ptr<const WorkSigns> someSigns()
{
    // Keys are column-0 texts, so a row's sign is looked up by its work number, not by its
    // position.
    auto signs = std::make_shared<WorkSigns>();
    (*signs)[shownCellText(0, 1).toStdString()] = RowSign::Stored;
    (*signs)[shownCellText(0, 3).toStdString()] = RowSign::Stored;
    (*signs)[shownCellText(0, 4).toStdString()] = RowSign::Updated;
    return signs;
}

QString descriptionOf(StringGridView& view, int row, int col)
{
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&view);
    // Grid row → model row by subtracting 1; a missing cell yields a marker text that makes the
    // comparison fail readably.
    QAccessibleInterface* cell = accessible->tableInterface()->cellAt(row - 1, col);
    return cell ? cell->text(QAccessible::Description) : QStringLiteral("(no cell)");
}

} // namespace

// A sign belongs to a work, not a row number: a sort or a new list moves it
// with its work, and a row whose work has none has none.
void StringGridViewTest::rowSignsFollowTheirWorks()
{
    ShownGrid shown(4, 6, 10.5);
    QCOMPARE(shown.view->rowSign(1), RowSign::None);
    shown.view->setWorkSigns(someSigns());
    // The caption row and a row past the 6 data rows have no sign.
    QCOMPARE(shown.view->rowSign(0), RowSign::None);
    QCOMPARE(shown.view->rowSign(1), RowSign::Stored);
    QCOMPARE(shown.view->rowSign(2), RowSign::None);
    QCOMPARE(shown.view->rowSign(4), RowSign::Updated);
    QCOMPARE(shown.view->rowSign(7), RowSign::None);

    // Rows 1 and 4 trade places, as a sort would move them.
    for (int col = 0; col < 4; ++col) {
        // Swaps every column of rows 1 and 4, as a sort would, and then reports the change.
        const std::string first(shown.grid.cell(col, 1));
        shown.grid.setCell(col, 1, std::string(shown.grid.cell(col, 4)));
        shown.grid.setCell(col, 4, first);
    }
    shown.view->gridChanged();
    QCOMPARE(shown.view->rowSign(1), RowSign::Updated);
    QCOMPARE(shown.view->rowSign(4), RowSign::Stored);

    // A list of two other works.
    shown.grid.setRowCount(3);
    // 999999 has no entry in the signs, while row 2 now holds row 3's number and so takes its
    // Stored sign.
    shown.grid.setCell(0, 1, "999999");
    shown.grid.setCell(0, 2, shownCellText(0, 3).toStdString());
    shown.view->gridChanged();
    QCOMPARE(shown.view->rowSign(1), RowSign::None);
    QCOMPARE(shown.view->rowSign(2), RowSign::Stored);

    // nullptr removes all signs.
    shown.view->setWorkSigns(nullptr);
    QCOMPARE(shown.view->rowSign(2), RowSign::None);
}

void StringGridViewTest::rowSignsAreToldInTooltipAndDescription_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("sign");
    QTest::newRow("stored") << 1 << QStringLiteral("格納済み");
    QTest::newRow("revised") << 4 << QStringLiteral("更新あり");
    QTest::newRow("none") << 2 << QString();
}

void StringGridViewTest::rowSignsAreToldInTooltipAndDescription()
{
    QFETCH(int, row);
    QFETCH(QString, sign);

    ShownGrid shown(4, 6, 10.5);
    // A row's description is columns 1 to 3 joined with "、"; with a sign set, the sign's words
    // follow. Column 0 and column 2 give the same text.
    const QString work =
        QStringLiteral("%1、%2、%3").arg(cellText(1, row), cellText(2, row), cellText(3, row));
    QCOMPARE(descriptionOf(*shown.view, row, 2), work);
    shown.view->setWorkSigns(someSigns());

    const QString told = sign.isEmpty() ? work : work + QStringLiteral("、") + sign;
    QCOMPARE(descriptionOf(*shown.view, row, 0), told);
    QCOMPARE(descriptionOf(*shown.view, row, 2), told);

    QToolTip::hideText();
    const QPoint pos = shown.cellRect(0, row).center();
    QHelpEvent help(QEvent::ToolTip, pos, shown.view->viewport()->mapToGlobal(pos));
    QCoreApplication::sendEvent(shown.view->viewport(), &help);
    QCOMPARE(QToolTip::isVisible(), !sign.isEmpty());
    if (!sign.isEmpty())
        QCOMPARE(QToolTip::text(), sign);
    QToolTip::hideText();

    // Cleared signs are gone from both.
    shown.view->setWorkSigns(std::make_shared<WorkSigns>());
    QCOMPARE(descriptionOf(*shown.view, row, 0), work);
    QCoreApplication::sendEvent(shown.view->viewport(), &help);
    // A tooltip that was up fades out.
    QTRY_VERIFY(!QToolTip::isVisible());
}

// The mark sits in the No cell's top-right corner, over the handler's
// background, distinct for each sign, and nowhere else; the text is the
// cell's own.
void StringGridViewTest::rowSignsAreDrawnInTheNoCell()
{
    ShownGrid shown(4, 6, 10.5);
    shown.view->setDrawCellHandler(markingHandler(shown.grid, 3));
    // corner grabs a 7 by 7 square just inside a cell's top-right; text grabs the left 20 pixels
    // of the No cell, where its text starts.
    const auto corner = [&](int col, int row) {
        const QRect cell = shown.cellRect(col, row);
        return shown.view->viewport()->grab(QRect(cell.right() - 8, cell.top() + 1, 7, 7)).toImage();
    };
    const auto text = [&](int row) {
        const QRect cell = shown.cellRect(0, row);
        return shown.view->viewport()->grab(QRect(cell.left(), cell.top(), 20, cell.height())).toImage();
    };
    const QImage plainCorner = corner(0, 1);
    const QImage plainYellowCorner = corner(0, 3);
    const QImage plainText = text(1);

    shown.view->setWorkSigns(someSigns());
    const QImage stored = corner(0, 1);
    QVERIFY(stored != plainCorner);
    // Row 3 is painted yellow by the handler, and its mark still shows over that.
    QVERIFY(corner(0, 3) != plainYellowCorner);
    // The Updated mark differs from an unsigned corner and from the Stored mark. Unsigned rows 2
    // and 5 match each other, column 1 shows no mark, and the No text is unchanged.
    QVERIFY(corner(0, 4) != corner(0, 2));
    QVERIFY(corner(0, 4) != stored);
    QCOMPARE(corner(0, 2), corner(0, 5));
    QCOMPARE(corner(1, 1), corner(1, 2));
    QCOMPARE(text(1), plainText);

    // A cell too small for the whole mark still paints.
    shown.view->setColWidth(0, 3);
    // grab forces a paint at the 3 pixel width, narrower than the 7 pixel mark area.
    shown.view->viewport()->grab();

    shown.view->setWorkSigns(nullptr);
    shown.view->setColWidth(0, 100);
    // With the signs gone and the width restored, the corner is back to its plain look.
    QCOMPARE(corner(0, 1), plainCorner);
}

QTEST_MAIN(StringGridViewTest)
#include "StringGridViewTest.moc"
