/*
 * Builds the out_of_range message, such as "Index Out of range Cell[Col=3 Row=-1]", and keeps both
 * indices for whoever catches it.
 */
#include "grid/GridIndexError.h"

#include <string>

namespace yomikura {

namespace {

std::string indexMessage(int col, int row)
{
    return "Index Out of range Cell[Col=" + std::to_string(col) + " Row=" + std::to_string(row) + "]";
}

} // namespace

GridIndexError::GridIndexError(int col, int row)
    : std::out_of_range(indexMessage(col, row))
    , m_col(col)
    , m_row(row)
{
}

} // namespace yomikura
