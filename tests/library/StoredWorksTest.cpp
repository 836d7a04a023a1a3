/*
 * Tests the two pieces that removing stored rows builds on. DeleteRow drops grid rows by number
 * and moves the rows below up. marksAfterRemoving renumbers a set of marked rows after such a
 * removal. resultGrid fills a result-width grid with captions and a distinct number per row so
 * that moves can be seen, and column and allCells read the grid back for comparison.
 */
#include "library/StoredWorks.h"

#include "catalogue/CatalogueColumns.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace yomikura;

namespace {

// Only the title and subtitle vary by case; the other cells are derived from the row index.
struct Row
{
    std::string title;
    std::string subtitle;
};

// A result grid whose column 0 holds catalogue numbers 101, 102, ... so a
// row that moved can be told by them.
StringGrid resultGrid(const std::vector<Row>& rows)
{
    // One extra row for the captions that writeCaptions puts in row 0.
    StringGrid grid(kResultColumnCount, static_cast<int>(rows.size()) + 1);
    writeCaptions(grid);
    for (int row = 1; row < grid.rowCount(); ++row) {
        const Row& r = rows[static_cast<std::size_t>(row - 1)];
        // Row 1 gets 101, row 2 gets 102, and so on; authors and URLs are numbered the same way.
        grid.setCell(CatalogueColumn::No, row, std::to_string(100 + row));
        grid.setCell(CatalogueColumn::Author, row, "作者" + std::to_string(row));
        grid.setCell(CatalogueColumn::Title, row, r.title);
        grid.setCell(CatalogueColumn::Subtitle, row, r.subtitle);
        grid.setCell(CatalogueColumn::Url, row, "https://example.test/" + std::to_string(row) + ".zip");
    }
    return grid;
}

// Reads one column from row 1 down, skipping the caption row.
std::vector<std::string> column(const StringGrid& grid, int col)
{
    std::vector<std::string> cells;
    for (int row = 1; row < grid.rowCount(); ++row)
        cells.emplace_back(grid.cell(col, row));
    return cells;
}

// Every cell of every row, for comparing two grids whole.
std::vector<std::string> allCells(const StringGrid& grid)
{
    std::vector<std::string> cells;
    for (int row = 0; row < grid.rowCount(); ++row)
        for (int col = 0; col < grid.colCount(); ++col)
            cells.emplace_back(grid.cell(col, row));
    return cells;
}

TEST(DeleteRow, RowsBelowMoveUpAndKeepTheirNumbers)
{
    StringGrid grid = resultGrid({{"a", ""}, {"b", ""}, {"c", ""}, {"d", ""}});
    // Deleting row 2 of 101..104 leaves 101, 103 and 104, with each row's cells kept together.
    DeleteRow(grid, std::vector<int>{2});
    EXPECT_EQ(column(grid, CatalogueColumn::No), (std::vector<std::string>{"101", "103", "104"}));
    EXPECT_EQ(column(grid, CatalogueColumn::Title), (std::vector<std::string>{"a", "c", "d"}));
    EXPECT_EQ(column(grid, CatalogueColumn::Author), (std::vector<std::string>{"作者1", "作者3", "作者4"}));

    // The numbers refer to the grid as it stands before this call, where rows 1 and 3 are 101 and
    // 104, leaving only 103.
    DeleteRow(grid, std::vector<int>{1, 3});
    EXPECT_EQ(column(grid, CatalogueColumn::No), (std::vector<std::string>{"103"}));
    EXPECT_EQ(column(grid, CatalogueColumn::Title), (std::vector<std::string>{"c"}));
}

TEST(DeleteRow, HeaderAndRowsPastTheLastStay)
{
    const StringGrid before = resultGrid({{"a", ""}, {"b", ""}});
    // Row 0 is the captions, while -1 and any row from 3 up lie outside a two-row grid; each must
    // leave every cell, header included, untouched.
    for (const int row : {0, -1, 3, 100}) {
        StringGrid grid = before;
        DeleteRow(grid, std::vector<int>{row});
        EXPECT_EQ(allCells(grid), allCells(before)) << row;
    }
}

// The marks before, the rows removed in one call, and the marks expected after.
struct MarksCase
{
    const char* name;
    std::set<int> marks;
    std::vector<int> removedRows;
    std::set<int> marksAfter;
};

void PrintTo(const MarksCase& c, std::ostream* os)
{
    *os << c.name;
}

class MarksAfterRemoving : public testing::TestWithParam<MarksCase>
{
};

// Marks designate works: the marks of removed rows go, the others move up
// with their rows, past the last row too.
TEST_P(MarksAfterRemoving, GoWithTheirRowsAndMoveUpWithTheRest)
{
    const MarksCase c = GetParam();
    EXPECT_EQ(marksAfterRemoving(c.marks, c.removedRows), c.marksAfter);
}

// For example, in RowsTwoAndThreeOfFive mark 2 goes with its row while 4 and 5 drop by two to 2
// and 3. In MarksPastTheEndMoveUpToo mark 0 lies above the removed row and stays, while 3 and 7
// drop by one.
INSTANTIATE_TEST_SUITE_P(Cases, MarksAfterRemoving,
                         testing::Values(MarksCase{"RowsTwoAndThreeOfFive", {1, 2, 4, 5}, {2, 3}, {1, 2, 3}},
                                         MarksCase{"NothingRemoved", {1, 2}, {}, {1, 2}},
                                         MarksCase{"EverythingRemoved", {1, 2}, {1, 2}, {}},
                                         MarksCase{"FirstAndLastOfThree", {2, 3}, {1, 3}, {1}},
                                         MarksCase{"MarksPastTheEndMoveUpToo", {0, 3, 7}, {1}, {0, 2, 6}},
                                         MarksCase{"NoMarks", {}, {1, 2}, {}}),
                         [](const testing::TestParamInfo<MarksCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
