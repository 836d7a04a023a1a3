#include "grid/GridSort.h"

#include "grid/GridIndexError.h"
#include "grid/StringGrid.h"

#include <algorithm>
#include <numeric>
#include <string_view>

namespace yomikura {

namespace {

// Data rows in their new order: entry i holds the old row that becomes row i + 1.
std::vector<int> sortedOrder(const StringGrid& grid, int col, bool descending)
{
    std::vector<int> order(static_cast<std::size_t>(grid.rowCount() - 1));
    std::iota(order.begin(), order.end(), 1);
    // std::string_view compares its chars as unsigned, so UTF-8 lead bytes sort
    // after ASCII.
    std::stable_sort(order.begin(), order.end(), [&grid, col, descending](int a, int b) {
        const std::string_view left = grid.cell(col, a);
        const std::string_view right = grid.cell(col, b);
        return descending ? right < left : left < right;
    });
    return order;
}

// A grid with the header of the old one and its data rows in the given order.
StringGrid reordered(const StringGrid& grid, const std::vector<int>& order)
{
    StringGrid sorted(grid.colCount(), grid.rowCount());
    for (int col = 0; col < grid.colCount(); ++col) {
        sorted.setCell(col, 0, grid.cell(col, 0));
        for (std::size_t i = 0; i < order.size(); ++i)
            sorted.setCell(col, static_cast<int>(i) + 1, grid.cell(col, order[i]));
    }
    return sorted;
}

} // namespace

std::vector<int> sortRows(StringGrid& grid, int col, bool descending)
{
    if (col < 0 || col >= grid.colCount())
        throw GridIndexError(col, 0);
    const std::vector<int> order = sortedOrder(grid, col, descending);
    StringGrid sorted = reordered(grid, order);
    grid.swap(sorted);

    std::vector<int> newRowOf(static_cast<std::size_t>(grid.rowCount()));
    for (std::size_t i = 0; i < order.size(); ++i)
        newRowOf[static_cast<std::size_t>(order[i])] = static_cast<int>(i) + 1;
    return newRowOf;
}

} // namespace yomikura
