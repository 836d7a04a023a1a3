/*
 * Keeps a table of text cells as one TextColumn per column, with every column sized to the grid's
 * row count; setRowCount resizes all of them before storing the count. Reads and writes check
 * (col, row) first. removeRows shifts the surviving rows up within each column, then cuts the tail
 * with setRowCount.
 */
#include "grid/StringGrid.h"

#include "grid/GridIndexError.h"

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>

namespace yomikura {

StringGrid::StringGrid(int colCount, int rowCount)
    : m_columns(static_cast<std::size_t>(std::max(colCount, 0)))
{
    if (colCount < 1)
        throw std::invalid_argument("Invalid column count " + std::to_string(colCount));
    setRowCount(rowCount);
}

void StringGrid::setRowCount(int rowCount)
{
    if (rowCount < 1)
        throw std::invalid_argument("Invalid row count " + std::to_string(rowCount));
    for (TextColumn& column : m_columns)
        column.setRowCount(static_cast<std::size_t>(rowCount));
    m_rowCount = rowCount;
}

std::string_view StringGrid::cell(int col, int row) const
{
    checkIndex(col, row);
    return m_columns[static_cast<std::size_t>(col)].text(static_cast<std::size_t>(row));
}

void StringGrid::setCell(int col, int row, std::string_view text)
{
    checkIndex(col, row);
    m_columns[static_cast<std::size_t>(col)].setText(static_cast<std::size_t>(row), text);
}

int StringGrid::appendRow()
{
    setRowCount(m_rowCount + 1);
    return m_rowCount - 1;
}

int StringGrid::removeRows(std::span<const int> rows)
{
    // greater_equal finds the first neighbouring pair that is not strictly rising, such as {2,2}
    // or {3,1}.
    if (std::adjacent_find(rows.begin(), rows.end(), std::greater_equal<int>()) != rows.end())
        throw std::invalid_argument("Rows to remove must be ascending and distinct");
    // Skips the header row and negatives, then rows from m_rowCount on; for rows {0,2,3,9} in a
    // grid of 5 rows, removable is {2,3}.
    const auto first = std::lower_bound(rows.begin(), rows.end(), 1);
    const auto last = std::lower_bound(first, rows.end(), m_rowCount);
    const std::span<const int> removable(first, last);
    if (removable.empty())
        return 0;

    for (TextColumn& column : m_columns) {
        auto next = removable.begin();
        std::size_t to = static_cast<std::size_t>(*next);
        // Reads run ahead of writes, so each row is copied before its slot is overwritten; in the
        // example, row 4 moves to 2, and rows 3 and 4 are then cut.
        for (int from = *next; from < m_rowCount; ++from) {
            if (next != removable.end() && *next == from) {
                ++next;
                continue;
            }
            const auto source = static_cast<std::size_t>(from);
            column.setText(to++, column.text(source));
        }
    }
    const int removed = static_cast<int>(removable.size());
    setRowCount(m_rowCount - removed);
    return removed;
}

void StringGrid::reserve(int rowCount, std::size_t textBytesPerColumn)
{
    for (TextColumn& column : m_columns)
        column.reserve(static_cast<std::size_t>(std::max(rowCount, 0)), textBytesPerColumn);
}

void StringGrid::swap(StringGrid& other) noexcept
{
    m_columns.swap(other.m_columns);
    std::swap(m_rowCount, other.m_rowCount);
}

void StringGrid::checkIndex(int col, int row) const
{
    if (col < 0 || col >= colCount() || row < 0 || row >= m_rowCount)
        throw GridIndexError(col, row);
}

} // namespace yomikura
