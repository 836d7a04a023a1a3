/*
 * Removes rows from the result grid and renumbers the marks so they follow their rows.
 */
#include "library/StoredWorks.h"

#include <algorithm>

namespace yomikura {

void DeleteRow(StringGrid& result, std::span<const int> rows)
{
    result.removeRows(rows);
}

std::set<int> marksAfterRemoving(const std::set<int>& marks, const std::vector<int>& removedRows)
{
    std::set<int> shifted;
    for (const int mark : marks) {
        // The index found is the count of removed rows above the mark. With marks {2,5} and
        // removed {1,2}, mark 2 goes and mark 5 becomes 3.
        const auto above = std::lower_bound(removedRows.begin(), removedRows.end(), mark);
        if (above != removedRows.end() && *above == mark)
            continue;
        shifted.insert(shifted.end(), mark - static_cast<int>(above - removedRows.begin()));
    }
    return shifted;
}

} // namespace yomikura
