/*
 * Drives WorkDownloader through a fake transport and a temporary library from LibraryFixture. Each
 * test serves a zip or a raw body for a URL, runs the download step, then unpacks into a filing
 * target under an author folder. It then checks the DownloadResult code and outcome, the filed
 * text, and that the work folder and the area outside the library are left empty. Parameterised
 * groups cover archive layouts, bodies that are not archives, transfer failures and destinations
 * that cannot take the file. Other tests remove or replace the work folder or the library to check
 * that the folder is made again, or that the run fails as UnpackFailed.
 */
#include "library/WorkDownloader.h"

#include "LibraryFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

using namespace yomikura;

namespace {

namespace fs = std::filesystem;

// The address the fake transport is primed with through serve.
const std::string kUrl = "https://www.aozora.gr.jp/cards/000879/files/43017_ruby_17298.zip";
const std::string kFileName = "蜜柑.txt";

class WorkDownloaderTest : public LibraryFixture
{
protected:
    // The author folder is made up front so unpack only has to file into it; tests that break it
    // remove or replace it first.
    WorkDownloaderTest() { fs::create_directories(destination()); }

    fs::path destination() const { return library() / "芥川竜之介"; }
    fs::path storedFile() const { return destination() / kFileName; }

    // The store run's two steps for one work: the download, then the
    // unpacking and filing.
    DownloadResult download(const std::string& url = kUrl, const std::string& fileName = kFileName,
                            const TransferProgress& progress = {})
    {
        // A failed transfer returns its own result here, so unpack never runs and nothing is
        // filed.
        ArchiveDownload got = URL_ZIP_Down(transport, url, progress);
        if (got.failure)
            return *got.failure;
        // A fresh LibraryFolder and downloader on each call; one test further down instead reuses
        // one downloader across several works.
        const LibraryFolder library(program());
        WorkDownloader downloader(library);
        // The target is relative to the library: the author folder, then the given file name.
        return downloader.unpack(got.archive, FilingTarget{fs::path("芥川竜之介") / fileName});
    }

    // The archive served for kUrl.
    void serve(const Members& members) { transport.responses[kUrl] = FakeResponse{zipOf(members)}; }
};

TEST_F(WorkDownloaderTest, StoresTheTextByteForByteAndLeavesNothingBehind)
{
    serve({{"mikan.txt", mikan()}});

    const DownloadResult result = download();

    // The code and the outcome are checked separately, because later tests pair "OK" with failing
    // outcomes.
    EXPECT_EQ(result.code, "OK");
    EXPECT_EQ(result.outcome, StoreOutcome::Stored) << result.detail;
    EXPECT_EQ(contents(storedFile()), mikan());
    // The work folder must be empty after success, so neither the archive nor any unpacked member
    // may remain there.
    EXPECT_EQ(leftInWorkFolder(), std::vector<std::string>{});
}

TEST_F(WorkDownloaderTest, RequestsTheAddressIntoMemoryWithTheUsualLimits)
{
    serve({{"mikan.txt", mikan()}});
    download();

    ASSERT_EQ(transport.requests.size(), 1u);
    const TransferRequest& request = transport.requests[0];
    EXPECT_EQ(request.url, kUrl);
    // An empty target path, which the test name reads as keeping the body in memory rather than
    // writing it to a file.
    EXPECT_EQ(request.target, fs::path());
    EXPECT_EQ(request.stallLimit, TransferRequest::kDefaultStallLimit);
    EXPECT_EQ(request.sizeCap, TransferRequest::kDefaultSizeCap);
}

struct Layout
{
    const char* name;
    LibraryFixture::Members members;
    std::string stored; // what the stored file holds
};

void PrintTo(const Layout& layout, std::ostream* os)
{
    *os << layout.name;
}

class ArchiveLayout
    : public WorkDownloaderTest
    , public testing::WithParamInterface<Layout>
{
};

TEST_P(ArchiveLayout, StoresTheTextAndLeavesTheWorkFolderEmpty)
{
    const Layout layout = GetParam();
    serve(layout.members);

    const DownloadResult result = download();

    EXPECT_EQ(result.outcome, StoreOutcome::Stored) << result.detail;
    EXPECT_EQ(contents(storedFile()), layout.stored);
    EXPECT_EQ(leftInWorkFolder(), std::vector<std::string>{});
    // The author folder holds only the filed text, so pictures and other members never reach it.
    EXPECT_EQ(std::vector<fs::path>(fs::directory_iterator(destination()), {}),
              std::vector<fs::path>{storedFile()});
    EXPECT_EQ(filesOutsideLibrary(), std::vector<std::string>{});
    // The library holds just the fixture's .hidden entry, the work folder and the author folder;
    // nothing is unpacked beside them.
    EXPECT_EQ(std::set<fs::path>(fs::directory_iterator(library()), {}),
              (std::set<fs::path>{library() / ".hidden", workFolder(), destination()}));
}

// The text chosen is a .txt member in any letter case: the first by name at the top level, or else
// the first by name inside a folder. Members named with ../ are not written outside the work
// folder, and a member named temp.zip is not confused with the download.
INSTANTIATE_TEST_SUITE_P(
    Archives, ArchiveLayout,
    testing::Values(
        Layout{
            "PictureNamedBeforeTheText", {{"a_fig.png", "\x89PNG picture"}, {"mikan.txt", "text"}}, "text"},
        Layout{"TextInCapitals", {{"a_fig.png", "\x89PNG"}, {"MIKAN.TXT", "capital text"}}, "capital text"},
        Layout{"TwoTextsTheFirstByName", {{"b.txt", "second"}, {"a.txt", "first"}}, "first"},
        Layout{"FolderOfPictures",
               {{"mikan.txt", "text"}, {"挿絵/", ""}, {"挿絵/fig1.png", "p1"}, {"挿絵/下/fig2.png", "p2"}},
               "text"},
        Layout{"TextBesideAMemberNamedLikeTheDownload",
               {{"temp.zip", "not the download"}, {"w.txt", "text"}},
               "text"},
        Layout{"MembersLeadingOutOfTheWorkFolder",
               {{"../evil.txt", "evil"}, {"../../evil.txt", "evil"}, {"w.txt", "text"}},
               "text"},
        Layout{"TextOnlyInAFolder", {{"作品/", ""}, {"作品/b.txt", "b"}, {"作品/a.txt", "a"}}, "a"},
        Layout{"TextAtTheTopBeforeOneInAFolder", {{"a/a.txt", "inner"}, {"z.txt", "top"}}, "top"}),
    [](const testing::TestParamInfo<Layout>& info) { return std::string(info.param.name); });

TEST_F(WorkDownloaderTest, AWorkStoredBeforeStaysByteForByte)
{
    // A text already at the destination, ending in CRLF, must survive byte for byte, and the
    // outcome is AlreadyStored rather than an overwrite.
    std::ofstream(storedFile(), std::ios::binary) << "stored before\r\n";
    serve({{"mikan.txt", mikan()}});

    const DownloadResult result = download();

    EXPECT_EQ(result.code, "OK");
    EXPECT_EQ(result.outcome, StoreOutcome::AlreadyStored) << result.detail;
    EXPECT_EQ(contents(storedFile()), "stored before\r\n");
    EXPECT_EQ(leftInWorkFolder(), std::vector<std::string>{});
}

TEST_F(WorkDownloaderTest, LeftoversOfAnEarlierRunAreNotTakenForTheWork)
{
    // Leftovers in the work folder from an earlier run must be cleared and not picked as the text.
    std::ofstream(workFolder() / "0_leftover.txt") << "left by a run that was killed";
    fs::create_directories(workFolder() / "old");
    serve({{"mikan.txt", mikan()}});

    EXPECT_EQ(download().outcome, StoreOutcome::Stored);
    EXPECT_EQ(contents(storedFile()), mikan());
    EXPECT_EQ(leftInWorkFolder(), std::vector<std::string>{});
}

TEST_F(WorkDownloaderTest, TlsUnavailableRequestsNothing)
{
    // With TLS unavailable, the run must fail with code "10" before any request reaches the
    // transport.
    transport.tls = false;
    serve({{"mikan.txt", mikan()}});

    const DownloadResult result = download();

    EXPECT_EQ(result.code, "10");
    EXPECT_EQ(result.outcome, StoreOutcome::TlsFailed);
    EXPECT_TRUE(transport.requests.empty());
    EXPECT_FALSE(fs::exists(storedFile()));
}

struct Unpackable
{
    const char* name;
    std::string body;
};

void PrintTo(const Unpackable& u, std::ostream* os)
{
    *os << u.name;
}

class NotAnArchive
    : public WorkDownloaderTest
    , public testing::WithParamInterface<Unpackable>
{
};

TEST_P(NotAnArchive, IsAnUnpackFailureAndLeavesNothingBehind)
{
    // The body is served as it is, not wrapped in a zip.
    transport.responses[kUrl] = FakeResponse{GetParam().body};

    const DownloadResult result = download();

    EXPECT_EQ(result.outcome, StoreOutcome::UnpackFailed);
    // A non-empty detail carries the reason for the failure.
    EXPECT_FALSE(result.detail.empty());
    EXPECT_FALSE(fs::exists(storedFile()));
    EXPECT_EQ(leftInWorkFolder(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, NotAnArchive,
    testing::Values(Unpackable{"HtmlPage", "<!DOCTYPE html><html><body>メンテナンス中</body></html>"},
                    Unpackable{"EmptyBody", ""}),
    [](const testing::TestParamInfo<Unpackable>& info) { return std::string(info.param.name); });

TEST_F(WorkDownloaderTest, DamagedArchiveIsAnUnpackFailure)
{
    // The archive is built in the program folder, damaged, read back as the response body, and
    // then removed before the run.
    const fs::path made = program() / "damaged.zip";
    ZipWriter().add("mikan.txt", mikan()).write(made);
    ZipPatcher(made).damageData("mikan.txt").save();
    transport.responses[kUrl] = FakeResponse{contents(made)};
    fs::remove(made);

    EXPECT_EQ(download().outcome, StoreOutcome::UnpackFailed);
    EXPECT_FALSE(fs::exists(storedFile()));
    EXPECT_EQ(leftInWorkFolder(), std::vector<std::string>{});
}

// Only a text is a work's text: an archive of pictures alone was once filed
// as the work and reported stored.
TEST_F(WorkDownloaderTest, AnArchiveWithoutATextStoresNothing)
{
    // An empty archive, a picture alone, and a folder of pictures beside a non-.txt file: each
    // must fail to unpack.
    for (const Members& members : {Members{}, Members{{"fig.png", "\x89PNG"}},
                                   Members{{"作品/", ""}, {"作品/fig.png", "\x89PNG"}, {"readme.md", "x"}}}) {
        serve(members);
        const DownloadResult result = download();
        // members.size() tells which of the three archives failed.
        EXPECT_EQ(result.outcome, StoreOutcome::UnpackFailed) << members.size();
        EXPECT_FALSE(fs::exists(storedFile()));
        EXPECT_EQ(leftInWorkFolder(), std::vector<std::string>{});
    }
}

struct Failure
{
    const char* name;
    TransferStatus status;
    long httpCode;
};

void PrintTo(const Failure& f, std::ostream* os)
{
    *os << f.name;
}

class FailedTransfer
    : public WorkDownloaderTest
    , public testing::WithParamInterface<Failure>
{
};

TEST_P(FailedTransfer, IsADownloadFailureAndThePartialArchiveGoes)
{
    const Failure f = GetParam();
    // Half an archive arrives before the failure.
    const std::string archive = zipOf({{"mikan.txt", mikan()}});
    // Half the archive arrives with the failing status, so a partial body exists, yet it must be
    // neither filed nor left behind.
    transport.responses[kUrl] = FakeResponse{archive.substr(0, archive.size() / 2), f.status, f.httpCode};

    const DownloadResult result = download();

    // Every status in the list must give the same code and outcome.
    EXPECT_EQ(result.code, "20");
    EXPECT_EQ(result.outcome, StoreOutcome::DownloadFailed);
    EXPECT_FALSE(result.detail.empty());
    EXPECT_FALSE(fs::exists(storedFile()));
    EXPECT_EQ(leftInWorkFolder(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Statuses, FailedTransfer,
                         testing::Values(Failure{"NotFound", TransferStatus::HttpStatus, 404},
                                         Failure{"ConnectFailed", TransferStatus::ConnectFailed, 0},
                                         Failure{"CertificateRefused", TransferStatus::TlsFailed, 0},
                                         Failure{"Stalled", TransferStatus::Stalled, 200},
                                         Failure{"TooLarge", TransferStatus::TooLarge, 200},
                                         Failure{"Broken", TransferStatus::Broken, 200},
                                         Failure{"TooManyRedirects", TransferStatus::TooManyRedirects, 301},
                                         Failure{"SchemeRefused", TransferStatus::SchemeRefused, 302}),
                         [](const testing::TestParamInfo<Failure>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(WorkDownloaderTest, UnknownHostIsADownloadFailure)
{
    // No response is primed for this address; the test expects a download failure and an empty
    // work folder.
    EXPECT_EQ(download("https://nowhere.invalid/x.zip").outcome, StoreOutcome::DownloadFailed);
    EXPECT_EQ(leftInWorkFolder(), std::vector<std::string>{});
}

TEST_F(WorkDownloaderTest, AMissingWorkFolderIsMadeAgain)
{
    fs::remove_all(workFolder());
    serve({{"mikan.txt", mikan()}});

    const DownloadResult result = download();

    EXPECT_EQ(result.code, "OK");
    EXPECT_EQ(result.outcome, StoreOutcome::Stored) << result.detail;
    EXPECT_EQ(contents(storedFile()), mikan());
    EXPECT_EQ(leftInWorkFolder(), std::vector<std::string>{});
}

// One downloader files a whole run through the work folder it opened; a
// folder removed or replaced between two works is made again for the next.
TEST_F(WorkDownloaderTest, AWorkFolderRemovedBetweenWorksIsMadeAgainForTheNext)
{
    // One folder and one downloader for all three works, as in a run that files many works.
    const LibraryFolder folder(program());
    WorkDownloader downloader(folder);
    const std::string archive = zipOf({{"mikan.txt", mikan()}});
    ASSERT_EQ(downloader.unpack(archive, FilingTarget{fs::path("芥川竜之介") / "一.txt"}).outcome,
              StoreOutcome::Stored);

    // First the work folder simply goes; then a plain file takes its place.
    const std::vector<std::function<void()>> removals = {
        [this] { fs::remove_all(workFolder()); },
        [this] {
            fs::remove_all(workFolder());
            std::ofstream(workFolder()) << "a file where the work folder goes";
        },
    };
    // Works after the first (一.txt) are named 2.txt and 3.txt, so each filed text can be checked
    // on its own.
    int work = 2;
    for (const auto& remove : removals) {
        remove();
        const std::string name = std::to_string(work++) + ".txt";
        const DownloadResult result = downloader.unpack(archive, FilingTarget{fs::path("芥川竜之介") / name});
        EXPECT_EQ(result.outcome, StoreOutcome::Stored) << result.detail;
        EXPECT_EQ(contents(destination() / name), mikan());
        // symlink_status is used so that a link to a folder would not pass: the work folder must
        // be a real directory.
        EXPECT_TRUE(fs::is_directory(fs::symlink_status(workFolder())));
        EXPECT_EQ(leftInWorkFolder(), std::vector<std::string>{});
    }
}

// The work folder is the program's own: anything but a folder in its place
// gives way to one.
TEST_F(WorkDownloaderTest, AFileInPlaceOfTheWorkFolderGivesWayToAFolder)
{
    fs::remove_all(workFolder());
    // A regular file where the work folder belongs; the run must replace it with a directory and
    // still file the text.
    std::ofstream(workFolder()) << "a file where the work folder goes";
    serve({{"mikan.txt", mikan()}});

    const DownloadResult result = download();

    EXPECT_EQ(result.outcome, StoreOutcome::Stored) << result.detail;
    EXPECT_EQ(contents(storedFile()), mikan());
    EXPECT_TRUE(fs::is_directory(fs::symlink_status(workFolder())));
    EXPECT_EQ(leftInWorkFolder(), std::vector<std::string>{});
}

TEST_F(WorkDownloaderTest, AWorkFolderThatCannotBeMadeIsAnUnpackFailure)
{
    // With a file where the library goes, no work folder can be made under it. The transfer itself
    // succeeds, so the code is "OK" but the outcome is UnpackFailed.
    fs::remove_all(library());
    std::ofstream(library()) << "a file where the library goes";
    serve({{"mikan.txt", mikan()}});

    const DownloadResult result = download();

    EXPECT_EQ(result.code, "OK");
    EXPECT_EQ(result.outcome, StoreOutcome::UnpackFailed);
    EXPECT_FALSE(result.detail.empty());
    EXPECT_FALSE(fs::exists(storedFile()));
}

TEST_F(WorkDownloaderTest, CancelledTransferIsCancelled)
{
    transport.responses[kUrl] = FakeResponse{zipOf({{"mikan.txt", mikan()}}), TransferStatus::Ok, 200, 4};
    int calls = 0;

    // The callback returns true on its first call and false on its second, so the transfer is
    // stopped at the second progress report.
    const DownloadResult result = download(kUrl, kFileName, [&calls](auto, auto) { return ++calls < 2; });

    EXPECT_EQ(result.code, "20");
    EXPECT_EQ(result.outcome, StoreOutcome::Cancelled);
    // The fake transport records one cancellation made through the progress callback.
    EXPECT_EQ(transport.cancelledByProgress, 1);
    EXPECT_FALSE(fs::exists(storedFile()));
    EXPECT_EQ(leftInWorkFolder(), std::vector<std::string>{});
}

struct BadPlace
{
    const char* name;
    // prepare breaks the destination before the run; fileName lets a case ask for a name the
    // filesystem cannot take.
    void (*prepare)(const fs::path& destination, const fs::path& storedFile);
    std::string fileName;
};

void PrintTo(const BadPlace& b, std::ostream* os)
{
    *os << b.name;
}

class MoveFailure
    : public WorkDownloaderTest
    , public testing::WithParamInterface<BadPlace>
{
};

TEST_P(MoveFailure, IsAFailureNotASuccess)
{
    const BadPlace bad = GetParam();
    bad.prepare(destination(), storedFile());
    serve({{"mikan.txt", mikan()}});

    const DownloadResult result = download(kUrl, bad.fileName);

    EXPECT_EQ(result.code, "OK");
    EXPECT_EQ(result.outcome, StoreOutcome::MoveFailed);
    EXPECT_FALSE(result.detail.empty());
    // is_regular_file rather than exists, because one case leaves a folder at the file's path.
    EXPECT_FALSE(fs::is_regular_file(storedFile()));
    EXPECT_EQ(leftInWorkFolder(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Places, MoveFailure,
    testing::Values(
        BadPlace{"FolderInPlaceOfTheFile",
                 [](const fs::path&, const fs::path& file) { fs::create_directory(file); }, kFileName},
        BadPlace{"DestinationIsAFile",
                 [](const fs::path& folder, const fs::path&) {
                     // The author folder is removed and a file is made at its path, so the text
                     // has no folder to be moved into.
                     fs::remove(folder);
                     std::ofstream(folder) << "a file";
                 },
                 kFileName},
        BadPlace{"NameTooLong", [](const fs::path&, const fs::path&) {}, std::string(300, 'n') + ".txt"}),
    [](const testing::TestParamInfo<BadPlace>& info) { return std::string(info.param.name); });

} // namespace
