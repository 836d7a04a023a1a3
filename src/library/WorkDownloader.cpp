#include "library/WorkDownloader.h"

#include "base/AsciiText.h"
#include "base/FolderEntries.h"
#include "net/ZipExtractor.h"

#include <fcntl.h>
#include <optional>
#include <string>
#include <sys/stat.h>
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
    WorkFolderClearer(int folder, bool& emptied)
        : m_folder(folder)
        , m_emptied(emptied)
    {
    }
    ~WorkFolderClearer() { m_emptied = m_knownEmpty || clearFolder(m_folder); }
    WorkFolderClearer(const WorkFolderClearer&) = delete;
    WorkFolderClearer& operator=(const WorkFolderClearer&) = delete;

    // Everything put into the folder has gone already: no need to look.
    void knownEmpty() { m_knownEmpty = true; }

private:
    int m_folder;
    bool& m_emptied;
    bool m_knownEmpty = false;
};

bool isText(const std::filesystem::path& file)
{
    return ascii::endsWithNoCase(file.filename().string(), ".txt");
}

// The work's text among the unpacked files: the first text by name at the
// top of the archive, else the first in its folders by path; none when the
// archive holds no text at all.
std::optional<std::filesystem::path> workText(const std::vector<std::filesystem::path>& unpacked)
{
    std::optional<std::filesystem::path> best;
    const auto better = [&best](const std::filesystem::path& file) {
        const bool top = !file.has_parent_path();
        const bool bestTop = best && !best->has_parent_path();
        return !best || (top && !bestTop) || (top == bestTop && file.native() < best->native());
    };
    for (const std::filesystem::path& file : unpacked) {
        if (isText(file) && better(file))
            best = file;
    }
    return best;
}

// The folder of an unpacked file below the top of the work folder, opened
// without following a link.
FileDescriptor subfolderOf(int workFolder, const std::filesystem::path& file)
{
    FileDescriptor folder;
    for (const std::filesystem::path& part : file.parent_path()) {
        folder = openFolderNoFollow(folder.valid() ? folder.get() : workFolder, part.string());
        if (!folder.valid())
            break;
    }
    return folder;
}

// A folder removed while held open has no links left: nothing can be
// created in it any more.
bool isRemoved(int folder)
{
    struct stat status
    {
    };
    return ::fstat(folder, &status) != 0 || status.st_nlink == 0;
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

ArchiveDownload URL_ZIP_Down(Transport& transport, const std::string& url, const TransferProgress& progress,
                             const std::function<bool()>& whileWaiting)
{
    if (!transport.tlsAvailable())
        return {DownloadResult{kTlsUnavailable, StoreOutcome::TlsFailed, "TLS cannot be initialised"}, {}};

    TransferRequest request;
    request.url = url;
    request.whileWaiting = whileWaiting;
    TransferResult transfer = transport.get(request, progress);
    if (!transfer.ok()) {
        const StoreOutcome outcome = transfer.status == TransferStatus::Cancelled
                                         ? StoreOutcome::Cancelled
                                         : StoreOutcome::DownloadFailed;
        return {DownloadResult{kDownloadFailed, outcome, transferDetail(transfer)}, {}};
    }
    return {std::nullopt, std::move(transfer.body)};
}

WorkDownloader::WorkDownloader(const LibraryFolder& library)
    : m_library(library)
{
}

int WorkDownloader::workFolder(std::string& error)
{
    if (m_reopenWorkFolder || !m_workFolder.valid() || isRemoved(m_workFolder.get()))
        m_workFolder = m_library.openWorkFolder(error);
    m_reopenWorkFolder = false;
    return m_workFolder.get();
}

DownloadResult WorkDownloader::unpack(std::span<const char> archive, const FilingTarget& target)
{
    std::string error;
    const int folder = workFolder(error);
    if (folder < 0) {
        m_workFolderEmptied = false;
        return {kOk, StoreOutcome::UnpackFailed, m_library.workFolderPath().string() + ": " + error};
    }
    // Whatever an earlier run left would otherwise be taken for this work's
    // files. Once this downloader has emptied the folder after a work,
    // listing it again before the next one finds nothing.
    const bool startedEmpty = m_workFolderEmptied || clearFolder(folder);
    m_workFolderEmptied = false;
    WorkFolderClearer clearAfterwards(folder, m_workFolderEmptied);

    const ExtractResult extract = m_extractor.extractInMemory(
        archive, folder, startedEmpty ? TargetFolder::Emptied : TargetFolder::MayHoldFiles);
    if (!extract.ok()) {
        m_reopenWorkFolder = true;
        return {kOk, StoreOutcome::UnpackFailed, extract.error};
    }
    const RenameResult moved = RenameFilesTXT(folder, extract.files, target);
    // The text was all there was, and it has gone: nothing is left to look for.
    if (startedEmpty && !extract.madeFolders && extract.files.size() == 1 &&
        moved.outcome == StoreOutcome::Stored)
        clearAfterwards.knownEmpty();
    return {kOk, moved.outcome, moved.detail};
}

RenameResult WorkDownloader::RenameFilesTXT(int workFolder,
                                            const std::vector<std::filesystem::path>& unpacked,
                                            const FilingTarget& target) const
{
    const std::optional<std::filesystem::path> text = workText(unpacked);
    if (!text)
        return {StoreOutcome::UnpackFailed, "the archive holds no text"};
    const FileDescriptor subfolder = subfolderOf(workFolder, *text);
    const int from = text->has_parent_path() ? subfolder.get() : workFolder;
    if (from < 0)
        return {StoreOutcome::MoveFailed, "the unpacked text's folder cannot be opened"};

    const std::string name = text->filename().string();
    const bool replacing = target.replaceRevised && m_library.holdsFile(target.relativePath);
    const MoveResult move = replacing
                                ? m_library.replaceText(from, name, target.relativePath, target.keptPath)
                                : m_library.fileText(from, name, target.relativePath);
    switch (move.status) {
    case MoveStatus::Moved:
        return {StoreOutcome::Stored, {}};
    case MoveStatus::TargetExists:
        // Only a file of that name is the work stored before; a folder or
        // anything else in its place keeps the work from being stored.
        if (m_library.holdsFile(target.relativePath))
            return {StoreOutcome::AlreadyStored, {}};
        return {StoreOutcome::MoveFailed, "not a file: " + target.relativePath.string()};
    case MoveStatus::Failed:
        break;
    }
    return {StoreOutcome::MoveFailed, move.error};
}

} // namespace yomikura
