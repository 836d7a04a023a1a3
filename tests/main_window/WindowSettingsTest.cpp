/*
 * Tests that WindowSettings saves a WindowLayout as yomikura.ini in a program folder and loads it
 * back, and that TForm1 applies a saved layout when it starts and writes the reader's changes when
 * it closes. Each test makes its own ProgramFolder, so no settings file carries over from one test
 * to the next. The file tests write raw bytes with writeFile and check what load returns, field by
 * field, through compareLayouts. The window tests use WindowUnderTest: they drop its form, save a
 * layout, and call start() so that a new window reads it. Data rows carry whole expected layouts,
 * which is why WindowLayout is declared as a metatype.
 */
#include "main_window/WindowSettings.h"

#include "WindowTestSupport.h"
#include "main_window/StringGridHeader.h"

#include <QFile>
#include <QLineEdit>
#include <QScreen>
#include <QSplitter>

#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A failed QVERIFY or QCOMPARE here returns from this helper only; the failure is still recorded
// and the calling test goes on.
void writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(content), content.size());
}

// A file that cannot be opened gives an empty array, so a missing file and an empty file compare
// equal.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every field differs from its default, and the widths differ per column (60 to 67 for the 8
// result columns, 80 to 96 for the 17 catalogue columns), so a column that is dropped or shifted
// fails the comparison.
WindowLayout fullLayout()
{
    WindowLayout layout;
    layout.size = QSize(1200, 700);
    layout.position = QPoint(40, 30);
    layout.maximized = true;
    layout.catalogueHeight = 230;
    for (int col = 0; col < 8; ++col)
        layout.resultColumnWidths.emplace_back(60 + col);
    for (int col = 0; col < 17; ++col)
        layout.catalogueColumnWidths.emplace_back(80 + col);
    layout.sortColumn = 5;
    layout.sortDescending = true;
    return layout;
}

// One QCOMPARE per field, so a failure names the field; the first mismatch ends the comparison.
void compareLayouts(const WindowLayout& actual, const WindowLayout& expected)
{
    QCOMPARE(actual.size, expected.size);
    QCOMPARE(actual.position, expected.position);
    QCOMPARE(actual.maximized, expected.maximized);
    QCOMPARE(actual.catalogueHeight, expected.catalogueHeight);
    QCOMPARE(actual.resultColumnWidths, expected.resultColumnWidths);
    QCOMPARE(actual.catalogueColumnWidths, expected.catalogueColumnWidths);
    QCOMPARE(actual.sortColumn, expected.sortColumn);
    QCOMPARE(actual.sortDescending, expected.sortDescending);
}

// cols empty optionals. This is the shape load gives when a file exists but holds no usable width,
// which the damaged-file rows expect; a file that is absent or unreadable gives WindowLayout{}
// instead.
std::vector<std::optional<int>> noWidths(int cols)
{
    return std::vector<std::optional<int>>(static_cast<std::size_t>(cols));
}

// Types the author into Edit2 and calls the button handler directly, as a click on Button2 would.
void listAuthor(WindowUnderTest& window, const QString& author)
{
    window.control<QLineEdit>("Edit2")->setText(author);
    window.form->Button2Click();
}

// Starts at row 1 so that row 0, the header, is left out; cell takes the column before the row.
QStringList column(const yomikura::StringGrid& grid, int col)
{
    QStringList texts;
    for (int row = 1; row < grid.rowCount(); ++row)
        texts.append(QString::fromStdString(std::string(grid.cell(col, row))));
    return texts;
}

} // namespace

// Lets QTest::addColumn<WindowLayout> carry whole expected layouts in the data rows.
Q_DECLARE_METATYPE(WindowLayout)

// The settings file beside the program: the window as the reader left it
// comes back at the next start, and a damaged file costs at most the values
// that are damaged.
class WindowSettingsTest : public QObject
{
    Q_OBJECT

private slots:
    // With no file yet, load gives the default layout. The Hidden flag in the final listing also
    // catches a dot-file left behind by save.
    void aLayoutComesBackAsItWasSaved()
    {
        ProgramFolder folder;
        const WindowSettings settings(folder.path());
        compareLayouts(settings.load(), WindowLayout{});

        const WindowLayout saved = fullLayout();
        QVERIFY(settings.save(saved));
        QVERIFY(QFileInfo(folder.path() + QStringLiteral("/yomikura.ini")).isFile());
        compareLayouts(settings.load(), saved);
        // Nothing is left beside it.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"yomikura.ini"});
    }

    // The settings path is made a symbolic link to another file in the folder. load ignores it;
    // save puts a regular file in its place, and the file the link pointed to keeps its bytes.
    void aLinkInTheFilesPlaceIsReplacedNotWrittenThrough()
    {
        ProgramFolder folder;
        const QString target = folder.path() + QStringLiteral("/elsewhere.txt");
        writeFile(target, "not the program's\n");
        const WindowSettings settings(folder.path());
        std::filesystem::create_symlink(toPath(target), toPath(settings.filePath()));
        // A link is not read either.
        compareLayouts(settings.load(), WindowLayout{});

        QVERIFY(settings.save(fullLayout()));

        QCOMPARE(readFile(target), QByteArray("not the program's\n"));
        QVERIFY(!QFileInfo(settings.filePath()).isSymLink());
        compareLayouts(settings.load(), fullLayout());
    }

    // The folder is made read and execute only, so no new file can be created in it.
    void aFolderThatCannotBeWrittenKeepsTheOldFile()
    {
        ProgramFolder folder;
        const WindowSettings settings(folder.path());
        QVERIFY(settings.save(fullLayout()));
        const QByteArray before = readFile(settings.filePath());
        QVERIFY(QFile::setPermissions(folder.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        const bool saved = settings.save(WindowLayout{});
        // Write permission is restored before any check, so a failed check cannot leave an
        // undeletable folder behind.
        QVERIFY(QFile::setPermissions(folder.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                         QFileDevice::ExeOwner));
        // Root ignores permission bits and save may then succeed, so the failure is required only
        // of other users, and the old contents are compared only when save did fail.
        if (::geteuid() != 0)
            QVERIFY(!saved);
        if (!saved)
            QCOMPARE(readFile(settings.filePath()), before);
    }

    // Each row loads a file and expects exactly the values that survive; none is the result when
    // nothing is usable.
    void damagedValuesAreIgnoredOneByOne_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<WindowLayout>("expected");

        WindowLayout none;
        none.resultColumnWidths = noWidths(8);
        none.catalogueColumnWidths = noWidths(17);

        QTest::newRow("empty") << QByteArray() << none;
        QTest::newRow("binary garbage") << QByteArray("\x00\xff\xfe[\x01=\x02\n\x89PNG\r\n\x1a", 14) << none;
        QTest::newRow("another program's file")
            << QByteArray("[General]\nwidth=800\n[window]\ncolour=red\n") << none;

        // From the row below, column1=120, column6=8 and catalogue column16=20000 are kept. 7, 0,
        // -5, 20001, words, fractions, a list and an out-of-range number are dropped, and column8
        // lies beyond the 8 result columns. So the cases fix the accepted width range at 8 to
        // 20000 inclusive.
        WindowLayout someWidths = none;
        someWidths.resultColumnWidths[1] = 120;
        someWidths.resultColumnWidths[6] = 8;
        someWidths.catalogueColumnWidths[16] = 20000;
        QTest::newRow("widths: negative, zero, words, fractions, absurd")
            << QByteArray("[resultColumns]\ncolumn0=-5\ncolumn1=120\ncolumn2=0\ncolumn3=wide\ncolumn4=12.5\n"
                          "column5=99999999999\ncolumn6=8\ncolumn7=7\ncolumn8=100\n"
                          "[catalogueColumns]\ncolumn16=20000\ncolumn15=20001\ncolumn14=\"1, 2\"\n")
            << someWidths;

        // The size survives although x is not a number; y=10 alone gives no position, and
        // maximized=perhaps is dropped.
        WindowLayout sizeOnly = none;
        sizeOnly.size = QSize(1100, 720);
        QTest::newRow("a size without a place")
            << QByteArray("[window]\nwidth=1100\nheight=720\nx=left\ny=10\nmaximized=perhaps\n") << sizeOnly;

        // A width of 2000000 is dropped and there is no height, so no size is kept; the position
        // is kept as read even though it lies far off.
        WindowLayout placeOnly = none;
        placeOnly.position = QPoint(-300, 20000);
        QTest::newRow("absurd and missing sizes")
            << QByteArray("[window]\nwidth=2000000\nx=-300\ny=20000\nmaximized=false\n") << placeOnly;
        // A 10 x 10 size is dropped whole.
        QTest::newRow("a window smaller than anything usable")
            << QByteArray("[window]\nwidth=10\nheight=10\n") << none;

        // Only the word true counts as descending: descending=1 leaves the sort ascending, but
        // column 2 is kept.
        WindowLayout ascending = none;
        ascending.sortColumn = 2;
        QTest::newRow("a sort direction that is no direction")
            << QByteArray("[resultSort]\ncolumn=2\ndescending=1\n") << ascending;
        // Column 8 is past the last result column (0 to 7), so the whole sort entry goes,
        // descending=true with it.
        QTest::newRow("a sort by a column the list does not have")
            << QByteArray("[resultSort]\ncolumn=8\ndescending=true\n") << none;
        QTest::newRow("a negative catalogue height") << QByteArray("[splitter]\ncatalogue=-40\n") << none;

        // The line === and the header [splitter with no closing bracket are skipped, and the
        // well-formed [splitter] section after them still gives a height. A height of 0 is
        // accepted, unlike a width of 0.
        WindowLayout maximized = none;
        maximized.maximized = true;
        maximized.catalogueHeight = 0;
        QTest::newRow("a broken line among good ones")
            << QByteArray("[window]\nmaximized=true\n===\n[splitter\ncatalogue=0\n[splitter]\ncatalogue=0\n")
            << maximized;
    }

    void damagedValuesAreIgnoredOneByOne()
    {
        QFETCH(QByteArray, content);
        QFETCH(WindowLayout, expected);

        ProgramFolder folder;
        const WindowSettings settings(folder.path());
        // The bytes go exactly where WindowSettings will look for its file.
        writeFile(settings.filePath(), content);
        compareLayouts(settings.load(), expected);
    }

    void whatIsNoFileIsNotRead_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("pipe") << "pipe";
        QTest::newRow("folder") << "folder";
        QTest::newRow("too large") << "large";
    }

    // A pipe would hang the start-up; a folder or a huge file is not ours.
    void whatIsNoFileIsNotRead()
    {
        QFETCH(QString, kind);
        ProgramFolder folder;
        const WindowSettings settings(folder.path());
        const std::string path = toPath(settings.filePath()).string();
        if (kind == "pipe")
            QCOMPARE(::mkfifo(path.c_str(), 0600), 0);
        else if (kind == "folder")
            QVERIFY(QDir().mkdir(settings.filePath()));
        else
            writeFile(settings.filePath(), "[window]\nwidth=1100\nheight=720\n" + QByteArray(70000, ';'));
        // Even the large file, whose first lines are valid, gives the default layout, so it is
        // turned away before any of it is parsed.
        compareLayouts(settings.load(), WindowLayout{});
    }

    // ------------------------------------------------------------ the window

    void theWindowOpensAsItWasLeft()
    {
        // The form built by the constructor is dropped before the layout is saved, so the form
        // made by start() is the one that reads it.
        WindowUnderTest window(true);
        window.form.reset();
        WindowLayout layout;
        layout.size = QSize(1150, 640);
        layout.position = QPoint(120, 90);
        layout.catalogueHeight = 200;
        layout.resultColumnWidths = noWidths(8);
        layout.resultColumnWidths[2] = 333;
        layout.catalogueColumnWidths = noWidths(17);
        layout.catalogueColumnWidths[13] = 77;
        layout.sortColumn = 2;
        layout.sortDescending = true;
        QVERIFY(WindowSettings(window.folder.path()).save(layout));

        window.start();
        window.show();
        TForm1& form = *window.form;
        QCOMPARE(form.size(), QSize(1150, 640));
        QCOMPARE(form.geometry().topLeft(), QPoint(120, 90));
        // The splitter reaches its final sizes only after layout events, so the height is polled
        // rather than read once.
        QTRY_COMPARE(window.catalogueView()->height(), 200);
        QCOMPARE(window.resultView()->colWidth(2), 333);
        // Columns left empty in the saved layout keep the widths the window gives them: 130 here,
        // and 150 for catalogue column 12.
        QCOMPARE(window.resultView()->colWidth(1), 130);
        QCOMPARE(window.catalogueView()->colWidth(13), 77);
        QCOMPARE(window.catalogueView()->colWidth(12), 150);
        auto* header = qobject_cast<StringGridHeader*>(window.resultView()->horizontalHeader());
        QVERIFY(header);
        QCOMPARE(header->sortMarkColumn(), 2);
        QVERIFY(header->sortMarkDescending());

        // Every list comes sorted as the reader last sorted.
        listAuthor(window, "芥川");
        // Title column of the new list; the reversed range must be ascending by UTF-8 bytes, that
        // is, the list is in descending byte order, as saved.
        const QStringList titles = column(form.resultGrid(), 2);
        QVERIFY(titles.size() > 2);
        QVERIFY(std::is_sorted(titles.rbegin(), titles.rend(),
                               [](const QString& l, const QString& r) { return l.toUtf8() < r.toUtf8(); }));
        QCOMPARE(header->sortMarkColumn(), 2);
    }

    // Each change goes through the same control a reader would use; the header click on column 4
    // stands for sorting by it, which starts ascending.
    void whatTheReaderChangesIsRememberedAtTheClose()
    {
        WindowUnderTest window;
        window.show();
        TForm1& form = *window.form;
        form.resize(1300, 720);
        QTRY_COMPARE(form.width(), 1300);
        window.control<QSplitter>("Splitter1")->setSizes({300, 180});
        QTRY_COMPARE(window.catalogueView()->height(), 180);
        window.resultView()->setColWidth(3, 260);
        window.catalogueView()->setColWidth(9, 99);
        emit window.resultView()->horizontalHeader()->sectionClicked(4);
        // Closing the window is what writes the settings file.
        QVERIFY(form.close());

        const WindowLayout saved = WindowSettings(window.folder.path()).load();
        QCOMPARE(saved.size, QSize(1300, 720));
        // Only the presence of a position is checked, since the window system chooses where the
        // window actually lies.
        QVERIFY(saved.position);
        QCOMPARE(saved.catalogueHeight, 180);
        QCOMPARE(saved.resultColumnWidths[3], 260);
        // A column the test never touched is saved too, at its current width of 50.
        QCOMPARE(saved.resultColumnWidths[0], 50);
        QCOMPARE(saved.catalogueColumnWidths[9], 99);
        QCOMPARE(saved.sortColumn, 4);
        QVERIFY(!saved.sortDescending);

        // A new window over the same folder must come back from the file that close just wrote.
        window.start();
        window.show();
        QCOMPARE(window.form->size(), QSize(1300, 720));
        QTRY_COMPARE(window.catalogueView()->height(), 180);
        QCOMPARE(window.resultView()->colWidth(3), 260);
    }

    void aWindowLeftOffEveryScreenOpensFittedOnOne_data()
    {
        QTest::addColumn<QPoint>("position");
        QTest::addColumn<QSize>("size");
        QTest::newRow("far right and down") << QPoint(9000, 9000) << QSize(1000, 600);
        QTest::newRow("above and left") << QPoint(-5000, -3000) << QSize(1000, 600);
        QTest::newRow("half off the right edge") << QPoint(1500, 100) << QSize(1000, 600);
        QTest::newRow("larger than the screen") << QPoint(0, 0) << QSize(19000, 15000);
    }

    // Whatever the saved place, the framed window must lie within the available area of its screen
    // and be no wider than saved; a size at least 50 pixels narrower than the screen is kept
    // unchanged.
    void aWindowLeftOffEveryScreenOpensFittedOnOne()
    {
        QFETCH(QPoint, position);
        QFETCH(QSize, size);
        WindowUnderTest window;
        window.form.reset();
        WindowLayout layout;
        layout.size = size;
        layout.position = position;
        QVERIFY(WindowSettings(window.folder.path()).save(layout));

        window.start();
        window.show();
        const QRect available = window.form->screen()->availableGeometry();
        QVERIFY(available.contains(window.form->frameGeometry()));
        QVERIFY(window.form->width() <= size.width());
        if (size.width() < available.width() - 50)
            QCOMPARE(window.form->size(), size);
    }
};

QTEST_MAIN(WindowSettingsTest)
#include "WindowSettingsTest.moc"
