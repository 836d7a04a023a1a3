#include "TestServer.h"
#include "WindowTestSupport.h"
#include "ZipWriter.h"
#include "catalogue/CatalogueLoader.h"
#include "library/StoreOutcome.h"
#include "net/Transfer.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QScopeGuard>

#include <zip.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <iconv.h>
#include <iterator>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <thread>
#include <type_traits>
#include <vector>
#include <zlib.h>

using namespace yomikura;
using yomikura::test::ServedFolder;
using yomikura::test::TestServer;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Long enough for a start-up or a store run on a busy machine; a hang is
// far longer.
constexpr std::chrono::seconds kReturnLimit{60};

// Ends the test program when a step does not return in time. A start-up
// that hangs would otherwise hold the suite until ctest gives up, without a
// word on which case hung.
class Watchdog
{
public:
    Watchdog(std::string step, std::chrono::seconds limit)
        : m_thread([step = std::move(step), limit](std::stop_token stop) {
            std::mutex mutex;
            std::condition_variable_any woken;
            std::unique_lock lock(mutex);
            woken.wait_for(lock, stop, limit, [] { return false; });
            if (stop.stop_requested()) {
                return;
            }
            std::fprintf(stderr, "FAIL!  %s did not return within %lld s\n", step.c_str(),
                         static_cast<long long>(limit.count()));
            std::fflush(stderr);
            std::_Exit(EXIT_FAILURE);
        })
    {
    }

private:
    std::jthread m_thread;
};

std::string readBytes(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const fs::path& file, std::string_view bytes)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    QVERIFY(out.flush());
}

QString fromPath(const fs::path& path)
{
    return QString::fromStdU16String(path.generic_u16string());
}

const std::string& sampleCatalogue()
{
    static const std::string bytes = readBytes(toPath(fixturePath("window/catalogue.csv")));
    return bytes;
}

// The sample catalogue's header line, byte-order mark and line break
// included.
std::string catalogueHeader()
{
    const std::string& sample = sampleCatalogue();
    return sample.substr(0, sample.find("\r\n") + 2);
}

// A record line as the library writes it: every field quoted, the number,
// title, author and archive address filled, 55 fields in all.
std::string recordLine(std::string_view id, std::string_view title)
{
    constexpr int kFields = 55;
    std::string line;
    for (int field = 0; field < kFields; ++field) {
        std::string_view text;
        switch (field) {
        case 0:
            text = id;
            break;
        case 1:
            text = title;
            break;
        case 15:
            text = "作者";
            break;
        case 45:
            text = "https://www.aozora.gr.jp/cards/000001/files/1_ruby.zip";
            break;
        default:
            break;
        }
        line += (field > 0 ? ",\"" : "\"") + std::string(text) + "\"";
    }
    return line + "\r\n";
}

struct IconvCloser
{
    void operator()(std::remove_pointer_t<iconv_t>* handle) const { iconv_close(handle); }
};

// The sample catalogue as the library's Shift_JIS edition has it: the same
// lines in CP932, without the byte-order mark.
std::string shiftJisCatalogue()
{
    constexpr std::string_view kBom = "\xEF\xBB\xBF";
    std::string input = sampleCatalogue().substr(kBom.size());
    const std::unique_ptr<std::remove_pointer_t<iconv_t>, IconvCloser> handle(iconv_open("CP932", "UTF-8"));
    if (handle.get() == reinterpret_cast<iconv_t>(-1)) {
        qFatal("no CP932 converter");
    }
    std::string output(input.size(), '\0');
    char* in = input.data();
    std::size_t inLeft = input.size();
    char* out = output.data();
    std::size_t outLeft = output.size();
    if (iconv(handle.get(), &in, &inLeft, &out, &outLeft) == static_cast<std::size_t>(-1)) {
        qFatal("the sample catalogue does not convert to CP932");
    }
    output.resize(output.size() - outLeft);
    return output;
}

// The time as seconds since the epoch, reckoned in whole seconds: the
// system clock's nanoseconds do not reach past 2262.
std::time_t utcSeconds(std::chrono::year_month_day day, std::chrono::seconds time)
{
    const std::chrono::sys_seconds at = std::chrono::sys_days(day) + time;
    return static_cast<std::time_t>(at.time_since_epoch().count());
}

void setModified(const fs::path& file, std::time_t seconds)
{
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    QVERIFY(::utimensat(AT_FDCWD, file.c_str(), times, 0) == 0);
    struct stat info
    {
    };
    QVERIFY(::stat(file.c_str(), &info) == 0);
    QCOMPARE(info.st_mtim.tv_sec, seconds);
}

bool isFifo(const fs::path& path)
{
    return fs::is_fifo(fs::symlink_status(path));
}

// A program folder one level below a folder of the test's own, so that a
// file written beside or above the program folder is seen as well.
class Sandbox
{
public:
    Sandbox()
    {
        QVERIFY2(m_root.isValid(), "no temporary folder");
        fs::create_directory(program());
    }

    fs::path root() const { return toPath(m_root.path()); }
    fs::path program() const { return root() / "program"; }
    fs::path library() const { return program() / fs::path(u8"青空文庫"); }
    fs::path workFolder() const { return library() / "temp"; }
    fs::path hiddenList() const { return library() / ".hidden"; }
    fs::path catalogue() const { return program() / catalogueFileName(); }

    // Everything below the root but folders, relative to it.
    QStringList nonFolders() const
    {
        QStringList found;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root())) {
            if (!entry.is_directory() || entry.is_symlink()) {
                found << fromPath(entry.path().lexically_relative(root()));
            }
        }
        found.sort();
        return found;
    }

private:
    QTemporaryDir m_root;
};

// The window over a sandbox, created with a watchdog on its start-up.
struct Window
{
    explicit Window(const Sandbox& where, const std::string& step = "start-up")
    {
        const Watchdog watchdog(step, kReturnLimit);
        form = std::make_unique<TForm1>(fromPath(where.program()), dialogs);
        finishStartUp(*form);
    }

    // Chooses a menu item and runs the command it posted to its end.
    void choose(const char* item) const
    {
        form->findChild<QAction*>(QString::fromLatin1(item))->trigger();
        QCoreApplication::sendPostedEvents(form.get(), QEvent::MetaCall);
    }

    QString box(const char* name) const
    {
        return form->findChild<QLineEdit*>(QString::fromLatin1(name))->text();
    }

    // Column col of every row the catalogue grid shows, as drawn.
    QStringList shownCatalogueColumn(int col) const
    {
        const QAbstractItemModel* model = form->findChild<StringGridView*>("StringGrid2")->model();
        QStringList texts;
        for (int row = 0; row < model->rowCount(); ++row) {
            texts << model->data(model->index(row, col)).toString();
        }
        return texts;
    }

    RecordingDialogs dialogs;
    std::unique_ptr<TForm1> form;
};

// A field of /proc/self/status in KiB, such as "VmHWM:" (the peak
// resident size).
std::size_t statusKiB(std::string_view field)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with(field)) {
            return std::stoul(line.substr(field.size()));
        }
    }
    qFatal("no %s in /proc/self/status", std::string(field).c_str());
}

// Sets the process's peak resident size back to its present size.
bool resetPeakMemory()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    return static_cast<bool>(clear.flush());
}

// ---------------------------------------------------------------- archives

void put16(std::string& out, std::uint32_t value)
{
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

void put32(std::string& out, std::uint32_t value)
{
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

// One member of a hand-made archive, its data already compressed.
struct RawMember
{
    std::string name;
    std::string data;
    std::uint32_t crc;
    std::uint32_t size; // inflated, as declared in both headers
};

// A ZIP archive of deflated members, the headers written out by hand: libzip
// would have to deflate every byte of a bomb itself, which takes seconds.
std::string deflatedArchive(const std::vector<RawMember>& members)
{
    constexpr std::uint32_t kVersion = 20;
    constexpr std::uint32_t kDeflate = 8;
    constexpr std::uint32_t kFirstDay = 0x21; // 1980-01-01 in DOS form
    std::string archive;
    std::string directory;
    for (const RawMember& member : members) {
        const auto offset = static_cast<std::uint32_t>(archive.size());
        std::string common;
        put16(common, 0); // flags
        put16(common, kDeflate);
        put16(common, 0); // time
        put16(common, kFirstDay);
        put32(common, member.crc);
        put32(common, static_cast<std::uint32_t>(member.data.size()));
        put32(common, member.size);
        put16(common, static_cast<std::uint32_t>(member.name.size()));
        put16(common, 0); // extra field

        put32(archive, 0x04034B50);
        put16(archive, kVersion);
        archive += common + member.name + member.data;

        put32(directory, 0x02014B50);
        put16(directory, kVersion); // made by
        put16(directory, kVersion); // needed
        directory += common;
        put16(directory, 0); // comment
        put16(directory, 0); // disk
        put16(directory, 0); // internal attributes
        put32(directory, 0); // external attributes
        put32(directory, offset);
        directory += member.name;
    }
    const auto directoryOffset = static_cast<std::uint32_t>(archive.size());
    archive += directory;
    put32(archive, 0x06054B50);
    put16(archive, 0);
    put16(archive, 0);
    put16(archive, static_cast<std::uint32_t>(members.size()));
    put16(archive, static_cast<std::uint32_t>(members.size()));
    put32(archive, static_cast<std::uint32_t>(directory.size()));
    put32(archive, directoryOffset);
    put16(archive, 0);
    return archive;
}

// Deflate blocks that inflate to count zeros and refer to nothing before
// them, so that copies of them can follow one another in one stream. None is
// marked as the last block.
std::string deflatedZeros(std::size_t count)
{
    z_stream stream{};
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        qFatal("deflateInit2 failed");
    }
    const auto end = qScopeGuard([&stream] { deflateEnd(&stream); });
    std::string input(count, '\0');
    std::string output(deflateBound(&stream, count) + 64, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(input.data());
    stream.avail_in = static_cast<uInt>(input.size());
    stream.next_out = reinterpret_cast<Bytef*>(output.data());
    stream.avail_out = static_cast<uInt>(output.size());
    if (deflate(&stream, Z_FULL_FLUSH) != Z_OK || stream.avail_in != 0 || stream.avail_out == 0) {
        qFatal("deflate failed");
    }
    output.resize(stream.total_out);
    return output;
}

// A member of megabytes MiB of zeros, with its true CRC and size.
RawMember zeroMember(std::string name, std::uint32_t megabytes)
{
    constexpr std::size_t kMegabyte = 1 << 20;
    const std::string block = deflatedZeros(kMegabyte);
    const std::string zeros(kMegabyte, '\0');
    const uLong blockCrc = crc32(0, reinterpret_cast<const Bytef*>(zeros.data()), kMegabyte);
    RawMember member{std::move(name),
                     {},
                     static_cast<std::uint32_t>(blockCrc),
                     static_cast<std::uint32_t>(megabytes * kMegabyte)};
    for (std::uint32_t i = 0; i < megabytes; ++i) {
        member.data += block;
        if (i > 0) {
            member.crc = static_cast<std::uint32_t>(crc32_combine(member.crc, blockCrc, kMegabyte));
        }
    }
    member.data += std::string("\x03\x00", 2); // an empty last block
    return member;
}

// A member of text, deflated as a whole.
RawMember textMember(std::string name, const std::string& text)
{
    z_stream stream{};
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        qFatal("deflateInit2 failed");
    }
    const auto end = qScopeGuard([&stream] { deflateEnd(&stream); });
    std::string input = text;
    std::string data(deflateBound(&stream, input.size()), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(input.data());
    stream.avail_in = static_cast<uInt>(input.size());
    stream.next_out = reinterpret_cast<Bytef*>(data.data());
    stream.avail_out = static_cast<uInt>(data.size());
    if (deflate(&stream, Z_FINISH) != Z_STREAM_END) {
        qFatal("deflate failed");
    }
    data.resize(stream.total_out);
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(text.data()), static_cast<uInt>(text.size()));
    return {std::move(name), std::move(data), static_cast<std::uint32_t>(crc),
            static_cast<std::uint32_t>(text.size())};
}

// The real work text, Shift_JIS with CR LF, as it comes in its archive.
const std::string& workText()
{
    static const std::string text = readBytes(fs::path(YOMIKURA_FIXTURES) / "works" / "mikan_sjis.txt");
    return text;
}

// What a store run of one hostile work and one good work after it is given.
enum class Hostile
{
    ZipBomb,
    ZipBombHidingItsSize,
    TenThousandMembers,
    MemberLeadingOutside,
    RedirectLoop,
    RedirectToFile,
    AnnouncedOverTheCap,
    ChunkedOverTheCap,
    SlowShortZeros,
};

constexpr std::uint32_t kBombMegabytes = 300; // inflated, over the 256 MiB cap
const std::uint64_t kOverTheSizeCap = TransferRequest::kDefaultSizeCap + 1;

} // namespace

Q_DECLARE_METATYPE(Hostile)

// Hostile input from the start: a catalogue file, a library folder and work
// archives that are broken, huge, or made to hang or escape. For each, what
// the reader sees and what stays on disk.
class BadInputTest : public QObject
{
    Q_OBJECT

private:
    // Serves the hostile work under an address ending in .zip, as a
    // catalogue lists it.
    std::string servedHostile(Hostile hostile)
    {
        const auto redirect = [this](const std::string& name, const std::string& to) {
            m_served->write(name + ".redirect", to);
            return m_served->url(name);
        };
        const auto archive = [this](const std::string& name, const std::string& bytes) {
            m_served->write(name, bytes);
            return m_served->url(name);
        };
        switch (hostile) {
        case Hostile::ZipBomb:
            return archive("bomb.zip", deflatedArchive({zeroMember("zeros.txt", kBombMegabytes),
                                                        textMember("akutagawa_mikan.txt", workText())}));
        case Hostile::ZipBombHidingItsSize: {
            RawMember bomb = zeroMember("zeros.txt", kBombMegabytes);
            bomb.size = 10;
            return archive("hidden-bomb.zip",
                           deflatedArchive({textMember("akutagawa_mikan.txt", workText()), std::move(bomb)}));
        }
        case Hostile::TenThousandMembers: {
            ZipWriter writer;
            writer.add("akutagawa_mikan.txt", workText());
            for (int i = 0; i < 10'000; ++i) {
                writer.add("member" + std::to_string(i) + ".txt", "x", ZipWriter::Method::Store);
            }
            writer.write(m_served->path() / "many.zip");
            return m_served->url("many.zip");
        }
        case Hostile::MemberLeadingOutside: {
            ZipWriter()
                .add("../../x", "written outside the library")
                .add("../../../x", "written outside the program folder")
                .add("akutagawa_mikan.txt", workText())
                .write(m_served->path() / "escape.zip");
            return m_served->url("escape.zip");
        }
        case Hostile::RedirectLoop:
            return redirect("loop.zip", m_served->urlPath("loop.zip"));
        case Hostile::RedirectToFile:
            return redirect("passwd.zip", "file:///etc/passwd");
        case Hostile::AnnouncedOverTheCap:
            return redirect("big.zip", "/big?bytes=" + std::to_string(kOverTheSizeCap));
        case Hostile::ChunkedOverTheCap:
            return redirect("chunked.zip", "/chunked-big?bytes=" + std::to_string(kOverTheSizeCap));
        case Hostile::SlowShortZeros:
            return redirect("slow.zip", "/slow-zeros?bytes=15&interval=100");
        }
        return {};
    }

    std::string servedGoodWork()
    {
        ZipWriter().add("akutagawa_mikan.txt", workText()).write(m_served->path() / "good.zip");
        return m_served->url("good.zip");
    }

    // Fills the result grid as a list command would, marks every row and
    // gives the store command.
    static void storeAll(Window& window, const std::vector<MarkedWork>& works)
    {
        showInResultGrid(*window.form, works);
        window.choose("MenuItem9");
        const Watchdog watchdog("the store command", kReturnLimit);
        window.choose("MenuItem1");
    }

    // The lines of failed works, without the heading each run starts with.
    static QStringList listedLines(const Window& window)
    {
        QStringList lines;
        const auto* list = window.form->findChild<QListWidget*>("ListBox1");
        for (int i = 0; i < list->count(); ++i) {
            lines << list->item(i)->text();
        }
        lines.removeIf([](const QString& line) { return line.startsWith(QStringLiteral("■ ")); });
        return lines;
    }

    std::unique_ptr<ServedFolder> m_served;

private slots:
    void initTestCase()
    {
        // Times are shown as local time; the cases name them in UTC.
        qputenv("TZ", "UTC");
        tzset();
        qputenv("SSL_CERT_FILE", QByteArray::fromStdString(TestServer::instance().caFile().string()));
    }

    void init() { m_served = std::make_unique<ServedFolder>("bad-input"); }
    void cleanup() { m_served.reset(); }

    // ------------------------------------------------------------ the catalogue file

    void catalogueFileAtStartUp_data()
    {
        QTest::addColumn<int>("type"); // S_IFREG, S_IFDIR or S_IFIFO in the catalogue's place
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("caption"); // of the one message, empty for none
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("nameBox");
        QTest::addColumn<QString>("timeBox");
        QTest::addColumn<QString>("countBox");
        QTest::addColumn<QStringList>("titles"); // column 作品名 of every shown row

        const QString name = QString::fromLatin1(catalogueFileName());
        const QString time = "2024/05/06 7:08:09";
        const QString missing = "作家別作品一覧情報ファイルが存在しません。\r\n再取得してください・・・";
        // The catalogue grid's nine empty rows from the layout.
        const QStringList designRows(9, QString());
        const auto bytes = [](const std::string& text) { return QByteArray::fromStdString(text); };

        QTest::newRow("invalid UTF-8 in records")
            << S_IFREG
            << bytes(catalogueHeader() + recordLine("000001", "\xFF\xFE壊れた題名") +
                     recordLine("000002", "途中で切れ\xE3\x81") + recordLine("000003", "正しい題名"))
            << QString() << QString() << name << time << "3"
            << QStringList{"\uFFFD\uFFFD壊れた題名", "途中で切れ\uFFFD\uFFFD", "正しい題名"};
        QTest::newRow("NUL bytes") << S_IFREG
                                   << bytes(catalogueHeader() +
                                            recordLine("000001", std::string("題\0名", 7)) +
                                            std::string(40, '\0') + "\r\n" + recordLine("000002", "後の題名"))
                                   << QString() << QString() << name << time << "2"
                                   << QStringList{QString("題") + QChar(0) + QString("名"), "後の題名"};
        QTest::newRow("header only") << S_IFREG << bytes(catalogueHeader()) << QString() << QString() << name
                                     << time << "0" << QStringList();
        QTest::newRow("empty") << S_IFREG << QByteArray() << QString() << QString() << name << time << "0"
                               << QStringList();
        QTest::newRow("Shift_JIS edition")
            << S_IFREG << bytes(shiftJisCatalogue()) << "ヨミクラ" << QString::fromUtf8(kNotUtf8Message)
            << name << time << QString() << designRows;
        QTest::newRow("folder") << S_IFDIR << QByteArray() << "青空文庫" << missing << QString() << QString()
                                << QString() << designRows;
        QTest::newRow("FIFO") << S_IFIFO << QByteArray() << "青空文庫" << missing << QString() << QString()
                              << QString() << designRows;
    }

    void catalogueFileAtStartUp()
    {
        QFETCH(int, type);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, caption);
        QFETCH(QString, message);
        QFETCH(QString, nameBox);
        QFETCH(QString, timeBox);
        QFETCH(QString, countBox);
        QFETCH(QStringList, titles);

        Sandbox sandbox;
        const std::string content = bytes.toStdString();
        if (type == S_IFREG) {
            writeBytes(sandbox.catalogue(), content);
            setModified(sandbox.catalogue(), utcSeconds(2024y / 5 / 6, 7h + 8min + 9s));
        } else if (type == S_IFDIR) {
            fs::create_directory(sandbox.catalogue());
        } else {
            QVERIFY(::mkfifo(sandbox.catalogue().c_str(), 0644) == 0);
        }
        const Window window(sandbox, "start-up with the catalogue file in question");

        if (caption.isEmpty()) {
            QVERIFY(window.dialogs.messages.empty());
        } else {
            QCOMPARE(window.dialogs.messages.size(), std::size_t{1});
            QCOMPARE(window.dialogs.messages[0].caption, caption);
            QCOMPARE(window.dialogs.messages[0].text, message);
            QCOMPARE(window.dialogs.messages[0].icon, Dialogs::Icon::Error);
        }
        QCOMPARE(window.box("Edit1"), nameBox);
        QCOMPARE(window.box("Edit3"), timeBox);
        QCOMPARE(window.box("Edit5"), countBox);
        QCOMPARE(window.shownCatalogueColumn(2), titles);
        QCOMPARE(window.form->catalogueGrid().rowCount(), static_cast<int>(titles.size()) + 1);

        // Start-up went on to its end, and the catalogue is as it was.
        QVERIFY(fs::is_directory(sandbox.workFolder()));
        if (type == S_IFREG) {
            QCOMPARE(readBytes(sandbox.catalogue()), content);
        } else if (type == S_IFDIR) {
            QVERIFY(fs::is_directory(sandbox.catalogue()));
        } else {
            QVERIFY(isFifo(sandbox.catalogue()));
        }
    }

    // The file clock of the standard library ends in 2262; the file's time
    // does not.
    void aCatalogueDatedAfter2262ShowsItsNameAndTime()
    {
        Sandbox sandbox;
        writeBytes(sandbox.catalogue(), sampleCatalogue());
        setModified(sandbox.catalogue(), utcSeconds(2300y / 1 / 2, 3h + 4min + 5s));
        const Window window(sandbox);

        QVERIFY(window.dialogs.messages.empty());
        QCOMPARE(window.box("Edit1"), QString::fromLatin1(catalogueFileName()));
        QCOMPARE(window.box("Edit3"), QString("2300/01/02 3:04:05"));
        QCOMPARE(window.box("Edit5"), QString::number(kSampleWorks));
    }

    // ------------------------------------------------------------ the library folder's .hidden

    void aFifoAsTheHiddenListDoesNotHoldUpTheWindow()
    {
        Sandbox sandbox;
        writeBytes(sandbox.catalogue(), sampleCatalogue());
        fs::create_directories(sandbox.library());
        QVERIFY(::mkfifo(sandbox.hiddenList().c_str(), 0644) == 0);
        const Window window(sandbox, "start-up with a FIFO as .hidden");

        QVERIFY(window.dialogs.messages.empty());
        QCOMPARE(window.box("Edit5"), QString::number(kSampleWorks));
        QVERIFY(fs::is_directory(sandbox.workFolder()));
        QVERIFY(isFifo(sandbox.hiddenList()));
    }

    void aHiddenListLinkedToAFileElsewhereLeavesThatFileAlone()
    {
        Sandbox sandbox;
        writeBytes(sandbox.catalogue(), sampleCatalogue());
        fs::create_directories(sandbox.library());
        const fs::path elsewhere = sandbox.root() / "notes.txt";
        writeBytes(elsewhere, "a file of someone else's\n");
        fs::create_symlink(elsewhere, sandbox.hiddenList());
        const Window window(sandbox);

        QVERIFY(window.dialogs.messages.empty());
        QCOMPARE(readBytes(elsewhere), std::string("a file of someone else's\n"));
        QVERIFY(fs::is_symlink(sandbox.hiddenList()));
        QVERIFY(fs::is_directory(sandbox.workFolder()));
    }

    // The list is read no further than needed and never whole: start-up's
    // peak memory stays well below the list's size.
    void aHugeHiddenListIsAppendedToWithoutBeingReadWhole()
    {
        {
            // Fonts, pictures and the like are loaded by the first window of
            // the program; they are not the list's cost.
            Sandbox warmUp;
            writeBytes(warmUp.catalogue(), sampleCatalogue());
            const Window window(warmUp);
        }
        Sandbox sandbox;
        writeBytes(sandbox.catalogue(), sampleCatalogue());
        fs::create_directories(sandbox.library());
        std::string block;
        for (int line = 0; block.size() < 64 * 1024; ++line) {
            block += "other-entry-" + std::to_string(line) + "\n";
        }
        constexpr std::size_t kListBytes = 40'000'000;
        const std::size_t blocks = kListBytes / block.size() + 1;
        {
            std::ofstream list(sandbox.hiddenList(), std::ios::binary);
            for (std::size_t i = 0; i < blocks; ++i) {
                list << block;
            }
            QVERIFY(list.flush());
        }

        const std::size_t residentBefore = statusKiB("VmRSS:");
        QVERIFY2(resetPeakMemory(), "cannot reset the peak memory");
        {
            const Window window(sandbox, "start-up with a 40 MB .hidden");
            QVERIFY(window.dialogs.messages.empty());
            QVERIFY(fs::is_directory(sandbox.workFolder()));
        }
        const std::size_t peakKiB = statusKiB("VmHWM:");
        const std::size_t growthKiB = peakKiB - std::min(residentBefore, peakKiB);
        QVERIFY2(growthKiB * 1024 < kListBytes / 2,
                 qPrintable(QString("the peak grew by %1 KiB").arg(growthKiB)));

        // The list is kept byte for byte, with the work folder's name once
        // after it.
        QCOMPARE(fs::file_size(sandbox.hiddenList()), blocks * block.size() + 5);
        std::ifstream list(sandbox.hiddenList(), std::ios::binary);
        std::string read(block.size(), '\0');
        for (std::size_t i = 0; i < blocks; ++i) {
            QVERIFY(list.read(read.data(), static_cast<std::streamsize>(read.size())));
            QVERIFY2(read == block, qPrintable(QString("block %1 changed").arg(i)));
        }
        const std::string tail(std::istreambuf_iterator<char>(list), {});
        QCOMPARE(tail, std::string("temp\n"));
    }

    // 青空文庫 as a link to a library on another disk is followed, as the
    // reader meant it to be.
    void aLinkedLibraryStillGetsItsWorkFolder()
    {
        Sandbox sandbox;
        writeBytes(sandbox.catalogue(), sampleCatalogue());
        const fs::path otherDisk = sandbox.root() / "other-disk" / "library";
        fs::create_directories(otherDisk);
        fs::create_directory_symlink(otherDisk, sandbox.library());
        const Window window(sandbox);

        QVERIFY(window.dialogs.messages.empty());
        QVERIFY(fs::is_symlink(sandbox.library()));
        QVERIFY(fs::is_directory(otherDisk / "temp"));
        QCOMPARE(readBytes(otherDisk / ".hidden"), std::string("temp\n"));
    }

    // ------------------------------------------------------------ work archives and servers

    // The hand-made bomb is a sound archive: libzip inflates a small one to
    // its declared size and finds its CRC right.
    void theHandMadeBombInflatesAsItSays()
    {
        constexpr std::uint32_t kMegabytes = 3;
        const fs::path archive = m_served->path() / "small-bomb.zip";
        writeBytes(archive, deflatedArchive({zeroMember("zeros.txt", kMegabytes)}));
        int code = 0;
        const std::unique_ptr<zip_t, decltype(&zip_discard)> zip(zip_open(archive.c_str(), ZIP_RDONLY, &code),
                                                                 zip_discard);
        QVERIFY(zip);
        zip_stat_t stat;
        QVERIFY(zip_stat_index(zip.get(), 0, 0, &stat) == 0);
        QCOMPARE(stat.size, zip_uint64_t{kMegabytes} << 20);
        QVERIFY(stat.comp_size < 16 * 1024);
        const std::unique_ptr<zip_file_t, decltype(&zip_fclose)> member(zip_fopen_index(zip.get(), 0, 0),
                                                                        zip_fclose);
        QVERIFY(member);
        std::string chunk(256 * 1024, 'x');
        std::uint64_t inflated = 0;
        for (zip_int64_t got; (got = zip_fread(member.get(), chunk.data(), chunk.size())) != 0;) {
            QVERIFY2(got > 0, zip_file_strerror(member.get()));
            QVERIFY(chunk.find_first_not_of('\0') >= static_cast<std::size_t>(got));
            inflated += static_cast<std::uint64_t>(got);
        }
        QCOMPARE(inflated, stat.size);
    }

    void hostileWorkIsListedAndTheRunGoesOn_data()
    {
        QTest::addColumn<Hostile>("hostile");
        QTest::addColumn<QString>("prefix"); // of the listed line, empty when the work is stored
        const QString unpackFailed = "展開に失敗しました：";
        const QString downloadFailed = "ダウンロード失敗しました：";
        QTest::newRow("ZIP bomb") << Hostile::ZipBomb << unpackFailed;
        QTest::newRow("ZIP bomb hiding its size") << Hostile::ZipBombHidingItsSize << unpackFailed;
        QTest::newRow("10,000 members") << Hostile::TenThousandMembers << unpackFailed;
        QTest::newRow("member named ../../x") << Hostile::MemberLeadingOutside << QString();
        QTest::newRow("redirect loop") << Hostile::RedirectLoop << downloadFailed;
        QTest::newRow("redirect to file:///etc/passwd") << Hostile::RedirectToFile << downloadFailed;
        QTest::newRow("zeros over the size cap, announced") << Hostile::AnnouncedOverTheCap << downloadFailed;
        QTest::newRow("zeros over the size cap, chunked") << Hostile::ChunkedOverTheCap << downloadFailed;
        QTest::newRow("zeros sent slowly, short") << Hostile::SlowShortZeros << unpackFailed;
    }

    void hostileWorkIsListedAndTheRunGoesOn()
    {
        QFETCH(Hostile, hostile);
        QFETCH(QString, prefix);

        Sandbox sandbox;
        writeBytes(sandbox.catalogue(), sampleCatalogue());
        Window window(sandbox);
        const MarkedWork bad{1, "作者A", "題名", "", servedHostile(hostile)};
        const MarkedWork good{2, "作者B", "蜜柑", "", servedGoodWork()};
        storeAll(window, {bad, good});

        const bool stored = prefix.isEmpty();
        const QStringList expectedLines =
            stored ? QStringList()
                   : QStringList{prefix + QString::fromStdString(bad.author + "-" + bad.title + "-")};
        QCOMPARE(listedLines(window), expectedLines);
        QCOMPARE(window.dialogs.messages.back().icon,
                 stored ? Dialogs::Icon::Information : Dialogs::Icon::Error);

        // The work after it was stored all the same; the hostile work's
        // text only when the rest of its archive was sound. Nothing else was
        // written anywhere but the library's lock file and its record, and
        // the work folder is empty again.
        QCOMPARE(readBytes(sandbox.library() / "作者B" / "蜜柑.txt"), workText());
        QStringList expectedFiles = {"program/" + QString::fromLatin1(catalogueFileName()),
                                     "program/青空文庫/.hidden", "program/青空文庫/.lock",
                                     "program/青空文庫/.yomikura.sqlite3", "program/青空文庫/作者B/蜜柑.txt"};
        if (stored) {
            QCOMPARE(readBytes(sandbox.library() / "作者A" / "題名.txt"), workText());
            expectedFiles << "program/青空文庫/作者A/題名.txt";
        }
        expectedFiles.sort();
        QCOMPARE(sandbox.nonFolders(), expectedFiles);
        QVERIFY(fs::is_empty(sandbox.workFolder()));
    }
};

QTEST_MAIN(BadInputTest)
#include "BadInputTest.moc"
