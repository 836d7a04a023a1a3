#include "InputBlocker.h"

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

namespace {

class PaintCounter : public QWidget
{
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override
    {
        ++paints;
        QPainter(this).fillRect(rect(), Qt::white);
    }
};

struct Panel
{
    Panel()
    {
        auto* layout = new QVBoxLayout(&window);
        button = new QPushButton("検索", &window);
        box = new QLineEdit(&window);
        canvas = new PaintCounter;
        canvas->setMinimumSize(50, 50);
        layout->addWidget(button);
        layout->addWidget(box);
        layout->addWidget(canvas);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }

    QWidget window;
    QPushButton* button = nullptr;
    QLineEdit* box = nullptr;
    PaintCounter* canvas = nullptr;
};

} // namespace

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

    void runReturnsTheResultAndKeepsTheWindowPainted()
    {
        Panel panel;
        std::atomic<bool> release = false;
        const int before = panel.canvas->paints;
        QTimer::singleShot(0, panel.canvas, [&panel] { panel.canvas->update(); });
        QTimer::singleShot(30, panel.canvas, [&release] { release = true; });
        QSignalSpy clicks(panel.button, &QPushButton::clicked);
        QTimer::singleShot(10, panel.button, [&panel] { QTest::mouseClick(panel.button, Qt::LeftButton); });

        const int result = InputBlocker::run([&release] {
            while (!release) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            return 42;
        });

        QCOMPARE(result, 42);
        QVERIFY(panel.canvas->paints > before);
        QCOMPARE(clicks.count(), 0);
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

    void escapeDuringARunReachesTheCommandOnly()
    {
        Panel panel;
        // The window binds Esc to a shortcut of its own, which takes the key
        // before it arrives as a key press.
        QShortcut windowEscape(QKeySequence(Qt::Key_Escape), &panel.window);
        QSignalSpy windowEscapes(&windowEscape, &QShortcut::activated);
        std::atomic<bool> stop = false;
        int ticks = 0;
        QTimer::singleShot(20, panel.box, [&panel] {
            panel.box->setFocus();
            QTest::keyClick(panel.box, Qt::Key_Escape);
            QTest::keyClicks(panel.box, "abc");
        });
        const int result = InputBlocker::run(
            [&stop] {
                int waited = 0;
                while (!stop && waited < 5000) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                    waited += 2;
                }
                return stop ? 1 : 0;
            },
            [&ticks] { ++ticks; }, [&stop] { stop = true; });
        QCOMPARE(result, 1);
        QVERIFY(ticks >= 1);
        QVERIFY(panel.box->text().isEmpty());
        QCOMPARE(windowEscapes.count(), 0);
    }

    // What the work reports is shown on the window's thread at each tick,
    // and once more after the work has ended, so the last report is never
    // lost.
    void ticksShowTheWorksProgressOnTheWindowThread()
    {
        Panel panel;
        std::atomic<int> reported = 0;
        std::vector<int> seen;
        const QThread* windowThread = QThread::currentThread();
        bool allOnWindowThread = true;
        InputBlocker::run(
            [&reported] {
                for (int step = 1; step <= 5; ++step) {
                    reported = step;
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                }
                return 0;
            },
            [&] {
                allOnWindowThread = allOnWindowThread && QThread::currentThread() == windowThread;
                if (seen.empty() || seen.back() != reported) {
                    seen.push_back(reported);
                }
            });
        QVERIFY(allOnWindowThread);
        QVERIFY(seen.size() >= 2);
        QCOMPARE(seen.back(), 5);
    }

    void runPassesTheErrorOn()
    {
        bool thrown = false;
        try {
            InputBlocker::run([]() -> int { throw std::runtime_error("読めません"); });
        } catch (const std::runtime_error& error) {
            thrown = QString::fromUtf8(error.what()) == QString("読めません");
        }
        QVERIFY(thrown);
        // The blocker is gone with the error: input reaches widgets again.
        Panel panel;
        QSignalSpy clicks(panel.button, &QPushButton::clicked);
        QTest::mouseClick(panel.button, Qt::LeftButton);
        QCOMPARE(clicks.count(), 1);
    }
};

QTEST_MAIN(InputBlockerTest)
#include "InputBlockerTest.moc"
