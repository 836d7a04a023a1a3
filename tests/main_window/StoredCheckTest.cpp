/*
 * Drives the main window's stored-work check through its menu item and checks what happens to the
 * result grid, the row marks, the count field 抽出数, the progress bar and the message box. Each test
 * builds a fresh WindowUnderTest and shows it. It lists works in the result grid, creates files
 * under the library folder where stored works would lie, then runs the check. It then reads the
 * grid's column 0 back. Rows are marked by double-clicking them in the result view, so marks go
 * through the same path a user's clicks take.
 */
#include "WindowTestSupport.h"

#include <QAction>
#include <QLineEdit>
#include <QProgressBar>

#include <fstream>
#include <string>
#include <vector>

using namespace yomikura;

namespace {

namespace fs = std::filesystem;

// One listed work as the grid holds it. The author defaults to "作者", the folder most files are
// touched under, so a row matches a stored file unless it names another author.
struct Row
{
    std::string no;
    std::string title;
    std::string subtitle;
    std::string author = "作者";
};

// Creates the file and any missing folders, so the check finds something at exactly that path; the
// tests rely only on the path.
void touch(const fs::path& file)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << "stored";
}

} // namespace

// 格納済み照合: the works already in the library leave the result grid.
class StoredCheckTest : public QObject
{
    Q_OBJECT

private:
    // Replaces the whole list: setRowCount(1) keeps only the caption row 0, and each work is
    // appended below it with number, author, title and subtitle in columns 0 to 3. gridChanged
    // makes the view pick up the new rows; without it the view would still show the old row count.
    static void list(WindowUnderTest& window, const std::vector<Row>& rows)
    {
        StringGrid& result = window.form->resultGrid();
        result.setRowCount(1);
        for (const Row& work : rows) {
            const int row = result.appendRow();
            result.setCell(0, row, work.no);
            result.setCell(1, row, work.author);
            result.setCell(2, row, work.title);
            result.setCell(3, row, work.subtitle);
        }
        window.resultView()->gridChanged();
    }

    // "MenuItem3" is the menu entry that runs the stored check in these tests.
    static void check(WindowUnderTest& window) { window.choose("MenuItem3"); }

    // Starts at row 1 because row 0 is the caption row.
    static QStringList numbers(WindowUnderTest& window)
    {
        QStringList found;
        const StringGrid& result = window.form->resultGrid();
        for (int row = 1; row < result.rowCount(); ++row) {
            found << QString::fromStdString(std::string(result.cell(0, row)));
        }
        return found;
    }

    // Moves the pointer onto the row first, then double-clicks there; the double click is what
    // toggles a row's mark in the result view.
    static void markRow(WindowUnderTest& window, int row)
    {
        StringGridView* view = window.resultView();
        const QPoint point = rowPoint(*view, row);
        window.pointAt(view->viewport()->mapToGlobal(point));
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, point);
    }

private slots:
    // Fixes the locale before each test so the count field's expected text, e.g. "1,234" with a
    // comma group separator, doesn't depend on the machine.
    void init() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void storedWorksLeaveWithTheirMarksAndTheCountFollows()
    {
        WindowUnderTest window;
        window.show();
        list(window, {{"001", "一", ""},
                      {"002", "二", ""},
                      {"003", "三", "副"},
                      {"004", "四", ""},
                      {"005", "五", ""}});
        // 002 (二 by 作者) is stored; 001, 004 and 005 have no file.
        touch(window.folder.libraryFolder() / "作者" / "二.txt");
        // A work with a subtitle lies in its title's folder.
        touch(window.folder.libraryFolder() / "作者" / "三" / "副.txt");
        // Marks 001, 003 and 005. After 002 and 003 leave, the list is 001, 004, 005 in rows 1 to
        // 3. So the surviving marks on 001 and 005 must be found at rows 1 and 3, following their
        // works.
        markRow(window, 1);
        markRow(window, 3);
        markRow(window, 5);
        // The count is taken from the field, not from the grid: 1,234 less the 2 works removed
        // gives 1,232, with the separator kept.
        window.control<QLineEdit>("Edit6")->setText("1,234");

        check(window);

        QCOMPARE(numbers(window), (QStringList{"001", "004", "005"}));
        QCOMPARE(window.form->selectedRows(), (std::set<int>{1, 3}));
        QCOMPARE(window.control<QLineEdit>("Edit6")->text(), QString("1,232"));
        // The progress bar ends back at zero after the check.
        QCOMPARE(window.control<QProgressBar>("ProgressBar1")->value(), 0);
        QCOMPARE(window.dialogs.messages.size(), std::size_t{1});
        QCOMPARE(window.dialogs.messages[0].caption, QString("ヨミクラ"));
        QCOMPARE(window.dialogs.messages[0].text,
                 QString("2件の作品が既にダウンロード済みです。\r\nこれら作品を抽出結果から除外しました。"));
        QCOMPARE(window.dialogs.messages[0].icon, Dialogs::Icon::Information);
    }

    void withNothingStoredTheListStaysAndSaysSo()
    {
        WindowUnderTest window;
        window.show();
        list(window, {{"001", "一", ""}, {"002", "二", ""}});
        // Only the exact name counts: not another case, not another folder's
        // differently named file.
        touch(window.folder.libraryFolder() / "作者" / "ONE.txt");
        // The second list replaces the first. "one" differs from ONE.txt only in case, and 二 has
        // no file, so nothing matches.
        list(window, {{"001", "one", ""}, {"002", "二", ""}});
        window.control<QLineEdit>("Edit6")->setText("2");
        check(window);
        QCOMPARE(numbers(window), (QStringList{"001", "002"}));
        // Nothing removed, so the count keeps its text.
        QCOMPARE(window.control<QLineEdit>("Edit6")->text(), QString("2"));
        QCOMPARE(window.dialogs.messages.back().text, QString("一致する格納済み作品はありませんでした。"));
    }

    // Before any list 抽出数 is empty; the count comes from the grid instead
    // of ending in an error report.
    void beforeAnyListTheCountComesFromTheGrid()
    {
        WindowUnderTest window;
        window.show();
        QVERIFY(window.control<QLineEdit>("Edit6")->text().isEmpty());
        // Three listed and 三 stored: the count becomes 2, the rows left in the grid, because the
        // empty field gave no number to reduce.
        list(window, {{"001", "一", ""}, {"002", "二", ""}, {"003", "三", ""}});
        touch(window.folder.libraryFolder() / "作者" / "三.txt");
        check(window);
        QCOMPARE(numbers(window), (QStringList{"001", "002"}));
        QCOMPARE(window.control<QLineEdit>("Edit6")->text(), QString("2"));
        QCOMPARE(window.dialogs.messages.size(), std::size_t{1});
        QCOMPARE(window.dialogs.messages[0].text,
                 QString("1件の作品が既にダウンロード済みです。\r\nこれら作品を抽出結果から除外しました。"));
    }

    // Only the work's own text counts, where 書庫格納 would file it: another
    // author's work of the same title or subtitle stays, as does a file of
    // the name elsewhere in the library or in the work folder.
    void onlyTheWorksOwnTextCounts()
    {
        WindowUnderTest window;
        window.show();
        const fs::path library = window.folder.libraryFolder();
        touch(library / "作者" / "序.txt");
        touch(library / "作者" / "上巻" / "一.txt");
        touch(library / "別の作者" / "別の作品" / "上.txt");
        touch(window.folder.workFolder() / "下.txt");
        // Trace: 001 序 by 作者 matches 作者/序.txt. 002 has the same title but its author's folder
        // holds no 序.txt. 003 has subtitle 序 under another title and author. 004 上巻/一 matches
        // 作者/上巻/一.txt. 005 中巻/一 has no folder. 上.txt lies under another author and work, and 下.txt
        // lies in the work folder. So 7 - 2 = 5.
        list(window, {{"001", "序", ""},
                      {"002", "序", "", "別の作者"},
                      {"003", "別の題", "序", "三人目"},
                      {"004", "上巻", "一"},
                      {"005", "中巻", "一"},
                      {"006", "上", ""},
                      {"007", "下", ""}});
        window.control<QLineEdit>("Edit6")->setText("7");
        check(window);
        QCOMPARE(numbers(window), (QStringList{"002", "003", "005", "006", "007"}));
        QCOMPARE(window.control<QLineEdit>("Edit6")->text(), QString("5"));
        QCOMPARE(window.dialogs.messages.back().text,
                 QString("2件の作品が既にダウンロード済みです。\r\nこれら作品を抽出結果から除外しました。"));
    }

    void anEmptyListBeforeAnySearchSaysNothingIsStored()
    {
        WindowUnderTest window;
        window.show();
        // With no rows at all the check still reports, and the count reads "0".
        check(window);
        QCOMPARE(window.dialogs.messages.size(), std::size_t{1});
        QCOMPARE(window.dialogs.messages[0].text, QString("一致する格納済み作品はありませんでした。"));
        QCOMPARE(window.control<QLineEdit>("Edit6")->text(), QString("0"));
    }
};

QTEST_MAIN(StoredCheckTest)
#include "StoredCheckTest.moc"
