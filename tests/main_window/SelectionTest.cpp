/*
 * Drives the main window's result grid with mouse events on its viewport and with direct calls to
 * the form's handlers. It then checks the marked rows, the anchor given by lastSelectedRow, the
 * painted colours, the scroll position, the marked-count box and the row each context menu
 * records. Rows are numbered as the grid shows them: row 0 is the header and works start at 1, so
 * a model row is the grid row minus one. Each slot builds its own WindowUnderTest and fills the
 * grid by a search or by the recent list before marking.
 */
#include "WindowTestSupport.h"

#include <QAccessible>
#include <QAction>
#include <QContextMenuEvent>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>

#include <set>

namespace {

// The exact colours a marked row and an unmarked row must be painted in.
const QColor kYellow(255, 255, 0);
const QColor kWhite(255, 255, 255);

// A date far in the past. Used as today's source, it makes the recent list take in every work of
// the sample.
std::chrono::year_month_day longAgo()
{
    return std::chrono::year_month_day{std::chrono::year(1990), std::chrono::month(1), std::chrono::day(1)};
}

} // namespace

// Marks in the result grid, their drawing, positioning and the row the
// context menus record.
class SelectionTest : public QObject
{
    Q_OBJECT

private:
    // A shown window whose result grid lists the works of one author search.
    static void listAuthor(WindowUnderTest& window, const QString& author)
    {
        // Author search: the name goes into Edit2 and Button2Click runs the search, replacing the
        // list.
        window.control<QLineEdit>("Edit2")->setText(author);
        window.form->Button2Click();
    }

    // Every work of the sample: the recent list from long ago lists them all.
    static void listEverything(WindowUnderTest& window)
    {
        // setTodaySource takes the function itself, not a date. The row count includes the header,
        // hence kSampleWorks + 1.
        window.form->setTodaySource(longAgo);
        window.form->Button3Click();
        QCOMPARE(window.form->resultGrid().rowCount(), kSampleWorks + 1);
    }

    static void doubleClickRow(WindowUnderTest& window, int row, Qt::KeyboardModifiers modifiers = {})
    {
        StringGridView* view = window.resultView();
        const QPoint point = rowPoint(*view, row);
        // The pointer is placed as well as the event point, because the double-click handler
        // receives no position (see the direct StringGrid1DblClick calls) and finds the row from
        // the pointer.
        window.pointAt(view->viewport()->mapToGlobal(point));
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, modifiers, point);
    }

    // Press and release on a row with any button and modifiers. Used for Shift ranges and for
    // presses that must mark nothing.
    static void pressRow(WindowUnderTest& window, int row, Qt::MouseButton button,
                         Qt::KeyboardModifiers modifiers)
    {
        StringGridView* view = window.resultView();
        const QPoint point = rowPoint(*view, row);
        window.pointAt(view->viewport()->mapToGlobal(point));
        QTest::mousePress(view->viewport(), button, modifiers, point);
        QTest::mouseRelease(view->viewport(), button, modifiers, point);
    }

    static std::set<int> rows(std::initializer_list<int> numbers) { return std::set<int>(numbers); }

    // The colour of a grid row, away from its text (which may run to the
    // column's end, cut with "…"): below the text, near the right end.
    static QColor rowColour(const QImage& picture, const StringGridView& view, int row, int col)
    {
        // Grid row 1 is model row 0, since grid row 0 is the header.
        const int modelRow = row - 1;
        // Sampled 6 px left of the column's right edge and 2 px above the row's bottom. For
        // example, a column at x 100 with width 80 is sampled at x 174.
        const int x = view.columnViewportPosition(col) + view.columnWidth(col) - 6;
        const int y = view.rowViewportPosition(modelRow) + view.rowHeight(modelRow) - 2;
        return picture.pixelColor(x, y);
    }

    // Grabs only the viewport, so picture coordinates match the viewport positions that rowColour
    // uses.
    static QImage pictureOf(const StringGridView& view) { return view.viewport()->grab().toImage(); }

private slots:
    // Runs before each slot, so any locale-dependent text the window writes is the same on every
    // machine.
    void init() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void aDoubleClickTogglesTheRowAndMovesTheAnchor()
    {
        WindowUnderTest window;
        window.show();
        listAuthor(window, "芥川");

        // The first double-click marks row 4 and makes it the anchor; a second on row 2 adds that
        // row without clearing 4.
        doubleClickRow(window, 4);
        QCOMPARE(window.form->selectedRows(), rows({4}));
        QCOMPARE(window.form->lastSelectedRow(), 4);
        doubleClickRow(window, 2);
        QCOMPARE(window.form->selectedRows(), rows({2, 4}));
        // Unmarking row 4 still moves the anchor there: a double-click sets the anchor to its row,
        // whether it marks or unmarks.
        doubleClickRow(window, 4);
        QCOMPARE(window.form->selectedRows(), rows({2}));
        QCOMPARE(window.form->lastSelectedRow(), 4);
    }

    void aDoubleClickOnTheHeaderOrAnEmptyGridMarksNothing()
    {
        WindowUnderTest window;
        window.show();
        listAuthor(window, "芥川");
        doubleClickRow(window, 3);

        // The header double-click goes straight to the handler, with the pointer on the header;
        // marks and anchor stay as they were.
        window.pointAt(headerPoint(*window.resultView()));
        window.form->StringGrid1DblClick();
        QCOMPARE(window.form->selectedRows(), rows({3}));
        QCOMPARE(window.form->lastSelectedRow(), 3);

        // This search lists no works, so only the header remains. The new list has also dropped
        // the anchor, hence -1.
        listAuthor(window, "夏目");
        StringGridView* view = window.resultView();
        const QPoint point(30, 40);
        window.pointAt(view->viewport()->mapToGlobal(point));
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, point);
        QVERIFY(window.form->selectedRows().empty());
        QCOMPARE(window.form->lastSelectedRow(), -1);
    }

    void aDoubleClickOnARowWithoutNumberMarksNothing()
    {
        WindowUnderTest window;
        window.show();
        listAuthor(window, "芥川");
        // Emptying column 0 of row 5 leaves that row without a number, and such a row cannot be
        // marked.
        window.form->resultGrid().setCell(0, 5, "");
        doubleClickRow(window, 5);
        QVERIFY(window.form->selectedRows().empty());
        QCOMPARE(window.form->lastSelectedRow(), -1);
    }

    void aDoubleClickBelowTheLastRowTogglesTheLastRow()
    {
        WindowUnderTest window;
        window.show();
        listAuthor(window, "芥川");
        StringGridView* view = window.resultView();
        // A point 3 px above the viewport's bottom lies below the last of the 11 listed rows, yet
        // it toggles that last row, 11.
        const QPoint point(30, view->viewport()->height() - 3);
        window.pointAt(view->viewport()->mapToGlobal(point));
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, point);
        QCOMPARE(window.form->selectedRows(), rows({11}));
    }

    void shiftPressesMarkRangesFromTheAnchor()
    {
        WindowUnderTest window;
        window.show();
        listEverything(window);

        // A Shift-press before any double-click has no anchor to start a range from.
        pressRow(window, 5, Qt::LeftButton, Qt::ShiftModifier);
        QVERIFY2(window.form->selectedRows().empty(), "no anchor yet");

        doubleClickRow(window, 3);
        // With anchor 3, Shift-pressing row 7 marks rows 3 to 7 inclusive.
        pressRow(window, 7, Qt::LeftButton, Qt::ShiftModifier);
        QCOMPARE(window.form->selectedRows(), rows({3, 4, 5, 6, 7}));
        // A Shift-press inside the range only adds marks: 6 and 7 stay marked, and the anchor
        // stays on 3.
        pressRow(window, 5, Qt::LeftButton, Qt::ShiftModifier);
        QCOMPARE(window.form->selectedRows(), rows({3, 4, 5, 6, 7}));
        QCOMPARE(window.form->lastSelectedRow(), 3);

        // A range may run upward: from anchor 3 to row 1 it adds rows 1 and 2.
        pressRow(window, 1, Qt::LeftButton, Qt::ShiftModifier);
        QCOMPARE(window.form->selectedRows(), rows({1, 2, 3, 4, 5, 6, 7}));
        // A Shift right-press, a Ctrl-press and a plain press all leave the marks as they are.
        pressRow(window, 10, Qt::RightButton, Qt::ShiftModifier);
        pressRow(window, 10, Qt::LeftButton, Qt::ControlModifier);
        pressRow(window, 10, Qt::LeftButton, {});
        QCOMPARE(window.form->selectedRows(), rows({1, 2, 3, 4, 5, 6, 7}));
    }

    void aShiftPressOnTheHeaderMarksNothing()
    {
        WindowUnderTest window;
        window.show();
        listEverything(window);
        doubleClickRow(window, 3);
        // The handler takes a point in the view's own coordinates, so the global header point is
        // mapped from the view, not from its viewport.
        const QPoint header = window.resultView()->mapFromGlobal(headerPoint(*window.resultView()));
        window.form->StringGrid1MouseDown(Qt::LeftButton, Qt::ShiftModifier, header);
        QCOMPARE(window.form->selectedRows(), rows({3}));
    }

    void aShiftDoubleClickMarksTheRangeAndUnmarksTheRow()
    {
        WindowUnderTest window;
        window.show();
        listEverything(window);
        doubleClickRow(window, 3);
        // Shift is held through the double-click: its press marks 3 to 7 from anchor 3, then the
        // double-click toggles row 7 off and moves the anchor to 7.
        doubleClickRow(window, 7, Qt::ShiftModifier);
        QCOMPARE(window.form->selectedRows(), rows({3, 4, 5, 6}));
        QCOMPARE(window.form->lastSelectedRow(), 7);
    }

    void selectAllAndClear()
    {
        WindowUnderTest window;
        // The window is never shown here; the form's handlers are driven directly.
        listAuthor(window, "芥川");
        window.pointAt(window.resultView()->viewport()->mapToGlobal(rowPoint(*window.resultView(), 2)));
        window.form->StringGrid1DblClick();
        QCOMPARE(window.form->lastSelectedRow(), 2);

        // MenuItem9 marks all 11 listed rows and MenuItem10 unmarks them; neither moves the
        // anchor.
        window.choose("MenuItem9");
        std::set<int> all;
        for (int row = 1; row <= 11; ++row) {
            all.insert(row);
        }
        QCOMPARE(window.form->selectedRows(), all);
        QCOMPARE(window.form->lastSelectedRow(), 2);

        window.choose("MenuItem10");
        QVERIFY(window.form->selectedRows().empty());
        QCOMPARE(window.form->lastSelectedRow(), 2);

        // On the empty list, marking everything marks nothing.
        listAuthor(window, "夏目");
        window.choose("MenuItem9");
        QVERIFY(window.form->selectedRows().empty());
    }

    // Marks designate works: a new list holds other works, so it starts
    // unmarked and without an anchor.
    void aNewListClearsTheMarksAndTheAnchor()
    {
        WindowUnderTest window;
        window.show();
        listAuthor(window, "芥川");
        doubleClickRow(window, 9);
        QCOMPARE(window.form->selectedRows(), rows({9}));

        // A different search, through Edit4 and Button5, also replaces the list: 3 works plus the
        // header.
        window.control<QLineEdit>("Edit4")->setText("クリスマス");
        window.form->Button5Click();
        QCOMPARE(window.form->resultGrid().rowCount(), 4);
        QVERIFY(window.form->selectedRows().empty());
        QCOMPARE(window.form->lastSelectedRow(), -1);

        listAuthor(window, "アーヴィング");
        QVERIFY(window.form->resultGrid().rowCount() > 9);
        // Row 9 of the newer list is painted white, so the old mark on row 9 did not carry over by
        // position.
        QCOMPARE(rowColour(pictureOf(*window.resultView()), *window.resultView(), 9, 3), kWhite);
        // Without an anchor a Shift-press marks no range.
        pressRow(window, 5, Qt::LeftButton, Qt::ShiftModifier);
        QVERIFY(window.form->selectedRows().empty());
    }

    void markedRowsAreYellowAcrossAllColumnsAndTheRestWhite()
    {
        WindowUnderTest window;
        window.show();
        listAuthor(window, "芥川");
        doubleClickRow(window, 2);
        doubleClickRow(window, 5);
        StringGridView* view = window.resultView();
        view->setRow(3);    // the cursor row is drawn like any other
        view->clearFocus(); // and without focus the cursor has no frame

        const QImage picture = pictureOf(*view);
        // All 7 columns are checked: marked rows are yellow in each one, and unmarked rows,
        // including cursor row 3, are white.
        for (int col = 0; col < 7; ++col) {
            QCOMPARE(rowColour(picture, *view, 2, col), kYellow);
            QCOMPARE(rowColour(picture, *view, 5, col), kYellow);
            QCOMPARE(rowColour(picture, *view, 1, col), kWhite);
            QCOMPARE(rowColour(picture, *view, 3, col), kWhite);
            QCOMPARE(rowColour(picture, *view, 4, col), kWhite);
        }

        // The text is black, from two pixels into the cell.
        const QRect cell(view->columnViewportPosition(0), view->rowViewportPosition(1), view->columnWidth(0),
                         view->rowHeight(1));
        // Dark means lightness under 60. More than 10 such pixels show that text was drawn, and
        // the leftmost one must fall 2 to 5 px from the cell's left edge. If no pixel is dark,
        // firstDarkX stays at the right edge and fails the bound.
        int dark = 0;
        int firstDarkX = cell.right();
        for (int y = cell.top(); y < cell.bottom(); ++y) {
            for (int x = cell.left() + 1; x < cell.right() - 1; ++x) {
                if (picture.pixelColor(x, y).lightness() < 60) {
                    ++dark;
                    firstDarkX = std::min(firstDarkX, x);
                }
            }
        }
        QVERIFY(dark > 10);
        QVERIFY(firstDarkX >= cell.left() + 2);
        QVERIFY(firstDarkX <= cell.left() + 5);

        // The header is grabbed from its own viewport; near the right end of its second column it
        // must be white, not yellow.
        const QImage header = view->horizontalHeader()->viewport()->grab().toImage();
        QCOMPARE(header.pixelColor(view->columnWidth(0) + view->columnWidth(1) - 6, header.height() - 4),
                 kWhite);
    }

    void goToTheLastShowsItAtTheBottomWithTheCursor()
    {
        WindowUnderTest window;
        window.show();
        listEverything(window);
        StringGridView* view = window.resultView();

        // MenuItem7 goes to the last work and puts the cursor on row kSampleWorks.
        window.choose("MenuItem7");

        QCOMPARE(view->row(), kSampleWorks);
        const QRect last = view->visualRect(view->model()->index(kSampleWorks - 1, 0));
        QVERIFY(last.top() >= 0);
        QVERIFY(last.bottom() < view->viewport()->height());
        // The last row lies fully inside the viewport with no room for another row below it, so it
        // sits at the bottom; a topRow above 1 shows that the view scrolled.
        QVERIFY(last.bottom() + last.height() >= view->viewport()->height());
        QVERIFY(view->topRow() > 1);
    }

    void goToTheFirstShowsRowOneAndScrollsTheNumberOut()
    {
        WindowUnderTest window;
        window.show();
        listEverything(window);
        StringGridView* view = window.resultView();
        window.form->MenuItem7Click();

        // MenuItem6 scrolls back to row 1 but leaves the cursor on the last row.
        window.choose("MenuItem6");

        QCOMPARE(view->topRow(), 1);
        // Left column 1 scrolls column 0, the number column, out of view, which makes its position
        // negative.
        QCOMPARE(view->leftCol(), 1);
        QCOMPARE(view->row(), kSampleWorks);
        QVERIFY(view->columnViewportPosition(0) < 0);
        // The bar shows the view moved sideways, and takes the reader back.
        QScrollBar* bar = view->horizontalScrollBar();
        QVERIFY(bar->isVisible());
        // The bar counts columns, so value 1 means one column scrolled off; moving it to its
        // minimum brings column 0 back to x 0.
        QCOMPARE(bar->value(), 1);
        bar->triggerAction(QAbstractSlider::SliderToMinimum);
        QCOMPARE(view->leftCol(), 0);
        QCOMPARE(view->columnViewportPosition(0), 0);
    }

    // A list scrolled sideways, with the cursor on a far column, is followed
    // by a new list that starts at its first cell with No in view.
    void aNewListStartsAtItsFirstCell()
    {
        WindowUnderTest window;
        window.show();
        listEverything(window);
        StringGridView* view = window.resultView();
        // Before the new list, the cursor is on column 7 and the view is scrolled to column 5.
        view->setCol(7);
        view->setLeftCol(5);
        QVERIFY(view->leftCol() > 0);

        listAuthor(window, "芥川");

        // The new list resets the scroll, the bar, the cursor column and the cursor row to its
        // first cell, row 1 column 0.
        QCOMPARE(view->leftCol(), 0);
        QCOMPARE(view->horizontalScrollBar()->value(), 0);
        QCOMPARE(view->col(), 0);
        QCOMPARE(view->row(), 1);
        QCOMPARE(view->columnViewportPosition(0), 0);
    }

    void positioningAnEmptyListDoesNothing()
    {
        WindowUnderTest window;
        window.show();
        listAuthor(window, "夏目");
        // Both positioning items run on an empty list: the cursor stays on header row 0 and no
        // message is shown.
        window.form->MenuItem7Click();
        window.form->MenuItem6Click();
        QCOMPARE(window.resultView()->row(), 0);
        QVERIFY(window.dialogs.messages.empty());
    }

    // 選択数 always shows how many works are marked, to screen readers too.
    void theMarkedCountIsShownAndTold()
    {
        WindowUnderTest window;
        window.show();
        auto* box = window.control<QLineEdit>("MarkedCountBox");
        QAccessibleInterface* told = QAccessible::queryAccessibleInterface(box);
        QVERIFY(told);
        // The box's name, value and description are read through QAccessible, as a screen reader
        // reads them.
        QCOMPARE(told->text(QAccessible::Name), QStringLiteral("選択数"));
        QCOMPARE(told->text(QAccessible::Value), QStringLiteral("0"));
        QVERIFY(box->isVisible());
        QVERIFY(box->isReadOnly());

        listEverything(window);
        doubleClickRow(window, 2);
        QCOMPARE(box->text(), QStringLiteral("1"));
        doubleClickRow(window, 4);
        // Marks are rows 2 and 4; then Shift from anchor 4 to row 7 adds 5, 6 and 7, giving 5 in
        // all.
        pressRow(window, 7, Qt::LeftButton, Qt::ShiftModifier);
        QCOMPARE(box->text(), QStringLiteral("5"));
        QCOMPARE(told->text(QAccessible::Value), QStringLiteral("5"));
        // The description is the count followed by 件.
        QCOMPARE(told->text(QAccessible::Description), QStringLiteral("5件"));
        // Unmarking row 2 drops the count to 4.
        doubleClickRow(window, 2);
        QCOMPARE(box->text(), QStringLiteral("4"));
        window.form->MenuItem9Click();
        QCOMPARE(box->text(), QString::number(kSampleWorks));
        window.form->MenuItem10Click();
        QCOMPARE(box->text(), QStringLiteral("0"));
        // Row 3 is marked just before the new search, so the count of 0 afterwards shows that the
        // list change cleared it.
        doubleClickRow(window, 3);
        // A new list takes the marks with the old works.
        listAuthor(window, "芥川");
        QCOMPARE(box->text(), QStringLiteral("0"));
    }

    void aRightClickRecordsTheRowAndOpensTheMenu()
    {
        WindowUnderTest window;
        window.show();
        listAuthor(window, "芥川");
        doubleClickRow(window, 2);
        StringGridView* view = window.resultView();
        const QPoint point = rowPoint(*view, 6, 2);
        window.pointAt(view->viewport()->mapToGlobal(point));

        // A mouse context-menu event at row 6, column 2 of the viewport, with its global position
        // taken from the placed pointer.
        QContextMenuEvent request(QContextMenuEvent::Mouse, point, window.pointer);
        QApplication::sendEvent(view->viewport(), &request);

        auto* menu = window.control<QMenu>("PopupMenu1");
        // QTRY_VERIFY keeps processing events while it polls, which gives the popup time to
        // appear.
        QTRY_VERIFY(menu->isVisible());
        // Opening the menu records row 6 in grid1Cnt and leaves the marks unchanged.
        QCOMPARE(window.form->grid1Cnt(), 6);
        QCOMPARE(window.form->selectedRows(), rows({2}));
        menu->close();
    }

    void theMenusRecordTheHeaderRowAsZero()
    {
        WindowUnderTest window;
        window.show();
        listAuthor(window, "芥川");
        window.pointAt(window.resultView()->viewport()->mapToGlobal(rowPoint(*window.resultView(), 4)));
        // Called directly, the popup handler records the row under the pointer, here 4.
        window.form->PopupMenu1Popup();
        QCOMPARE(window.form->grid1Cnt(), 4);

        // For each grid, the request goes to its header's viewport, at the header point converted
        // to that viewport's coordinates.
        for (StringGridView* view : {window.resultView(), window.catalogueView()}) {
            window.pointAt(headerPoint(*view));
            const QPoint local = view->horizontalHeader()->viewport()->mapFromGlobal(window.pointer);
            QContextMenuEvent request(QContextMenuEvent::Mouse, local, window.pointer);
            QApplication::sendEvent(view->horizontalHeader()->viewport(), &request);
        }
        // A header request records 0, replacing the 4 recorded earlier; the catalogue grid records
        // into grid2Cnt.
        QCOMPARE(window.form->grid1Cnt(), 0);
        QCOMPARE(window.form->grid2Cnt(), 0);
        // Both popups are closed once their rows have been checked.
        window.control<QMenu>("PopupMenu1")->close();
        window.control<QMenu>("PopupMenu2")->close();
    }
};

QTEST_MAIN(SelectionTest)
#include "SelectionTest.moc"
