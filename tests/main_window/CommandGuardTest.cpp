#include "WindowTestSupport.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace {

// Presses a control the way a screen reader does: through its accessible
// action, which calls the control directly and never passes the input
// filter of a running command.
void pressThroughAccessibility(QWidget* control)
{
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
    QVERIFY(accessible);
    QAccessibleActionInterface* actions = accessible->actionInterface();
    QVERIFY(actions);
    QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    actions->doAction(QAccessibleActionInterface::pressAction());
}

} // namespace

// No second command starts while one runs, from whatever source.
class CommandGuardTest : public QObject
{
    Q_OBJECT

private slots:
    void aButtonPressedThroughAccessibilityDuringACommandIsDropped()
    {
        WindowUnderTest window;
        window.show();
        window.control<QLineEdit>("Edit2")->setText("芥川");
        auto* search = window.control<QPushButton>("Button2");

        // The store command with nothing marked shows its warning; while the
        // command is still in its dialog, a screen reader presses 検索.
        // The accessible press clicks with a short animation: wait it out
        // while the command is still running.
        window.dialogs.onShow = [search] {
            pressThroughAccessibility(search);
            QTest::qWait(400);
        };
        window.control<QAction>("MenuItem1")->trigger();
        window.dialogs.onShow = nullptr;

        QCOMPARE(window.dialogs.messages.size(), std::size_t{1});
        QCOMPARE(window.form->resultGrid().rowCount(), 1);
        QVERIFY(window.control<QLineEdit>("Edit6")->text().isEmpty());

        // Once the command has ended the same press searches.
        pressThroughAccessibility(search);
        QTRY_VERIFY(window.form->resultGrid().rowCount() > 1);
    }

    void theAutoScrollTimerWaitsWhileACommandRuns()
    {
        WindowUnderTest window;
        window.show();
        StringGridView* catalogue = window.catalogueView();
        catalogue->setRow(1);
        window.control<QAction>("MenuItem12")->trigger();
        auto* timer = window.control<QTimer>("Timer1");
        QVERIFY(timer->isActive());

        int rowDuringCommand = -1;
        int rowAfterWaiting = -1;
        window.dialogs.onShow = [&] {
            rowDuringCommand = catalogue->row();
            QTest::qWait(4 * timer->interval());
            rowAfterWaiting = catalogue->row();
        };
        window.control<QAction>("MenuItem1")->trigger();
        window.dialogs.onShow = nullptr;
        QCOMPARE(rowAfterWaiting, rowDuringCommand);

        // The scroll goes on once the command has ended.
        QTRY_VERIFY(catalogue->row() > rowAfterWaiting);
        timer->stop();
    }
};

QTEST_MAIN(CommandGuardTest)
#include "CommandGuardTest.moc"
