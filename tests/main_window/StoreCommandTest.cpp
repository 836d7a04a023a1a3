#include "TestServer.h"
#include "WindowTestSupport.h"
#include "ZipWriter.h"
#include "library/LibraryFolder.h"

#include <QAccessible>
#include <QAccessibleTableInterface>
#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSplitter>
#include <QTimer>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace yomikura;
using yomikura::test::ServedFolder;
using yomikura::test::TestServer;

namespace {

namespace fs = std::filesystem;

struct Work
{
    std::string author;
    std::string title;
    std::string subtitle;
    std::string url;
};

std::string readBytes(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The real work text, Shift_JIS with CR LF, as it comes in its archive.
std::string workText()
{
    return readBytes(fs::path(YOMIKURA_FIXTURES) / "works" / "mikan_sjis.txt");
}

QString line(const char* prefix, const Work& work)
{
    return QString::fromUtf8(prefix) +
           QString::fromStdString(work.author + "-" + work.title + "-" + work.subtitle);
}

} // namespace

// The store command of the result grid's menu, against the local web server.
class StoreCommandTest : public QObject
{
    Q_OBJECT

private:
    // Fills the result grid with the works, as a list command would, and
    // marks them all.
    static void listAndMarkAll(WindowUnderTest& window, const std::vector<Work>& works)
    {
        showInResultGrid(*window.form, works);
        window.choose("MenuItem9");
    }

    static void store(WindowUnderTest& window) { window.choose("MenuItem1"); }

    // Every line of the message list, each run's heading included.
    static QStringList allLines(const WindowUnderTest& window)
    {
        QStringList lines;
        const auto* list = window.control<QListWidget>("ListBox1");
        for (int i = 0; i < list->count(); ++i) {
            lines << list->item(i)->text();
        }
        return lines;
    }

    static bool isHeading(const QString& line) { return line.startsWith(QStringLiteral("■ ")); }

    // The lines of failed works, without the runs' headings.
    static QStringList listedLines(const WindowUnderTest& window)
    {
        QStringList lines = allLines(window);
        lines.removeIf(isHeading);
        return lines;
    }

    // An archive with the work's text, served at the returned address.
    std::string servedWork(const std::string& name)
    {
        const fs::path archive = m_served->path() / (name + ".zip");
        ZipWriter().add("akutagawa_mikan.txt", workText()).write(archive);
        return m_served->url(name + ".zip");
    }

    // Two works the local server holds: one without a subtitle, one with.
    std::vector<Work> mikanAndOishi()
    {
        return {
            {"芥川竜之介", "蜜柑", "", servedWork("mikan")},
            {"芥川竜之介", "ある日の大石内蔵助", "上", servedWork("oishi")},
        };
    }

    // An archive holding the given text, served at the returned address.
    std::string servedText(const std::string& name, const std::string& text)
    {
        const fs::path archive = m_served->path() / (name + ".zip");
        ZipWriter().add("work.txt", text).write(archive);
        return m_served->url(name + ".zip");
    }

    // The texts kept aside when newer revisions took their place, by their
    // path below the run's dated folder.
    static std::map<std::string, std::string> keptTexts(const fs::path& library)
    {
        std::map<std::string, std::string> kept;
        const fs::path keptFolder = library / ".旧版";
        if (!fs::exists(keptFolder)) {
            return kept;
        }
        for (const auto& run : fs::directory_iterator(keptFolder)) {
            for (const auto& entry : fs::recursive_directory_iterator(run.path())) {
                if (entry.is_regular_file()) {
                    kept[fs::relative(entry.path(), run.path()).generic_string()] = readBytes(entry.path());
                }
            }
        }
        return kept;
    }

    // The row of the catalogue grid holding the work of this 作品ID.
    static int catalogueRow(WindowUnderTest& window, const std::string& no)
    {
        const StringGrid& catalogue = window.form->catalogueGrid();
        for (int row = 1; row < catalogue.rowCount(); ++row) {
            if (catalogue.cell(0, row) == no) {
                return row;
            }
        }
        return -1;
    }

    std::unique_ptr<ServedFolder> m_served;

private slots:
    void initTestCase()
    {
        // The program trusts the test's own CA, as a reader behind a private
        // CA would through the same variable.
        qputenv("SSL_CERT_FILE", QByteArray::fromStdString(TestServer::instance().caFile().string()));
    }

    void init() { m_served = std::make_unique<ServedFolder>("store-window"); }
    void cleanup() { m_served.reset(); }

    void withNothingMarkedOnlyTheWarningShows()
    {
        WindowUnderTest window;
        window.show();
        auto* bar = window.control<QProgressBar>("ProgressBar1");
        bar->setValue(0);
        store(window);

        QCOMPARE(window.dialogs.messages.size(), std::size_t{1});
        const auto& message = window.dialogs.messages[0];
        QCOMPARE(message.caption, QString("ヨミクラ"));
        QCOMPARE(message.text,
                 QString("格納する作品が選択されていません。\r\nダブルクリックで指定してください。"));
        QCOMPARE(message.icon, Dialogs::Icon::Warning);
        QCOMPARE(bar->value(), 0);
        QCOMPARE(window.control<QListWidget>("ListBox1")->count(), 0);
    }

    void everyMarkedWorkIsFiledAndTheMarksGo()
    {
        WindowUnderTest window;
        window.show();
        const std::vector<Work> works = mikanAndOishi();
        listAndMarkAll(window, works);
        store(window);

        const fs::path library = window.folder.libraryFolder();
        QCOMPARE(readBytes(library / "芥川竜之介" / "蜜柑.txt"), workText());
        QCOMPARE(readBytes(library / "芥川竜之介" / "ある日の大石内蔵助" / "上.txt"), workText());
        QVERIFY(fs::is_empty(window.folder.workFolder()));

        QCOMPARE(window.dialogs.messages.size(), std::size_t{1});
        QCOMPARE(window.dialogs.messages[0].text,
                 QString("選択した作品を書庫に格納しました。\r\n格納 2 件、失敗 0 件"));
        QCOMPARE(window.dialogs.messages[0].icon, Dialogs::Icon::Information);
        QVERIFY(window.form->selectedRows().empty());
        auto* bar = window.control<QProgressBar>("ProgressBar1");
        QCOMPARE(bar->maximum(), 2);
        QCOMPARE(bar->value(), 2);
        QCOMPARE(window.control<QListWidget>("ListBox1")->height(), 0);
    }

    void eachFailedWorkIsListedWithItsReasonAndTheRunGoesOn()
    {
        WindowUnderTest window;
        window.show();
        m_served->write("page.zip", "<!DOCTYPE html><html><body>見つかりません</body></html>");
        const TestServer& server = TestServer::instance();
        const std::vector<Work> works = {
            {"作者A", "題名", "", ""},
            {"作者B", "題名", "", servedWork("b") + "?download=1"},
            {"作者C", "題名", "副題", m_served->url("missing.zip")},
            {"作者D", "題名", "", m_served->url("page.zip")},
            {"作者E", "題名", "", TestServer::urlOnPort(server.untrustedPort(), m_served->urlPath("b.zip"))},
            {"作者F", "蜜柑", "", servedWork("f")},
            {"", "作者のない作品", "", servedWork("g")},
        };
        listAndMarkAll(window, works);
        const std::set<int> marked = window.form->selectedRows();
        store(window);

        const QStringList expected = {
            line("ダウンロード対象外（ダウンロードURLがありません）：", works[0]),
            line("ダウンロード対象外（ダウンロードURLがありません）：", works[1]),
            line("ダウンロード失敗しました：", works[2]),
            line("展開に失敗しました：", works[3]),
            line("ダウンロード失敗しました：", works[4]),
        };
        QCOMPARE(listedLines(window), expected);
        QCOMPARE(window.control<QListWidget>("ListBox1")->height(), 50);
        QCOMPARE(readBytes(window.folder.libraryFolder() / "作者F" / "蜜柑.txt"), workText());
        QVERIFY(!fs::exists(window.folder.libraryFolder() / "作者D" / "題名.txt"));
        QVERIFY(fs::is_empty(window.folder.workFolder()));

        QCOMPARE(window.dialogs.messages.size(), std::size_t{1});
        QCOMPARE(window.dialogs.messages[0].text,
                 QString("書庫格納時にエラーが発生しました。\r\n格納 1 件、失敗 5 件"));
        QCOMPARE(window.dialogs.messages[0].icon, Dialogs::Icon::Error);
        // The failed works stay marked, to be stored again; the stored one
        // and the row without an author do not.
        std::set<int> failed = marked;
        failed.erase(6);
        failed.erase(7);
        QCOMPARE(window.form->selectedRows(), failed);
    }

    // The reader presses Esc while a transfer hangs: it is cancelled at
    // once, the works not attempted are listed, the marks stay. Lines appear
    // as their works end, not at the end of the run.
    void escStopsTheRunAfterTheCurrentTransfer()
    {
        WindowUnderTest window;
        window.show();
        const TestServer& server = TestServer::instance();
        const std::vector<Work> works = {
            {"作者A", "届かない", "", m_served->url("missing.zip")},
            {"作者B", "止まる", "", server.url("/stall/work.zip")},
            {"作者C", "残り", "", servedWork("c")},
        };
        listAndMarkAll(window, works);
        auto* bar = window.control<QProgressBar>("ProgressBar1");
        QStringList linesWhenStopped;
        QTimer poll;
        connect(&poll, &QTimer::timeout, &poll, [&] {
            // The failure of the first work may be reported just after the
            // second has started: the snapshot waits for both.
            if (bar->value() == 2 && !listedLines(window).isEmpty()) {
                poll.stop();
                linesWhenStopped = listedLines(window);
                QTest::keyClick(window.form.get(), Qt::Key_Escape);
            }
        });
        poll.start(20);
        QElapsedTimer clock;
        clock.start();
        store(window);

        QVERIFY2(clock.elapsed() < 30'000, "the stalled transfer was not cancelled");
        QCOMPARE(linesWhenStopped, QStringList{line("ダウンロード失敗しました：", works[0])});
        const QStringList expected = {
            line("ダウンロード失敗しました：", works[0]),
            line("中止しました：", works[1]),
            line("中止しました：", works[2]),
        };
        QCOMPARE(listedLines(window), expected);
        QVERIFY(!fs::exists(window.folder.libraryFolder() / "作者C"));
        // A cancel the reader asked for is no error.
        QCOMPARE(window.dialogs.messages.back().text,
                 QString("書庫格納を中止しました。\r\n格納 0 件、失敗 1 件、中止 2 件"));
        QCOMPARE(window.dialogs.messages.back().icon, Dialogs::Icon::Information);
        QCOMPARE(window.form->selectedRows().size(), std::size_t{3});
    }

    // Failures of two runs stand one after the other; a list command only
    // collapses the list.
    void aNewListCollapsesTheMessagesAndTheNextFailureShowsThemAgain()
    {
        WindowUnderTest window;
        window.show();
        const Work first{"作者A", "一", "", ""};
        listAndMarkAll(window, {first});
        store(window);
        window.control<QLineEdit>("Edit2")->setText("芥川");
        window.form->Button2Click();
        QCOMPARE(window.control<QListWidget>("ListBox1")->height(), 0);

        const Work second{"作者B", "二", "", "https://127.0.0.1:1/x.html"};
        listAndMarkAll(window, {second});
        store(window);
        const QStringList expected = {line("ダウンロード対象外（ダウンロードURLがありません）：", first),
                                      line("ダウンロード対象外（ダウンロードURLがありません）：", second)};
        QCOMPARE(listedLines(window), expected);
        QCOMPARE(window.control<QListWidget>("ListBox1")->height(), 50);
    }

    // Two editions of one title by one author are two works: both texts are
    // kept, the second under its 作品ID, and both count as stored.
    void sameNamedWorksAreBothKept()
    {
        WindowUnderTest window;
        window.show();
        listAndMarkAll(window, {{"作者A", "序", "", servedText("new-kana", "新字新仮名")},
                                {"作者A", "序", "", servedText("old-kana", "旧字旧仮名")}});
        store(window);

        const fs::path folder = window.folder.libraryFolder() / "作者A";
        QCOMPARE(readBytes(folder / "序.txt"), std::string("新字新仮名"));
        QCOMPARE(readBytes(folder / "序（2）.txt"), std::string("旧字旧仮名"));
        QCOMPARE(window.dialogs.messages.back().text,
                 QString("選択した作品を書庫に格納しました。\r\n格納 2 件、失敗 0 件"));

        // The record holds both: the check takes both rows out.
        window.control<QLineEdit>("Edit6")->setText("2");
        window.choose("MenuItem3");
        QCOMPARE(window.form->resultGrid().rowCount(), 1);
    }

    // A work whose row now names another archive is a new revision: its text
    // is replaced, and the old one kept aside, never deleted.
    void aRevisedWorkReplacesItsTextAndKeepsTheOldOne()
    {
        WindowUnderTest window;
        window.show();
        listAndMarkAll(window, {{"作者A", "蜜柑", "", servedText("mikan_txt_37198", "初版")}});
        store(window);
        const fs::path text = window.folder.libraryFolder() / "作者A" / "蜜柑.txt";
        QCOMPARE(readBytes(text), std::string("初版"));
        QVERIFY(keptTexts(window.folder.libraryFolder()).empty());

        // Stored again from the same archive: nothing changes.
        window.choose("MenuItem9");
        store(window);
        QVERIFY(keptTexts(window.folder.libraryFolder()).empty());

        window.form->resultGrid().setCell(7, 1, servedText("mikan_ruby_40705", "改訂版"));
        window.choose("MenuItem9");
        store(window);
        QCOMPARE(readBytes(text), std::string("改訂版"));
        const std::map<std::string, std::string> kept = {{"作者A/蜜柑.txt", "初版"}};
        QCOMPARE(keptTexts(window.folder.libraryFolder()), kept);
        QCOMPARE(window.dialogs.messages.back().text,
                 QString("選択した作品を書庫に格納しました。\r\n格納 1 件、失敗 0 件"));
    }

    // After a run both grids show the works it stored, to the eye and to a
    // screen reader.
    void aStoredWorkShowsItsSignInBothGrids()
    {
        WindowUnderTest window;
        window.show();
        const int row = catalogueRow(window, "000016"); // 芥川竜之介, 秋
        QVERIFY(row > 0);
        // The catalogue names an archive the test serves.
        window.form->catalogueGrid().setCell(7, row, servedWork("aki"));
        window.control<QLineEdit>("Edit2")->setText("芥川竜之介");
        window.form->Button2Click();
        const StringGrid& result = window.form->resultGrid();
        int listed = -1;
        for (int r = 1; r < result.rowCount(); ++r) {
            if (result.cell(0, r) == "000016") {
                listed = r;
            }
        }
        QVERIFY(listed > 0);
        QCOMPARE(window.resultView()->rowSign(listed), RowSign::None);
        window.form->resultGrid().setCell(7, listed, std::string(window.form->catalogueGrid().cell(7, row)));
        window.pointAt(window.resultView()->viewport()->mapToGlobal(rowPoint(*window.resultView(), listed)));
        QTest::mouseDClick(window.resultView()->viewport(), Qt::LeftButton, {},
                           rowPoint(*window.resultView(), listed));
        QCOMPARE(window.form->selectedRows(), std::set<int>{listed});
        store(window);
        QVERIFY(fs::exists(window.folder.libraryFolder() / "芥川竜之介" / "秋.txt"));

        QCOMPARE(window.catalogueView()->rowSign(row), RowSign::Stored);
        QCOMPARE(window.resultView()->rowSign(listed), RowSign::Stored);
        QAccessibleInterface* table = QAccessible::queryAccessibleInterface(window.resultView());
        QAccessibleInterface* cell = table->tableInterface()->cellAt(listed - 1, 2);
        QVERIFY2(cell->text(QAccessible::Description).endsWith(QStringLiteral("格納済み")),
                 qPrintable(cell->text(QAccessible::Description)));
        // Another work of the list carries no sign.
        const int other = listed == 1 ? 2 : 1;
        QCOMPARE(window.resultView()->rowSign(other), RowSign::None);
    }

    // A work stored before is a success, its file untouched.
    void aWorkStoredAgainIsASuccessAndKeepsItsFile()
    {
        WindowUnderTest window;
        window.show();
        const fs::path stored = window.folder.libraryFolder() / "作者A" / "蜜柑.txt";
        fs::create_directories(stored.parent_path());
        std::ofstream(stored, std::ios::binary) << "earlier copy";
        listAndMarkAll(window, {{"作者A", "蜜柑", "", servedWork("again")}});
        store(window);
        QCOMPARE(readBytes(stored), std::string("earlier copy"));
        QCOMPARE(window.dialogs.messages.back().icon, Dialogs::Icon::Information);
    }

    // Each run starts with a heading (its time and number of works) below
    // the lines of earlier runs, and the run's first lines show from it on.
    void eachRunStartsWithAHeadingScrolledIntoView()
    {
        WindowUnderTest window;
        window.show();
        const Work first{"作者A", "一", "", ""};
        const Work second{"作者B", "二", "", ""};
        const Work third{"作者C", "三", "", ""};
        listAndMarkAll(window, {first});
        store(window);
        listAndMarkAll(window, {second, third});
        store(window);

        const QStringList lines = allLines(window);
        QCOMPARE(lines.size(), 5);
        const QRegularExpression heading(
            QStringLiteral("^■ \\d{4}/\\d{2}/\\d{2} \\d{1,2}:\\d{2}:\\d{2}　書庫格納 (\\d+) 件$"));
        QCOMPARE(heading.match(lines[0]).captured(1), QString("1"));
        QCOMPARE(lines[1], line("ダウンロード対象外（ダウンロードURLがありません）：", first));
        QCOMPARE(heading.match(lines[2]).captured(1), QString("2"));
        QCOMPARE(lines[3], line("ダウンロード対象外（ダウンロードURLがありません）：", second));

        auto* list = window.control<QListWidget>("ListBox1");
        QTRY_COMPARE(list->indexAt(QPoint(2, 2)).row(), 2);
    }

    // The reader sizes the list with its splitter; later runs and lists
    // keep that size rather than the design one.
    void theMessageListKeepsTheHeightTheReaderGaveIt()
    {
        WindowUnderTest window;
        window.show();
        listAndMarkAll(window, {{"作者A", "一", "", ""}});
        store(window);
        auto* list = window.control<QListWidget>("ListBox1");
        auto* splitter = window.control<QSplitter>("ResultArea");
        const QList<int> sizes = splitter->sizes();
        splitter->setSizes({sizes[0] + sizes[1] - 200, 200});
        QCOMPARE(list->height(), 200);

        window.control<QLineEdit>("Edit2")->setText("芥川");
        window.form->Button2Click();
        QCOMPARE(list->height(), 0);
        listAndMarkAll(window, {{"作者B", "二", "", ""}});
        store(window);
        QCOMPARE(list->height(), 200);
    }

    void messageLinesCanBeSelectedAndCopied()
    {
        WindowUnderTest window;
        window.show();
        const Work failed{"作者A", "一", "", ""};
        listAndMarkAll(window, {failed});
        store(window);
        auto* list = window.control<QListWidget>("ListBox1");
        list->setFocus();
        list->setCurrentRow(1);
        QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 line("ダウンロード対象外（ダウンロードURLがありません）：", failed));
    }

    // Two thousand failures reach the list in batches: one insertion (and
    // one scroll) per batch, never one per line.
    void thousandsOfFailuresAreListedInBatches()
    {
        WindowUnderTest window;
        window.show();
        std::vector<Work> works;
        for (int i = 0; i < 2000; ++i) {
            works.push_back({"作者" + std::to_string(i), "題名", "", ""});
        }
        listAndMarkAll(window, works);
        auto* list = window.control<QListWidget>("ListBox1");
        QSignalSpy inserts(list->model(), &QAbstractItemModel::rowsInserted);
        store(window);

        QStringList expected;
        for (const Work& work : works) {
            expected << line("ダウンロード対象外（ダウンロードURLがありません）：", work);
        }
        QCOMPARE(listedLines(window), expected);
        int largestBatch = 0;
        for (const QList<QVariant>& insert : inserts) {
            largestBatch = std::max(largestBatch, insert.at(2).toInt() - insert.at(1).toInt() + 1);
        }
        QVERIFY2(inserts.count() < 2001, "the lines were inserted one by one");
        QVERIFY(largestBatch > 1);
        QCOMPARE(window.dialogs.messages.back().text,
                 QString("書庫格納時にエラーが発生しました。\r\n格納 0 件、失敗 2000 件"));
    }

    // The bar reads "n / m" and the title of the work under way stands
    // beside it, both heard by a screen reader.
    void theProgressNamesTheCountAndTheWorkToScreenReaders()
    {
        WindowUnderTest window;
        window.show();
        const std::vector<Work> works = mikanAndOishi();
        listAndMarkAll(window, works);
        auto* bar = window.control<QProgressBar>("ProgressBar1");
        auto* title = window.control<QLabel>("ProgressTitle");
        QString barText;
        QString heardCount;
        QString heardTitle;
        window.dialogs.onShow = [&] {
            barText = bar->text();
            heardCount = QAccessible::queryAccessibleInterface(bar)->text(QAccessible::Description);
            heardTitle = QAccessible::queryAccessibleInterface(title)->text(QAccessible::Name);
        };
        store(window);
        window.dialogs.onShow = nullptr;
        QCOMPARE(barText, QString("2 / 2"));
        QCOMPARE(heardCount, QString("2 / 2"));
        QCOMPARE(heardTitle, QString("ある日の大石内蔵助"));

        // A list command takes the bar back to a bare bar.
        window.control<QLineEdit>("Edit2")->setText("芥川");
        window.form->Button2Click();
        QVERIFY(!bar->isTextVisible());
        QVERIFY(!title->isVisible());
    }

    // Closing the window mid-run cancels as Esc does, shows no dialog, and
    // closes the window once the run has ended.
    void closingTheWindowCancelsTheRunAndClosesAfterIt()
    {
        WindowUnderTest window;
        window.show();
        const TestServer& server = TestServer::instance();
        const std::vector<Work> works = {
            {"作者A", "止まる", "", server.url("/stall/work.zip")},
            {"作者B", "残り", "", servedWork("b")},
        };
        listAndMarkAll(window, works);
        auto* bar = window.control<QProgressBar>("ProgressBar1");
        bool closeRefused = false;
        connect(bar, &QProgressBar::valueChanged, window.form.get(), [&](int value) {
            if (value == 1) {
                closeRefused = !window.form->close();
            }
        });
        store(window);

        QVERIFY(closeRefused);
        const QStringList expected = {line("中止しました：", works[0]), line("中止しました：", works[1])};
        QCOMPARE(listedLines(window), expected);
        QVERIFY(window.dialogs.messages.empty());
        QVERIFY(!fs::exists(window.folder.libraryFolder() / "作者B"));
        QTRY_VERIFY(!window.form->isVisible());
    }

    // Another copy storing into the same library holds its lock (a second
    // open of the lock file excludes this one as another process would):
    // this run stores nothing, touches nothing, and says why in one dialog.
    void aRunWhileAnotherCopyStoresStoresNothing()
    {
        WindowUnderTest window;
        window.show();
        const std::vector<Work> works = {{"作者A", "蜜柑", "", servedWork("a")}};
        listAndMarkAll(window, works);
        const fs::path inTheOthersRun = window.folder.workFolder() / "other.zip";
        std::ofstream(inTheOthersRun) << "the other copy's archive";
        const std::set<int> marked = window.form->selectedRows();
        {
            const std::optional<FileLock> other = LibraryFolder::tryLock(window.folder.libraryFolder());
            QVERIFY(other);
            store(window);
        }

        QCOMPARE(window.dialogs.messages.size(), std::size_t{1});
        QCOMPARE(window.dialogs.messages[0].caption, QString("ヨミクラ"));
        QCOMPARE(window.dialogs.messages[0].text,
                 QString("別のヨミクラが書庫に格納中です。終わってから実行してください。"));
        QCOMPARE(window.dialogs.messages[0].icon, Dialogs::Icon::Warning);
        QVERIFY(!fs::exists(window.folder.libraryFolder() / "作者A"));
        QVERIFY(fs::is_regular_file(inTheOthersRun));
        QCOMPARE(allLines(window), QStringList());
        QCOMPARE(window.form->selectedRows(), marked);

        // Once the other copy is done, the same marks store.
        fs::remove(inTheOthersRun);
        store(window);
        QCOMPARE(readBytes(window.folder.libraryFolder() / "作者A" / "蜜柑.txt"), workText());
    }

    // The run holds the library for its whole length, and lets go of it
    // before its final dialog, which may wait long for the reader.
    void theRunHoldsTheLibraryUntilItEnds()
    {
        WindowUnderTest window;
        window.show();
        const std::vector<Work> works = {
            {"作者A", "一", "", servedWork("a")},
            {"作者B", "二", "", servedWork("b")},
        };
        listAndMarkAll(window, works);
        std::optional<bool> freeDuringRun;
        connect(window.control<QProgressBar>("ProgressBar1"), &QProgressBar::valueChanged, window.form.get(),
                [&](int value) {
                    if (value >= 1 && !freeDuringRun) {
                        freeDuringRun = LibraryFolder::tryLock(window.folder.libraryFolder()).has_value();
                    }
                });
        std::optional<bool> freeAtDialog;
        window.dialogs.onShow = [&] {
            freeAtDialog = LibraryFolder::tryLock(window.folder.libraryFolder()).has_value();
        };
        store(window);

        QCOMPARE(freeDuringRun, std::optional<bool>(false));
        QCOMPARE(freeAtDialog, std::optional<bool>(true));
        QCOMPARE(window.dialogs.messages.size(), std::size_t{1});
        QCOMPARE(window.dialogs.messages[0].icon, Dialogs::Icon::Information);
    }
};

QTEST_MAIN(StoreCommandTest)
#include "StoreCommandTest.moc"
