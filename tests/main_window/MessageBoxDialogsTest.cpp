/*
 * Shows real QMessageBoxes through MessageBoxDialogs and inspects them while they are open. Each
 * show call blocks in the box's modal loop, so a single-shot timer queued beforehand runs inside
 * that loop. The timer copies the box's state into a ShownBox and presses OK, which lets the show
 * call return so the checks can run.
 */
#include "MessageBoxDialogs.h"

#include <QAccessible>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <optional>

namespace {

// A copy of the box's state, taken while the box is still open so it can be checked after the box
// has closed.
struct ShownBox
{
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QList<QAbstractButton*>::size_type buttons = 0;
    bool okButton = false;
    bool modal = false;
    QString accessibleName;
};

// Reads the box that is open and presses its OK button.
std::optional<ShownBox> readAndCloseTheOpenBox()
{
    // Only the active modal widget is read. If it is not a QMessageBox, nothing is pressed and an
    // empty optional reports that no box appeared.
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) {
        return std::nullopt;
    }
    ShownBox shown;
    shown.title = box->windowTitle();
    shown.text = box->text();
    shown.icon = box->icon();
    shown.buttons = box->buttons().size();
    shown.okButton = box->button(QMessageBox::Ok) != nullptr;
    shown.modal = box->isModal();
    if (QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(box)) {
        shown.accessibleName = accessible->text(QAccessible::Name);
    }
    // Pressing OK ends the box's modal loop, which returns control to the show call in the test.
    QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    return shown;
}

} // namespace

// The real message boxes behind the program's messages.
class MessageBoxDialogsTest : public QObject
{
    Q_OBJECT

private slots:
    void aMessageIsAModalBoxWithOk_data()
    {
        QTest::addColumn<int>("icon");
        QTest::addColumn<int>("shownIcon");
        // Each row pairs a Dialogs::Icon with the QMessageBox icon it must become; Error becomes
        // Critical.
        QTest::newRow("information") << int(Dialogs::Icon::Information) << int(QMessageBox::Information);
        QTest::newRow("warning") << int(Dialogs::Icon::Warning) << int(QMessageBox::Warning);
        QTest::newRow("error") << int(Dialogs::Icon::Error) << int(QMessageBox::Critical);
    }

    void aMessageIsAModalBoxWithOk()
    {
        QFETCH(int, icon);
        QFETCH(int, shownIcon);
        std::optional<ShownBox> shown;
        // Queued before the blocking call, with shown captured by reference; after 50 ms it runs
        // inside the box's own event loop.
        QTimer::singleShot(50, [&shown] { shown = readAndCloseTheOpenBox(); });
        // Should no box open, this ends the wait all the same.
        QTimer::singleShot(5000, [] {
            if (QWidget* open = QApplication::activeModalWidget()) {
                open->close();
            }
        });

        MessageBoxDialogs dialogs;
        // The text carries a CR LF line break, which must reach the box as a single LF.
        dialogs.showMessage("青空文庫", "一行目。\r\n二行目・・・", Dialogs::Icon(icon));

        QVERIFY(shown.has_value());
        QCOMPARE(shown->title, QString("青空文庫"));
        // Shown as two lines, with no stray carriage return.
        QCOMPARE(shown->text, QString("一行目。\n二行目・・・"));
        QCOMPARE(int(shown->icon), shownIcon);
        // Exactly one button, and it must be OK.
        QCOMPARE(shown->buttons, 1);
        QVERIFY(shown->okButton);
        QVERIFY(shown->modal);
        QCOMPARE(shown->accessibleName, QString("青空文庫"));
    }

    void theErrorReportCarriesTheProgramsName()
    {
        std::optional<ShownBox> shown;
        QTimer::singleShot(50, [&shown] { shown = readAndCloseTheOpenBox(); });
        MessageBoxDialogs dialogs;
        dialogs.showErrorReport("Index Out of range Cell[Col=1 Row=9]");
        QVERIFY(shown.has_value());
        // The title is the program's name, whatever the message says.
        QCOMPARE(shown->title, QString("ヨミクラ"));
        QCOMPARE(shown->text, QString("Index Out of range Cell[Col=1 Row=9]"));
        QCOMPARE(shown->icon, QMessageBox::Critical);
    }
};

QTEST_MAIN(MessageBoxDialogsTest)
#include "MessageBoxDialogsTest.moc"
