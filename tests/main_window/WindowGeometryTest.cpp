#include "main_window/WindowGeometry.h"

#include <QTest>
#include <QWidget>

// The window opens whole on any screen: its design client area of 1004 x 676
// shrinks where the screen is smaller, and the window is centred.
class WindowGeometryTest : public QObject
{
    Q_OBJECT

private slots:
    void windowFitsTheScreen_data()
    {
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QMargins>("frame");
        QTest::addColumn<QRect>("client");

        const QMargins titleBar(1, 31, 1, 1);
        // 1920 x 1080 at scale 1 with a task bar of 40: room enough.
        QTest::newRow("1920x1080 at 1") << QRect(0, 0, 1920, 1040) << titleBar << QRect(458, 197, 1004, 676);
        QTest::newRow("1920x1080 at 1, no frame")
            << QRect(0, 0, 1920, 1040) << QMargins() << QRect(458, 182, 1004, 676);
        // 1366 x 768 at scale 1.25 is 1093 x 614 logical pixels, less a task bar of 32.
        QTest::newRow("1366x768 at 1.25") << QRect(0, 0, 1093, 582) << titleBar << QRect(44, 31, 1004, 550);
        // 1280 x 800 at scale 2 is 640 x 400, less a task bar of 24.
        QTest::newRow("1280x800 at 2") << QRect(0, 0, 640, 376) << titleBar << QRect(1, 31, 638, 344);
        QTest::newRow("1280x800 at 2, task bar on the left")
            << QRect(48, 0, 592, 400) << titleBar << QRect(49, 31, 590, 368);
        QTest::newRow("second screen, task bar on top")
            << QRect(1920, 30, 1280, 994) << titleBar << QRect(2058, 204, 1004, 676);
        QTest::newRow("exactly the design size with its frame")
            << QRect(0, 0, 1006, 708) << titleBar << QRect(1, 31, 1004, 676);
        QTest::newRow("one pixel short each way")
            << QRect(0, 0, 1005, 707) << titleBar << QRect(1, 31, 1003, 675);
        QTest::newRow("smaller than the frame") << QRect(0, 0, 1, 20) << titleBar << QRect(1, 31, 1, 1);
    }

    void windowFitsTheScreen()
    {
        QFETCH(QRect, available);
        QFETCH(QMargins, frame);
        QFETCH(QRect, client);

        const QRect placed = WindowGeometry::fitOnScreen(QSize(1004, 676), available, frame);
        QCOMPARE(placed, client);
        const QRect framed = placed.marginsAdded(frame);
        if (available.width() >= frame.left() + frame.right() + 1 &&
            available.height() >= frame.top() + frame.bottom() + 1)
            QVERIFY(available.contains(framed));
    }

    void aHiddenWindowAssumesATitleBar()
    {
        QWidget window;
        const QMargins frame = WindowGeometry::frameMargins(window);
        QVERIFY(frame.top() >= 20);
        QVERIFY(frame.left() >= 0 && frame.right() >= 0 && frame.bottom() >= 0);
    }

    // A remembered place is kept while the framed window lies whole on one
    // screen; otherwise the window opens at its remembered size, fitted and
    // centred on the fallback screen.
    void aRememberedPlaceIsKeptOnlyOnScreen_data()
    {
        QTest::addColumn<QRect>("saved");
        QTest::addColumn<QRect>("placed");

        // Screens: 1920 x 1040 at the origin, 1280 x 994 to its right.
        QTest::newRow("on the first screen") << QRect(100, 80, 1200, 700) << QRect(100, 80, 1200, 700);
        QTest::newRow("on the second screen") << QRect(2000, 100, 1000, 600) << QRect(2000, 100, 1000, 600);
        QTest::newRow("a screen that is gone") << QRect(4000, 100, 1000, 600) << QRect(460, 235, 1000, 600);
        QTest::newRow("title bar above the screen")
            << QRect(100, 10, 1000, 600) << QRect(460, 235, 1000, 600);
        QTest::newRow("across both screens") << QRect(1500, 100, 1000, 600) << QRect(460, 235, 1000, 600);
        QTest::newRow("larger than any screen") << QRect(0, 0, 3000, 2000) << QRect(1, 31, 1918, 1008);
        QTest::newRow("far off, negative") << QRect(-20000, -20000, 800, 500) << QRect(560, 285, 800, 500);
    }

    void aRememberedPlaceIsKeptOnlyOnScreen()
    {
        QFETCH(QRect, saved);
        QFETCH(QRect, placed);
        const QMargins titleBar(1, 31, 1, 1);
        const QList<QRect> screens{QRect(0, 0, 1920, 1040), QRect(1920, 30, 1280, 994)};
        QCOMPARE(WindowGeometry::placeAgain(saved, screens, screens[0], titleBar), placed);
    }

    void aShownWindowReportsItsFrame()
    {
        QWidget window;
        window.setGeometry(100, 100, 300, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QMargins frame = WindowGeometry::frameMargins(window);
        QCOMPARE(window.geometry().marginsAdded(frame), window.frameGeometry());
    }
};

QTEST_MAIN(WindowGeometryTest)
#include "WindowGeometryTest.moc"
