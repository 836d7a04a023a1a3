#include "library/WorkDownloader.h"

#include "grid/AsciiText.h"
#include "library/NoReplaceMove.h"
#include "net/ZipExtractor.h"

#include <algorithm>
#include <system_error>
#include <utility>
#include <vector>

namespace yomikura {

namespace {

const std::string kOk = "OK";
const std::string kTlsUnavailable = "10";
const std::string kDownloadFailed = "20";

// Empties the work folder when it goes out of scope, so every way out of an
// unpacking leaves the folder clean, and records whether it did.
class WorkFolderClearer
{
public:
    WorkFolderClearer(std::filesystem::path folder, bool& emptied)
        : m_folder(std::move(folder))
        , m_emptied(emptied)
    {
    }
    ~WorkFolderClearer() { m_emptied = m_knownEmpty || clear(m_folder); }
    WorkFolderClearer(const WorkFolderClearer&) = delete;
    WorkFolderClearer& operator=(const WorkFolderClearer&) = delete;

    // Everything put into the folder has gone already: no need to look.
    void knownEmpty() { m_knownEmpty = true; }

    // Whether everything in the folder could be listed and deleted.
    static bool clear(const std::filesystem::path& folder)
    {
        std::error_code error;
        std::vector<std::filesystem::path> entries;
        for (auto it = std::filesystem::directory_iterator(folder, error);
             !error && it != std::filesystem::directory_iterator(); it.increment(error))
            entries.push_back(it->path());
        bool emptied = !error;
        // remove_all deletes a link, never what it points to.
        for (const std::filesystem::path& entry : entries) {
            std::filesystem::remove_all(entry, error);
            emptied = emptied && !error;
        }
        return emptied;
    }

private:
    std::filesystem::path m_folder;
    bool& m_emptied;
    bool m_knownEmpty = false;
};

// The likeliest to be the work's text first: names ending in ".txt" in any
// case, then the rest, each group by name.
std::vector<std::filesystem::path> likeliestFirst(std::vector<std::filesystem::path> files)
{
    std::sort(files.begin(), files.end(), [](const std::filesystem::path& a, const std::filesystem::path& b) {
        const std::string nameA = a.filename().string();
        const std::string nameB = b.filename().string();
        const bool textA = ascii::endsWithNoCase(nameA, ".txt");
        const bool textB = ascii::endsWithNoCase(nameB, ".txt");
        if (textA != textB)
            return textA;
        return nameA < nameB;
    });
    return files;
}

// The files the unpacking wrote directly into the work folder, which may be
// the work's text, the likeliest first. A name the archive holds twice was
// written once.
std::vector<std::filesystem::path> storeCandidates(const std::filesystem::path& workFolder,
                                                   const std::vector<std::filesystem::path>& unpacked)
{
    std::vector<std::filesystem::path> files;
    for (const std::filesystem::path& file : unpacked) {
        if (!file.has_parent_path())
            files.push_back(workFolder / file);
    }
    files = likeliestFirst(std::move(files));
    files.erase(std::unique(files.begin(), files.end()), files.end());
    return files;
}

std::string transferDetail(const TransferResult& result)
{
    std::string detail = result.error;
    if (result.httpCode != 0) {
        if (!detail.empty())
            detail.append(" ");
        detail.append("(HTTP ").append(std::to_string(result.httpCode)).append(")");
    }
    return detail;
}

} // namespace

ArchiveDownload downloadArchive(Transport& transport, const std::string& url,
                                const TransferProgress& progress)
{
    if (!transport.tlsAvailable())
        return {DownloadResult{kTlsUnavailable, StoreOutcome::TlsFailed, "TLS cannot be initialised"}, {}};

    TransferRequest request;
    request.url = url;
    TransferResult transfer = transport.get(request, progress);
    if (!transfer.ok()) {
        const StoreOutcome outcome = transfer.status == TransferStatus::Cancelled
                                         ? StoreOutcome::Cancelled
                                         : StoreOutcome::DownloadFailed;
        return {DownloadResult{kDownloadFailed, outcome, transferDetail(transfer)}, {}};
    }
    return {std::nullopt, std::move(transfer.body)};
}

WorkDownloader::WorkDownloader(Transport& transport, WorkFolder folders)
    : m_transport(transport)
    , m_folders(std::move(folders))
{
}

DownloadResult WorkDownloader::URL_ZIP_Down(const std::string& url, const std::filesystem::path& savePath,
                                            const std::string& fileName, const TransferProgress& progress)
{
    const ArchiveDownload download = downloadArchive(m_transport, url, progress);
    if (download.failure)
        return *download.failure;
    return unpack(download.archive, savePath, fileName);
}

DownloadResult WorkDownloader::unpack(std::span<const char> archive, const std::filesystem::path& savePath,
                                      const std::string& fileName)
{
    // Whatever an earlier run left would otherwise be taken for this work's
    // files. Once this downloader has emptied the folder after a work,
    // listing it again before the next one finds nothing.
    const bool startedEmpty = m_workFolderEmptied || WorkFolderClearer::clear(m_folders.path());
    m_workFolderEmptied = false;
    WorkFolderClearer clearAfterwards(m_folders.path(), m_workFolderEmptied);

    const ExtractResult extract = extractZipInMemory(
        archive, m_folders.path(), startedEmpty ? TargetFolder::Emptied : TargetFolder::MayHoldFiles);
    if (!extract.ok())
        return {kOk, StoreOutcome::UnpackFailed, extract.error};
    const RenameResult moved = RenameFilesTXT(savePath, fileName, extract.files);
    // Nothing else was put there, so there is nothing left to look for.
    if (startedEmpty && !extract.madeFolders && moved.noFileLeft)
        clearAfterwards.knownEmpty();
    return {kOk, moved.outcome, moved.detail};
}

RenameResult WorkDownloader::RenameFilesTXT(const std::filesystem::path& dir, const std::string& fName,
                                            const std::vector<std::filesystem::path>& unpacked) const
{
    const std::vector<std::filesystem::path> candidates = storeCandidates(m_folders.path(), unpacked);
    if (candidates.empty())
        return {StoreOutcome::UnpackFailed, "the archive holds no file to store", true};

    const std::filesystem::path target = dir / fName;
    RenameResult result;
    const MoveResult move = moveWithoutReplacing(candidates.front(), target);
    switch (move.status) {
    case MoveStatus::Moved:
        result = {StoreOutcome::Stored, {}, false};
        break;
    case MoveStatus::TargetExists: {
        // Only a file of that name is the work stored before; a folder or
        // anything else in its place keeps the work from being stored.
        std::error_code error;
        if (std::filesystem::is_regular_file(target, error))
            result = {StoreOutcome::AlreadyStored, {}, false};
        else
            result = {StoreOutcome::MoveFailed, "not a file: " + target.string(), false};
        break;
    }
    case MoveStatus::Failed:
        result = {StoreOutcome::MoveFailed, move.error, false};
        break;
    }
    // The stored file has gone from the work folder already.
    const std::size_t firstLeft = move.status == MoveStatus::Moved ? 1 : 0;
    result.noFileLeft = true;
    for (std::size_t i = firstLeft; i < candidates.size(); ++i) {
        std::error_code error;
        std::filesystem::remove(candidates[i], error);
        result.noFileLeft = result.noFileLeft && !error;
    }
    return result;
}

} // namespace yomikura
