#include "library/WorkDownloader.h"

#include "library/NoReplaceMove.h"
#include "net/ZipExtractor.h"

#include <algorithm>
#include <cctype>
#include <system_error>
#include <utility>
#include <vector>

namespace yomikura {

namespace {

const std::string kOk = "OK";
const std::string kTlsUnavailable = "10";
const std::string kDownloadFailed = "20";

const std::filesystem::path kArchiveName = "temp.zip";

// Empties the work folder when it goes out of scope, so every way out of a
// download leaves the folder clean, and records whether it did.
class WorkFolderClearer
{
public:
    WorkFolderClearer(std::filesystem::path folder, bool& emptied)
        : m_folder(std::move(folder))
        , m_emptied(emptied)
    {
    }
    ~WorkFolderClearer() { m_emptied = clear(m_folder); }
    WorkFolderClearer(const WorkFolderClearer&) = delete;
    WorkFolderClearer& operator=(const WorkFolderClearer&) = delete;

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
};

bool endsWithTxt(const std::string& name)
{
    constexpr std::string_view kTxt = ".txt";
    if (name.size() < kTxt.size())
        return false;
    return std::equal(
        kTxt.begin(), kTxt.end(), name.end() - static_cast<std::ptrdiff_t>(kTxt.size()),
        [](char wanted, char got) { return wanted == std::tolower(static_cast<unsigned char>(got)); });
}

// The files directly in the work folder that may be the work's text, the
// likeliest first.
std::vector<std::filesystem::path> storeCandidates(const std::filesystem::path& workFolder)
{
    std::vector<std::filesystem::path> files;
    std::error_code error;
    for (auto it = std::filesystem::directory_iterator(workFolder, error);
         !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        std::error_code typeError;
        if (it->is_symlink(typeError) || !it->is_regular_file(typeError))
            continue;
        if (it->path().filename() == kArchiveName)
            continue;
        files.push_back(it->path());
    }
    std::sort(files.begin(), files.end(), [](const std::filesystem::path& a, const std::filesystem::path& b) {
        const std::string nameA = a.filename().string();
        const std::string nameB = b.filename().string();
        const bool textA = endsWithTxt(nameA);
        const bool textB = endsWithTxt(nameB);
        if (textA != textB)
            return textA;
        return nameA < nameB;
    });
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

WorkDownloader::WorkDownloader(Transport& transport, WorkFolder folders)
    : m_transport(transport)
    , m_folders(std::move(folders))
{
}

std::filesystem::path WorkDownloader::archivePath() const
{
    return m_folders.path() / kArchiveName;
}

void WorkDownloader::clearWorkFolder() const
{
    WorkFolderClearer::clear(m_folders.path());
}

DownloadResult WorkDownloader::URL_ZIP_Down(const std::string& url, const std::filesystem::path& savePath,
                                            const std::string& fileName, const TransferProgress& progress)
{
    if (!m_transport.tlsAvailable())
        return {kTlsUnavailable, StoreOutcome::TlsFailed, "TLS cannot be initialised"};

    // Whatever an earlier run left would otherwise be taken for this work's
    // files. Once this downloader has emptied the folder after a download,
    // listing it again before the next one finds nothing.
    if (!m_workFolderEmptied)
        clearWorkFolder();
    m_workFolderEmptied = false;
    const WorkFolderClearer clearAfterwards(m_folders.path(), m_workFolderEmptied);

    TransferRequest request;
    request.url = url;
    request.target = archivePath();
    const TransferResult transfer = m_transport.get(request, progress);
    if (!transfer.ok()) {
        const StoreOutcome outcome = transfer.status == TransferStatus::Cancelled
                                         ? StoreOutcome::Cancelled
                                         : StoreOutcome::DownloadFailed;
        return {kDownloadFailed, outcome, transferDetail(transfer)};
    }
    return unpackAndMove(savePath, fileName);
}

DownloadResult WorkDownloader::unpackAndMove(const std::filesystem::path& savePath,
                                             const std::string& fileName) const
{
    const ExtractResult extract = extractZip(archivePath(), m_folders.path());
    std::error_code ignored;
    std::filesystem::remove(archivePath(), ignored);
    if (!extract.ok())
        return {kOk, StoreOutcome::UnpackFailed, extract.error};
    const RenameResult moved = RenameFilesTXT(savePath, fileName);
    return {kOk, moved.outcome, moved.detail};
}

RenameResult WorkDownloader::RenameFilesTXT(const std::filesystem::path& dir, const std::string& fName) const
{
    const std::vector<std::filesystem::path> candidates = storeCandidates(m_folders.path());
    if (candidates.empty())
        return {StoreOutcome::UnpackFailed, "the archive holds no file to store"};

    const std::filesystem::path target = dir / fName;
    RenameResult result;
    const MoveResult move = moveWithoutReplacing(candidates.front(), target);
    switch (move.status) {
    case MoveStatus::Moved:
        result = {StoreOutcome::Stored, {}};
        break;
    case MoveStatus::TargetExists: {
        // Only a file of that name is the work stored before; a folder or
        // anything else in its place keeps the work from being stored.
        std::error_code error;
        if (std::filesystem::is_regular_file(target, error))
            result = {StoreOutcome::AlreadyStored, {}};
        else
            result = {StoreOutcome::MoveFailed, "not a file: " + target.string()};
        break;
    }
    case MoveStatus::Failed:
        result = {StoreOutcome::MoveFailed, move.error};
        break;
    }
    // The stored file has gone from the work folder already.
    const std::size_t firstLeft = move.status == MoveStatus::Moved ? 1 : 0;
    std::error_code ignored;
    for (std::size_t i = firstLeft; i < candidates.size(); ++i)
        std::filesystem::remove(candidates[i], ignored);
    return result;
}

} // namespace yomikura
