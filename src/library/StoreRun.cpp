#include "library/StoreRun.h"

#include "catalogue/CatalogueColumns.h"
#include "library/SafeName.h"
#include "library/WorkDownloader.h"

#include <algorithm>
#include <system_error>

namespace yomikura {

namespace {

bool isInside(const std::filesystem::path& path, const std::filesystem::path& folder)
{
    const auto [folderEnd, pathEnd] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
    return folderEnd == folder.end();
}

char asciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

WorkOutcome storeWork(const MarkedWork& work, const WorkFolder& folders, WorkDownloader& downloader,
                      const TransferProgress& progress)
{
    if (work.author.empty())
        return {work, StoreOutcome::Skipped, {}};
    if (!hasZipExtension(work.url))
        return {work, StoreOutcome::NoAddress, {}};

    const WorkDestination destination = workDestination(work, folders.libraryFolder());
    if (destination.fileName.empty())
        return {work, StoreOutcome::FolderFailed, "no title to name the file by"};
    // An author named like the work folder would have the work filed in the
    // scratch space, which is emptied after every download.
    if (isInside(destination.folder, folders.path()))
        return {work, StoreOutcome::FolderFailed, "the work folder is no place to file a work"};
    std::error_code error;
    std::filesystem::create_directories(destination.folder, error);
    if (error)
        return {work, StoreOutcome::FolderFailed, error.message()};

    DownloadResult download =
        downloader.URL_ZIP_Down(work.url, destination.folder, destination.fileName, progress);
    return {work, download.outcome, std::move(download.detail)};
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
                         std::string(result.cell(CatalogueColumn::Url, row))});
    }
    return works;
}

bool hasZipExtension(std::string_view url)
{
    constexpr std::string_view kZip = ".zip";
    const std::size_t dot = url.rfind('.');
    if (dot == std::string_view::npos)
        return false;
    const std::string_view extension = url.substr(dot);
    return extension.size() == kZip.size() &&
           std::equal(kZip.begin(), kZip.end(), extension.begin(),
                      [](char wanted, char got) { return wanted == asciiLower(got); });
}

WorkDestination workDestination(const MarkedWork& work, const std::filesystem::path& libraryFolder)
{
    const std::filesystem::path authorFolder = libraryFolder / safeFolderName(work.author);
    if (work.subtitle.empty())
        return {authorFolder, safeFileName(work.title)};
    return {authorFolder / safeFolderName(work.title), safeFileName(work.subtitle)};
}

std::vector<WorkOutcome> storeWorks(const std::vector<MarkedWork>& works, const WorkFolder& folders,
                                    Transport& transport, StoreObserver& observer, std::stop_token stop)
{
    WorkDownloader downloader(transport, folders);
    const TransferProgress progress = [&observer, &stop](std::uint64_t received,
                                                         std::optional<std::uint64_t> total) {
        observer.transferProgress(received, total);
        return !stop.stop_requested();
    };

    std::vector<WorkOutcome> outcomes;
    outcomes.reserve(works.size());
    bool cancelled = false;
    for (std::size_t index = 0; index < works.size(); ++index) {
        cancelled = cancelled || stop.stop_requested();
        if (cancelled) {
            outcomes.push_back({works[index], StoreOutcome::Cancelled, {}});
        } else {
            observer.workStarted(index, works.size());
            outcomes.push_back(storeWork(works[index], folders, downloader, progress));
            cancelled = outcomes.back().outcome == StoreOutcome::Cancelled;
        }
        observer.workFinished(outcomes.back());
    }
    return outcomes;
}

} // namespace yomikura
