#include "WindowTestSupport.h"

#include <QScreen>

// The window opens whole on the screen it is given: the design size where it
// fits, less where the screen is small or highly scaled. Run once per screen
// (see CMakeLists.txt).
class WindowFitTest : public QObject
{
    Q_OBJECT

private slots:
    void theWholeWindowOpensOnTheScreen()
    {
        WindowUnderTest window;
        window.show();
        const QRect available = window.form->screen()->availableGeometry();
        const QRect frame = window.form->frameGeometry();
        QVERIFY2(available.contains(frame), qPrintable(QStringLiteral("window %1,%2 %3x%4 on screen %5x%6")
                                                           .arg(frame.x())
                                                           .arg(frame.y())
                                                           .arg(frame.width())
                                                           .arg(frame.height())
                                                           .arg(available.width())
                                                           .arg(available.height())));
        // Never larger than designed, and free to be made wider again.
        QVERIFY(window.form->width() <= 1004);
        QVERIFY(window.form->height() <= 676);
        QCOMPARE(window.form->maximumWidth(), QWIDGETSIZE_MAX);
        if (available.width() >= 1100 && available.height() >= 750) {
            QCOMPARE(window.form->size(), QSize(1004, 676));
        }
    }
};

QTEST_MAIN(WindowFitTest)
#include "WindowFitTest.moc"
