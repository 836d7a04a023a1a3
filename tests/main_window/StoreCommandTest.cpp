#include "TestServer.h"
#include "WindowTestSupport.h"
#include "ZipWriter.h"

#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QTimer>

#include <fstream>
#include <iterator>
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
        window.control<QAction>("MenuItem9")->trigger();
    }

    static void store(WindowUnderTest& window) { window.control<QAction>("MenuItem1")->trigger(); }

    static QStringList listedLines(const WindowUnderTest& window)
    {
        QStringList lines;
        const auto* list = window.control<QListWidget>("ListBox1");
        for (int i = 0; i < list->count(); ++i) {
            lines << list->item(i)->text();
        }
        return lines;
    }

    // An archive with the work's text, served at the returned address.
    std::string servedWork(const std::string& name)
    {
        const fs::path archive = m_served->path() / (name + ".zip");
        ZipWriter().add("akutagawa_mikan.txt", workText()).write(archive);
        return m_served->url(name + ".zip");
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
        const std::vector<Work> works = {
            {"芥川竜之介", "蜜柑", "", servedWork("mikan")},
            {"芥川竜之介", "ある日の大石内蔵助", "上", servedWork("oishi")},
        };
        listAndMarkAll(window, works);
        store(window);

        const fs::path library = window.folder.libraryFolder();
        QCOMPARE(readBytes(library / "芥川竜之介" / "蜜柑.txt"), workText());
        QCOMPARE(readBytes(library / "芥川竜之介" / "ある日の大石内蔵助" / "上.txt"), workText());
        QVERIFY(fs::is_empty(window.folder.workFolder()));

        QCOMPARE(window.dialogs.messages.size(), std::size_t{1});
        QCOMPARE(window.dialogs.messages[0].text, QString("選択した作品を書庫に格納しました。"));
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
        QCOMPARE(window.dialogs.messages[0].text, QString("書庫格納時にエラーが発生しました。"));
        QCOMPARE(window.dialogs.messages[0].icon, Dialogs::Icon::Error);
        QCOMPARE(window.form->selectedRows(), marked);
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
            if (bar->value() == 2) {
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
        QCOMPARE(window.dialogs.messages.back().text, QString("書庫格納時にエラーが発生しました。"));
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
};

QTEST_MAIN(StoreCommandTest)
#include "StoreCommandTest.moc"
