#pragma once

#include "grid/TextColumn.h"

#include <span>
#include <string_view>
#include <vector>

namespace yomikura {

// The table of text cells behind both grids of the window. Cells are
// addressed by (col, row) from 0; row 0 is the header row, so a grid always
// has at least one row. The column count is fixed when the grid is made.
// Widths, scrolling and drawing belong to the window's views, not here.
class StringGrid
{
public:
    explicit StringGrid(int colCount, int rowCount = 1);

    int colCount() const noexcept { return static_cast<int>(m_columns.size()); }
    int rowCount() const noexcept { return m_rowCount; }

    // Keeps the cells of the rows that remain, drops the last rows or appends
    // empty ones. Below 1 it throws std::invalid_argument and changes nothing.
    void setRowCount(int rowCount);

    // Both throw GridIndexError outside the current columns and rows. The
    // returned view stays valid until the grid is next changed.
    std::string_view cell(int col, int row) const;
    void setCell(int col, int row, std::string_view text);

    // Appends one empty row and returns its number.
    int appendRow();

    // Removes these rows in one pass: the rows below move up, keeping their
    // cells (column 0 too) and their order. The rows must be in ascending
    // order without repeats, else std::invalid_argument is thrown and nothing
    // changes. The header row and rows past the last are not rows that can
    // go, so they are ignored. Returns how many rows were removed.
    int removeRows(std::span<const int> rows);

    // Room for this many rows and about this much text per column, so a large
    // fill does not grow the storage step by step.
    void reserve(int rowCount, std::size_t textBytesPerColumn = 0);

    void swap(StringGrid& other) noexcept;

private:
    void checkIndex(int col, int row) const;

    std::vector<TextColumn> m_columns;
    int m_rowCount = 0;
};

} // namespace yomikura
