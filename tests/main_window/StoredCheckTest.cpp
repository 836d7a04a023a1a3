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

struct Row
{
    std::string no;
    std::string title;
    std::string subtitle;
};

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
    static void list(WindowUnderTest& window, const std::vector<Row>& rows)
    {
        StringGrid& result = window.form->resultGrid();
        result.setRowCount(1);
        for (const Row& work : rows) {
            const int row = result.appendRow();
            result.setCell(0, row, work.no);
            result.setCell(1, row, "作者");
            result.setCell(2, row, work.title);
            result.setCell(3, row, work.subtitle);
        }
        window.resultView()->gridChanged();
    }

    static void check(WindowUnderTest& window) { window.choose("MenuItem3"); }

    static QStringList numbers(WindowUnderTest& window)
    {
        QStringList found;
        const StringGrid& result = window.form->resultGrid();
        for (int row = 1; row < result.rowCount(); ++row) {
            found << QString::fromStdString(std::string(result.cell(0, row)));
        }
        return found;
    }

    static void markRow(WindowUnderTest& window, int row)
    {
        StringGridView* view = window.resultView();
        const QPoint point = rowPoint(*view, row);
        window.pointAt(view->viewport()->mapToGlobal(point));
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, point);
    }

private slots:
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
        touch(window.folder.libraryFolder() / "作者" / "二.txt");
        // A subtitle names the file, wherever it lies in the library.
        touch(window.folder.libraryFolder() / "別の作者" / "別の作品" / "副.txt");
        markRow(window, 1);
        markRow(window, 3);
        markRow(window, 5);
        window.control<QLineEdit>("Edit6")->setText("1,234");

        check(window);

        QCOMPARE(numbers(window), (QStringList{"001", "004", "005"}));
        QCOMPARE(window.form->selectedRows(), (std::set<int>{1, 3}));
        QCOMPARE(window.control<QLineEdit>("Edit6")->text(), QString("1,232"));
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
        list(window, {{"001", "one", ""}, {"002", "二", ""}});
        window.control<QLineEdit>("Edit6")->setText("2");
        check(window);
        QCOMPARE(numbers(window), (QStringList{"001", "002"}));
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
        list(window, {{"001", "一", ""}, {"002", "二", ""}, {"003", "三", ""}});
        touch(window.folder.workFolder() / "三.txt"); // the work folder counts too
        check(window);
        QCOMPARE(numbers(window), (QStringList{"001", "002"}));
        QCOMPARE(window.control<QLineEdit>("Edit6")->text(), QString("2"));
        QCOMPARE(window.dialogs.messages.size(), std::size_t{1});
        QCOMPARE(window.dialogs.messages[0].text,
                 QString("1件の作品が既にダウンロード済みです。\r\nこれら作品を抽出結果から除外しました。"));
    }

    void anEmptyListBeforeAnySearchSaysNothingIsStored()
    {
        WindowUnderTest window;
        window.show();
        check(window);
        QCOMPARE(window.dialogs.messages.size(), std::size_t{1});
        QCOMPARE(window.dialogs.messages[0].text, QString("一致する格納済み作品はありませんでした。"));
        QCOMPARE(window.control<QLineEdit>("Edit6")->text(), QString("0"));
    }
};

QTEST_MAIN(StoredCheckTest)
#include "StoredCheckTest.moc"
