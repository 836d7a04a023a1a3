/*
 * Tests the store run, which takes marked catalogue rows, downloads each work's zip archive
 * through a FakeTransport and files its text into the library under safe author, title and
 * subtitle names. collectMarkedWorks turns grid rows into MarkedWork values, and hasZipExtension
 * and workDestination decide whether a work is fetched and where it goes. storeWorks returns one
 * WorkOutcome per work and reports starts, transfer progress and finishes to a StoreObserver. The
 * observer's stop_source supplies the stop token, so a report can cancel the run. An optional
 * StoreLedger may choose each file's path and is told of every filed text and of the final flush.
 */
#include "library/StoreRun.h"

#include "LibraryFixture.h"
#include "catalogue/CatalogueColumns.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace yomikura;

namespace {

namespace fs = std::filesystem;

// Writes down what the run reports, in the order it reports it.
class RecordingObserver : public StoreObserver
{
public:
    // Entries are "start index/count" with a zero-based index, or "finish row outcome" with the
    // catalogue row. In one run the two numbers therefore differ: "start 0/3" pairs with "finish 2
    // Stored".
    std::vector<std::string> events;
    // The byte count of each progress report, across all works of the run.
    std::vector<std::uint64_t> received;
    // Asks the run to stop at this many progress reports of this work.
    std::optional<std::size_t> stopDuringWork;
    // Counted per work. At 0 the first report of the chosen work already stops the run, because
    // the counter is raised before the comparison.
    std::size_t stopAfterReports = 0;
    // run() hands this source's token to storeWorks, so requesting a stop here is seen by the run
    // itself.
    std::stop_source stop;

    // Resets the per-work report count so stopAfterReports counts only the chosen work's reports.
    void workStarted(std::size_t index, std::size_t count) override
    {
        m_current = index;
        m_reports = 0;
        events.push_back("start " + std::to_string(index) + "/" + std::to_string(count));
    }
    // An empty stopDuringWork never equals m_current. Because of short-circuiting, reports of
    // other works do not raise m_reports.
    void transferProgress(std::uint64_t bytes, std::optional<std::uint64_t>) override
    {
        received.push_back(bytes);
        if (stopDuringWork == m_current && ++m_reports >= stopAfterReports)
            stop.request_stop();
    }
    // Reports the catalogue row and the outcome name, not the index used by workStarted.
    void workFinished(const WorkOutcome& outcome) override
    {
        events.push_back("finish " + std::to_string(outcome.work.row) + " " +
                         std::string(outcomeName(outcome.outcome)));
    }

private:
    std::size_t m_current = 0;
    std::size_t m_reports = 0;
};

// Gives each row its own archive address, so transport.responses and requests can be matched to
// rows.
std::string urlOf(int row)
{
    return "https://www.aozora.gr.jp/cards/000001/files/" + std::to_string(row) + "_ruby.zip";
}

// The catalogue number and update date stay default; only the row, the names and the address are
// set.
MarkedWork work(int row, std::string author, std::string title, std::string subtitle = {})
{
    return {row, std::move(author), std::move(title), std::move(subtitle), urlOf(row)};
}

std::vector<StoreOutcome> outcomesOf(const std::vector<WorkOutcome>& outcomes)
{
    std::vector<StoreOutcome> result;
    for (const WorkOutcome& outcome : outcomes)
        result.push_back(outcome.outcome);
    return result;
}

// The events that begin with the prefix ("start", "finish"), in order.
std::vector<std::string> eventsOf(const std::vector<std::string>& events, const std::string& prefix)
{
    // The prefix plus a space must start the event, so "start" matches only whole "start ..."
    // entries.
    std::vector<std::string> found;
    for (const std::string& event : events) {
        if (event.starts_with(prefix + " "))
            found.push_back(event);
    }
    return found;
}

// Whether every work that was attempted started before it finished. The
// k-th finish belongs to the work at index k; a cancelled work may never
// have started.
bool everyWorkStartsBeforeItFinishes(const std::vector<std::string>& events)
{
    // Indices parsed from "start i/n". stoul reads "1/3" as 1 and stops at the slash.
    std::set<std::size_t> started;
    // Finishes arrive in work order, so the k-th finish belongs to the work at index k. Cancelled
    // finishes still advance the count but need no start.
    std::size_t finishing = 0;
    for (const std::string& event : events) {
        if (event.starts_with("start ")) {
            started.insert(std::stoul(event.substr(6)));
        } else if (event.starts_with("finish ")) {
            if (!event.ends_with(" Cancelled") && started.count(finishing) == 0)
                return false;
            ++finishing;
        }
    }
    return true;
}

// In the order the transport received them, which lets tests check fetch order.
std::vector<std::string> urlsRequested(const FakeTransport& transport)
{
    std::vector<std::string> urls;
    for (const TransferRequest& request : transport.requests)
        urls.push_back(request.url);
    return urls;
}

class StoreRun : public LibraryFixture
{
protected:
    // Serves an archive for the work whose file holds text.
    void serveText(int row, const std::string& text)
    {
        // The archive's single entry is named "w.txt". The stored file name still comes from the
        // work's author, title and subtitle, as the filing tests show.
        transport.responses[urlOf(row)] = {zipOf({{"w.txt", text}})};
    }

    std::vector<WorkOutcome> run(const std::vector<MarkedWork>& works)
    {
        // Uses the fixture's folders and transport and passes no ledger.
        return storeWorks(works, folders(), transport, observer, observer.stop.get_token());
    }

    RecordingObserver observer;
};

TEST(CollectMarkedWorks, ReadsTheMarkedRowsInAscendingOrderAndSkipsRowsThatAreNotThere)
{
    // Eleven rows, 0 to 10. Row 0 holds the captions written below.
    StringGrid grid(kResultColumnCount, 11);
    writeCaptions(grid);
    for (int row = 1; row < grid.rowCount(); ++row) {
        grid.setCell(CatalogueColumn::Author, row, "作者" + std::to_string(row));
        grid.setCell(CatalogueColumn::Title, row, "作品" + std::to_string(row));
        grid.setCell(CatalogueColumn::Subtitle, row, row == 5 ? "副題5" : "");
        grid.setCell(CatalogueColumn::Url, row, urlOf(row));
        grid.setCell(CatalogueColumn::No, row, "00010" + std::to_string(row));
        // Row 10 gives "2024-01-00", but only rows 2, 5 and 9 are read back.
        grid.setCell(CatalogueColumn::Updated, row, "2024-01-0" + std::to_string(row % 10));
    }

    // Marks 0 (the caption row), -1, 11 and 40 (both at or past rowCount 11) yield no work. Only
    // rows 2, 5 and 9 come back, in ascending order.
    const std::vector<MarkedWork> works = collectMarkedWorks(grid, {9, 2, 5, 0, -1, 11, 40});

    EXPECT_EQ(works,
              (std::vector<MarkedWork>{{2, "作者2", "作品2", "", urlOf(2), "000102", "2024-01-02"},
                                       {5, "作者5", "作品5", "副題5", urlOf(5), "000105", "2024-01-05"},
                                       {9, "作者9", "作品9", "", urlOf(9), "000109", "2024-01-09"}}));
}

struct Address
{
    const char* url;
    bool zip;
};

void PrintTo(const Address& a, std::ostream* os)
{
    *os << '"' << a.url << '"';
}

class ZipAddress : public testing::TestWithParam<Address>
{
};

TEST_P(ZipAddress, OnlyAnAddressEndingInZipPasses)
{
    EXPECT_EQ(hasZipExtension(GetParam().url), GetParam().zip);
}

// The address must end in ".zip" in any letter case. A query, fragment, trailing slash or space, a
// longer extension, or ".zip" earlier in the text all fail, and ".zip" alone passes.
INSTANTIATE_TEST_SUITE_P(
    Addresses, ZipAddress,
    testing::Values(
        Address{"https://www.aozora.gr.jp/cards/000879/files/127_ruby_150.zip", true},
        Address{"https://example.test/x.ZIP", true}, Address{"x.Zip", true}, Address{".zip", true},
        Address{"", false}, Address{"https://www.aozora.gr.jp/cards/000879/card127.html", false},
        Address{"https://example.test/x.zip?y=1", false}, Address{"https://example.test/x.zip#top", false},
        Address{"https://example.test/x.zip/", false}, Address{"https://example.test/zip", false},
        Address{"https://example.test/x.zip ", false}, Address{"https://example.test/x.zipx", false},
        Address{"https://example.test/x.gz", false}, Address{"C:.zip\\x", false}, Address{"a.zip:b", false}));

struct Destination
{
    const char* name;
    MarkedWork work;
    // Relative to the library; the test joins it to the library path before comparing.
    fs::path folder; // below the library
    std::string fileName;
};

void PrintTo(const Destination& d, std::ostream* os)
{
    *os << d.name;
}

class WorkDestinationTest : public testing::TestWithParam<Destination>
{
};

TEST_P(WorkDestinationTest, FilesByAuthorTitleAndSubtitleUnderSafeNames)
{
    const Destination d = GetParam();
    // Never created here, so only the path arithmetic of workDestination is checked.
    const fs::path library = "/p/青空文庫";
    const WorkDestination destination = workDestination(d.work, library);
    EXPECT_EQ(destination.folder, library / d.folder);
    EXPECT_EQ(destination.fileName, d.fileName);
}

// A subtitle turns the title into a folder and names the file after the subtitle. An empty title
// yields an empty file name, with no ".txt" added.
INSTANTIATE_TEST_SUITE_P(
    Works, WorkDestinationTest,
    testing::Values(Destination{"NoSubtitle", work(1, "夏目漱石", "こころ"), "夏目漱石", "こころ.txt"},
                    Destination{"Subtitle", work(1, "夏目漱石", "こころ", "上 先生と私"),
                                fs::path("夏目漱石") / "こころ", "上 先生と私.txt"},
                    Destination{"SeparatorsAndDots", work(1, "..", "a/b", "c:d?"), fs::path("．．") / "a／b",
                                "c：d？.txt"},
                    Destination{"DotsAsTitle", work(1, "A", ".."), "A", "...txt"},
                    Destination{"NoName", work(1, "A", ""), "A", ""}),
    [](const testing::TestParamInfo<Destination>& info) { return std::string(info.param.name); });

TEST_F(StoreRun, WorksAreFiledByAuthorTitleAndSubtitle)
{
    serveText(1, "kokoro");
    serveText(2, "upper");
    serveText(3, "lower");
    const std::vector<WorkOutcome> outcomes =
        run({work(1, "夏目漱石", "こころ"), work(2, "夏目漱石", "明暗", "上"),
             work(3, "夏目漱石", "明暗", "下")});

    EXPECT_EQ(outcomesOf(outcomes), std::vector<StoreOutcome>(3, StoreOutcome::Stored));
    EXPECT_EQ(contents(library() / "夏目漱石" / "こころ.txt"), "kokoro");
    EXPECT_EQ(contents(library() / "夏目漱石" / "明暗" / "上.txt"), "upper");
    EXPECT_EQ(contents(library() / "夏目漱石" / "明暗" / "下.txt"), "lower");
    // The scratch work folder is empty after a successful run.
    EXPECT_EQ(leftInWorkFolder(), std::vector<std::string>{});
}

// Only rows 2, 5 and 9 have cells; the std::set holds the marks in ascending order whatever the
// insertion order.
TEST_F(StoreRun, WorksAreFetchedInRowOrderWithProgressBeforeEach)
{
    StringGrid grid(kResultColumnCount, 10);
    for (const int row : {2, 5, 9}) {
        grid.setCell(CatalogueColumn::Author, row, "作者");
        grid.setCell(CatalogueColumn::Title, row, "作品" + std::to_string(row));
        grid.setCell(CatalogueColumn::Url, row, urlOf(row));
        serveText(row, "text " + std::to_string(row));
    }
    std::set<int> marks;
    for (const int row : {9, 2, 5})
        marks.insert(row);

    run(collectMarkedWorks(grid, marks));

    // Fetches follow row order, and each start event carries the zero-based index and the count.
    EXPECT_EQ(urlsRequested(transport), (std::vector<std::string>{urlOf(2), urlOf(5), urlOf(9)}));
    EXPECT_EQ(eventsOf(observer.events, "start"),
              (std::vector<std::string>{"start 0/3", "start 1/3", "start 2/3"}));
    EXPECT_EQ(eventsOf(observer.events, "finish"),
              (std::vector<std::string>{"finish 2 Stored", "finish 5 Stored", "finish 9 Stored"}));
    EXPECT_TRUE(everyWorkStartsBeforeItFinishes(observer.events)) << testing::PrintToString(observer.events);
    EXPECT_EQ(contents(library() / "作者" / "作品5.txt"), "text 5");
}

// Filing costs the run no time of its own: each work is unpacked and filed
// while the next one's transfer waits on the network, on the run's thread.
TEST_F(StoreRun, EachWorkIsFiledWhileTheNextOneDownloads)
{
    for (int row = 1; row <= 3; ++row)
        serveText(row, "text " + std::to_string(row));

    run({work(1, "A", "一"), work(2, "A", "二"), work(3, "A", "三")});

    // Work 1's finish comes after work 2's start, and work 2's after work 3's start, so each work
    // is filed once the next download is under way.
    EXPECT_EQ(observer.events, (std::vector<std::string>{"start 0/3", "start 1/3", "finish 1 Stored",
                                                         "start 2/3", "finish 2 Stored", "finish 3 Stored"}));
    // Works 1 and 2 were filed during network waits. Work 3 has no later transfer to overlap with.
    EXPECT_EQ(transport.workDoneWhileWaiting, 2);
    EXPECT_EQ(contents(library() / "A" / "三.txt"), "text 3");
    EXPECT_EQ(leftInWorkFolder(), std::vector<std::string>{});
}

// Without a moment's wait on the network, downloaded archives pile up in
// memory only up to a few megabytes: past that the earlier ones are filed
// before the next download.
TEST_F(StoreRun, ArchivesWaitingToBeFiledStayWithinAFewMegabytes)
{
    // A fixed seed gives the same bytes on every run. Random bytes barely compress, so each
    // archive is about 3 MiB.
    std::mt19937 random(7);
    for (int row = 1; row <= 3; ++row) {
        std::string text(3 * 1024 * 1024, '\0');
        for (char& byte : text)
            byte = static_cast<char>(random());
        FakeResponse response{zipOf({{"w.txt", text}})};
        // The test expects no waiting turns at all with pieces at zero, so filing cannot hide
        // inside a network wait here.
        response.pieces = 0;
        transport.responses[urlOf(row)] = response;
    }

    run({work(1, "A", "一"), work(2, "A", "二"), work(3, "A", "三")});

    EXPECT_EQ(transport.whileWaitingTurns, 0);
    // Even without waits, work 1 is filed before the third download starts, which keeps the held
    // archives bounded.
    EXPECT_EQ(observer.events, (std::vector<std::string>{"start 0/3", "start 1/3", "finish 1 Stored",
                                                         "start 2/3", "finish 2 Stored", "finish 3 Stored"}));
    EXPECT_EQ(fs::file_size(library() / "A" / "三.txt"), 3u * 1024 * 1024);
}

TEST_F(StoreRun, TransferProgressReachesTheObserver)
{
    // Three pieces give three progress reports, as the assertion below requires.
    transport.responses[urlOf(1)] = FakeResponse{zipOf({{"w.txt", mikan()}}), TransferStatus::Ok, 200, 3};
    run({work(1, "芥川竜之介", "蜜柑")});

    ASSERT_EQ(observer.received.size(), 3u);
    EXPECT_LT(observer.received[0], observer.received[2]);
    // The last report equals the whole body, so the counts are cumulative bytes.
    EXPECT_EQ(observer.received[2], transport.responses[urlOf(1)].body.size());
}

TEST_F(StoreRun, AFailedWorkDoesNotStopTheRun)
{
    serveText(1, "first");
    // An HTTP 404 gives DownloadFailed for that work alone; works 1 and 3 still go through.
    transport.responses[urlOf(2)] = FakeResponse{"<html>Not Found</html>", TransferStatus::HttpStatus, 404};
    serveText(3, "third");

    const std::vector<WorkOutcome> outcomes =
        run({work(1, "A", "一"), work(2, "A", "二"), work(3, "A", "三")});

    EXPECT_EQ(outcomesOf(outcomes),
              (std::vector<StoreOutcome>{StoreOutcome::Stored, StoreOutcome::DownloadFailed,
                                         StoreOutcome::Stored}));
    EXPECT_EQ(contents(library() / "A" / "一.txt"), "first");
    EXPECT_FALSE(fs::exists(library() / "A" / "二.txt"));
    EXPECT_EQ(contents(library() / "A" / "三.txt"), "third");
}

TEST_F(StoreRun, AnHtmlPageInPlaceOfTheArchiveFailsThatWorkOnly)
{
    serveText(1, "first");
    // The status defaults to success. The body is not a zip, so the failure shows up only at
    // unpacking.
    transport.responses[urlOf(2)] = FakeResponse{"<!DOCTYPE html><html>メンテナンス中</html>"};
    serveText(3, "third");

    const std::vector<WorkOutcome> outcomes =
        run({work(1, "A", "一"), work(2, "A", "二"), work(3, "A", "三")});

    EXPECT_EQ(
        outcomesOf(outcomes),
        (std::vector<StoreOutcome>{StoreOutcome::Stored, StoreOutcome::UnpackFailed, StoreOutcome::Stored}));
    EXPECT_EQ(contents(library() / "A" / "三.txt"), "third");
    EXPECT_EQ(leftInWorkFolder(), std::vector<std::string>{});
}

TEST_F(StoreRun, RowsWithoutAuthorOrArchiveAddressAreNotRequested)
{
    serveText(9, "ok");
    MarkedWork noAuthor = work(1, "", "T");
    MarkedWork empty = work(2, "A", "T2");
    empty.url = "";
    MarkedWork html = work(3, "A", "T3");
    html.url = "https://www.aozora.gr.jp/cards/000001/card3.html";
    MarkedWork query = work(4, "A", "T4");
    query.url = urlOf(4) + "?y=1";
    const MarkedWork fine = work(9, "A", "T9");

    // A missing author gives Skipped, which is not a failure. An empty, non-zip or query-carrying
    // address gives NoAddress. Neither case makes a request.
    const std::vector<WorkOutcome> outcomes = run({noAuthor, empty, html, query, fine});

    EXPECT_EQ(
        outcomesOf(outcomes),
        (std::vector<StoreOutcome>{StoreOutcome::Skipped, StoreOutcome::NoAddress, StoreOutcome::NoAddress,
                                   StoreOutcome::NoAddress, StoreOutcome::Stored}));
    EXPECT_EQ(urlsRequested(transport), std::vector<std::string>{urlOf(9)});
    EXPECT_FALSE(isFailure(outcomes[0].outcome));
}

TEST_F(StoreRun, AnAddressEndingInCapitalZipIsFetched)
{
    MarkedWork capitals = work(1, "A", "T");
    capitals.url = "https://example.test/WORK.ZIP";
    transport.responses[capitals.url] = {zipOf({{"w.txt", "text"}})};

    EXPECT_EQ(outcomesOf(run({capitals})), std::vector<StoreOutcome>{StoreOutcome::Stored});
    EXPECT_EQ(contents(library() / "A" / "T.txt"), "text");
}

TEST_F(StoreRun, NamesThatWouldLeadElsewhereAreStoredUnderTheirSafeFormsInsideTheLibrary)
{
    serveText(1, "one");
    serveText(2, "two");
    serveText(3, "three");

    const std::vector<WorkOutcome> outcomes =
        run({work(1, "..", "../../evil"), work(2, "a/b", "c:d", "e?f"), work(3, "/", "..", "..")});

    EXPECT_EQ(outcomesOf(outcomes), std::vector<StoreOutcome>(3, StoreOutcome::Stored));
    // Slashes, colons and question marks take full-width forms and ".." folders become full-width
    // dots. Nothing is written outside the library.
    EXPECT_EQ(contents(library() / "．．" / "..／..／evil.txt"), "one");
    EXPECT_EQ(contents(library() / "a／b" / "c：d" / "e？f.txt"), "two");
    EXPECT_EQ(contents(library() / "／" / "．．" / "...txt"), "three");
    EXPECT_EQ(filesOutsideLibrary(), std::vector<std::string>{});
}

TEST_F(StoreRun, AStoredWorkStoredAgainIsASuccessAndKeepsItsFile)
{
    fs::create_directories(library() / "A");
    std::ofstream(library() / "A" / "T.txt", std::ios::binary) << "stored before";
    serveText(1, "new copy");

    const std::vector<WorkOutcome> outcomes = run({work(1, "A", "T")});

    // The earlier file is kept and the outcome is not a failure, though a new copy was served.
    EXPECT_EQ(outcomesOf(outcomes), std::vector<StoreOutcome>{StoreOutcome::AlreadyStored});
    EXPECT_FALSE(isFailure(outcomes[0].outcome));
    EXPECT_EQ(contents(library() / "A" / "T.txt"), "stored before");
}

TEST_F(StoreRun, AFolderThatCannotBeMadeFailsWithoutARequest)
{
    // A file where the author's folder belongs.
    std::ofstream(library() / "A") << "a file";
    serveText(1, "text");
    serveText(2, "text");

    const std::vector<WorkOutcome> outcomes = run({work(1, "A", "T"), work(2, "A", "T", "S")});

    // The blocked author folder fails both works, including the one whose subtitle needs a further
    // folder. Since nothing is requested, folders are made before any download.
    EXPECT_EQ(outcomesOf(outcomes), std::vector<StoreOutcome>(2, StoreOutcome::FolderFailed));
    EXPECT_FALSE(outcomes[0].detail.empty());
    EXPECT_TRUE(transport.requests.empty());
}

// Its folder is there; what fails is naming the file ("格納に失敗しました：").
TEST_F(StoreRun, AWorkWithoutANameIsNotFetchedAndFailsToBeFiled)
{
    // The empty title gives an empty file name, so the work fails as MoveFailed and nothing is
    // fetched.
    serveText(1, "text");
    EXPECT_EQ(outcomesOf(run({work(1, "A", "")})), std::vector<StoreOutcome>{StoreOutcome::MoveFailed});
    EXPECT_TRUE(transport.requests.empty());
}

TEST_F(StoreRun, AnAuthorNamedLikeTheWorkFolderIsNotFiledInScratchSpace)
{
    std::ofstream(workFolder() / "mine.txt") << "not the run's";
    serveText(1, "text");

    // The author's name equals the scratch work folder's name. The run refuses it as FolderFailed
    // before any request and writes no T.txt among the files there.
    EXPECT_EQ(outcomesOf(run({work(1, workFolder().filename().string(), "T")})),
              std::vector<StoreOutcome>{StoreOutcome::FolderFailed});
    EXPECT_TRUE(transport.requests.empty());
    EXPECT_FALSE(fs::exists(workFolder() / "T.txt"));
}

TEST_F(StoreRun, WithoutTlsNoWorkIsRequested)
{
    // Without TLS every work is marked TlsFailed and no request is sent.
    transport.tls = false;
    serveText(1, "text");
    serveText(2, "text");

    EXPECT_EQ(outcomesOf(run({work(1, "A", "一"), work(2, "A", "二")})),
              std::vector<StoreOutcome>(2, StoreOutcome::TlsFailed));
    EXPECT_TRUE(transport.requests.empty());
}

TEST_F(StoreRun, CancellingStopsTheTransferAtOnceAndTheRestIsCancelled)
{
    serveText(1, "first");
    FakeResponse hanging{zipOf({{"w.txt", "second"}})};
    hanging.hangs = true;
    transport.responses[urlOf(2)] = hanging;
    serveText(3, "third");
    serveText(4, "fourth");
    // Stops at the third progress report of the work at index 1, the second work, whose transfer
    // never completes by itself.
    observer.stopDuringWork = 1;
    observer.stopAfterReports = 3;

    const std::vector<WorkOutcome> outcomes =
        run({work(1, "A", "一"), work(2, "A", "二"), work(3, "A", "三"), work(4, "A", "四")});

    EXPECT_EQ(outcomesOf(outcomes),
              (std::vector<StoreOutcome>{StoreOutcome::Stored, StoreOutcome::Cancelled,
                                         StoreOutcome::Cancelled, StoreOutcome::Cancelled}));
    // The hanging transfer ended through its progress callback. Works 3 and 4 are never requested
    // or started, yet each still gets a Cancelled finish.
    EXPECT_EQ(transport.cancelledByProgress, 1);
    EXPECT_EQ(urlsRequested(transport), (std::vector<std::string>{urlOf(1), urlOf(2)}));
    EXPECT_EQ(eventsOf(observer.events, "start"), (std::vector<std::string>{"start 0/4", "start 1/4"}));
    EXPECT_EQ(eventsOf(observer.events, "finish"),
              (std::vector<std::string>{"finish 1 Stored", "finish 2 Cancelled", "finish 3 Cancelled",
                                        "finish 4 Cancelled"}));
    EXPECT_TRUE(everyWorkStartsBeforeItFinishes(observer.events)) << testing::PrintToString(observer.events);
    EXPECT_EQ(contents(library() / "A" / "一.txt"), "first");
    EXPECT_FALSE(fs::exists(library() / "A" / "二.txt"));
    EXPECT_EQ(leftInWorkFolder(), std::vector<std::string>{});
}

TEST_F(StoreRun, ARunStoppedBeforeItStartsRequestsNothing)
{
    serveText(1, "text");
    // Stopped before the run: no start events, and every work still gets a Cancelled finish in
    // order.
    observer.stop.request_stop();

    EXPECT_EQ(outcomesOf(run({work(1, "A", "一"), work(2, "A", "二")})),
              std::vector<StoreOutcome>(2, StoreOutcome::Cancelled));
    EXPECT_TRUE(transport.requests.empty());
    EXPECT_EQ(observer.events, (std::vector<std::string>{"finish 1 Cancelled", "finish 2 Cancelled"}));
}

TEST_F(StoreRun, AnErrorWhileDownloadingReachesTheCallerAfterTheWorksBeforeItAreFiled)
{
    serveText(1, "first");
    transport.responses[urlOf(2)] = FakeResponse{zipOf({{"w.txt", "second"}})};
    // The transport throws on work 2. Work 1 is filed, work 3 is never requested and the scratch
    // folder is emptied before the exception reaches the caller.
    transport.responses[urlOf(2)].throws = true;
    serveText(3, "third");

    EXPECT_THROW(run({work(1, "A", "一"), work(2, "A", "二"), work(3, "A", "三")}), std::runtime_error);
    EXPECT_EQ(urlsRequested(transport), (std::vector<std::string>{urlOf(1), urlOf(2)}));
    EXPECT_EQ(contents(library() / "A" / "一.txt"), "first");
    EXPECT_EQ(leftInWorkFolder(), std::vector<std::string>{});
}

// Throws from the report of the first finished work, as a full queue in the
// window would.
class ThrowingObserver : public RecordingObserver
{
public:
    // Throws on the very first finish report, so the exception arises while filing with downloads
    // possibly still running.
    void workFinished(const WorkOutcome&) override { throw std::length_error("no room for the report"); }
};

TEST_F(StoreRun, AnErrorWhileFilingReachesTheCallerAndEndsTheDownloads)
{
    for (int row = 1; row <= 3; ++row)
        serveText(row, "text");
    ThrowingObserver throwing;

    EXPECT_THROW(storeWorks({work(1, "A", "一"), work(2, "A", "二"), work(3, "A", "三")}, folders(),
                            transport, throwing, throwing.stop.get_token()),
                 std::length_error);
    // Even when filing throws, the run leaves nothing in the scratch work folder.
    EXPECT_EQ(leftInWorkFolder(), std::vector<std::string>{});
}

int niceOfThisThread()
{
    // On Linux, getpriority with a thread id reads that single thread's nice value.
    return ::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()));
}

// Notes the nice value of the thread each report comes from.
class PriorityObserver : public RecordingObserver
{
public:
    std::vector<int> startedAt;
    std::vector<int> finishedAt;

    void workStarted(std::size_t index, std::size_t count) override
    {
        startedAt.push_back(niceOfThisThread());
        RecordingObserver::workStarted(index, count);
    }
    void workFinished(const WorkOutcome& outcome) override
    {
        finishedAt.push_back(niceOfThisThread());
        RecordingObserver::workFinished(outcome);
    }
};

// A lowered filing thread starved behind busy processes and held the whole
// run up; downloads and filing run at the priority of the thread that
// starts the run.
TEST_F(StoreRun, FilingAndDownloadsKeepTheCallersPriority)
{
    serveText(1, "first");
    serveText(2, "second");
    PriorityObserver watching;
    constexpr int kCallersNice = 3;
    // Stays -1 if the thread never ran, which the first assertion catches.
    int callers = -1;

    // A thread of its own, since a raised nice value cannot be lowered again.
    std::thread([&] {
        ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), kCallersNice);
        // Confirms the raised nice value took effect before the run starts.
        callers = niceOfThisThread();
        storeWorks({work(1, "A", "一"), work(2, "A", "二")}, folders(), transport, watching,
                   watching.stop.get_token());
    }).join();

    ASSERT_EQ(callers, kCallersNice);
    // Start and finish reports both come from threads at the caller's nice value.
    EXPECT_EQ(watching.startedAt, std::vector<int>(2, kCallersNice));
    EXPECT_EQ(watching.finishedAt, std::vector<int>(2, kCallersNice));
    EXPECT_EQ(contents(library() / "A" / "二.txt"), "second");
}

// Answers plans from a table and writes down what it hears, in order.
class FakeLedger : public StoreLedger
{
public:
    // A plan's flag set to true lets the run replace a text already at the path, as row 3 shows.
    // Rows missing from the map get the usual path with the flag false.
    std::map<int, FilingPlan> plans; // by row; the usual path otherwise
    std::vector<std::string> heard;

    FilingPlan planFiling(const MarkedWork& work, const fs::path& usual) override
    {
        // The usual path is relative to the library, for example "A/一.txt".
        heard.push_back("plan " + std::to_string(work.row) + " " + usual.string());
        const auto planned = plans.find(work.row);
        return planned != plans.end() ? planned->second : FilingPlan{usual, false};
    }
    void textFiled(const MarkedWork& work, const fs::path& relativePath) override
    {
        heard.push_back("filed " + std::to_string(work.row) + " " + relativePath.string());
    }
    void runFlushed() override { heard.push_back("flushed"); }
};

TEST_F(StoreRun, TheLedgerPlacesEachTextHearsOfItWhenWholeAndOfTheFlushAtTheEnd)
{
    serveText(1, "usual");
    serveText(2, "elsewhere");
    serveText(3, "new revision");
    serveText(4, "not a revision");
    fs::create_directories(library() / "A");
    std::ofstream(library() / "A" / "三.txt") << "old revision";
    std::ofstream(library() / "A" / "四.txt") << "another work's text";
    FakeLedger ledger;
    ledger.plans[2] = {fs::path("A") / "序（044620）.txt", false};
    ledger.plans[3] = {fs::path("A") / "三.txt", true};

    const std::vector<WorkOutcome> outcomes =
        storeWorks({work(1, "A", "一"), work(2, "A", "序"), work(3, "A", "三"), work(4, "A", "四"),
                    work(5, "", "作者なし")},
                   folders(), transport, observer, observer.stop.get_token(), &ledger);

    // Row 4's plan does not allow replacing, so its existing file makes it AlreadyStored. Row 5
    // has no author and is Skipped before any plan is asked for.
    EXPECT_EQ(outcomesOf(outcomes),
              (std::vector<StoreOutcome>{StoreOutcome::Stored, StoreOutcome::Stored, StoreOutcome::Stored,
                                         StoreOutcome::AlreadyStored, StoreOutcome::Skipped}));
    // Every plan comes before its filing. Row 4 is planned but never filed, and the flush is heard
    // once, last.
    EXPECT_EQ(ledger.heard,
              (std::vector<std::string>{"plan 1 A/一.txt", "filed 1 A/一.txt", "plan 2 A/序.txt",
                                        "filed 2 A/序（044620）.txt", "plan 3 A/三.txt", "filed 3 A/三.txt",
                                        "plan 4 A/四.txt", "flushed"}));
    std::vector<fs::path> filed;
    for (const WorkOutcome& outcome : outcomes)
        filed.push_back(outcome.filed);
    // The filed path is the planned one. For AlreadyStored it is the existing file, and for
    // Skipped it is empty.
    EXPECT_EQ(filed, (std::vector<fs::path>{fs::path("A") / "一.txt", fs::path("A") / "序（044620）.txt",
                                            fs::path("A") / "三.txt", fs::path("A") / "四.txt", fs::path()}));
    EXPECT_EQ(contents(library() / "A" / "序（044620）.txt"), "elsewhere");
    EXPECT_FALSE(fs::exists(library() / "A" / "序.txt"));
    EXPECT_EQ(contents(library() / "A" / "三.txt"), "new revision");
    EXPECT_EQ(contents(library() / "A" / "四.txt"), "another work's text");
    // The old revision is kept, never deleted, under the run's time.
    std::vector<fs::path> kept;
    // Recursive because the old text sits one folder down, under a folder for the run's time.
    for (const auto& entry : fs::recursive_directory_iterator(library() / ".旧版")) {
        if (entry.is_regular_file())
            kept.push_back(fs::relative(entry.path(), library() / ".旧版"));
    }
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].filename(), "三.txt");
    EXPECT_EQ(contents(library() / ".旧版" / kept[0]), "old revision");
}

TEST_F(StoreRun, WithoutALedgerAnOlderTextIsNeverReplaced)
{
    serveText(1, "new");
    fs::create_directories(library() / "A");
    std::ofstream(library() / "A" / "一.txt") << "old";

    const std::vector<WorkOutcome> outcomes = run({work(1, "A", "一")});

    // Without a ledger the existing file wins and its path is still reported as filed. No .旧版
    // folder is created.
    EXPECT_EQ(outcomesOf(outcomes), std::vector<StoreOutcome>{StoreOutcome::AlreadyStored});
    EXPECT_EQ(outcomes[0].filed, fs::path("A") / "一.txt");
    EXPECT_EQ(contents(library() / "A" / "一.txt"), "old");
    EXPECT_FALSE(fs::exists(library() / ".旧版"));
}

// The reader's folder behind a link in the work folder's place was emptied
// by one store run, then unpacked into.
TEST_F(StoreRun, AWorkFolderLinkedElsewhereIsReplacedAndTheFolderItPointsToKept)
{
    const fs::path elsewhere = program() / "ram-disk";
    fs::create_directories(elsewhere);
    std::ofstream(elsewhere / "notes.txt") << "a reader's notes";
    fs::remove_all(workFolder());
    // The work folder is replaced by a link to a folder holding someone's notes.
    fs::create_directory_symlink(elsewhere, workFolder());
    serveText(1, "text");

    EXPECT_EQ(outcomesOf(run({work(1, "A", "一")})), std::vector<StoreOutcome>{StoreOutcome::Stored});

    EXPECT_EQ(contents(library() / "A" / "一.txt"), "text");
    // The linked folder keeps only its own file, so the run neither emptied it nor unpacked into
    // it.
    EXPECT_EQ(std::vector<fs::path>(fs::directory_iterator(elsewhere), {}),
              std::vector<fs::path>{elsewhere / "notes.txt"});
    EXPECT_EQ(contents(elsewhere / "notes.txt"), "a reader's notes");
    // After the run the work folder is a real folder, not a link.
    EXPECT_FALSE(fs::is_symlink(workFolder()));
}

// Only Stored, AlreadyStored and Skipped are not failures; the other seven outcomes listed,
// including Cancelled, count as failures.
TEST(StoreOutcomes, OnlyStoredAlreadyStoredAndSkippedAreNotFailures)
{
    for (const StoreOutcome outcome :
         {StoreOutcome::Stored, StoreOutcome::AlreadyStored, StoreOutcome::Skipped})
        EXPECT_FALSE(isFailure(outcome)) << outcomeName(outcome);
    for (const StoreOutcome outcome :
         {StoreOutcome::NoAddress, StoreOutcome::FolderFailed, StoreOutcome::TlsFailed,
          StoreOutcome::DownloadFailed, StoreOutcome::UnpackFailed, StoreOutcome::MoveFailed,
          StoreOutcome::Cancelled})
        EXPECT_TRUE(isFailure(outcome)) << outcomeName(outcome);
}

} // namespace
