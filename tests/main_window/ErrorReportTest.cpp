/*
 * Runs the tests inside a YomikuraApplication whose dialogs pass every message on to a
 * RecordingDialogs the test reads. It checks that an exception thrown while an event is handled
 * ends in exactly one error message box, captioned ヨミクラ and carrying the exception's text, and
 * that later events are still delivered. One case makes a window handler fail through a stale row,
 * then checks that the window keeps working. main builds the application before running the slots,
 * so every event the tests post goes through the application's handling.
 */
#include "WindowTestSupport.h"
#include "YomikuraApplication.h"

#include <QAction>
#include <QEvent>
#include <QFontInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <stdexcept>

namespace {

// An object whose handling of one event fails the way a command can fail.
class FailingReceiver : public QObject
{
public:
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::User) {
            throw std::runtime_error("Index Out of range Cell[Col=1 Row=99]");
        }
        // This second event is posted behind the failing one, so counting it shows the loop went
        // on after the error.
        if (event->type() == QEvent::Type(QEvent::User + 1)) {
            ++handled;
            return true;
        }
        return QObject::event(event);
    }

    int handled = 0;
};

// The application's dialogs are shared with the test, which reads them.
class SharedDialogs : public Dialogs
{
public:
    // Keeps only a reference, so the target must outlive this object. In main, dialogs is declared
    // before the application and is therefore destroyed after it.
    explicit SharedDialogs(RecordingDialogs& target)
        : m_target(target)
    {
    }
    void showMessage(const QString& caption, const QString& text, Icon icon) override
    {
        m_target.showMessage(caption, text, icon);
    }

private:
    RecordingDialogs& m_target;
};

// Set in main before any slot runs, so the slots can reach the dialogs the application reports
// through.
RecordingDialogs* applicationDialogs = nullptr;

} // namespace

// The report of an error that no command handled: a message box, and the
// program goes on.
class ErrorReportTest : public QObject
{
    Q_OBJECT

private slots:
    // Clears the recorded messages so each test counts only its own messages.
    void init() { applicationDialogs->messages.clear(); }

    void anErrorInAnEventIsReportedAndTheLoopGoesOn()
    {
        FailingReceiver receiver;
        QCoreApplication::postEvent(&receiver, new QEvent(QEvent::User));
        QCoreApplication::postEvent(&receiver, new QEvent(QEvent::Type(QEvent::User + 1)));
        // A single processEvents call delivers both posted events in the order they were posted.
        QCoreApplication::processEvents();

        QCOMPARE(applicationDialogs->messages.size(), std::size_t(1));
        QCOMPARE(applicationDialogs->messages[0].caption, QString("ヨミクラ"));
        QCOMPARE(applicationDialogs->messages[0].text, QString("Index Out of range Cell[Col=1 Row=99]"));
        QCOMPARE(applicationDialogs->messages[0].icon, Dialogs::Icon::Error);
        QCOMPARE(receiver.handled, 1);
    }

    void aFailingHandlerOfTheWindowIsReportedTheSameWay()
    {
        ProgramFolder folder;
        folder.addCatalogue();
        TForm1 form(folder.path(), *applicationDialogs);
        finishStartUp(form);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        auto* view = form.findChild<StringGridView*>("StringGrid1");
        auto* authorBox = form.findChild<QLineEdit*>("Edit2");
        authorBox->setText("芥川");
        form.Button2Click();
        // The pointer is placed on row 5, so the popup records that row, as grid1Cnt confirms.
        const QPoint global = view->viewport()->mapToGlobal(rowPoint(*view, 5));
        form.setPointerPositionSource([global] { return global; });
        form.PopupMenu1Popup();
        QCOMPARE(form.grid1Cnt(), 5);
        // A row recorded over a longer list than the one now shown.
        authorBox->setText("夏目");
        form.Button2Click();

        // The action is triggered from the event loop, so the exception passes through the
        // application's event handling and not the test's own code. QTRY then waits for the
        // report.
        QTimer::singleShot(0, &form, [&form] { form.findChild<QAction*>("MenuItem4")->trigger(); });
        QTRY_COMPARE(applicationDialogs->messages.size(), std::size_t(1));
        QCOMPARE(applicationDialogs->messages[0].caption, QString("ヨミクラ"));
        QCOMPARE(applicationDialogs->messages[0].icon, Dialogs::Icon::Error);
        QVERIFY2(applicationDialogs->messages[0].text.contains("Row=5"),
                 qPrintable(applicationDialogs->messages[0].text));

        // The window goes on working.
        authorBox->setText("芥川");
        // A real mouse click, sent after the report, shows the window still takes input.
        QTest::mouseClick(form.findChild<QPushButton*>("Button2"), Qt::LeftButton);
        QCOMPARE(form.findChild<QLineEdit*>("Edit6")->text(), QString("11"));
    }

    void theApplicationFontHasJapaneseGlyphs()
    {
        QCOMPARE(QFontInfo(QApplication::font()).family(), QString("Noto Sans CJK JP"));
    }
};

int main(int argc, char* argv[])
{
    RecordingDialogs dialogs;
    applicationDialogs = &dialogs;
    // Ownership of SharedDialogs passes to the application through the unique_ptr.
    YomikuraApplication application(argc, argv, std::make_unique<SharedDialogs>(dialogs));
    ErrorReportTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "ErrorReportTest.moc"
