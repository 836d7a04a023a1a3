#include "library/StoreRun.h"

#include "catalogue/CatalogueColumns.h"
#include "grid/AsciiText.h"
#include "library/BoundedQueue.h"
#include "library/LibraryFolder.h"
#include "library/SafeName.h"
#include "library/WorkDownloader.h"

#include <chrono>
#include <ctime>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace yomikura {

namespace {

// Downloads run ahead of the filing by at most this much of archives held in
// memory, so a slow unpacking now and then does not hold up the transfers.
// Work archives weigh some tens of kilobytes; a single larger one (up to the
// transfer's size cap) is held alone.
constexpr std::size_t kArchivesAheadBytes = 4 * 1024 * 1024;

// A work as the downloading side hands it over: settled already (skipped,
// failed, cancelled), or its archive waiting to be unpacked.
struct FetchedWork
{
    std::optional<WorkOutcome> settled;
    std::filesystem::path usual; // relative to the library folder
    std::string archive;
};

FetchedWork settled(const MarkedWork& work, StoreOutcome outcome, std::string detail = {})
{
    return {WorkOutcome{work, outcome, std::move(detail)}, {}, {}};
}

// Everything of a work up to its archive in memory: the tests of the row,
// its folders, the download.
FetchedWork fetchWork(const MarkedWork& work, const LibraryFolder& library, Transport& transport,
                      const TransferProgress& progress)
{
    if (work.author.empty())
        return settled(work, StoreOutcome::Skipped);
    if (!hasZipExtension(work.url))
        return settled(work, StoreOutcome::NoAddress);

    // Without a name there is no file to put the text in; its folder is
    // not what failed.
    std::filesystem::path usual = usualPath(work);
    if (usual.empty())
        return settled(work, StoreOutcome::MoveFailed, "no title to name the file by");
    // An author named like the work folder would have the work filed in the
    // scratch space, which is emptied after every download.
    if (*usual.begin() == LibraryFolder::kWorkFolderName)
        return settled(work, StoreOutcome::FolderFailed, "the work folder is no place to file a work");
    std::string error;
    if (!library.makeFolders(usual.parent_path(), error).valid())
        return settled(work, StoreOutcome::FolderFailed, std::move(error));

    ArchiveDownload download = URL_ZIP_Down(transport, work.url, progress);
    if (download.failure)
        return settled(work, download.failure->outcome, std::move(download.failure->detail));
    return {std::nullopt, std::move(usual), std::move(download.archive)};
}

// Older revisions replaced in one run are kept together, under the time the
// run started: .旧版/20261216-143000/作者/作品.txt.
std::filesystem::path keptFolderOfRun()
{
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    ::localtime_r(&now, &local);
    char stamp[32] = {};
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    return std::filesystem::path(std::string(LibraryFolder::kKeptFolderName)) / stamp;
}

// Where the filing side puts a work's text: where the names say, or where
// the library's record places it.
class FilingPlanner
{
public:
    explicit FilingPlanner(StoreLedger* ledger)
        : m_ledger(ledger)
    {
    }

    FilingTarget plan(const MarkedWork& work, const std::filesystem::path& usual)
    {
        if (!m_ledger)
            return {usual, false, {}};
        FilingPlan plan = m_ledger->planFiling(work, usual);
        if (!plan.replaceRevised)
            return {std::move(plan.relativePath), false, {}};
        if (m_keptFolder.empty())
            m_keptFolder = keptFolderOfRun();
        std::filesystem::path kept = m_keptFolder / plan.relativePath;
        return {std::move(plan.relativePath), true, std::move(kept)};
    }

    void filed(const MarkedWork& work, const std::filesystem::path& relativePath)
    {
        if (m_ledger)
            m_ledger->textFiled(work, relativePath);
    }

private:
    StoreLedger* m_ledger;
    std::filesystem::path m_keptFolder;
};

// Observer calls from both sides of a run, one at a time, so an observer
// need not guard itself against the run.
class SerialObserver : public StoreObserver
{
public:
    explicit SerialObserver(StoreObserver& observer)
        : m_observer(observer)
    {
    }

    void workStarted(std::size_t index, std::size_t count) override
    {
        const std::lock_guard lock(m_mutex);
        m_observer.workStarted(index, count);
    }
    void transferProgress(std::uint64_t received, std::optional<std::uint64_t> total) override
    {
        const std::lock_guard lock(m_mutex);
        m_observer.transferProgress(received, total);
    }
    void workFinished(const WorkOutcome& outcome) override
    {
        const std::lock_guard lock(m_mutex);
        m_observer.workFinished(outcome);
    }

private:
    StoreObserver& m_observer;
    std::mutex m_mutex;
};

// The downloading side of a run: every work in order, each handed over as
// soon as its archive is in. At the user's request, the transfer under way
// stops at once and the rest is settled as cancelled; when the filing side
// has given up, nothing more is fetched.
void fetchWorks(const std::vector<MarkedWork>& works, const LibraryFolder& library, Transport& transport,
                StoreObserver& observer, std::stop_token userStop, std::stop_token filingFailed,
                BoundedQueue<FetchedWork>& queue)
{
    const TransferProgress progress = [&](std::uint64_t received, std::optional<std::uint64_t> total) {
        observer.transferProgress(received, total);
        return !userStop.stop_requested() && !filingFailed.stop_requested();
    };
    bool cancelled = false;
    for (std::size_t index = 0; index < works.size() && !filingFailed.stop_requested(); ++index) {
        cancelled = cancelled || userStop.stop_requested();
        FetchedWork fetched;
        if (cancelled) {
            fetched = settled(works[index], StoreOutcome::Cancelled);
        } else {
            observer.workStarted(index, works.size());
            fetched = fetchWork(works[index], library, transport, progress);
            cancelled = fetched.settled && fetched.settled->outcome == StoreOutcome::Cancelled;
        }
        const std::size_t weight = fetched.archive.size();
        if (!queue.give(std::move(fetched), weight, filingFailed))
            return;
    }
}

// The filing side: unpacks and files each work as it comes, in order.
std::vector<WorkOutcome> fileWorks(const std::vector<MarkedWork>& works, WorkDownloader& unpacker,
                                   FilingPlanner& planner, StoreObserver& observer,
                                   BoundedQueue<FetchedWork>& queue)
{
    std::vector<WorkOutcome> outcomes;
    outcomes.reserve(works.size());
    while (std::optional<FetchedWork> fetched = queue.take()) {
        if (fetched->settled) {
            outcomes.push_back(std::move(*fetched->settled));
        } else {
            // Every work comes over once, in order.
            const MarkedWork& work = works[outcomes.size()];
            const FilingTarget target = planner.plan(work, fetched->usual);
            DownloadResult unpacked = unpacker.unpack(fetched->archive, target);
            const bool inPlace =
                unpacked.outcome == StoreOutcome::Stored || unpacked.outcome == StoreOutcome::AlreadyStored;
            outcomes.push_back({work, unpacked.outcome, std::move(unpacked.detail),
                                inPlace ? target.relativePath : std::filesystem::path()});
            if (unpacked.outcome == StoreOutcome::Stored)
                planner.filed(work, target.relativePath);
        }
        observer.workFinished(outcomes.back());
    }
    return outcomes;
}

bool anyStored(const std::vector<WorkOutcome>& outcomes)
{
    for (const WorkOutcome& outcome : outcomes) {
        if (outcome.outcome == StoreOutcome::Stored)
            return true;
    }
    return false;
}

// Closes the queue on every way out of the downloading side, so the filing
// side ends once it has filed what was handed over.
class QueueCloser
{
public:
    explicit QueueCloser(BoundedQueue<FetchedWork>& queue)
        : m_queue(queue)
    {
    }
    ~QueueCloser() { m_queue.close(); }
    QueueCloser(const QueueCloser&) = delete;
    QueueCloser& operator=(const QueueCloser&) = delete;

private:
    BoundedQueue<FetchedWork>& m_queue;
};

} // namespace

std::vector<MarkedWork> collectMarkedWorks(const StringGrid& result, const std::set<int>& marks)
{
    std::vector<MarkedWork> works;
    for (const int row : marks) {
        if (row < 1 || row >= result.rowCount())
            continue;
        works.push_back({row, std::string(result.cell(CatalogueColumn::Author, row)),
                         std::string(result.cell(CatalogueColumn::Title, row)),
                         std::string(result.cell(CatalogueColumn::Subtitle, row)),
                         std::string(result.cell(CatalogueColumn::Url, row)),
                         std::string(result.cell(CatalogueColumn::No, row)),
                         std::string(result.cell(CatalogueColumn::Updated, row))});
    }
    return works;
}

bool hasZipExtension(std::string_view url)
{
    constexpr std::string_view kZip = ".zip";
    const std::size_t dot = url.rfind('.');
    return dot != std::string_view::npos && url.size() - dot == kZip.size() &&
           ascii::endsWithNoCase(url, kZip);
}

WorkDestination workDestination(const MarkedWork& work, const std::filesystem::path& libraryFolder)
{
    const std::filesystem::path authorFolder = libraryFolder / safeFolderName(work.author);
    if (work.subtitle.empty())
        return {authorFolder, safeFileName(work.title)};
    return {authorFolder / safeFolderName(work.title), safeFileName(work.subtitle)};
}

std::filesystem::path usualPath(const MarkedWork& work)
{
    const WorkDestination destination = workDestination(work, {});
    if (destination.fileName.empty())
        return {};
    return destination.folder / destination.fileName;
}

std::vector<WorkOutcome> storeWorks(const std::vector<MarkedWork>& works, const WorkFolder& folders,
                                    Transport& transport, StoreObserver& observer, std::stop_token stop,
                                    StoreLedger* ledger)
{
    const LibraryFolder library(folders.programFolder());
    SerialObserver serialObserver(observer);
    BoundedQueue<FetchedWork> queue(kArchivesAheadBytes);
    WorkDownloader unpacker(library);
    FilingPlanner planner(ledger);
    std::stop_source filingFailed;
    std::vector<WorkOutcome> outcomes;
    std::exception_ptr filingError;
    {
        // The filing thread keeps the caller's priority: lowered, it starved
        // behind any busy process and held the whole run up.
        const std::jthread filing([&] {
            try {
                outcomes = fileWorks(works, unpacker, planner, serialObserver, queue);
            } catch (...) {
                filingError = std::current_exception();
                filingFailed.request_stop();
            }
        });
        // Destroyed first: the filing side finishes what it has and ends,
        // and is joined, on every way out of this block.
        const QueueCloser closeQueue(queue);
        fetchWorks(works, library, transport, serialObserver, stop, filingFailed.get_token(), queue);
    }
    if (filingError)
        std::rethrow_exception(filingError);
    // Once for the whole run, never per file: the texts filed reach the disk
    // before the run reports its end, and only then may a record of them be
    // committed.
    if (anyStored(outcomes))
        library.flush();
    if (ledger)
        ledger->runFlushed();
    return outcomes;
}

} // namespace yomikura
