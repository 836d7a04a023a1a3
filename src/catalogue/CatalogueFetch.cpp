/*
 * Downloads the catalogue archive, unpacks it, and replaces the catalogue file beside the program
 * only with a file that loads. fetchCatalogue runs its steps in order: TLS check, wait for the
 * program folder's lock, fresh staging folder, transfer, extraction, a check that the catalogue
 * file is a regular file and not a link, loading through ReadCSV, flushing to the disk, and a
 * rename over the old file. Each step's failure returns its own status at once, and
 * StagingFolder's destructor removes what was staged. clearCatalogueLeftovers is the start-up
 * cleanup under the same lock.
 */
#include "catalogue/CatalogueFetch.h"

#include "base/FileDescriptor.h"
#include "base/FileLock.h"
#include "base/FolderEntries.h"
#include "catalogue/CatalogueColumns.h"
#include "catalogue/CatalogueFile.h"
#include "net/ZipExtractor.h"

#include <chrono>
#include <exception>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <utility>

namespace yomikura {

namespace {

constexpr std::string_view kArchiveName = "list_person_all_extended_utf8.zip";

bool startsWith(std::string_view text, std::string_view prefix)
{
    // substr clamps to the text's size, so a text shorter than the prefix simply compares unequal.
    return text.substr(0, prefix.size()) == prefix;
}

// Host and optional port: no path, query, fragment or user part.
bool isHostAndPort(std::string_view authority)
{
    if (authority.empty())
        return false;
    for (const char c : authority) {
        // Any of these characters, a space or a control character would let the setting carry more
        // than a host and port.
        if (c == '/' || c == '?' || c == '#' || c == '@' || c == '\\' || static_cast<unsigned char>(c) <= ' ')
            return false;
    }
    return true;
}

// The staging folder and everything in it are removed when the fetch ends,
// whatever way it ends.
class StagingFolder
{
public:
    explicit StagingFolder(const std::filesystem::path& programFolder)
        : m_programFolder(programFolder)
        , m_path(programFolder / kStagingFolderName)
    {
        // A staging folder left by a killed fetch goes first. create_directory throws when the
        // folder cannot be made, and fetchCatalogue turns that into DownloadFailed.
        clear();
        std::filesystem::create_directory(m_path);
    }
    ~StagingFolder() { clear(); }

    // Removes a staging folder in the program folder; a link in its place
    // goes, never what it points to.
    static bool removeFrom(const std::filesystem::path& programFolder)
    {
        const FileDescriptor folder(::open(programFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        // removeEntry also returns true when no staging folder was there.
        return folder.valid() && removeEntry(folder.get(), std::string(kStagingFolderName));
    }

    StagingFolder(const StagingFolder&) = delete;
    StagingFolder& operator=(const StagingFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }

private:
    void clear() const { removeFrom(m_programFolder); }

    std::filesystem::path m_programFolder;
    std::filesystem::path m_path;
};

CatalogueFetchResult failure(CatalogueFetchStatus status, std::string detail)
{
    CatalogueFetchResult result;
    result.status = status;
    result.detail = std::move(detail);
    return result;
}

// Waits while another copy of the program fetches, as long as progress lets
// it. A program folder that cannot be locked at all is fetched into as
// before: the lock only orders fetches, it guards no file of its own.
std::optional<FileLock> waitForOtherFetches(const std::filesystem::path& programFolder,
                                            const TransferProgress& progress, bool& cancelled)
{
    constexpr auto kPoll = std::chrono::milliseconds(100);
    cancelled = false;
    for (;;) {
        bool heldByAnother = false;
        std::optional<FileLock> lock = FileLock::tryAcquireFolder(programFolder, &heldByAnother);
        // The wait ends when a lock is got, or when the folder cannot be locked at all
        // (heldByAnother false). Only a lock held by another copy keeps polling.
        if (lock || !heldByAnother)
            return lock;
        // Each 100 ms poll reports zero bytes of an unknown total, and false from progress cancels
        // the wait.
        if (progress && !progress(0, std::nullopt)) {
            cancelled = true;
            return std::nullopt;
        }
        std::this_thread::sleep_for(kPoll);
    }
}

// Flushes a file or folder to the disk; false when the system reports an
// error.
bool syncToDisk(const std::filesystem::path& path)
{
    // A folder opens read-only too, so the same call flushes a folder's entries.
    const FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    return fd.valid() && ::fsync(fd.get()) == 0;
}

StringGrid emptyGridWithHeaderOf(const StringGrid& header)
{
    // Only row 0's captions are copied, because ReadCSV builds its grid from the header row of the
    // grid it is given.
    StringGrid grid(header.colCount());
    for (int col = 0; col < header.colCount(); ++col)
        grid.setCell(col, 0, header.cell(col, 0));
    return grid;
}

} // namespace

std::string catalogueServer(const char* setting)
{
    const std::string_view server = setting ? std::string_view(setting) : std::string_view();
    for (const std::string_view scheme : {std::string_view("https://"), std::string_view("http://")}) {
        if (startsWith(server, scheme)) {
            std::string_view authority = server.substr(scheme.size());
            if (!authority.empty() && authority.back() == '/')
                authority.remove_suffix(1);
            if (isHostAndPort(authority))
                return std::string(scheme) + std::string(authority);
        }
    }
    // A null, empty or rejected setting ends here.
    return std::string(kDefaultServer);
}

std::string catalogueAddress(std::string_view server)
{
    return std::string(server) + std::string(kCataloguePath);
}

CatalogueFetchResult fetchCatalogue(Transport& transport, std::string_view server,
                                    const std::filesystem::path& programFolder, const StringGrid& header,
                                    const TransferProgress& progress)
{
    if (!transport.tlsAvailable())
        return failure(CatalogueFetchStatus::TlsUnavailable, {});

    bool cancelled = false;
    const std::optional<FileLock> fetching = waitForOtherFetches(programFolder, progress, cancelled);
    if (cancelled)
        return failure(CatalogueFetchStatus::DownloadFailed, "cancelled while another copy fetched");

    // staging is declared after the lock, so it is destroyed first: the staging folder is removed
    // while this copy still holds the lock.
    std::unique_ptr<StagingFolder> staging;
    try {
        staging = std::make_unique<StagingFolder>(programFolder);
    } catch (const std::exception& error) {
        return failure(CatalogueFetchStatus::DownloadFailed, error.what());
    }

    TransferRequest request;
    request.url = catalogueAddress(server);
    request.target = staging->path() / kArchiveName;
    const TransferResult transfer = transport.get(request, progress);
    if (!transfer.ok())
        return failure(CatalogueFetchStatus::DownloadFailed, transfer.error);

    const std::filesystem::path unpacked = staging->path() / "unpacked";
    const ExtractResult extracted = extractZip(request.target, unpacked);
    if (!extracted.ok())
        return failure(CatalogueFetchStatus::NotAnArchive, extracted.error);

    const std::filesystem::path stagedFile = unpacked / kCatalogueFileName;
    std::error_code error;
    // symlink_status looks at the entry itself, so a link with the catalogue file's name counts as
    // missing. A lookup error also gives false.
    if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(stagedFile, error)))
        return failure(CatalogueFetchStatus::NoCatalogueFile, {});

    CatalogueFetchResult result;
    StringGrid loaded = emptyGridWithHeaderOf(header);
    try {
        // ReadCSV throws on a file whose header is not UTF-8 and on a header grid of fewer than 17
        // columns. Both become NoRecords.
        result.load = ReadCSV(stagedFile, loaded);
    } catch (const std::exception& readError) {
        return failure(CatalogueFetchStatus::NoRecords, readError.what());
    }
    // count is the row number of the last record written, so 0 means no record was accepted.
    if (result.load.count < 1)
        return failure(CatalogueFetchStatus::NoRecords, {});

    // The new file is whole on the disk before it takes the old one's name,
    // and the name is on the disk before the fetch reports success.
    if (!syncToDisk(stagedFile) || !syncToDisk(unpacked) || !syncToDisk(programFolder))
        return failure(CatalogueFetchStatus::ReplaceFailed,
                       "the new catalogue could not be written to the disk");
    // The staged file lies inside the program folder, so this rename stays on one file system and
    // replaces the old catalogue file in one step.
    std::filesystem::rename(stagedFile, catalogueFilePath(programFolder), error);
    if (error)
        return failure(CatalogueFetchStatus::ReplaceFailed, error.message());
    // Flushing the program folder again makes the new name itself reach the disk.
    syncToDisk(programFolder);

    result.status = CatalogueFetchStatus::Fetched;
    result.catalogue = std::move(loaded);
    return result;
}

bool clearCatalogueLeftovers(const std::filesystem::path& programFolder)
{
    bool heldByAnother = false;
    const std::optional<FileLock> lock = FileLock::tryAcquireFolder(programFolder, &heldByAnother);
    // Unlike a fetch, start-up touches nothing when the lock cannot be had, whether another copy
    // holds it or the folder cannot be locked.
    return lock && StagingFolder::removeFrom(programFolder);
}

} // namespace yomikura
