#pragma once

#include "library/StoreOutcome.h"
#include "library/WorkFolder.h"
#include "net/Transfer.h"

#include <filesystem>
#include <string>
#include <string_view>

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
};

// Brings one work's archive into the work folder, unpacks it there and moves
// its text into the library. One download at a time: the archive always has
// the same name in the work folder.
//
// The work folder is scratch space. It is emptied before a downloader's
// first download and after every download, whatever happened (and again
// before the next one when that emptying failed), so nothing of one work (a partial archive,
// pictures, folders the archive made) meets the next one or stays behind.
class WorkDownloader
{
public:
    WorkDownloader(Transport& transport, WorkFolder folders);

    // Downloads url into the work folder, unpacks it and moves its text to
    // savePath / fileName (savePath exists already). TLS is tested first on
    // every call, and nothing is requested without it.
    DownloadResult URL_ZIP_Down(const std::string& url, const std::filesystem::path& savePath,
                                const std::string& fileName, const TransferProgress& progress = {});

    // Moves the unpacked work's file out of the work folder to dir / fName,
    // never replacing a file already there. The files directly in the work
    // folder (not the download archive) are taken in this order: those whose
    // name ends in ".txt" in any case first, then the rest, each group by
    // name, so the work's text is stored even when its archive also holds
    // pictures. The first is moved; the others are deleted.
    RenameResult RenameFilesTXT(const std::filesystem::path& dir, const std::string& fName) const;

    std::filesystem::path archivePath() const;

private:
    // Deletes everything inside the work folder, the folder itself staying.
    void clearWorkFolder() const;
    DownloadResult unpackAndMove(const std::filesystem::path& savePath, const std::string& fileName) const;

    Transport& m_transport;
    WorkFolder m_folders;
    // The folder was emptied after the last download, as far as this
    // downloader knows: nothing else writes there during a run.
    bool m_workFolderEmptied = false;
};

} // namespace yomikura
