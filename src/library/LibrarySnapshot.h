#pragma once

#include "grid/StringGrid.h"
#include "library/LibraryTexts.h"
#include "library/RecordedWork.h"

#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace yomikura {

class LibraryRecord;

// The path, relative to the library folder with "/" between components,
// where 書庫格納 would file the work of a grid row (catalogue or result
// grid); empty for a row without an author or without a name to file it by.
std::string usualPath(const StringGrid& grid, int row);

// The library at one look: the works its record holds and the texts that lie
// in it. Taken on a worker thread; afterwards only read, so the window may
// keep it and ask it from its own thread. It can be moved, not copied: its
// indexes point into its own rows.
class LibrarySnapshot
{
public:
    LibrarySnapshot(std::filesystem::path libraryFolder, std::vector<RecordedWork> works, TextSet texts);
    LibrarySnapshot(LibrarySnapshot&&) = default;
    LibrarySnapshot& operator=(LibrarySnapshot&&) = default;
    LibrarySnapshot(const LibrarySnapshot&) = delete;
    LibrarySnapshot& operator=(const LibrarySnapshot&) = delete;

    // Reads the record, walks the library once, and adopts what was stored
    // without a row: a library kept before the record existed, or a text a
    // killed run filed. Each text that lies where 書庫格納 would file a
    // catalogue row, and that is recorded for no work, is recorded for that
    // row with its archive unknown; where several rows would be filed there
    // (two editions of one title), for the one of the lowest 作品ID. Nothing
    // on disk is renamed or moved. A record that cannot be written keeps the
    // adopted rows in the snapshot only, for the next look to write.
    static LibrarySnapshot take(LibraryRecord& record, const StringGrid& catalogue);

    // The record and one walk of the library, adopting nothing: for the
    // stored-works check, which needs no catalogue.
    static LibrarySnapshot read(const LibraryRecord& record);

    const std::filesystem::path& libraryFolder() const noexcept { return m_libraryFolder; }
    const std::deque<RecordedWork>& works() const noexcept { return m_works; }

    const RecordedWork* recordedWork(std::string_view no, std::string_view author) const;
    bool hasText(const std::string& path) const { return m_texts.contains(path); }
    bool isRecordedPath(std::string_view path) const { return m_recordedPaths.contains(path); }

    // The rows that adoption would record, texts read for their hashes.
    std::vector<RecordedWork> adoptable(const StringGrid& catalogue) const;

private:
    // A work not yet in the snapshot.
    void add(RecordedWork work);

    std::filesystem::path m_libraryFolder;
    // A deque keeps its rows in place as it grows, so the views below stay.
    std::deque<RecordedWork> m_works;
    TextSet m_texts;
    // By 作品ID, which two people can share; the standard hash of a view
    // is kept with each entry, so a look-up never hashes a stored key again.
    std::unordered_multimap<std::string_view, const RecordedWork*> m_byNo;
    std::unordered_set<std::string_view> m_recordedPaths;
};

} // namespace yomikura
