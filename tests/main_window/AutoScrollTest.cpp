/*
 * Qt Test cases for the catalogue grid scrolling by itself. MenuItem12 starts Timer1 at 50 ms and
 * MenuItem13 at 200 ms. Most cases call the form's Timer1Timer slot directly through tick, so each
 * step is counted exactly rather than timed; one case lets the real timer run. They check top row
 * and cursor row per tick, that switching pace keeps the position, and that a press, a right-click
 * menu or StringGrid2MouseDown stops the timer. The rest cover the end of a long catalogue, a view
 * lower than one row and a catalogue of one work.
 */
#include "WindowTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QSplitter>
#include <QTimer>

#include <fstream>

// The catalogue grid scrolling by itself, one row per tick.
class AutoScrollTest : public QObject
{
    Q_OBJECT

private:
    // Looks the timer up by its object name.
    static QTimer* timer(const WindowUnderTest& window) { return window.control<QTimer>("Timer1"); }

    static void tick(WindowUnderTest& window, int ticks)
    {
        for (int i = 0; i < ticks; ++i) {
            // Calling the slot advances exactly one tick, whatever the timer's interval.
            window.form->Timer1Timer();
        }
    }

    // The largest top row: from there the rows to the end fill the view.
    static int lastTopRow(const StringGridView& view)
    {
        // Whole rows only, measured by row 0's height: a 200 px viewport with 20 px rows holds 10,
        // so 101 rows give a last top row of 101 - 10 + 1 = 92. max keeps the result at 1 or more
        // when every row fits.
        const int fullRows = view.viewport()->height() / view.rowHeight(0);
        return std::max(1, view.model()->rowCount() - fullRows + 1);
    }

private slots:
    void aFastStartMovesOneRowPerTick()
    {
        WindowUnderTest window;
        window.show();
        StringGridView* view = window.catalogueView();
        view->setRow(1);

        window.choose("MenuItem12");
        QVERIFY(timer(window)->isActive());
        QCOMPARE(timer(window)->interval(), 50);

        // From row 1, the first tick shows top row 3 with the cursor on row 2; the 19 further
        // ticks move the top row one each, to 22.
        tick(window, 1);
        QCOMPARE(view->topRow(), 3);
        QCOMPARE(view->row(), 2);
        tick(window, 19);
        QCOMPARE(view->topRow(), 22);
        QVERIFY(timer(window)->isActive());
    }

    void theRunningTimerScrollsByItself()
    {
        WindowUnderTest window;
        window.show();
        window.catalogueView()->setRow(1);
        window.form->MenuItem12Click();
        // The real 50 ms timer gets up to 10 s to scroll at least to top row 6;
        // StringGrid2MouseDown stops it before the window goes.
        QTRY_VERIFY_WITH_TIMEOUT(window.catalogueView()->topRow() >= 6, 10000);
        window.form->StringGrid2MouseDown();
    }

    void switchingPaceKeepsThePosition()
    {
        WindowUnderTest window;
        window.show();
        StringGridView* view = window.catalogueView();
        view->setRow(1);
        window.form->MenuItem12Click();
        tick(window, 5);
        const int top = view->topRow();
        const int row = view->row();

        // The pace changes from 50 ms to 200 ms and back without moving the view; the next tick
        // then goes on by one row from where it stood.
        window.choose("MenuItem13");
        QVERIFY(timer(window)->isActive());
        QCOMPARE(timer(window)->interval(), 200);
        QCOMPARE(view->topRow(), top);
        QCOMPARE(view->row(), row);

        window.choose("MenuItem12");
        QCOMPARE(timer(window)->interval(), 50);
        QCOMPARE(view->topRow(), top);
        tick(window, 1);
        QCOMPARE(view->topRow(), top + 1);
    }

    void anyPressOnTheCatalogueGridStopsIt_data()
    {
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::newRow("left") << Qt::LeftButton << Qt::KeyboardModifiers();
        QTest::newRow("right") << Qt::RightButton << Qt::KeyboardModifiers();
        QTest::newRow("middle with shift") << Qt::MiddleButton << Qt::KeyboardModifiers(Qt::ShiftModifier);
    }

    void anyPressOnTheCatalogueGridStopsIt()
    {
        QFETCH(Qt::MouseButton, button);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        WindowUnderTest window;
        window.show();
        StringGridView* view = window.catalogueView();
        view->setRow(1);
        window.form->MenuItem13Click();
        tick(window, 4);
        const int top = view->topRow();

        // A press at (30, 5) with each data row's button and modifiers must stop the timer without
        // scrolling the grid.
        QTest::mousePress(view->viewport(), button, modifiers, QPoint(30, 5));
        QTest::mouseRelease(view->viewport(), button, modifiers, QPoint(30, 5));

        QVERIFY(!timer(window)->isActive());
        QCOMPARE(view->topRow(), top);
    }

    void aRightClickStopsItAndOpensTheMenu()
    {
        WindowUnderTest window;
        window.show();
        StringGridView* view = window.catalogueView();
        window.form->MenuItem12Click();
        const QPoint point(30, 5);
        window.pointAt(view->viewport()->mapToGlobal(point));

        QTest::mousePress(view->viewport(), Qt::RightButton, {}, point);
        // The context-menu event is sent by hand at the same point, with window.pointer as its
        // global position; the popup must open once scrolling has stopped.
        QContextMenuEvent request(QContextMenuEvent::Mouse, point, window.pointer);
        QApplication::sendEvent(view->viewport(), &request);

        QVERIFY(!timer(window)->isActive());
        auto* menu = window.control<QMenu>("PopupMenu2");
        QTRY_VERIFY(menu->isVisible());
        menu->close();
    }

    void atTheEndTheCursorWalksDownAndTheTimerKeepsRunning()
    {
        WindowUnderTest window;
        window.show();
        StringGridView* view = window.catalogueView();
        view->setRow(1);
        window.form->MenuItem12Click();

        // Twenty ticks more than there are works: the top row stops at lastTopRow, the cursor
        // walks on to the last row, kSampleWorks, and stays there while the timer keeps running.
        tick(window, kSampleWorks + 20);

        QCOMPARE(view->topRow(), lastTopRow(*view));
        QVERIFY(view->topRow() < kSampleWorks);
        QCOMPARE(view->row(), kSampleWorks);
        QVERIFY(timer(window)->isActive());
        tick(window, 3);
        QCOMPARE(view->row(), kSampleWorks);
        window.form->StringGrid2MouseDown();
    }

    void aViewLowerThanOneRowStopsWhenTheLastRowReachesTheTop()
    {
        WindowUnderTest window;
        window.show();
        StringGridView* view = window.catalogueView();
        auto* splitter = window.control<QSplitter>("Splitter1");
        // The lower pane gets the header's height plus 12 px, leaving a viewport lower than one
        // row, so lastTopRow's full-row count would be 0.
        splitter->setSizes({480, view->horizontalHeader()->height() + 12});
        QTRY_VERIFY(view->viewport()->height() < view->rowHeight(0));
        view->setRow(1);
        window.form->MenuItem12Click();

        // The loop is bounded, so a timer that never stops ends it as well; the case expects a
        // stop once the last row is at the top.
        for (int i = 0; i < kSampleWorks + 5 && timer(window)->isActive(); ++i) {
            window.form->Timer1Timer();
        }

        QVERIFY(!timer(window)->isActive());
        QCOMPARE(view->topRow(), kSampleWorks);
    }

    void aCatalogueOfOneWorkStopsAtTheFirstTick()
    {
        WindowUnderTest window(false);
        {
            std::ifstream in(toPath(fixturePath("window/catalogue.csv")), std::ios::binary);
            std::ofstream out(toPath(window.folder.cataloguePath()), std::ios::binary);
            std::string line;
            // Only the fixture's first two lines are kept, the header and one work, giving a grid
            // of 2 rows.
            for (int i = 0; i < 2 && std::getline(in, line); ++i) {
                out << line << '\n';
            }
        }
        window.start();
        window.show();
        QCOMPARE(window.form->catalogueGrid().rowCount(), 2);

        window.form->MenuItem12Click();
        // With a single work, the first tick stops the timer and the cursor stays on row 1.
        window.form->Timer1Timer();

        QVERIFY(!timer(window)->isActive());
        QCOMPARE(window.catalogueView()->row(), 1);
    }
};

QTEST_MAIN(AutoScrollTest)
#include "AutoScrollTest.moc"
