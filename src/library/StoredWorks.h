#pragma once

#include "grid/StringGrid.h"

#include <set>
#include <span>
#include <vector>

namespace yomikura {

// The row removal of the stored-works check; the check itself is in
// StoredState.h.

// Removes rows of the result grid, all in one pass; the rows below move up,
// column 0 keeping its values. The header row and rows past the last stay
// as they are. rows is ascending.
void DeleteRow(StringGrid& result, std::span<const int> rows);

// The marks after DeleteRow removed rows (ascending): marks designate works,
// so the marks of removed rows go and the others move up with their rows.
std::set<int> marksAfterRemoving(const std::set<int>& marks, const std::vector<int>& removedRows);

} // namespace yomikura
