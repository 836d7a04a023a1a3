#pragma once

#include <stdexcept>

namespace yomikura {

// A cell read or written outside the grid's current columns and rows.
class GridIndexError : public std::out_of_range
{
public:
    GridIndexError(int col, int row);

    int col() const noexcept { return m_col; }
    int row() const noexcept { return m_row; }

private:
    int m_col;
    int m_row;
};

} // namespace yomikura
