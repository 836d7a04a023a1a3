#include "WindowTestSupport.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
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
        // The accessible press clicks after a short animation: the click is
        // waited for while the command is still running.
        QSignalSpy clicks(search, &QPushButton::clicked);
        window.dialogs.onShow = [search, &clicks] {
            pressThroughAccessibility(search);
            QVERIFY(clicks.wait());
        };
        window.choose("MenuItem1");
        window.dialogs.onShow = nullptr;

        QCOMPARE(window.dialogs.messages.size(), std::size_t{1});
        QCOMPARE(window.form->resultGrid().rowCount(), 1);
        QVERIFY(window.control<QLineEdit>("Edit6")->text().isEmpty());

        // Once the command has ended the same press searches.
        pressThroughAccessibility(search);
        QTRY_VERIFY(window.form->resultGrid().rowCount() > 1);
    }

    // The auto-scroll is no command: it goes on under a command's dialog,
    // as it does under any modal message box.
    void theAutoScrollTicksWhileACommandShowsItsDialog()
    {
        WindowUnderTest window;
        window.show();
        StringGridView* catalogue = window.catalogueView();
        catalogue->setRow(1);
        window.choose("MenuItem12");
        auto* timer = window.control<QTimer>("Timer1");
        QVERIFY(timer->isActive());

        int rowDuringCommand = -1;
        bool movedUnderTheDialog = false;
        window.dialogs.onShow = [&] {
            rowDuringCommand = catalogue->row();
            movedUnderTheDialog = QTest::qWaitFor([&] { return catalogue->row() > rowDuringCommand; });
        };
        window.choose("MenuItem1");
        window.dialogs.onShow = nullptr;
        QCOMPARE(window.dialogs.messages.size(), std::size_t{1});
        QVERIFY(movedUnderTheDialog);
        timer->stop();
    }

    // A screen reader that chooses a menu item through the accessibility
    // bus gets its answer at once; the command runs afterwards from the
    // event loop, so the reader is not held until the final dialog closes.
    void anAccessiblePressOnAMenuItemReturnsBeforeTheCommandRuns()
    {
        WindowUnderTest window;
        window.show();
        window.control<QLineEdit>("Edit2")->setText("芥川");
        window.form->Button2Click();
        QVERIFY(window.form->resultGrid().rowCount() > 1);
        auto* menu = window.control<QMenu>("PopupMenu1");
        QAccessibleInterface* accessibleMenu = QAccessible::queryAccessibleInterface(menu);
        QVERIFY(accessibleMenu);

        const auto press = [accessibleMenu](const QString& caption) {
            for (int i = 0; i < accessibleMenu->childCount(); ++i) {
                QAccessibleInterface* item = accessibleMenu->child(i);
                if (item->text(QAccessible::Name) == caption) {
                    item->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
                    return true;
                }
            }
            return false;
        };

        QVERIFY(press("全件選択"));
        QVERIFY(window.form->selectedRows().empty());
        QTRY_COMPARE(window.form->selectedRows().size(),
                     static_cast<std::size_t>(window.form->resultGrid().rowCount() - 1));

        window.form->MenuItem10Click();
        QVERIFY(press("書庫格納"));
        QVERIFY(window.dialogs.messages.empty());
        QTRY_COMPARE(window.dialogs.messages.size(), std::size_t{1});
        QCOMPARE(window.dialogs.messages[0].icon, Dialogs::Icon::Warning);
    }
};

QTEST_MAIN(CommandGuardTest)
#include "CommandGuardTest.moc"
