/*
 * Tests the keyboard, mouse and accessibility behaviour of StringGridView inside a ShownGrid. The
 * view never selects on its own: keys and clicks only move the cursor, mark keys emit requests
 * (toggle, range, all, clear, escape, context menu) for the window to answer, and the selection
 * model shows just the rows last given to setMarkedRows. Grid row 0 holds the headers, so a
 * selection index at model row r is grid row r+1. MarkRequests records those signals as text lines
 * compared against expected lists. MarkKeeper plays a window that answers toggles. Accessible
 * cells report marks as their selected state and describe their row by its author, title and
 * subtitle.
 */
#include "ShownGrid.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleTableInterface>
#include <QContextMenuEvent>
#include <QItemSelectionModel>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <set>
#include <vector>

using namespace yomikura;

namespace {

// What the view asked of the marks, one line per signal, in order.
class MarkRequests
{
public:
    // Each connection uses the view as its context, so it ends when the view is destroyed; lines
    // keep the order the signals came in.
    explicit MarkRequests(StringGridView& view)
    {
        QObject::connect(&view, &StringGridView::markToggleRequested, &view,
                         [this](int row) { lines.push_back(QStringLiteral("toggle %1").arg(row)); });
        QObject::connect(&view, &StringGridView::markRangeRequested, &view,
                         [this](int row) { lines.push_back(QStringLiteral("range %1").arg(row)); });
        QObject::connect(&view, &StringGridView::markAllRequested, &view,
                         [this] { lines.push_back(QStringLiteral("all")); });
        QObject::connect(&view, &StringGridView::clearMarksRequested, &view,
                         [this] { lines.push_back(QStringLiteral("clear")); });
        QObject::connect(&view, &StringGridView::escapePressed, &view,
                         [this] { lines.push_back(QStringLiteral("escape")); });
        QObject::connect(&view, &StringGridView::gridContextMenuRequested, &view,
                         [this](const QPoint&, int row, StringGridView::MenuTrigger trigger) {
                             // Keyboard triggers are written as "key", all others as "pointer",
                             // followed by the row the view reported.
                             const bool keyboard = trigger == StringGridView::MenuTrigger::Keyboard;
                             lines.push_back(
                                 QStringLiteral("%1 menu %2").arg(keyboard ? "key" : "pointer").arg(row));
                         });
    }

    QStringList lines;
};

// The window's side of the marks, as simple as it can be: toggles a set and
// shows it.
class MarkKeeper
{
public:
    explicit MarkKeeper(StringGridView& view)
    {
        // Only toggles are answered; range, all and clear requests go unanswered.
        QObject::connect(&view, &StringGridView::markToggleRequested, &view, [this, &view](int row) {
            // erase returns how many were removed, so 0 means the row was not marked and is
            // inserted instead; either way the whole set goes back to the view.
            if (marks.erase(row) == 0)
                marks.insert(row);
            view.setMarkedRows(marks);
        });
    }

    std::set<int> marks;
};

// Every selected cell of a row adds the same number, so the set leaves one entry per row; the +1
// turns a model row into a grid row.
std::set<int> selectedGridRows(const StringGridView& view)
{
    std::set<int> rows;
    for (const QModelIndex& index : view.selectionModel()->selectedIndexes())
        rows.insert(index.row() + 1);
    return rows;
}

// cellAt takes a model row, hence gridRow - 1; null comes back when the view offers no table
// interface.
QAccessibleInterface* accessibleCell(const StringGridView& view, int col, int gridRow)
{
    // queryAccessibleInterface takes a non-const object, while the helpers take the view as const.
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(const_cast<StringGridView*>(&view));
    if (!table || !table->tableInterface())
        return nullptr;
    return table->tableInterface()->cellAt(gridRow - 1, col);
}

bool accessiblySelected(const StringGridView& view, int col, int gridRow)
{
    QAccessibleInterface* cell = accessibleCell(view, col, gridRow);
    // A missing cell counts as not selected.
    return cell && cell->state().selected;
}

} // namespace

class GridKeyboardTest : public QObject
{
    Q_OBJECT

private slots:
    void markKeysAskTheWindow_data();
    void markKeysAskTheWindow();
    void cursorMovesNeverSelect_data();
    void cursorMovesNeverSelect();
    void keyboardMenuOpensOnTheCursorCell_data();
    void keyboardMenuOpensOnTheCursorCell();
    void keyboardMenuStaysInsideTheView();
    void windowSystemKeyboardMenuGoesToTheCursorCell();
    void otherButtonsLeaveCursorAndViewAlone_data();
    void otherButtonsLeaveCursorAndViewAlone();
    void marksAreTheAccessibleSelection();
    void marksStayOnTheirRowNumbers();
    void accessibleToggleAsksToToggleTheMark();
    void cellsDescribeTheirRowsWork();
};

void GridKeyboardTest::markKeysAskTheWindow_data()
{
    QTest::addColumn<int>("dataRows");
    QTest::addColumn<int>("startRow");
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QStringList>("requests");
    QTest::addColumn<int>("endRow");

    const Qt::KeyboardModifiers none = Qt::NoModifier;
    const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    // Columns are data rows, start row, key, modifiers, the expected request lines and the cursor
    // row after the key; Space asks to toggle the cursor row and leaves the cursor where it is.
    QTest::newRow("Space") << 20 << 3 << int(Qt::Key_Space) << none << QStringList{"toggle 3"} << 3;
    QTest::newRow("Shift+Space") << 20 << 3 << int(Qt::Key_Space) << shift << QStringList{"range 3"} << 3;
    // Shift with an arrow moves the cursor first and asks for a range to the new row, here 3 to 4.
    QTest::newRow("Shift+Down") << 20 << 3 << int(Qt::Key_Down) << shift << QStringList{"range 4"} << 4;
    QTest::newRow("Shift+Up") << 20 << 3 << int(Qt::Key_Up) << shift << QStringList{"range 2"} << 2;
    // At either end the cursor cannot move, yet the range request is still made for the row it
    // stays on.
    QTest::newRow("Shift+Up on the first row")
        << 20 << 1 << int(Qt::Key_Up) << shift << QStringList{"range 1"} << 1;
    QTest::newRow("Shift+Down on the last row")
        << 20 << 20 << int(Qt::Key_Down) << shift << QStringList{"range 20"} << 20;
    // The keypad modifier does not change what Shift+Down means.
    QTest::newRow("Shift+Down on the number pad")
        << 20 << 3 << int(Qt::Key_Down) << (shift | Qt::KeypadModifier) << QStringList{"range 4"} << 4;
    QTest::newRow("Ctrl+A") << 20 << 3 << int(Qt::Key_A) << ctrl << QStringList{"all"} << 3;
    QTest::newRow("Ctrl+Shift+A") << 20 << 3 << int(Qt::Key_A) << (ctrl | shift) << QStringList{"clear"} << 3;
    QTest::newRow("Esc") << 20 << 3 << int(Qt::Key_Escape) << none << QStringList{"escape"} << 3;
    QTest::newRow("Down alone moves") << 20 << 3 << int(Qt::Key_Down) << none << QStringList{} << 4;
    // Control keeps Space from asking for anything.
    QTest::newRow("Ctrl+Space") << 20 << 3 << int(Qt::Key_Space) << ctrl << QStringList{} << 3;
    // Without data rows there is no row to mark, but all and none still mean something.
    QTest::newRow("Space, no rows") << 0 << 0 << int(Qt::Key_Space) << none << QStringList{} << 0;
    QTest::newRow("Shift+Space, no rows") << 0 << 0 << int(Qt::Key_Space) << shift << QStringList{} << 0;
    QTest::newRow("Shift+Down, no rows") << 0 << 0 << int(Qt::Key_Down) << shift << QStringList{} << 0;
    QTest::newRow("Ctrl+A, no rows") << 0 << 0 << int(Qt::Key_A) << ctrl << QStringList{"all"} << 0;
    QTest::newRow("Esc, no rows") << 0 << 0 << int(Qt::Key_Escape) << none << QStringList{"escape"} << 0;
}

void GridKeyboardTest::markKeysAskTheWindow()
{
    QFETCH(int, dataRows);
    QFETCH(int, startRow);
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QStringList, requests);
    QFETCH(int, endRow);

    ShownGrid shown(3, dataRows, 10.5);
    // Row select on, to show that even full-row mode leaves the selection empty.
    shown.view->setRowSelect(true);
    shown.focus();
    shown.view->setRow(startRow);
    // Connected only after the cursor is set, so the setRow call above records nothing.
    MarkRequests asked(*shown.view);

    QTest::keyClick(shown.view.get(), Qt::Key(key), modifiers);

    QCOMPARE(asked.lines, requests);
    QCOMPARE(shown.view->row(), endRow);
    QVERIFY2(selectedGridRows(*shown.view).empty(), "the view marks nothing by itself");
}

void GridKeyboardTest::cursorMovesNeverSelect_data()
{
    QTest::addColumn<bool>("rowSelect");
    QTest::addColumn<QString>("move");
    QTest::addColumn<int>("endRow");
    // Each move runs in both row and cell mode with the same end row.
    for (const bool rowSelect : {true, false}) {
        const char* mode = rowSelect ? "rows" : "cells";
        // Three Downs take row 2 to 5; Right changes only the column.
        QTest::addRow("%s, arrows", mode) << rowSelect << "arrows" << 5;
        // One page from row 2 lands on row 12 in this grid's shown size.
        QTest::addRow("%s, page down", mode) << rowSelect << "page down" << 12;
        QTest::addRow("%s, click", mode) << rowSelect << "click" << 6;
        // Control and Shift clicks only move the cursor to the clicked row 6, neither toggling a
        // mark nor extending a range.
        QTest::addRow("%s, ctrl-click", mode) << rowSelect << "ctrl-click" << 6;
        QTest::addRow("%s, drag", mode) << rowSelect << "drag" << 6;
        QTest::addRow("%s, shift-click", mode) << rowSelect << "shift-click" << 6;
    }
}

void GridKeyboardTest::cursorMovesNeverSelect()
{
    QFETCH(bool, rowSelect);
    QFETCH(QString, move);
    QFETCH(int, endRow);

    ShownGrid shown(3, 30, 10.5);
    shown.view->setRowSelect(rowSelect);
    shown.focus();
    shown.view->setRow(2);
    // The spy shows that no move, not even a modified click, asks for a toggle.
    QSignalSpy toggles(shown.view.get(), &StringGridView::markToggleRequested);
    if (move == "arrows") {
        for (const Qt::Key key : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Right})
            QTest::keyClick(shown.view.get(), key);
    } else if (move == "page down") {
        QTest::keyClick(shown.view.get(), Qt::Key_PageDown);
    } else if (move == "drag") {
        // The drag presses on row 2 and passes row 4 before releasing on row 6; the cursor follows
        // to row 6 but no rows between are selected.
        QTest::mousePress(shown.window(), Qt::LeftButton, {}, shown.cellCentre(0, 2));
        QTest::mouseMove(shown.window(), shown.cellCentre(1, 4));
        QTest::mouseMove(shown.window(), shown.cellCentre(1, 6));
        QTest::mouseRelease(shown.window(), Qt::LeftButton, {}, shown.cellCentre(1, 6));
    } else {
        const Qt::KeyboardModifiers modifiers = move == "ctrl-click"    ? Qt::ControlModifier
                                                : move == "shift-click" ? Qt::ShiftModifier
                                                                        : Qt::NoModifier;
        QTest::mouseClick(shown.window(), Qt::LeftButton, modifiers, shown.cellCentre(1, 6));
    }

    QCOMPARE(shown.view->row(), endRow);
    QVERIFY(shown.view->selectionModel()->selectedIndexes().isEmpty());
    QCOMPARE(toggles.count(), 0);
}

void GridKeyboardTest::keyboardMenuOpensOnTheCursorCell_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::newRow("Shift+F10") << int(Qt::Key_F10) << Qt::KeyboardModifiers(Qt::ShiftModifier);
    QTest::newRow("Menu key") << int(Qt::Key_Menu) << Qt::KeyboardModifiers(Qt::NoModifier);
}

void GridKeyboardTest::keyboardMenuOpensOnTheCursorCell()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);

    ShownGrid shown(3, 30, 10.5);
    shown.focus();
    shown.view->setRow(7);
    // Moving to column 1 lets the check below tell the cursor cell from the row's first cell.
    QTest::keyClick(shown.view.get(), Qt::Key_Right);
    QSignalSpy menu(shown.view.get(), &StringGridView::gridContextMenuRequested);

    QTest::keyClick(shown.view.get(), Qt::Key(key), modifiers);

    QCOMPARE(menu.count(), 1);
    // Signal arguments are the global point, the row and the trigger.
    QCOMPARE(menu[0][1].toInt(), 7);
    QCOMPARE(menu[0][2].value<StringGridView::MenuTrigger>(), StringGridView::MenuTrigger::Keyboard);
    // Mapping the global point back to a cell proves the menu opens over the cursor cell itself.
    const GridCell cell = shown.view->mouseToCell(shown.view->mapFromGlobal(menu[0][0].toPoint()));
    QCOMPARE(cell.row, 7);
    QCOMPARE(cell.col, 1);
    // Opening the menu leaves the cursor row as it was.
    QCOMPARE(shown.view->row(), 7);

    // With no data rows the request still comes, for row 0, at a point inside the view.
    ShownGrid empty(3, 0, 10.5);
    empty.focus();
    QSignalSpy emptyMenu(empty.view.get(), &StringGridView::gridContextMenuRequested);
    QTest::keyClick(empty.view.get(), Qt::Key(key), modifiers);
    QCOMPARE(emptyMenu.count(), 1);
    QCOMPARE(emptyMenu[0][1].toInt(), 0);
    QVERIFY(empty.view->rect().contains(empty.view->mapFromGlobal(emptyMenu[0][0].toPoint())));
}

// The auto-scroll keeps the catalogue's cursor row just above the view.
void GridKeyboardTest::keyboardMenuStaysInsideTheView()
{
    // Top row 41 leaves the cursor row 40 out of sight; the menu must still open inside the
    // viewport without scrolling the view.
    ShownGrid shown(3, 100, 10.5);
    shown.focus();
    shown.view->setRow(40);
    shown.view->setTopRow(41);
    QSignalSpy menu(shown.view.get(), &StringGridView::gridContextMenuRequested);

    QTest::keyClick(shown.view.get(), Qt::Key_Menu);

    QCOMPARE(menu.count(), 1);
    QCOMPARE(menu[0][1].toInt(), 40);
    const QPoint inViewport = shown.view->viewport()->mapFromGlobal(menu[0][0].toPoint());
    QVERIFY(shown.view->viewport()->rect().contains(inViewport));
    QCOMPARE(shown.view->topRow(), 41);
}

void GridKeyboardTest::windowSystemKeyboardMenuGoesToTheCursorCell()
{
    ShownGrid shown(3, 30, 10.5);
    shown.focus();
    shown.view->setRow(4);
    QSignalSpy menu(shown.view.get(), &StringGridView::gridContextMenuRequested);

    // Where the window system puts a keyboard menu says nothing of the row.
    const QPoint elsewhere = shown.cellCentre(2, 9);
    // A keyboard-reason event placed over row 9 while the cursor is on row 4.
    QContextMenuEvent request(QContextMenuEvent::Keyboard, elsewhere, shown.view->mapToGlobal(elsewhere));
    QCoreApplication::sendEvent(shown.view.get(), &request);

    QCOMPARE(menu.count(), 1);
    // The row comes from the cursor, not from the event's position.
    QCOMPARE(menu[0][1].toInt(), 4);
    QCOMPARE(menu[0][2].value<StringGridView::MenuTrigger>(), StringGridView::MenuTrigger::Keyboard);
}

void GridKeyboardTest::otherButtonsLeaveCursorAndViewAlone_data()
{
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<bool>("doubleClick");
    QTest::newRow("right press") << Qt::RightButton << false;
    QTest::newRow("middle press") << Qt::MiddleButton << false;
    QTest::newRow("right double click") << Qt::RightButton << true;
    QTest::newRow("middle double click") << Qt::MiddleButton << true;
}

void GridKeyboardTest::otherButtonsLeaveCursorAndViewAlone()
{
    QFETCH(Qt::MouseButton, button);
    QFETCH(bool, doubleClick);

    ShownGrid shown(3, 100, 10.5);
    shown.view->setRowSelect(true);
    // Cursor on row 30, column 0, with the view scrolled to top row 25; the press lands on row 32,
    // column 2.
    shown.view->setRow(30);
    shown.view->setTopRow(25);
    QSignalSpy pressed(shown.view.get(), &StringGridView::gridMousePressed);
    QSignalSpy doubled(shown.view.get(), &StringGridView::gridDoubleClicked);

    const QPoint point = shown.cellCentre(2, 32);
    if (doubleClick)
        QTest::mouseDClick(shown.window(), button, {}, point);
    else
        QTest::mouseClick(shown.window(), button, {}, point);

    // Each press is reported, so a double click gives two presses, but the double-click signal
    // stays silent for these buttons.
    QCOMPARE(pressed.count(), doubleClick ? 2 : 1);
    QCOMPARE(pressed[0][0].value<Qt::MouseButton>(), button);
    QCOMPARE(doubled.count(), 0);
    // Cursor row, column and scroll position all stay as set before the click.
    QCOMPARE(shown.view->row(), 30);
    QCOMPARE(shown.view->currentIndex().column(), 0);
    QCOMPARE(shown.view->topRow(), 25);
}

void GridKeyboardTest::marksAreTheAccessibleSelection()
{
    ShownGrid shown(3, 20, 10.5);
    shown.view->setRowSelect(true);
    QSignalSpy toggles(shown.view.get(), &StringGridView::markToggleRequested);

    // Marks set from outside drive the selection without any toggle being requested.
    shown.view->setMarkedRows({2, 5, 6});

    QCOMPARE(selectedGridRows(*shown.view), (std::set<int>{2, 5, 6}));
    // Rows 1 to 8 across all three columns: every cell of a marked row is selected, every other
    // cell is not.
    for (int row = 1; row <= 8; ++row)
        for (int col = 0; col < 3; ++col)
            QCOMPARE(accessiblySelected(*shown.view, col, row), row == 2 || row == 5 || row == 6);
    // Reported as multi-selectable, since more than one row can be marked at a time.
    QVERIFY(accessibleCell(*shown.view, 0, 2)->state().multiSelectable);

    // The cursor is no mark, wherever it goes.
    shown.focus();
    shown.view->setRow(3);
    QTest::keyClick(shown.view.get(), Qt::Key_Down);
    // The Down key and the click move the cursor to row 9, yet the marks stay on rows 2, 5 and 6.
    QTest::mouseClick(shown.window(), Qt::LeftButton, {}, shown.cellCentre(1, 9));
    QCOMPARE(shown.view->row(), 9);
    QCOMPARE(selectedGridRows(*shown.view), (std::set<int>{2, 5, 6}));
    QVERIFY(!accessiblySelected(*shown.view, 1, 9));

    shown.view->setMarkedRows({});
    QVERIFY(selectedGridRows(*shown.view).empty());
    QVERIFY(!accessiblySelected(*shown.view, 0, 2));
    QCOMPARE(toggles.count(), 0);
}

void GridKeyboardTest::marksStayOnTheirRowNumbers()
{
    ShownGrid shown(3, 10, 10.5);
    shown.view->setRowSelect(true);
    // Rows 0 and 30 fall outside the ten data rows; markedRows keeps all four, while the selection
    // shows only 3 and 9.
    shown.view->setMarkedRows({0, 3, 9, 30});
    QCOMPARE(selectedGridRows(*shown.view), (std::set<int>{3, 9}));
    QCOMPARE(shown.view->markedRows(), (std::set<int>{0, 3, 9, 30}));

    // The grid is refilled with four rows and gridChanged called, so the view applies the kept
    // marks again and only row 3 now fits.
    fillGrid(shown.grid, 4);
    shown.view->gridChanged();
    QCOMPARE(selectedGridRows(*shown.view), std::set<int>{3});

    // Grown to 40 rows, rows 9 and 30 show again from the same kept marks.
    fillGrid(shown.grid, 40);
    shown.view->gridChanged();
    QCOMPARE(selectedGridRows(*shown.view), (std::set<int>{3, 9, 30}));
    QVERIFY(accessiblySelected(*shown.view, 2, 30));
}

void GridKeyboardTest::accessibleToggleAsksToToggleTheMark()
{
    ShownGrid shown(3, 20, 10.5);
    shown.view->setRowSelect(true);
    shown.view->setRow(1);
    QSignalSpy toggles(shown.view.get(), &StringGridView::markToggleRequested);

    // The cell at column 2 of row 4, while the cursor sits on row 1.
    QAccessibleInterface* cell = accessibleCell(*shown.view, 2, 4);
    QVERIFY(cell);
    QAccessibleActionInterface* actions = cell->actionInterface();
    QVERIFY(actions);
    QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::toggleAction()));

    // Nobody answers: the request is made, the selection stays with the marks.
    actions->doAction(QAccessibleActionInterface::toggleAction());
    QCOMPARE(toggles.count(), 1);
    // The request names the cell's row, 4, not the cursor row.
    QCOMPARE(toggles[0][0].toInt(), 4);
    QVERIFY(selectedGridRows(*shown.view).empty());

    // The window answers by marking the row; a second toggle unmarks it.
    MarkKeeper keeper(*shown.view);
    // View and keeper both start with row 7, so the keeper's answer to toggling row 4 shows as
    // rows 4 and 7.
    shown.view->setMarkedRows({7});
    keeper.marks = {7};
    actions->doAction(QAccessibleActionInterface::toggleAction());
    QCOMPARE(toggles.count(), 2);
    QCOMPARE(keeper.marks, (std::set<int>{4, 7}));
    QCOMPARE(selectedGridRows(*shown.view), (std::set<int>{4, 7}));
    // The same cell interface reports the change, so its state is read at each call.
    QVERIFY(cell->state().selected);
    QVERIFY(accessiblySelected(*shown.view, 0, 4));

    actions->doAction(QAccessibleActionInterface::toggleAction());
    QCOMPARE(toggles.count(), 3);
    // The third toggle again names row 4; the keeper removes it and row 7 stays.
    QCOMPARE(toggles[2][0].toInt(), 4);
    QCOMPARE(keeper.marks, std::set<int>{7});
    QCOMPARE(selectedGridRows(*shown.view), std::set<int>{7});
    QVERIFY(!cell->state().selected);
    // None of the toggles moved the cursor from row 1.
    QCOMPARE(shown.view->row(), 1);
}

void GridKeyboardTest::cellsDescribeTheirRowsWork()
{
    // Five columns and three rows; setCell takes the column first, and row 0 holds the headers.
    StringGrid grid(5, 3);
    const char* rows[3][5] = {
        {"No", "作者名", "作品名", "副題", "公開日"},
        {"000879", "芥川 竜之介", "羅生門", "", "1997-08-29"},
        {"000773", "夏目 漱石", "こころ", "上 先生と私", "1999-04-26"},
    };
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 5; ++col)
            grid.setCell(col, row, rows[row][col]);
    StringGridView view(grid);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    for (int col = 0; col < 5; ++col) {
        QAccessibleInterface* first = accessibleCell(view, col, 1);
        QVERIFY(first);
        QCOMPARE(first->text(QAccessible::Name), QString::fromUtf8(rows[1][col]));
        // Every cell of a row gives the same description: author and title joined by 、, with the
        // empty subtitle of this row left out.
        QCOMPARE(first->text(QAccessible::Description), QStringLiteral("芥川 竜之介、羅生門"));
        // The second work's subtitle is not empty, so it follows as a third part.
        QCOMPARE(accessibleCell(view, col, 2)->text(QAccessible::Description),
                 QStringLiteral("夏目 漱石、こころ、上 先生と私"));
    }
}

QTEST_MAIN(GridKeyboardTest)
#include "GridKeyboardTest.moc"
