#include "CommandRunner.h"

#include "PaintedPanel.h"

#include <QApplication>
#include <QLineEdit>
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

// Long work runs off the window's thread: the window paints, takes no input
// but Esc, which cancels, and the caller gets the work's result.
class CommandRunnerTest : public QObject
{
    Q_OBJECT

private slots:
    void runReturnsTheResultAndKeepsTheWindowPainted()
    {
        Panel panel;
        std::atomic<bool> release = false;
        const int before = panel.canvas->paints;
        QTimer::singleShot(0, panel.canvas, [&panel] { panel.canvas->update(); });
        QTimer::singleShot(30, panel.canvas, [&release] { release = true; });
        QSignalSpy clicks(panel.button, &QPushButton::clicked);
        QTimer::singleShot(10, panel.button, [&panel] { QTest::mouseClick(panel.button, Qt::LeftButton); });

        CommandRunner runner;
        const int result = runner.run([&release](std::stop_token) {
            while (!release) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            return 42;
        });

        QCOMPARE(result, 42);
        QVERIFY(panel.canvas->paints > before);
        QCOMPARE(clicks.count(), 0);
    }

    void escapeDuringARunReachesTheCommandOnly()
    {
        Panel panel;
        // The window binds Esc to a shortcut of its own, which takes the key
        // before it arrives as a key press.
        QShortcut windowEscape(QKeySequence(Qt::Key_Escape), &panel.window);
        QSignalSpy windowEscapes(&windowEscape, &QShortcut::activated);
        int ticks = 0;
        QTimer::singleShot(20, panel.box, [&panel] {
            panel.box->setFocus();
            QTest::keyClick(panel.box, Qt::Key_Escape);
            QTest::keyClicks(panel.box, "abc");
        });
        CommandRunner runner;
        QSignalSpy cancels(&runner, &CommandRunner::cancelRequested);
        const int result = runner.run(
            [](std::stop_token stop) {
                int waited = 0;
                while (!stop.stop_requested() && waited < 5000) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                    waited += 2;
                }
                return stop.stop_requested() ? 1 : 0;
            },
            [&ticks] { ++ticks; });
        QCOMPARE(result, 1);
        QVERIFY(runner.cancelled());
        // Esc arrives as a shortcut override and as a key press: one cancel.
        QCOMPARE(cancels.count(), 1);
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
        CommandRunner runner;
        runner.run(
            [&reported](std::stop_token) {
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
            CommandRunner runner;
            runner.run([](std::stop_token) -> int { throw std::runtime_error("読めません"); });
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

    // A cancel outside a run is nothing, and a new run starts uncancelled.
    void eachRunHasItsOwnCancel()
    {
        CommandRunner runner;
        runner.cancel();
        QVERIFY(!runner.cancelled());
        runner.run([](std::stop_token) { return 0; });
        QTimer::singleShot(0, &runner, [&runner] { runner.cancel(); });
        const bool stopped = runner.run([](std::stop_token stop) {
            while (!stop.stop_requested()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            return true;
        });
        QVERIFY(stopped);
        const bool stoppedAgain = runner.run([](std::stop_token stop) { return stop.stop_requested(); });
        QVERIFY(!stoppedAgain);
    }
};

QTEST_MAIN(CommandRunnerTest)
#include "CommandRunnerTest.moc"
