/*
 * Decides for each grid row whether its work is in the library. The record found by the row's No
 * and Author cells is checked first; failing that, the row's usual path is checked. storedStates
 * and removeStoredWorks apply storedState to every data row from 1 on. removeStoredWorks finishes
 * every state before it deletes anything, because deleting moves the rows below.
 */
#include "library/StoredState.h"

#include "catalogue/CatalogueColumns.h"
#include "library/StoredWorks.h"

#include <algorithm>

namespace yomikura {

bool countsAsStored(StoredState state) noexcept
{
    return state == StoredState::Stored || state == StoredState::Revised;
}

bool needsUpdate(StoredState state) noexcept
{
    return state == StoredState::Revised || state == StoredState::TextMissing;
}

bool archiveChanged(const RecordedWork& recorded, std::string_view url, std::string_view updated)
{
    // A row without an address is never Revised, whatever its date says.
    if (url.empty())
        return false;
    // When the archive is known, only the address counts and the date is ignored: recorded "a.zip"
    // against row "b.zip" gives true.
    if (!recorded.archive.empty())
        return recorded.archive != url;
    // An adopted text has no archive, so its date decides. An empty row date shows no change.
    return !updated.empty() && recorded.updated != updated;
}

StoredState storedState(const StringGrid& grid, int row, const LibrarySnapshot& library)
{
    const RecordedWork* recorded =
        library.recordedWork(grid.cell(CatalogueColumn::No, row), grid.cell(CatalogueColumn::Author, row));
    if (recorded) {
        if (!library.hasText(recorded->path))
            return StoredState::TextMissing;
        return archiveChanged(*recorded, grid.cell(CatalogueColumn::Url, row),
                              grid.cell(CatalogueColumn::Updated, row))
                   ? StoredState::Revised
                   : StoredState::Stored;
    }
    const std::string path = usualPath(grid, row);
    // A text at that path that is recorded for another work is not this row's.
    if (path.empty() || !library.hasText(path) || library.isRecordedPath(path))
        return StoredState::NotStored;
    return StoredState::Stored;
}

std::vector<StoredState> storedStates(const StringGrid& grid, const LibrarySnapshot& library)
{
    // Sized to rowCount, so index equals row number; row 0, the header, keeps NotStored.
    std::vector<StoredState> states(static_cast<std::size_t>(grid.rowCount()), StoredState::NotStored);
    for (int row = 1; row < grid.rowCount(); ++row)
        states[static_cast<std::size_t>(row)] = storedState(grid, row, library);
    return states;
}

StoredCheckResult removeStoredWorks(StringGrid& result, const LibrarySnapshot& library, std::set<int>& marks)
{
    // Rows are pushed in ascending order, as DeleteRow and marksAfterRemoving require.
    std::vector<int> rows;
    for (int row = 1; row < result.rowCount(); ++row)
        if (countsAsStored(storedState(result, row, library)))
            rows.push_back(row);
    DeleteRow(result, rows);
    marks = marksAfterRemoving(marks, rows);
    return {static_cast<int>(rows.size())};
}

} // namespace yomikura
