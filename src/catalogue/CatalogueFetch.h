#pragma once

#include "catalogue/CatalogueLoader.h"
#include "grid/StringGrid.h"
#include "net/Transfer.h"

#include <filesystem>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

namespace yomikura {

// Fetching a fresh catalogue from the library's web server.
//
// The archive is downloaded and unpacked in a staging folder beside the
// program, and the catalogue file it holds is loaded from there. Only a file
// that loads at least one record replaces the catalogue file, by a rename on
// the same file system, so the old catalogue stays whole whatever the server
// sent. Nothing else of the archive ever reaches the program folder, and the
// staging folder is gone when the fetch ends, however it ends; one left by a
// fetch that was killed half-way is cleared by the next, or at start-up.
//
// Two copies of the program fetch one after the other: a fetch holds the
// program folder's lock, and a second one waits for it before it starts.
// The new catalogue reaches the disk before it takes the old one's name,
// and the rename does right after, so a power loss leaves one of the two
// whole.

// The library's web server, used unless YOMIKURA_SERVER names another.
inline constexpr std::string_view kDefaultServer = "https://www.aozora.gr.jp";
inline constexpr std::string_view kCataloguePath = "/index_pages/list_person_all_extended_utf8.zip";
inline constexpr std::string_view kStagingFolderName = ".catalogue-download";

// The server from the setting: scheme, host and optional port, such as
// "https://127.0.0.1:8443". An unset, empty or malformed setting (no http or
// https scheme, or a path, query or user part) gives the default server.
std::string catalogueServer(const char* setting);

// The address of the catalogue archive on a server.
std::string catalogueAddress(std::string_view server);

enum class CatalogueFetchStatus
{
    Fetched,         // the catalogue file was replaced and loaded
    TlsUnavailable,  // nothing requested
    DownloadFailed,  // the archive did not arrive
    NotAnArchive,    // what arrived cannot be unpacked (an HTML page, a damaged ZIP)
    NoCatalogueFile, // the archive holds no catalogue file
    NoRecords,       // the catalogue file loads no record
    ReplaceFailed,   // the new file could not take the old one's place
};

struct CatalogueFetchResult
{
    CatalogueFetchStatus status = CatalogueFetchStatus::DownloadFailed;
    std::string detail; // the library's or system's text, for logs and tests
    // When fetched: the new catalogue as loaded, with the header row of the
    // grid given, ready to take the live grid's place.
    std::optional<StringGrid> catalogue;
    CatalogueLoadResult load;

    bool fetched() const noexcept { return status == CatalogueFetchStatus::Fetched; }
};

// Runs on a worker thread; progress reports the archive's bytes as they
// arrive, and a stop request cancels the transfer. While another copy of the
// program fetches, this one waits, calling progress with no bytes every
// tenth of a second; returning false then ends the wait and the fetch
// (DownloadFailed, nothing requested). header gives the captions of the grid
// to load into.
CatalogueFetchResult fetchCatalogue(Transport& transport, std::string_view server,
                                    const std::filesystem::path& programFolder, const StringGrid& header,
                                    const TransferProgress& progress = {});

// Removes the staging folder a killed fetch left in the program folder,
// without following a link, unless another copy of the program is fetching
// (then nothing is touched and false is returned). For start-up.
bool clearCatalogueLeftovers(const std::filesystem::path& programFolder);

} // namespace yomikura
