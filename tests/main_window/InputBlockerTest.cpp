#include "InputBlocker.h"

#include "PaintedPanel.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

// A long command keeps the window painted but takes no input.
class InputBlockerTest : public QObject
{
    Q_OBJECT

private slots:
    void inputIsDroppedWhileABlockerLives()
    {
        Panel panel;
        QSignalSpy clicks(panel.button, &QPushButton::clicked);
        {
            const InputBlocker blocker;
            QTest::mouseClick(panel.button, Qt::LeftButton);
            panel.box->setFocus();
            QTest::keyClicks(panel.box, "abc");
            InputBlocker::processPendingEvents();
        }
        QCOMPARE(clicks.count(), 0);
        QVERIFY(panel.box->text().isEmpty());

        QTest::mouseClick(panel.button, Qt::LeftButton);
        QTest::keyClicks(panel.box, "abc");
        QCOMPARE(clicks.count(), 1);
        QCOMPARE(panel.box->text(), QString("abc"));
    }

    void paintingAndTimersGoOn()
    {
        Panel panel;
        const InputBlocker blocker;
        const int before = panel.canvas->paints;
        bool fired = false;
        QTimer::singleShot(0, [&fired] { fired = true; });
        panel.canvas->update();
        QTRY_VERIFY(panel.canvas->paints > before);
        QVERIFY(fired);
    }

    // A message box opened while a command holds the blocker (an error
    // report, a dialog of the command itself) must still take its answer, or
    // the program would hang with the box open.
    void anActiveModalDialogStillTakesInput()
    {
        Panel panel;
        const InputBlocker blocker;
        QSignalSpy clicks(panel.button, &QPushButton::clicked);
        bool boxClosed = false;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            // The window under the box stays deaf meanwhile.
            QTest::mouseClick(panel.button, Qt::LeftButton);
            QTest::keyClick(box, Qt::Key_Return);
        });
        QMessageBox box(QMessageBox::Information, "ヨミクラ", "格納しました。", QMessageBox::Ok,
                        &panel.window);
        QTimer::singleShot(5000, &box, [&box] { box.done(-1); });
        boxClosed = box.exec() == QMessageBox::Ok;
        QVERIFY(boxClosed);
        QCOMPARE(clicks.count(), 0);
    }
};

QTEST_MAIN(InputBlockerTest)
#include "InputBlockerTest.moc"
