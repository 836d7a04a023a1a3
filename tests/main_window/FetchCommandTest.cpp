/*
 * Tests the Button1 fetch of the catalogue archive from the local test server named through
 * YOMIKURA_SERVER. Each test places the served zip, or plain bytes, at the expected archive path
 * before building the window; cleanup removes it and unsets the variable, so the next test starts
 * with nothing served. A success shows one completion message, then refreshes the grid, the work
 * count in Edit5, the file time in Edit3 and the file name in Edit1. A failure shows one error
 * message and leaves the old file, grid and fields as they were. Either way the program folder
 * must hold only its own two entries.
 */
#include "LocaleText.h"
#include "TestServer.h"
#include "WindowTestSupport.h"
#include "ZipWriter.h"
#include "catalogue/CatalogueFile.h"

#include <QLineEdit>
#include <QPushButton>

#include <fstream>
#include <iterator>
#include <string>

using namespace yomikura;
using yomikura::test::TestServer;

namespace {

namespace fs = std::filesystem;

// Reads the whole file as bytes; a file that cannot be opened gives an empty string.
std::string readBytes(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// 28 loadable works, against the 57 of the window's own catalogue.
constexpr int kNewWorks = 28;

const QString kFailure = QStringLiteral("作家別作品一覧取得に失敗しました。\r\n再度実行してください。");
const QString kDone = QStringLiteral("作家別作品一覧のダウンロードが完了しました。");

} // namespace

// 再取得: a fresh catalogue from the library's web server, here the local one.
class FetchCommandTest : public QObject
{
    Q_OBJECT

private:
    // The path under the server root where every test places the archive the fetch is expected to
    // find.
    static fs::path servedArchive()
    {
        return TestServer::instance().root() / "index_pages" / "list_person_all_extended_utf8.zip";
    }

    static std::string newCatalogue()
    {
        return readBytes(fs::path(YOMIKURA_FIXTURES) / "catalogue_slice.csv");
    }

    static void serveArchive(const ZipWriter& archive)
    {
        fs::create_directories(servedArchive().parent_path());
        archive.write(servedArchive());
    }

    // Writes raw bytes at the archive path, for answers that are not a zip at all.
    static void serveBytes(const std::string& bytes)
    {
        fs::create_directories(servedArchive().parent_path());
        std::ofstream(servedArchive(), std::ios::binary) << bytes;
    }

    static void useServer(const std::string& server)
    {
        // init points every test at the test server's root; single tests change it to reach
        // another address or port.
        qputenv("YOMIKURA_SERVER", QByteArray::fromStdString(server));
    }

    static void fetch(WindowUnderTest& window) { window.control<QPushButton>("Button1")->click(); }

    // After a fetch no downloaded zip or temporary file may remain beside the catalogue; any other
    // name fails with its path as the message.
    static void expectOnlyOwnFilesInTheProgramFolder(const WindowUnderTest& window)
    {
        for (const fs::directory_entry& entry : fs::directory_iterator(window.folder.fsPath())) {
            const fs::path name = entry.path().filename();
            QVERIFY2(name == "list_person_all_extended_utf8.csv" || name == fs::path(u8"青空文庫"),
                     entry.path().string().c_str());
        }
    }

private slots:
    void initTestCase()
    {
        // Set once before any test, so the certificates in the test server's CA file apply to
        // every fetch.
        qputenv("SSL_CERT_FILE", QByteArray::fromStdString(TestServer::instance().caFile().string()));
    }

    void init()
    {
        // A fixed locale in each test, so number and date texts compared below do not vary with
        // the machine.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        useServer(TestServer::instance().url(""));
    }

    void cleanup()
    {
        std::error_code ignored;
        // The error_code form keeps a test that served nothing from throwing here.
        fs::remove_all(servedArchive().parent_path(), ignored);
        qunsetenv("YOMIKURA_SERVER");
    }

    void aNewCatalogueIsShownAfterTheCompletionMessage()
    {
        serveArchive(ZipWriter().add("list_person_all_extended_utf8.csv", newCatalogue()));
        WindowUnderTest window;
        window.show();
        QCOMPARE(window.control<QLineEdit>("Edit5")->text(), QString::number(kSampleWorks));

        int rowsWhileTheMessageIsOpen = -1;
        // onShow runs while the message is open, so the count taken there shows the grid still
        // holds the old catalogue until the message is answered.
        window.dialogs.onShow = [&] { rowsWhileTheMessageIsOpen = window.form->catalogueGrid().rowCount(); };
        fetch(window);
        window.dialogs.onShow = nullptr;

        QCOMPARE(window.dialogs.messages.size(), std::size_t{1});
        QCOMPARE(window.dialogs.messages[0].caption, QString("ヨミクラ"));
        QCOMPARE(window.dialogs.messages[0].text, kDone);
        QCOMPARE(window.dialogs.messages[0].icon, Dialogs::Icon::Information);
        // The extra row is the grid's header row, here and in every row count below.
        QCOMPARE(rowsWhileTheMessageIsOpen, kSampleWorks + 1);

        QCOMPARE(window.form->catalogueGrid().rowCount(), kNewWorks + 1);
        QCOMPARE(window.control<QLineEdit>("Edit5")->text(), QString::number(kNewWorks));
        QCOMPARE(readBytes(toPath(window.folder.cataloguePath())), newCatalogue());
        // The time field must show the new file's modification time in the same format LocaleText
        // gives.
        const auto modified = catalogueFileInfo(window.folder.fsPath()).modified;
        QVERIFY(modified);
        QCOMPARE(window.control<QLineEdit>("Edit3")->text(), LocaleText::dateTimeText(*modified));
        QCOMPARE(window.control<QLineEdit>("Edit1")->text(), QString("list_person_all_extended_utf8.csv"));
        expectOnlyOwnFilesInTheProgramFolder(window);

        // A second fetch replaces the file again and leaves nothing behind.
        fetch(window);
        QCOMPARE(window.dialogs.messages.back().text, kDone);
        QCOMPARE(window.form->catalogueGrid().rowCount(), kNewWorks + 1);
        expectOnlyOwnFilesInTheProgramFolder(window);
    }

    // Each row names an answer the test below arranges; "404" has no branch there, so nothing is
    // served and the request finds no file.
    void aFailedFetchKeepsTheOldCatalogue_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::newRow("404") << "404";
        QTest::newRow("unreachable") << "unreachable";
        QTest::newRow("html with 200") << "html";
        QTest::newRow("archive without the catalogue") << "other member";
        QTest::newRow("catalogue without records") << "header only";
        QTest::newRow("shift_jis catalogue") << "shift_jis";
        QTest::newRow("untrusted certificate") << "untrusted";
    }

    void aFailedFetchKeepsTheOldCatalogue()
    {
        QFETCH(QString, answer);
        const TestServer& server = TestServer::instance();
        if (answer == "unreachable") {
            // Port 1 on the loopback address, where no server is expected to listen.
            useServer("https://127.0.0.1:1");
        } else if (answer == "html") {
            serveBytes("<!DOCTYPE html><html><body>メンテナンス中です</body></html>");
        } else if (answer == "other member") {
            serveArchive(ZipWriter().add("readme.txt", "nothing"));
        } else if (answer == "header only") {
            serveArchive(ZipWriter().add("list_person_all_extended_utf8.csv", "作品ID,作品名\r\n"));
        } else if (answer == "shift_jis") {
            // A catalogue member in the encoding the row names rather than UTF-8.
            serveArchive(
                ZipWriter().add("list_person_all_extended_utf8.csv", "\x8D\xEC\x95\x69\x49\x44\r\n"));
        } else if (answer == "untrusted") {
            // The archive itself is good, so the failure can only come from the connection on the
            // server's other port.
            serveArchive(ZipWriter().add("list_person_all_extended_utf8.csv", newCatalogue()));
            useServer(TestServer::urlOnPort(server.untrustedPort(), ""));
        }
        WindowUnderTest window;
        window.show();
        // Taken after the window has loaded, so each check below compares against what the window
        // showed before the fetch.
        const std::string oldFile = readBytes(toPath(window.folder.cataloguePath()));
        const QString oldTime = window.control<QLineEdit>("Edit3")->text();

        fetch(window);

        QCOMPARE(window.dialogs.messages.size(), std::size_t{1});
        QCOMPARE(window.dialogs.messages[0].text, kFailure);
        QCOMPARE(window.dialogs.messages[0].icon, Dialogs::Icon::Error);
        QCOMPARE(readBytes(toPath(window.folder.cataloguePath())), oldFile);
        QCOMPARE(window.form->catalogueGrid().rowCount(), kSampleWorks + 1);
        QCOMPARE(window.control<QLineEdit>("Edit5")->text(), QString::number(kSampleWorks));
        QCOMPARE(window.control<QLineEdit>("Edit3")->text(), oldTime);
        expectOnlyOwnFilesInTheProgramFolder(window);
    }

    void aRedirectedAddressIsFollowed()
    {
        const TestServer& server = TestServer::instance();
        fs::create_directories(server.root() / "moved");
        ZipWriter()
            .add("list_person_all_extended_utf8.csv", newCatalogue())
            .write(server.root() / "moved" / "catalogue.zip");
        fs::create_directories(servedArchive().parent_path());
        // No archive stands at the served path, only a .redirect file holding the moved copy's
        // https address, so the fetch succeeds only by following the redirect.
        std::ofstream(servedArchive().string() + ".redirect") << server.url("/moved/catalogue.zip");
        useServer(server.url("", false)); // plain http, redirected to https

        WindowUnderTest window;
        window.show();
        fetch(window);
        // Removed by hand, as cleanup clears only the folder of the served archive.
        fs::remove_all(server.root() / "moved");
        QCOMPARE(window.dialogs.messages.back().text, kDone);
        QCOMPARE(window.form->catalogueGrid().rowCount(), kNewWorks + 1);
    }

    // A new reader's first start: the catalogue is missing, focus waits on
    // 再取得, and Enter fetches it.
    void aFirstStartLeadsToAWorkingCatalogueWithTheKeyboard()
    {
        serveArchive(ZipWriter().add("list_person_all_extended_utf8.csv", newCatalogue()));
        // The false argument gives the start the comment above describes; the one start-up message
        // is told apart by its caption.
        WindowUnderTest window(false);
        window.show();
        QCOMPARE(window.dialogs.messages.size(), std::size_t{1});
        QCOMPARE(window.dialogs.messages[0].caption, QString("青空文庫"));
        auto* fetchButton = window.control<QPushButton>("Button1");
        // QTRY_COMPARE keeps processing events until the focus arrives, as it may be set only
        // after show returns.
        QTRY_COMPARE(QApplication::focusWidget(), fetchButton);

        // Return on the focused button clicks it, so the whole first start is done without the
        // mouse.
        QTest::keyClick(fetchButton, Qt::Key_Return);

        QCOMPARE(window.dialogs.messages.back().text, kDone);
        QCOMPARE(window.form->catalogueGrid().rowCount(), kNewWorks + 1);
        QCOMPARE(window.control<QLineEdit>("Edit5")->text(), QString::number(kNewWorks));
        QVERIFY(window.form->infoSw().isEmpty());
    }
};

QTEST_MAIN(FetchCommandTest)
#include "FetchCommandTest.moc"
