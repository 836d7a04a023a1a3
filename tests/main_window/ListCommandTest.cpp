/*
 * Tests the four list commands (Button2, Button5, Button3 and Button6) and the author searches
 * from the context menus of both grids. Each test builds a WindowUnderTest, either over the sample
 * catalogue, over none (false), or over a generated catalogue written before start(). It then
 * drives the window by button clicks, by direct handler calls, or by pointing at a grid and
 * choosing a menu item. Results are read from the result grid, its view's model and the edit
 * boxes. The date lists take today from a replaceable source, so their counts do not depend on the
 * real clock.
 */
#include "WindowTestSupport.h"

#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>

#include <fstream>

using namespace yomikura;

namespace {

// The string_view's length is passed explicitly because its data need not end with a null.
QString gridCell(const StringGrid& grid, int col, int row)
{
    const std::string_view text = grid.cell(col, row);
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Builds a calendar date for the replaceable today source.
std::chrono::year_month_day day(int year, unsigned month, unsigned dayOfMonth)
{
    return std::chrono::year_month_day{std::chrono::year(year), std::chrono::month(month),
                                       std::chrono::day(dayOfMonth)};
}

// The catalogue row with the given No.
int catalogueRowOf(const StringGrid& catalogue, const QString& number)
{
    // Data rows start at 1, past the captions, and -1 means no row holds that No.
    for (int row = 1; row < catalogue.rowCount(); ++row) {
        if (gridCell(catalogue, 0, row) == number) {
            return row;
        }
    }
    return -1;
}

// A catalogue of many works whose authors all begin with the same name.
void writeLargeCatalogue(const QString& file, int works)
{
    // A header line is written, then one line per work: 46 comma-separated fields, mostly empty,
    // with none quoted because no field holds a comma. Field 15 is the same for every work and
    // field 16 is the work's number, so a search of 山田 followed by digits picks works by the start
    // of their number.
    std::ofstream out(toPath(file), std::ios::binary);
    out << "header\n";
    for (int work = 1; work <= works; ++work) {
        std::vector<std::string> fields(46);
        fields[0] = std::to_string(work);
        fields[1] = "title" + std::to_string(work);
        fields[11] = "2020-01-01";
        fields[12] = "2020-01-01";
        fields[15] = "山田";
        fields[16] = std::to_string(work);
        fields[45] = "https://example.org/" + std::to_string(work) + ".zip";
        for (std::size_t i = 0; i < fields.size(); ++i) {
            out << (i == 0 ? "" : ",") << fields[i];
        }
        out << "\n";
    }
}

} // namespace

// The four list commands and the author searches of the context menus.
class ListCommandTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before all tests. US English grouping is what makes counts read as 1,234 below.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void eachCommandRefillsTheResultGrid_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("author");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("authorAfter");
        QTest::addColumn<QString>("titleAfter");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("firstNumber");

        // The after columns show which boxes each command keeps. An author search clears the title
        // box, a title search clears the author box, and the two date lists keep both.
        QTest::newRow("author in kanji") << "Button2"
                                         << "芥川"
                                         << "秋"
                                         << "芥川"
                                         << "" << 11 << "059016";
        QTest::newRow("author in hiragana") << "Button2"
                                            << "あくたがわ"
                                            << "秋"
                                            << "あくたがわ"
                                            << "" << 11 << "059016";
        QTest::newRow("author not found") << "Button2"
                                          << "夏目"
                                          << "秋"
                                          << "夏目"
                                          << "" << 0 << "";
        QTest::newRow("author box empty") << "Button2"
                                          << ""
                                          << "秋"
                                          << ""
                                          << "" << 0 << "";
        QTest::newRow("title") << "Button5"
                               << "芥川"
                               << "クリスマス"
                               << ""
                               << "クリスマス" << 3 << "060231";
        QTest::newRow("subtitle") << "Button5"
                                  << "芥川"
                                  << "遺稿"
                                  << ""
                                  << "遺稿" << 2 << "046658";
        QTest::newRow("title box empty") << "Button5"
                                         << "芥川"
                                         << ""
                                         << ""
                                         << "" << 0 << "";
        QTest::newRow("published within a year") << "Button3"
                                                 << "芥川"
                                                 << "秋"
                                                 << "芥川"
                                                 << "秋" << 10 << "060225";
        QTest::newRow("updated within a year") << "Button6"
                                               << "芥川"
                                               << "秋"
                                               << "芥川"
                                               << "秋" << 11 << "060225";
    }

    void eachCommandRefillsTheResultGrid()
    {
        QFETCH(QString, button);
        QFETCH(QString, author);
        QFETCH(QString, title);
        QFETCH(QString, authorAfter);
        QFETCH(QString, titleAfter);
        QFETCH(int, count);
        QFETCH(QString, firstNumber);

        WindowUnderTest window;
        window.show();
        // A fixed today of 2022-07-01 keeps the within-a-year counts for Button3 and Button6
        // stable.
        window.form->setTodaySource([] { return day(2022, 7, 1); });
        // A list from before, a moved progress bar and an open message list.
        window.control<QLineEdit>("Edit2")->setText("会津");
        window.form->Button2Click();
        QCOMPARE(window.form->resultGrid().rowCount(), 12);
        window.control<QProgressBar>("ProgressBar1")->setValue(40);
        auto* messages = window.control<QListWidget>("ListBox1");
        messages->addItem("an earlier failure");
        auto* messageSplitter = window.control<QSplitter>("ResultArea");
        messageSplitter->setSizes({messageSplitter->height() - 31, 31});
        QVERIFY(messages->height() > 0);

        window.control<QLineEdit>("Edit2")->setText(author);
        window.control<QLineEdit>("Edit4")->setText(title);
        QTest::mouseClick(window.control<QPushButton>(qPrintable(button)), Qt::LeftButton);

        const StringGrid& result = window.form->resultGrid();
        // The grid counts its caption row but the view's model does not, so they differ by exactly
        // one.
        QCOMPARE(result.rowCount(), count + 1);
        QCOMPARE(window.resultView()->model()->rowCount(), count);
        QCOMPARE(window.control<QLineEdit>("Edit6")->text(), QString::number(count));
        QCOMPARE(window.control<QLineEdit>("Edit2")->text(), authorAfter);
        QCOMPARE(window.control<QLineEdit>("Edit4")->text(), titleAfter);
        // Every command resets the progress bar and collapses the message list to zero height, yet
        // keeps the earlier message.
        QCOMPARE(window.control<QProgressBar>("ProgressBar1")->value(), 0);
        QCOMPARE(messages->height(), 0);
        QCOMPARE(messages->count(), 1);
        QCOMPARE(gridCell(result, 0, 0), QString("No"));
        if (count > 0) {
            QCOMPARE(gridCell(result, 0, 1), firstNumber);
            const int source = catalogueRowOf(window.form->catalogueGrid(), firstNumber);
            // The first eight columns of the first result must equal the catalogue row with the
            // same No.
            for (int col = 0; col < 8; ++col) {
                QCOMPARE(gridCell(result, col, 1), gridCell(window.form->catalogueGrid(), col, source));
            }
        }
    }

    void theCatalogueMenuSearchesTheAuthorOfTheRowUnderThePointer()
    {
        WindowUnderTest window;
        window.show();
        window.control<QLineEdit>("Edit4")->setText("秋");
        StringGridView* view = window.catalogueView();
        // The pointer is placed over catalogue row 2 before the menu opens, so the popup records
        // that row.
        window.pointAt(view->viewport()->mapToGlobal(rowPoint(*view, 2, 3)));

        auto* menu = window.control<QMenu>("PopupMenu2");
        menu->popup(window.pointer);
        // Opening the menu stores the row under the pointer. Choosing MenuItem2 then takes that
        // row's author into the author box, clears the title box and lists that author's 16 works.
        QCOMPARE(window.form->grid2Cnt(), 2);
        window.choose("MenuItem2");
        menu->close();

        QCOMPARE(window.control<QLineEdit>("Edit2")->text(), QString("アーヴィングワシントン"));
        QVERIFY(window.control<QLineEdit>("Edit4")->text().isEmpty());
        QCOMPARE(window.control<QLineEdit>("Edit6")->text(), QString("16"));
        QCOMPARE(window.form->resultGrid().rowCount(), 17);
    }

    void theMenuOverTheCatalogueHeaderSearchesForTheCaption()
    {
        WindowUnderTest window;
        window.show();
        window.pointAt(headerPoint(*window.catalogueView()));
        auto* menu = window.control<QMenu>("PopupMenu2");
        menu->popup(window.pointer);
        // Over the header the stored row is 0, and the header caption is used as the author. No
        // work matches it, so only the header row remains.
        QCOMPARE(window.form->grid2Cnt(), 0);
        window.choose("MenuItem2");
        menu->close();

        QCOMPARE(window.control<QLineEdit>("Edit2")->text(), QString("作者名"));
        QCOMPARE(window.control<QLineEdit>("Edit6")->text(), QString("0"));
        QCOMPARE(window.form->resultGrid().rowCount(), 1);
    }

    void theResultMenuSearchesTheAuthorOfTheRowUnderThePointer()
    {
        WindowUnderTest window;
        window.show();
        window.control<QLineEdit>("Edit2")->setText("芥川");
        window.form->Button2Click();
        StringGridView* view = window.resultView();
        window.pointAt(view->viewport()->mapToGlobal(rowPoint(*view, 7, 2)));

        auto* menu = window.control<QMenu>("PopupMenu1");
        menu->popup(window.pointer);
        // The result grid's menu records row 7, and MenuItem4 searches that row's author, giving
        // five works whose first is 004872.
        QCOMPARE(window.form->grid1Cnt(), 7);
        window.choose("MenuItem4");
        menu->close();

        QCOMPARE(window.control<QLineEdit>("Edit2")->text(), QString("芥川竜之介"));
        QCOMPARE(window.control<QLineEdit>("Edit6")->text(), QString("5"));
        QCOMPARE(gridCell(window.form->resultGrid(), 0, 1), QString("004872"));
    }

    void aMenuSearchOnAnEmptyCatalogueRowListsNothing()
    {
        // Without a catalogue, the handlers are called directly. Row 1 under the pointer yields an
        // empty author, which replaces 芥川 in the box and lists nothing.
        WindowUnderTest window(false);
        window.show();
        StringGridView* view = window.catalogueView();
        window.pointAt(view->viewport()->mapToGlobal(rowPoint(*view, 1)));
        window.control<QLineEdit>("Edit2")->setText("芥川");

        window.form->PopupMenu2Popup();
        window.form->MenuItem2Click();

        QCOMPARE(window.form->grid2Cnt(), 1);
        QVERIFY(window.control<QLineEdit>("Edit2")->text().isEmpty());
        QCOMPARE(window.control<QLineEdit>("Edit6")->text(), QString("0"));
    }

    void listsWithoutACatalogueAreEmpty()
    {
        WindowUnderTest window(false);
        window.form->setTodaySource([] { return day(2022, 7, 1); });
        for (const char* button : {"Button2", "Button5", "Button3", "Button6"}) {
            // The count box is cleared before each click, so the 0 checked afterwards is the one
            // this command wrote.
            window.control<QLineEdit>("Edit6")->clear();
            window.control<QLineEdit>("Edit2")->setText("芥川");
            window.control<QLineEdit>("Edit4")->setText("秋");
            QTest::mouseClick(window.control<QPushButton>(button), Qt::LeftButton);
            QCOMPARE(window.control<QLineEdit>("Edit6")->text(), QString("0"));
            QCOMPARE(window.form->resultGrid().rowCount(), 1);
        }
    }

    void theRecentListsAskTheClockAtEachClick()
    {
        WindowUnderTest window;
        auto today = day(2022, 7, 1);
        // The source captures today by reference, so each click reads its current value. When the
        // date moves back to 1990, the count becomes kSampleWorks, which shows that the first
        // click's answer was not kept.
        window.form->setTodaySource([&today] { return today; });
        window.form->Button3Click();
        QCOMPARE(window.control<QLineEdit>("Edit6")->text(), QString("10"));
        today = day(1990, 1, 1);
        window.form->Button3Click();
        QCOMPARE(window.control<QLineEdit>("Edit6")->text(), QString::number(kSampleWorks));
    }

    void aNewListIsShownFromItsFirstRow()
    {
        WindowUnderTest window(false);
        writeLargeCatalogue(window.folder.cataloguePath(), 400);
        window.start();
        window.show();
        StringGridView* view = window.resultView();

        window.control<QLineEdit>("Edit2")->setText("山田");
        window.form->Button2Click();
        // The view is scrolled deep into the 400-row list so that a new list must bring it back.
        view->setRow(300);
        QVERIFY(view->topRow() > 200);

        window.control<QLineEdit>("Edit2")->setText("山田1");
        window.form->Button2Click();
        // Numbers starting with 1 among works 1 to 400 are 1, 10–19 and 100–199, giving 111 works
        // plus the header. The view returns to row 1 both at the top and as the current row.
        QCOMPARE(window.form->resultGrid().rowCount(), 1 + 1 + 10 + 100);
        QCOMPARE(view->topRow(), 1);
        QCOMPARE(view->row(), 1);
    }

    void largeCountsAreGrouped()
    {
        WindowUnderTest window(false);
        writeLargeCatalogue(window.folder.cataloguePath(), 1234);
        window.start();
        // The catalogue's work count in Edit5 and the listed count in Edit6 are both grouped by
        // the US English locale set above.
        QCOMPARE(window.control<QLineEdit>("Edit5")->text(), QString("1,234"));

        window.control<QLineEdit>("Edit2")->setText("山田");
        window.form->Button2Click();
        QCOMPARE(window.control<QLineEdit>("Edit6")->text(), QString("1,234"));
    }
};

// Supplies main and runs the private slots; the .moc include follows because the Q_OBJECT class
// lives in this .cpp.
QTEST_MAIN(ListCommandTest)
#include "ListCommandTest.moc"
