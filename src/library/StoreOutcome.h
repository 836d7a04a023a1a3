#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace yomikura {

// A marked row of the result grid, copied before a store run starts, so the
// run never reads the grid while the window keeps painting it.
struct MarkedWork
{
    int row = 0;
    std::string author;
    std::string title;
    std::string subtitle;
    std::string url;
    // The catalogue's 作品ID (column No) and 最終更新日, which tell one work
    // from another of the same name and one revision from the next.
    std::string no{};
    std::string updated{};

    bool operator==(const MarkedWork&) const = default;
};

// What became of one marked work in a store run.
enum class StoreOutcome
{
    Stored,         // its text is now in the library
    AlreadyStored,  // a file of its name was there before; left as it was
    Skipped,        // no author: not a work the run can file
    NoAddress,      // no address of a ZIP archive
    FolderFailed,   // its destination folder could not be made
    TlsFailed,      // TLS cannot be used, so nothing was requested
    DownloadFailed, // the transfer failed, for whatever reason
    UnpackFailed,   // the download is not an archive that can be unpacked, or holds no file
    MoveFailed,     // the text could not be put in its place
    Cancelled,      // the run was cancelled before or during this work
};

struct WorkOutcome
{
    MarkedWork work;
    StoreOutcome outcome = StoreOutcome::Cancelled;
    // The transfer library's, the archive library's or the system's text,
    // for logs and tests; never shown as a message of its own.
    std::string detail;
    // Where the work's text lies, relative to the library folder, when it
    // was stored (or was found stored before); empty otherwise.
    std::filesystem::path filed{};
};

// Whether the work counts against the run: everything but a work stored,
// one stored before, and a row without an author.
bool isFailure(StoreOutcome outcome) noexcept;

// The enumerator's name, for logs and readable test failures.
std::string_view outcomeName(StoreOutcome outcome) noexcept;

} // namespace yomikura
