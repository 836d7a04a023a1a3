/*
 * Builds the window's look at the library by taking a LibrarySnapshot of the record against the
 * catalogue. It turns the snapshot's stored states into per-work signs and holds both behind
 * shared pointers to const. tryTake wraps take so a failure yields no look. storedText then uses
 * the held snapshot to find a row's text file.
 */
#include "LibraryLook.h"

#include "catalogue/CatalogueColumns.h"
#include "library/LibraryRecord.h"
#include "library/StoredState.h"

#include <algorithm>
#include <exception>
#include <string>
#include <vector>

namespace CatalogueColumn = yomikura::CatalogueColumn;
using yomikura::StoredState;

namespace {

RowSign signOf(StoredState state)
{
    // A work that does not count as stored gets no sign, even if it has a record.
    if (!yomikura::countsAsStored(state)) {
        // A recorded text that is gone is no stored work to open; the
        // revised-works list names it.
        return RowSign::None;
    }
    return yomikura::needsUpdate(state) ? RowSign::Updated : RowSign::Stored;
}

// By 作品ID, which the signs are keyed by: where two people share one (a
// translator beside the author), the sign that asks more of the reader wins.
WorkSigns signsOf(const yomikura::StringGrid& catalogue, const std::vector<StoredState>& states)
{
    WorkSigns signs;
    // Rows are indexed the same way in states and the catalogue, and row 0 never gets a sign.
    for (int row = 1; row < static_cast<int>(states.size()); ++row) {
        const RowSign sign = signOf(states[static_cast<std::size_t>(row)]);
        if (sign == RowSign::None) {
            continue;
        }
        // operator[] adds None for a new work number, and std::max keeps the later enumerator, so
        // Updated beats Stored. For example, two rows with one No, Stored and Updated, give
        // Updated.
        RowSign& kept = signs[std::string(catalogue.cell(CatalogueColumn::No, row))];
        kept = std::max(kept, sign);
    }
    return signs;
}

} // namespace

LibraryLook LibraryLook::take(yomikura::LibraryRecord& record, const yomikura::StringGrid& catalogue)
{
    LibraryLook look;
    look.m_damagedMovedTo = record.damagedMovedTo();
    auto snapshot =
        std::make_shared<const yomikura::LibrarySnapshot>(yomikura::LibrarySnapshot::take(record, catalogue));
    // The signs are read through snapshot before it is moved into the look; after the move it
    // would be empty.
    look.m_signs = std::make_shared<const WorkSigns>(signsOf(catalogue, storedStates(catalogue, *snapshot)));
    look.m_snapshot = std::move(snapshot);
    return look;
}

std::optional<LibraryLook> LibraryLook::tryTake(yomikura::LibraryRecord& record,
                                                const yomikura::StringGrid& catalogue) noexcept
{
    try {
        // Any std::exception from taking the snapshot or the signs becomes nullopt.
        return take(record, catalogue);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<std::filesystem::path> LibraryLook::storedText(const yomikura::StringGrid& grid, int row) const
{
    // No snapshot, a row out of range, or a work not counted as stored gives none.
    if (!m_snapshot || row < 1 || row >= grid.rowCount() ||
        !yomikura::countsAsStored(yomikura::storedState(grid, row, *m_snapshot))) {
        return std::nullopt;
    }
    const yomikura::RecordedWork* recorded = m_snapshot->recordedWork(
        grid.cell(CatalogueColumn::No, row), grid.cell(CatalogueColumn::Author, row));
    // A recorded path is preferred; usualPath is the path when the snapshot has no record. An
    // empty result gives none.
    const std::string path = recorded ? recorded->path : yomikura::usualPath(grid, row);
    if (path.empty()) {
        return std::nullopt;
    }
    return m_snapshot->libraryFolder() / std::filesystem::path(path);
}
