#pragma once

#include "grid/StringGrid.h"
#include "library/LibrarySnapshot.h"

#include <set>
#include <string_view>
#include <vector>

namespace yomikura {

// Whether the work of a grid row is in the library. The look is cheap
// (the snapshot's one walk and a record look-up per row): it tells a text
// that is gone, and a catalogue row that now names another archive, but
// reads no text; a text altered in place is found by the revised-works
// list, which compares sizes and hashes.
enum class StoredState
{
    NotStored,
    Stored,
    // Stored, and the catalogue now names another archive than the one the
    // text came from (for an adopted text, whose archive is unknown: another
    // 最終更新日 than the one it was adopted under).
    Revised,
    // Recorded, but its text is no longer there.
    TextMissing,
};

// Stored and Revised: the text is there, so the check takes the row out.
bool countsAsStored(StoredState state) noexcept;

// Revised and TextMissing: storing the work again brings it up to date.
bool needsUpdate(StoredState state) noexcept;

// Whether the catalogue row's archive, or its 最終更新日 for an adopted text,
// differs from what the text was recorded under. A row without an address
// names nothing newer.
bool archiveChanged(const RecordedWork& recorded, std::string_view url, std::string_view updated);

// A row is stored when its work (作品ID and author) is recorded and its text
// is there; or, for a work with no record, when a text lies at the exact path
// 書庫格納 would give the row and is recorded for no other work.
StoredState storedState(const StringGrid& grid, int row, const LibrarySnapshot& library);

// The state of every row (catalogue grid or result grid), by row number;
// the header row is NotStored.
std::vector<StoredState> storedStates(const StringGrid& grid, const LibrarySnapshot& library);

struct StoredCheckResult
{
    int removed = 0;
};

// The stored-works check: removes every row that counts as stored, in one
// pass, with the marks of removed rows dropped and the others moving up with
// their rows. Works of other authors that merely share a title or subtitle
// stay.
StoredCheckResult removeStoredWorks(StringGrid& result, const LibrarySnapshot& library, std::set<int>& marks);

} // namespace yomikura
