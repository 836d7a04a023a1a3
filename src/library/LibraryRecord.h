#pragma once

#include "library/RecordedWork.h"
#include "library/SqliteDatabase.h"

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace yomikura {

// The record of every work stored in the library: an SQLite database kept as
// a hidden file inside the library folder, so it travels with the texts. A
// row is written only once its text is whole under its final name, so a kill
// leaves at worst a text without a row, which the next look adopts.
//
// Opening never fails. A database that is damaged, or is not a database at
// all, or is something else than a plain file (a link, a folder), is moved
// aside under a dated name, never deleted, and a new one is made; the
// library's texts are then adopted again by the next look. Where no database
// can be kept on disk at all (a read-only library, another copy of the
// program holding it, a database of a newer program, left untouched), the
// record lives in memory for this run only.
//
// One object is one connection: use it on one thread at a time (a worker,
// never the window's), and open one per thread that needs one.
class LibraryRecord
{
public:
    static constexpr std::string_view kFileName = ".yomikura.sqlite3";
    static constexpr int kSchemaVersion = 1;

    explicit LibraryRecord(std::filesystem::path libraryFolder);

    const std::filesystem::path& libraryFolder() const noexcept { return m_libraryFolder; }

    // Where a damaged database was moved at this opening; empty when none
    // was. The next opening finds the new database and says nothing.
    const std::optional<std::filesystem::path>& damagedMovedTo() const noexcept { return m_damagedMovedTo; }

    // False when the record lives in memory only.
    bool onDisk() const noexcept { return m_onDisk; }

    // In the order of 作品ID and author.
    std::vector<RecordedWork> works() const;

    // Writes the rows in one transaction. A row replaces the row of the same
    // work and any row of another work recorded at the same path: the text
    // there is now this one's.
    void record(const std::vector<RecordedWork>& works);

private:
    SqliteDatabase openOrRebuild();

    std::filesystem::path m_libraryFolder;
    std::optional<std::filesystem::path> m_damagedMovedTo;
    bool m_onDisk = true;
    SqliteDatabase m_database;
};

} // namespace yomikura
