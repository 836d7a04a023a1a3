#pragma once

#include "library/StoreOutcome.h"
#include "library/WorkFolder.h"
#include "net/Transfer.h"

#include <filesystem>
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

// Where RenameFilesTXT left the work's file.
struct RenameResult
{
    StoreOutcome outcome = StoreOutcome::MoveFailed; // Stored, AlreadyStored, MoveFailed or UnpackFailed
    std::string detail;
    bool noFileLeft = false; // every candidate was moved or deleted
};

// A work's archive, downloaded into memory, or the result that says why it
// did not arrive.
struct ArchiveDownload
{
    std::optional<DownloadResult> failure;
    std::string archive;
};

// Downloads a work's archive into memory; the request's size cap bounds it.
// TLS is tested first on every call, and nothing is requested without it.
ArchiveDownload downloadArchive(Transport& transport, const std::string& url,
                                const TransferProgress& progress = {});

// Brings one work's archive into the program, unpacks it in the work folder
// and moves its text into the library. The archive itself stays in memory:
// it never lies in the work folder among the files it holds.
//
// The work folder is scratch space. It is emptied before a downloader's
// first unpacking and after every one, whatever happened (and again before
// the next one when that emptying failed), so nothing of one work (pictures,
// folders the archive made) meets the next one or stays behind.
class WorkDownloader
{
public:
    WorkDownloader(Transport& transport, WorkFolder folders);

    // Downloads url, unpacks it and moves its text to savePath / fileName
    // (savePath exists already): downloadArchive, then unpack.
    DownloadResult URL_ZIP_Down(const std::string& url, const std::filesystem::path& savePath,
                                const std::string& fileName, const TransferProgress& progress = {});

    // Unpacks a downloaded archive into the work folder and moves its text to
    // savePath / fileName. It touches no transport, so a store run unpacks
    // one work while the next one downloads.
    DownloadResult unpack(std::span<const char> archive, const std::filesystem::path& savePath,
                          const std::string& fileName);

    // Moves the unpacked work's file out of the work folder to dir / fName,
    // never replacing a file already there. The candidates are the files that
    // the unpacking wrote directly into the work folder (unpacked, relative
    // to it), so nothing else that might lie there is ever taken for the
    // work. They are taken in this order: names ending in ".txt" in any case
    // first, then the rest, each group by name, so the work's text is stored
    // even when its archive also holds pictures. The first is moved; the
    // others are deleted.
    RenameResult RenameFilesTXT(const std::filesystem::path& dir, const std::string& fName,
                                const std::vector<std::filesystem::path>& unpacked) const;

private:
    Transport& m_transport;
    WorkFolder m_folders;
    // The folder was emptied after the last unpacking, as far as this
    // downloader knows: nothing else writes there during a run.
    bool m_workFolderEmptied = false;
};

} // namespace yomikura
