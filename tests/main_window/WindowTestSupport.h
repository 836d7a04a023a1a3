#pragma once

// Shared set-up of the window tests: a program folder of their own, a
// recorder in place of the message boxes, and helpers that find controls and
// points on the grids.

#include "Dialogs.h"
#include "StringGridView.h"
#include "TForm1.h"

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class RecordingDialogs : public Dialogs
{
public:
    struct Message
    {
        QString caption;
        QString text;
        Icon icon;
    };

    void showMessage(const QString& caption, const QString& text, Icon icon) override
    {
        messages.push_back({caption, text, icon});
        if (onShow) {
            onShow();
        }
    }

    std::vector<Message> messages;
    std::function<void()> onShow;
};

inline QString fixturePath(const QString& name)
{
    return QStringLiteral(YOMIKURA_FIXTURES "/") + name;
}

inline std::filesystem::path toPath(const QString& text)
{
    return std::filesystem::path(text.toStdU16String());
}

inline const char* catalogueFileName()
{
    return "list_person_all_extended_utf8.csv";
}

// The sample catalogue has 57 loadable works.
constexpr int kSampleWorks = 57;

class ProgramFolder
{
public:
    ProgramFolder() { QVERIFY2(m_dir.isValid(), "no temporary folder"); }

    QString path() const { return m_dir.path(); }
    std::filesystem::path fsPath() const { return toPath(m_dir.path()); }
    std::filesystem::path libraryFolder() const { return fsPath() / std::filesystem::path(u8"青空文庫"); }
    std::filesystem::path workFolder() const { return libraryFolder() / "temp"; }
    QString cataloguePath() const { return m_dir.filePath(QString::fromLatin1(catalogueFileName())); }

    void addCatalogue(const QString& fixture = QStringLiteral("window/catalogue.csv")) const
    {
        QFile::remove(cataloguePath());
        QVERIFY(QFile::copy(fixturePath(fixture), cataloguePath()));
        QFile copied(cataloguePath());
        QVERIFY(copied.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    }

private:
    QTemporaryDir m_dir;
};

// Runs the window's start-up to its end: the catalogue check and load that
// the window posts to the event loop, to run behind the shown window.
inline void finishStartUp(TForm1& form)
{
    if (form.startingUp()) {
        QCoreApplication::sendPostedEvents(&form, QEvent::MetaCall);
    }
}

// A window over its own program folder, with the message recorder in place.
struct WindowUnderTest
{
    explicit WindowUnderTest(bool withCatalogue = true)
    {
        if (withCatalogue) {
            folder.addCatalogue();
        }
        start();
    }

    void start()
    {
        form = std::make_unique<TForm1>(folder.path(), dialogs);
        finishStartUp(*form);
    }

    void show()
    {
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    }

    template<typename Control>
    Control* control(const char* name) const
    {
        auto* found = form->findChild<Control*>(QString::fromLatin1(name));
        if (!found) {
            qFatal("no control %s", name);
        }
        return found;
    }

    // Chooses a menu item as a click or Return on it does. The item only
    // posts its command; the command runs here, to its end, from the posted
    // event, as it would from the event loop.
    void choose(const char* item) const
    {
        control<QAction>(item)->trigger();
        QCoreApplication::sendPostedEvents(form.get(), QEvent::MetaCall);
    }

    StringGridView* resultView() const { return control<StringGridView>("StringGrid1"); }
    StringGridView* catalogueView() const { return control<StringGridView>("StringGrid2"); }

    // The pointer is wherever the test puts it.
    void pointAt(const QPoint& globalPoint)
    {
        pointer = globalPoint;
        form->setPointerPositionSource([this] { return pointer; });
    }

    ProgramFolder folder;
    RecordingDialogs dialogs;
    std::unique_ptr<TForm1> form;
    QPoint pointer;
};

// Fills the result grid with works, as a list command would (No, 作者名,
// 作品名, 副題 and 作品URL), and shows them; Work has author, title,
// subtitle and url.
template<typename Work>
void showInResultGrid(TForm1& form, const std::vector<Work>& works)
{
    yomikura::StringGrid& result = form.resultGrid();
    result.setRowCount(1);
    for (const Work& work : works) {
        const int row = result.appendRow();
        result.setCell(0, row, std::to_string(row));
        result.setCell(1, row, work.author);
        result.setCell(2, row, work.title);
        result.setCell(3, row, work.subtitle);
        result.setCell(7, row, work.url);
    }
    form.findChild<StringGridView*>(QStringLiteral("StringGrid1"))->gridChanged();
}

// The middle of the first column of a grid row, in viewport coordinates.
inline QPoint rowPoint(const StringGridView& view, int gridRow, int col = 0)
{
    const int modelRow = gridRow - 1;
    return {view.columnViewportPosition(col) + view.columnWidth(col) / 2,
            view.rowViewportPosition(modelRow) + view.rowHeight(modelRow) / 2};
}

inline QPoint headerPoint(const StringGridView& view)
{
    const QHeaderView* header = view.horizontalHeader();
    return header->viewport()->mapToGlobal(QPoint(20, header->height() / 2));
}
