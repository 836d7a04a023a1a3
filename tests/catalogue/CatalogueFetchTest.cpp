/*
 * Tests fetchCatalogue against a FakeTransport that answers a given address with a canned body,
 * mostly a zip archive built with ZipWriter. Each test gets its own root folder holding a program
 * folder, which starts with an old catalogue file, and a scratch folder for building archives;
 * TearDown removes the root. The checks cover replacing the catalogue and handing it back loaded
 * into a StringGrid, and a table of bad answers that must keep the old file. They also cover
 * archive members that must not reach the program folder, clearing a staging folder left by a
 * killed fetch, waiting on another copy's folder lock, and reading the server setting.
 */
#include "catalogue/CatalogueFetch.h"

#include "../library/FakeTransport.h"
#include "../support/ZipWriter.h"
#include "base/FileLock.h"
#include "catalogue/CatalogueColumns.h"
#include "grid/StringGrid.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <unistd.h>

using namespace yomikura;

namespace {

namespace fs = std::filesystem;

// Loadable records of the fixture slice: 32 records, of which three have no
// archive address and one an http:// address.
constexpr int kSliceRecords = 28;

std::string readFile(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const fs::path& file, std::string_view bytes)
{
    std::ofstream(file, std::ios::binary) << bytes;
}

// ZipWriter writes to a file, so the archive is built in scratch, read back as bytes and deleted,
// which leaves scratch empty for the next call.
std::string zipOf(const ZipWriter& writer, const fs::path& scratch)
{
    const fs::path archive = scratch / "made.zip";
    writer.write(archive);
    std::string bytes = readFile(archive);
    fs::remove(archive);
    return bytes;
}

class CatalogueFetchTest : public ::testing::Test
{
protected:
    static constexpr std::string_view kServer = "https://127.0.0.1:9";

    void SetUp() override
    {
        // remove_all runs before the folders are created, so files left by an earlier run that was
        // killed cannot change the result.
        m_root =
            fs::temp_directory_path() / ("yomikura-fetch-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_root);
        fs::create_directories(program());
        fs::create_directories(scratch());
        writeFile(catalogueFile(), kOldCatalogue);
    }
    void TearDown() override { fs::remove_all(m_root); }

    fs::path program() const { return m_root / "program"; }
    fs::path scratch() const { return m_root / "scratch"; }
    fs::path catalogueFile() const { return program() / kCatalogueFileName; }

    static std::string realCatalogue()
    {
        return readFile(fs::path(YOMIKURA_FIXTURES) / "catalogue_slice.csv");
    }

    void serve(std::string body)
    {
        // The body is stored under catalogueAddress(kServer), so the fetch only finds it if it
        // asks for that exact address.
        m_transport.responses[catalogueAddress(kServer)] = FakeResponse{std::move(body)};
    }

    CatalogueFetchResult fetch()
    {
        // The grid is given every catalogue column, with the captions already in row 0.
        StringGrid header(kCatalogueColumnCount);
        writeCaptions(header);
        return fetchCatalogue(m_transport, kServer, program(), header);
    }

    // Nothing of a fetch stays in the program folder but the catalogue file.
    void expectOnlyTheCatalogueFileLeft() const
    {
        // Any archive, staging folder or other unpacked member left behind fails here.
        for (const fs::directory_entry& entry : fs::directory_iterator(program()))
            EXPECT_EQ(entry.path().filename(), fs::path(kCatalogueFileName)) << entry.path();
    }

    static constexpr std::string_view kOldCatalogue = "old catalogue\n";
    FakeTransport m_transport;
    fs::path m_root;
};

TEST_F(CatalogueFetchTest, ANewCatalogueReplacesTheFileAndComesBackLoaded)
{
    serve(zipOf(ZipWriter().add(std::string(kCatalogueFileName), realCatalogue()), scratch()));
    const CatalogueFetchResult result = fetch();

    // An ASSERT, because the lines below dereference result.catalogue.
    ASSERT_EQ(result.status, CatalogueFetchStatus::Fetched) << result.detail;
    EXPECT_EQ(readFile(catalogueFile()), realCatalogue());
    EXPECT_EQ(result.load.count, kSliceRecords);
    ASSERT_TRUE(result.catalogue.has_value());
    // The row count includes the caption row, so it is the record count plus one.
    EXPECT_EQ(result.catalogue->rowCount(), kSliceRecords + 1);
    EXPECT_EQ(result.catalogue->cell(CatalogueColumn::Author, 0), "作者名");
    EXPECT_EQ(result.catalogue->cell(CatalogueColumn::No, 1), "060229");
    expectOnlyTheCatalogueFileLeft();

    // Exactly one request goes out, to the zip address under the server.
    ASSERT_EQ(m_transport.requests.size(), 1u);
    EXPECT_EQ(m_transport.requests[0].url,
              "https://127.0.0.1:9/index_pages/list_person_all_extended_utf8.zip");
}

// One answer the server may give, and the status the fetch must report for it.
struct BadAnswer
{
    const char* name;
    CatalogueFetchStatus status;
    // Builds the body; empty name means the address cannot be reached.
    std::string (*body)(const fs::path& scratch);
    // When false, nothing is served, so the fake transport has no response for the address.
    bool reachable = true;
};

// Each case must fail before the old catalogue is touched: no answer, an HTML page with status
// 200, half an archive, an archive without the catalogue at its top level, and a catalogue with
// only a header or with no bytes at all.
const BadAnswer kBadAnswers[] = {
    {"Unreachable", CatalogueFetchStatus::DownloadFailed, [](const fs::path&) { return std::string(); },
     false},
    {"HtmlWithStatus200", CatalogueFetchStatus::NotAnArchive,
     [](const fs::path&) { return std::string("<!DOCTYPE html><html><body>メンテナンス中</body></html>"); }},
    {"TruncatedArchive", CatalogueFetchStatus::NotAnArchive,
     [](const fs::path& scratch) {
         const std::string whole =
             zipOf(ZipWriter().add(std::string(kCatalogueFileName), std::string(100000, 'x')), scratch);
         // Cutting the archive in half drops the central directory at the end of a zip, so it no
         // longer reads as an archive.
         return whole.substr(0, whole.size() / 2);
     }},
    {"ArchiveWithoutTheCatalogue", CatalogueFetchStatus::NoCatalogueFile,
     [](const fs::path& scratch) { return zipOf(ZipWriter().add("readme.txt", "nothing here"), scratch); }},
    {"CatalogueInASubfolder", CatalogueFetchStatus::NoCatalogueFile,
     [](const fs::path& scratch) {
         return zipOf(ZipWriter().add("sub/" + std::string(kCatalogueFileName), "a,b\n"), scratch);
     }},
    {"HeaderOnly", CatalogueFetchStatus::NoRecords,
     [](const fs::path& scratch) {
         return zipOf(ZipWriter().add(std::string(kCatalogueFileName), "作品ID,作品名\r\n"), scratch);
     }},
    {"EmptyCatalogueFile", CatalogueFetchStatus::NoRecords,
     [](const fs::path& scratch) {
         return zipOf(ZipWriter().add(std::string(kCatalogueFileName), ""), scratch);
     }},
};

class CatalogueFetchFailure
    : public CatalogueFetchTest
    , public ::testing::WithParamInterface<BadAnswer>
{
};

TEST_P(CatalogueFetchFailure, KeepsTheOldCatalogueAndLeavesNothingBehind)
{
    const BadAnswer& answer = GetParam();
    if (answer.reachable)
        serve(answer.body(scratch()));
    const CatalogueFetchResult result = fetch();

    EXPECT_EQ(result.status, answer.status) << result.detail;
    // No grid comes back on failure, so the caller keeps the one it has.
    EXPECT_FALSE(result.catalogue.has_value());
    EXPECT_EQ(readFile(catalogueFile()), std::string(kOldCatalogue));
    expectOnlyTheCatalogueFileLeft();
}

INSTANTIATE_TEST_SUITE_P(BadAnswers, CatalogueFetchFailure, ::testing::ValuesIn(kBadAnswers),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CatalogueFetchTest, OtherMembersNeverReachTheProgramFolder)
{
    // Besides the catalogue, the archive holds a member named like the program and one whose path
    // climbs out with ..; the fetch must succeed while neither member reaches the program folder
    // or the root above it.
    serve(zipOf(ZipWriter()
                    .add(std::string(kCatalogueFileName), realCatalogue())
                    .add("yomikura", "a program of someone else's")
                    .add("../outside.txt", "escaped"),
                scratch()));
    ASSERT_EQ(fetch().status, CatalogueFetchStatus::Fetched);
    expectOnlyTheCatalogueFileLeft();
    EXPECT_FALSE(fs::exists(m_root / "outside.txt"));
}

TEST_F(CatalogueFetchTest, AStagingFolderLeftByAKilledFetchIsCleared)
{
    // Sets up what a fetch killed part-way through leaves: a partial archive and a partial
    // unpacked catalogue in the staging folder.
    const fs::path leftover = program() / kStagingFolderName;
    fs::create_directories(leftover / "unpacked");
    writeFile(leftover / "list_person_all_extended_utf8.zip", "half an archive");
    writeFile(leftover / "unpacked" / std::string(kCatalogueFileName), "half a catalogue");

    // Even a fetch that then fails clears the leftover staging folder first.
    serve("<html></html>");
    EXPECT_EQ(fetch().status, CatalogueFetchStatus::NotAnArchive);
    EXPECT_FALSE(fs::exists(leftover));
    EXPECT_EQ(readFile(catalogueFile()), std::string(kOldCatalogue));
}

// Another copy of the program is fetching: this fetch waits, then fetches
// once the other has ended. The lock is released from the waiting fetch's
// own progress report, so the test waits on that event, not the clock.
TEST_F(CatalogueFetchTest, AFetchWaitsForAnotherCopysFetchToEnd)
{
    serve(zipOf(ZipWriter().add(std::string(kCatalogueFileName), realCatalogue()), scratch()));
    bool heldByAnother = false;
    // This lock on the program folder is the one another running copy would hold while it fetches.
    std::optional<FileLock> otherCopy = FileLock::tryAcquireFolder(program(), &heldByAnother);
    ASSERT_TRUE(otherCopy);
    // Starts at 1 so the check below fails unless the waiting report ran and saw no requests yet.
    std::size_t requestsWhileWaiting = 1;
    int waitingReports = 0;

    StringGrid header(kCatalogueColumnCount);
    writeCaptions(header);
    const CatalogueFetchResult result = fetchCatalogue(
        m_transport, kServer, program(), header, [&](std::uint64_t received, std::optional<std::uint64_t>) {
            // A report with nothing received while the lock is still held is the waiting report.
            // Resetting otherCopy releases the lock so the fetch can go on, and later reports skip
            // this branch because otherCopy is then empty.
            if (otherCopy && received == 0) {
                ++waitingReports;
                requestsWhileWaiting = m_transport.requests.size();
                otherCopy.reset();
            }
            return true;
        });

    // The wait produced exactly one report, and no request had gone out by the time the lock was
    // released.
    EXPECT_EQ(waitingReports, 1);
    EXPECT_EQ(requestsWhileWaiting, 0u);
    EXPECT_EQ(result.status, CatalogueFetchStatus::Fetched) << result.detail;
    EXPECT_EQ(readFile(catalogueFile()), realCatalogue());
}

TEST_F(CatalogueFetchTest, AWaitCancelledByItsProgressRequestsNothing)
{
    serve(zipOf(ZipWriter().add(std::string(kCatalogueFileName), realCatalogue()), scratch()));
    bool heldByAnother = false;
    const std::optional<FileLock> otherCopy = FileLock::tryAcquireFolder(program(), &heldByAnother);
    ASSERT_TRUE(otherCopy);

    StringGrid header(kCatalogueColumnCount);
    writeCaptions(header);
    // A callback that returns false cancels the wait; the fetch reports DownloadFailed without
    // sending any request.
    const CatalogueFetchResult result =
        fetchCatalogue(m_transport, kServer, program(), header,
                       [](std::uint64_t, std::optional<std::uint64_t>) { return false; });

    EXPECT_EQ(result.status, CatalogueFetchStatus::DownloadFailed);
    EXPECT_TRUE(m_transport.requests.empty());
    EXPECT_EQ(readFile(catalogueFile()), std::string(kOldCatalogue));
}

TEST_F(CatalogueFetchTest, StartUpClearsAKilledFetchsStagingFolderButNotAnotherCopysOrALinksTarget)
{
    const fs::path staging = program() / kStagingFolderName;
    fs::create_directories(staging / "unpacked");
    writeFile(staging / "unpacked" / std::string(kCatalogueFileName), "half a catalogue");
    {
        bool heldByAnother = false;
        const std::optional<FileLock> otherCopy = FileLock::tryAcquireFolder(program(), &heldByAnother);
        ASSERT_TRUE(otherCopy);
        // While another copy holds the lock, start-up clearing returns false and keeps the staging
        // folder, because that copy may be using it.
        EXPECT_FALSE(clearCatalogueLeftovers(program()));
        EXPECT_TRUE(fs::exists(staging / "unpacked" / std::string(kCatalogueFileName)));
    }

    // Once the lock is released, the same call clears the staging folder and returns true.
    EXPECT_TRUE(clearCatalogueLeftovers(program()));
    EXPECT_FALSE(fs::exists(staging));

    fs::create_directories(scratch() / "reader");
    writeFile(scratch() / "reader" / "notes.txt", "a reader's notes");
    // Puts a link at the staging name that points to a folder outside; clearing must remove only
    // the link and never the files in its target.
    fs::create_directory_symlink(scratch() / "reader", staging);
    EXPECT_TRUE(clearCatalogueLeftovers(program()));
    // symlink_status looks at the link itself without following it, so a link left in place would
    // be caught even if it dangles.
    EXPECT_FALSE(fs::exists(fs::symlink_status(staging)));
    EXPECT_EQ(readFile(scratch() / "reader" / "notes.txt"), "a reader's notes");
    expectOnlyTheCatalogueFileLeft();
}

TEST_F(CatalogueFetchTest, TwoFetchesInARowLeaveNoArchiveBehind)
{
    serve(zipOf(ZipWriter().add(std::string(kCatalogueFileName), realCatalogue()), scratch()));
    ASSERT_EQ(fetch().status, CatalogueFetchStatus::Fetched);
    // A second fetch replaces the first one's catalogue, and no archive from either fetch is left
    // behind.
    ASSERT_EQ(fetch().status, CatalogueFetchStatus::Fetched);
    EXPECT_EQ(readFile(catalogueFile()), realCatalogue());
    expectOnlyTheCatalogueFileLeft();
}

TEST_F(CatalogueFetchTest, AFirstFetchWithoutAnyCatalogueCreatesIt)
{
    // With no catalogue file at all, a fetch must create one.
    fs::remove(catalogueFile());
    serve(zipOf(ZipWriter().add(std::string(kCatalogueFileName), realCatalogue()), scratch()));
    ASSERT_EQ(fetch().status, CatalogueFetchStatus::Fetched);
    EXPECT_EQ(readFile(catalogueFile()), realCatalogue());
}

TEST_F(CatalogueFetchTest, WithoutTlsNothingIsRequested)
{
    // Without TLS the fetch stops before any request and the old file stays.
    m_transport.tls = false;
    EXPECT_EQ(fetch().status, CatalogueFetchStatus::TlsUnavailable);
    EXPECT_TRUE(m_transport.requests.empty());
    EXPECT_EQ(readFile(catalogueFile()), std::string(kOldCatalogue));
}

struct ServerSetting
{
    const char* setting;
    const char* server;
};

class CatalogueServerSetting : public ::testing::TestWithParam<ServerSetting>
{
};

TEST_P(CatalogueServerSetting, GivesSchemeHostAndPortOrTheDefault)
{
    EXPECT_EQ(catalogueServer(GetParam().setting), GetParam().server);
}

// Only an http or https scheme with a host and an optional port is kept, with a trailing slash
// dropped. Null, empty, other schemes, a path, user info, a missing host and a missing scheme all
// fall back to the default server.
INSTANTIATE_TEST_SUITE_P(Settings, CatalogueServerSetting,
                         ::testing::Values(ServerSetting{nullptr, "https://www.aozora.gr.jp"},
                                           ServerSetting{"", "https://www.aozora.gr.jp"},
                                           ServerSetting{"https://127.0.0.1:8443", "https://127.0.0.1:8443"},
                                           ServerSetting{"http://localhost:8080/", "http://localhost:8080"},
                                           ServerSetting{"https://mirror.example", "https://mirror.example"},
                                           ServerSetting{"ftp://mirror.example", "https://www.aozora.gr.jp"},
                                           ServerSetting{"file:///etc", "https://www.aozora.gr.jp"},
                                           ServerSetting{"https://host/path", "https://www.aozora.gr.jp"},
                                           ServerSetting{"https://user@host", "https://www.aozora.gr.jp"},
                                           ServerSetting{"https://", "https://www.aozora.gr.jp"},
                                           ServerSetting{"www.aozora.gr.jp", "https://www.aozora.gr.jp"}));

} // namespace
