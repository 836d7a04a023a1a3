#include "InputBlocker.h"

#include <QApplication>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <atomic>
#include <stdexcept>
#include <thread>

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
