#include "library/StoreRun.h"

#include "base/AsciiText.h"
#include "catalogue/CatalogueColumns.h"
#include "library/LibraryFolder.h"
#include "library/RecordClock.h"
#include "library/SafeName.h"
#include "library/WorkDownloader.h"

#include <deque>
#include <exception>
#include <functional>
#include <optional>
#include <utility>

namespace yomikura {

namespace {

// Downloads run ahead of the filing by at most this much of archives held in
// memory. Work archives weigh some tens of kilobytes; a single larger one (up
// to the transfer's size cap) is held alone.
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
                      const TransferProgress& progress, const std::function<bool()>& whileWaiting)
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
    if (!library.ensureFolders(usual.parent_path(), error))
        return settled(work, StoreOutcome::FolderFailed, std::move(error));

    ArchiveDownload download = URL_ZIP_Down(transport, work.url, progress, whileWaiting);
    if (download.failure)
        return settled(work, download.failure->outcome, std::move(download.failure->detail));
    return {std::nullopt, std::move(usual), std::move(download.archive)};
}

// Older revisions replaced in one run are kept together, under the time the
// run started: .旧版/20261216-143000/作者/作品.txt.
std::filesystem::path keptFolderOfRun()
{
    return std::filesystem::path(std::string(LibraryFolder::kKeptFolderName)) / localStampNow();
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

// The works of a run in order, as the downloading hands them over, each
// settled already or waiting with its archive to be unpacked and filed.
class FilingQueue
{
public:
    FilingQueue(const std::vector<MarkedWork>& works, WorkDownloader& unpacker, FilingPlanner& planner,
                StoreObserver& observer)
        : m_works(works)
        , m_unpacker(unpacker)
        , m_planner(planner)
        , m_observer(observer)
    {
        m_outcomes.reserve(works.size());
    }

    // Holds the work for filing. While the archives held weigh more than
    // the budget, the earlier ones are filed at once; a single heavier
    // archive is held alone.
    void add(FetchedWork fetched)
    {
        m_heldBytes += fetched.archive.size();
        m_waiting.push_back(std::move(fetched));
        while (m_heldBytes > kArchivesAheadBytes && m_waiting.size() > 1)
            fileNext();
    }

    // Settles the next work waiting; false when none is.
    bool fileNext()
    {
        if (m_waiting.empty())
            return false;
        FetchedWork fetched = std::move(m_waiting.front());
        m_waiting.pop_front();
        m_heldBytes -= fetched.archive.size();
        // Every work comes over once, in order.
        const MarkedWork& work = m_works[m_outcomes.size()];
        m_failed = true;
        m_outcomes.push_back(fetched.settled ? std::move(*fetched.settled) : file(work, fetched));
        m_observer.workFinished(m_outcomes.back());
        m_failed = false;
        return true;
    }

    // An exception left the filing of a work unfinished.
    bool failed() const noexcept { return m_failed; }

    void fileAll()
    {
        while (fileNext()) {
        }
    }

    std::vector<WorkOutcome> takeOutcomes() { return std::move(m_outcomes); }

private:
    WorkOutcome file(const MarkedWork& work, const FetchedWork& fetched)
    {
        const FilingTarget target = m_planner.plan(work, fetched.usual);
        DownloadResult unpacked = m_unpacker.unpack(fetched.archive, target);
        const bool inPlace =
            unpacked.outcome == StoreOutcome::Stored || unpacked.outcome == StoreOutcome::AlreadyStored;
        if (unpacked.outcome == StoreOutcome::Stored)
            m_planner.filed(work, target.relativePath);
        return {work, unpacked.outcome, std::move(unpacked.detail),
                inPlace ? target.relativePath : std::filesystem::path()};
    }

    const std::vector<MarkedWork>& m_works;
    WorkDownloader& m_unpacker;
    FilingPlanner& m_planner;
    StoreObserver& m_observer;
    std::deque<FetchedWork> m_waiting;
    std::size_t m_heldBytes = 0;
    std::vector<WorkOutcome> m_outcomes;
    bool m_failed = false;
};

// Every work in order, each handed to the filing as soon as its archive is
// in; the filing goes on while a transfer waits on the network. At the
// user's request, the transfer under way stops at once and the rest is
// settled as cancelled.
void fetchWorks(const std::vector<MarkedWork>& works, const LibraryFolder& library, Transport& transport,
                StoreObserver& observer, std::stop_token userStop, FilingQueue& filing)
{
    const TransferProgress progress = [&](std::uint64_t received, std::optional<std::uint64_t> total) {
        observer.transferProgress(received, total);
        return !userStop.stop_requested();
    };
    const std::function<bool()> whileWaiting = [&filing] { return filing.fileNext(); };
    bool cancelled = false;
    for (std::size_t index = 0; index < works.size(); ++index) {
        cancelled = cancelled || userStop.stop_requested();
        if (cancelled) {
            filing.add(settled(works[index], StoreOutcome::Cancelled));
            continue;
        }
        observer.workStarted(index, works.size());
        FetchedWork fetched = fetchWork(works[index], library, transport, progress, whileWaiting);
        cancelled = fetched.settled && fetched.settled->outcome == StoreOutcome::Cancelled;
        filing.add(std::move(fetched));
    }
}

bool anyStored(const std::vector<WorkOutcome>& outcomes)
{
    for (const WorkOutcome& outcome : outcomes) {
        if (outcome.outcome == StoreOutcome::Stored)
            return true;
    }
    return false;
}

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
    WorkDownloader unpacker(library);
    FilingPlanner planner(ledger);
    FilingQueue filing(works, unpacker, planner, observer);
    try {
        fetchWorks(works, library, transport, observer, stop, filing);
    } catch (...) {
        // The works whose archives are in are still filed, unless the
        // filing is what failed.
        if (!filing.failed())
            filing.fileAll();
        throw;
    }
    filing.fileAll();
    std::vector<WorkOutcome> outcomes = filing.takeOutcomes();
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
