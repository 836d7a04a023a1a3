#pragma once

#include <vector>

namespace yomikura {

class StringGrid;

// Sorts the data rows (1 and up) of a grid by the text of one column; the
// header row stays where it is. Texts compare as UTF-8 bytes, which orders
// the fixed-width columns (the zero-padded work number, the yyyy-mm-dd dates)
// as their values. The sort is stable in both directions: rows with equal
// texts keep their order, also when descending.
//
// Returns where each row went, indexed by its old row number: newRow =
// result[oldRow], with result[0] == 0 for the header. So a mark on old row r
// follows its work to result[r].
//
// A column outside the grid throws GridIndexError and leaves the grid as it
// was.
std::vector<int> sortRows(StringGrid& grid, int col, bool descending);

} // namespace yomikura
