#pragma once

#include "base/FileDescriptor.h"
#include "library/LibraryFolder.h"
#include "library/StoreOutcome.h"
#include "net/Transfer.h"
#include "net/ZipExtractor.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace yomikura {

// What became of one work's download. code is the short result the store
// command has always tested: "10" when TLS cannot be used, "20" when the
// archive did not arrive (a cancelled transfer included), "OK" when it did.
// outcome says what then became of the work.
struct DownloadResult
{
    std::string code;
    StoreOutcome outcome = StoreOutcome::DownloadFailed;
    std::string detail;
};

// Where RenameFilesTXT left the work's text.
struct RenameResult
{
    StoreOutcome outcome = StoreOutcome::MoveFailed; // Stored, AlreadyStored, MoveFailed or UnpackFailed
    std::string detail;
};

// A work's archive, downloaded into memory, or the result that says why it
// did not arrive.
struct ArchiveDownload
{
    std::optional<DownloadResult> failure;
    std::string archive;
};

// Where a work's text is filed, relative to the library folder.
struct FilingTarget
{
    std::filesystem::path relativePath;
    // An older revision of the work is there: the new text takes its place
    // and the old one is kept under keptPath (relative to the library).
    bool replaceRevised = false;
    std::filesystem::path keptPath{};
};

// The download step of the store command: TLS is tested first on every call,
// and nothing is requested without it; then the work's archive is
// downloaded into memory, which the request's size cap bounds. whileWaiting
// is done while the transfer waits on the network (see TransferRequest).
ArchiveDownload URL_ZIP_Down(Transport& transport, const std::string& url,
                             const TransferProgress& progress = {},
                             const std::function<bool()>& whileWaiting = {});

// Unpacks downloaded archives in the work folder and files each work's text
// in the library. The archive itself stays in memory: it never lies in the
// work folder among the files it holds. It touches no transport, so a store
// run unpacks one work while the next one's transfer waits on the network.
//
// The work folder is scratch space. It is emptied before the first unpacking
// and after every one, whatever happened (and again before the next one when
// that emptying failed), so nothing of one work (pictures, folders the
// archive made) meets the next one or stays behind.
class WorkDownloader
{
public:
    explicit WorkDownloader(const LibraryFolder& library);

    // Unpacks the archive into the work folder and files its text at target.
    DownloadResult unpack(std::span<const char> archive, const FilingTarget& target);

    // Files the work's text out of the work folder (open as workFolder) at
    // target, never replacing a text unless target says it is an older
    // revision. Only a text is a work's text: among the files the unpacking
    // wrote (unpacked, relative to the work folder), the first by name that
    // ends in ".txt" in any case at the top of the archive or, failing that,
    // in one of its folders. An archive without one is UnpackFailed.
    RenameResult RenameFilesTXT(int workFolder, const std::vector<std::filesystem::path>& unpacked,
                                const FilingTarget& target) const;

private:
    // The work folder, opened once for the run; again when it has been
    // removed since, or after an unpacking failed, in case the folder itself
    // is what failed.
    int workFolder(std::string& error);

    const LibraryFolder& m_library;
    ZipExtractor m_extractor;
    FileDescriptor m_workFolder;
    bool m_reopenWorkFolder = false;
    // The folder was emptied after the last unpacking, as far as this
    // downloader knows: nothing else writes there during a run.
    bool m_workFolderEmptied = false;
};

} // namespace yomikura
