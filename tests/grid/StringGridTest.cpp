/*
 * Tests a text grid addressed column first, then row, whose row 0 is a header. The tests cover
 * reading and writing cells, shrinking and growing the row count, appending rows, and the
 * GridIndexError raised for any cell outside the grid. They also cover copies and swaps, and
 * removing an ascending list of rows. Several tests write long texts again and again, or move many
 * rows. This pushes each column's text storage through growth and squeezes, and they check that
 * every cell still reads back as written.
 */
#include "grid/StringGrid.h"

#include "grid/GridIndexError.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace yomikura;

namespace {

// Writes prefix plus the column number into every column of the row, so prefix "r2c" gives "r2c0",
// "r2c1" and so on. It loops to colCount, so it fits a grid of any width.
void fillRow(StringGrid& grid, int row, const std::string& prefix)
{
    for (int col = 0; col < grid.colCount(); ++col)
        grid.setCell(col, row, prefix + std::to_string(col));
}

TEST(StringGrid, StartsWithHeaderRowOfEmptyCells)
{
    // With only a column count, the grid has exactly one row, the header, and every cell in it
    // reads as empty.
    const StringGrid grid(17);
    EXPECT_EQ(grid.colCount(), 17);
    EXPECT_EQ(grid.rowCount(), 1);
    for (int col = 0; col < 17; ++col)
        EXPECT_EQ(grid.cell(col, 0), "");
}

TEST(StringGrid, CellsKeepTheirOwnText)
{
    // The constructor takes columns then rows, and cell takes column then row, so (2, 3) is the
    // last column of the last row.
    StringGrid grid(3, 4);
    grid.setCell(0, 0, "No");
    grid.setCell(2, 3, "作品名");
    grid.setCell(1, 2, "夏目漱石");
    EXPECT_EQ(grid.cell(0, 0), "No");
    EXPECT_EQ(grid.cell(2, 3), "作品名");
    EXPECT_EQ(grid.cell(1, 2), "夏目漱石");
    // A cell that was never written reads as the empty string.
    EXPECT_EQ(grid.cell(1, 3), "");
}

TEST(StringGrid, OverwritingReplacesTextIncludingWithEmpty)
{
    StringGrid grid(1, 2);
    grid.setCell(0, 1, "first");
    grid.setCell(0, 1, "second, longer");
    EXPECT_EQ(grid.cell(0, 1), "second, longer");
    grid.setCell(0, 1, "");
    EXPECT_EQ(grid.cell(0, 1), "");
}

TEST(StringGrid, SettingRowCountKeepsRemainingCellsAndAppendsEmptyRows)
{
    StringGrid grid(2, 5);
    for (int row = 0; row < 5; ++row)
        fillRow(grid, row, "r" + std::to_string(row) + "c");

    // Shrinking from 5 rows to 3 keeps rows 0 to 2 as they were, so row 2 still holds "r2c1".
    grid.setRowCount(3);
    EXPECT_EQ(grid.rowCount(), 3);
    EXPECT_EQ(grid.cell(1, 2), "r2c1");

    // Growing to 6 rows appends rows 3 to 5 empty. Rows 3 and 4 were cut by the shrink, so their
    // old texts do not return.
    grid.setRowCount(6);
    EXPECT_EQ(grid.rowCount(), 6);
    EXPECT_EQ(grid.cell(0, 0), "r0c0");
    EXPECT_EQ(grid.cell(1, 2), "r2c1");
    for (int row = 3; row < 6; ++row) {
        EXPECT_EQ(grid.cell(0, row), "") << row;
        EXPECT_EQ(grid.cell(1, row), "") << row;
    }
}

TEST(StringGrid, RowCountBelowOneIsAnErrorAndChangesNothing)
{
    StringGrid grid(2, 3);
    grid.setCell(1, 2, "kept");
    // Zero and negative counts all throw std::invalid_argument. After each throw the row count and
    // the stored text are checked, to show the failed call left the grid as it was.
    for (const int bad : {0, -1, -100}) {
        EXPECT_THROW(grid.setRowCount(bad), std::invalid_argument) << bad;
        EXPECT_EQ(grid.rowCount(), 3);
        EXPECT_EQ(grid.cell(1, 2), "kept");
    }
}

TEST(StringGrid, AppendRowAddsOneEmptyRowAndReturnsItsNumber)
{
    StringGrid grid(8);
    // appendRow returns the new row's index, which is the old row count: a one-row grid gives 1,
    // then 2.
    EXPECT_EQ(grid.appendRow(), 1);
    EXPECT_EQ(grid.appendRow(), 2);
    EXPECT_EQ(grid.rowCount(), 3);
    EXPECT_EQ(grid.cell(7, 2), "");
}

// A cell address outside the grid, with the exact what() text expected for it.
struct OutOfRange
{
    int col;
    int row;
    const char* message;
};

// Lets gtest name a failing case as Cell[col,row] instead of dumping the struct's bytes.
void PrintTo(const OutOfRange& c, std::ostream* os)
{
    *os << "Cell[" << c.col << "," << c.row << "]";
}

class StringGridOutOfRange : public testing::TestWithParam<OutOfRange>
{
};

// The grid is 8 columns by 3 rows, so valid cells are columns 0 to 7 and rows 0 to 2. Reading and
// writing must both throw the same message, and the read error also carries the column and row.
// Checking rowCount afterwards shows a failed write did not grow the grid.
TEST_P(StringGridOutOfRange, ReadAndWriteThrowWithTheCellInTheMessage)
{
    const OutOfRange c = GetParam();
    StringGrid grid(8, 3);
    try {
        (void)grid.cell(c.col, c.row);
        FAIL() << "reading did not throw";
    } catch (const GridIndexError& error) {
        EXPECT_STREQ(error.what(), c.message);
        EXPECT_EQ(error.col(), c.col);
        EXPECT_EQ(error.row(), c.row);
    }
    try {
        grid.setCell(c.col, c.row, "x");
        FAIL() << "writing did not throw";
    } catch (const GridIndexError& error) {
        EXPECT_STREQ(error.what(), c.message);
    }
    EXPECT_EQ(grid.rowCount(), 3);
}

// The cases are one past the last column, one past the last row, a negative column, a negative
// row, and both indices far out.
INSTANTIATE_TEST_SUITE_P(Cells, StringGridOutOfRange,
                         testing::Values(OutOfRange{8, 0, "Index Out of range Cell[Col=8 Row=0]"},
                                         OutOfRange{0, 3, "Index Out of range Cell[Col=0 Row=3]"},
                                         OutOfRange{-1, 1, "Index Out of range Cell[Col=-1 Row=1]"},
                                         OutOfRange{2, -1, "Index Out of range Cell[Col=2 Row=-1]"},
                                         OutOfRange{17, 25000, "Index Out of range Cell[Col=17 Row=25000]"}));

TEST(StringGrid, RowsDroppedByShrinkingComeBackEmpty)
{
    // A row cut by setRowCount and then brought back by growing reads as empty, not as its earlier
    // text.
    StringGrid grid(1, 3);
    grid.setCell(0, 2, "gone");
    grid.setRowCount(2);
    grid.setRowCount(3);
    EXPECT_EQ(grid.cell(0, 2), "");
}

TEST(StringGrid, CopyingACellOfTheSameColumnSurvivesGrowth)
{
    // The source view points into the very column being written; the write
    // must not read it after the column's text has moved.
    StringGrid grid(1, 2);
    // Each pass writes one cell from a view of the other in the same single column. After 400 such
    // writes both cells must still equal the original 1000 characters.
    const std::string longText(1000, 'a');
    grid.setCell(0, 0, longText);
    for (int i = 0; i < 200; ++i) {
        grid.setCell(0, 1, grid.cell(0, 0));
        grid.setCell(0, 0, grid.cell(0, 1));
    }
    EXPECT_EQ(grid.cell(0, 0), longText);
    EXPECT_EQ(grid.cell(0, 1), longText);
}

TEST(StringGrid, RepeatedRefillsKeepTheHeaderAndEveryCell)
{
    // The result grid's life: cut back to the header, append a list, again.
    StringGrid grid(8);
    // Row 0 is filled once. Each round's setRowCount(1) must keep it, so "head3" survives all 50
    // rounds.
    fillRow(grid, 0, "head");
    for (int round = 0; round < 50; ++round) {
        grid.setRowCount(1);
        // The index returned by appendRow is used directly as the row to fill, so each round fills
        // rows 1 to 300.
        for (int i = 0; i < 300; ++i)
            fillRow(grid, grid.appendRow(),
                    "round" + std::to_string(round) + "row" + std::to_string(i) + "col");
    }
    // One header row plus the 300 rows of the last round.
    EXPECT_EQ(grid.rowCount(), 301);
    EXPECT_EQ(grid.cell(3, 0), "head3");
    // The last row of the final round: round 49, i = 299, column 7.
    EXPECT_EQ(grid.cell(7, 300), "round49row299col7");
    EXPECT_EQ(grid.cell(0, 1), "round49row0col0");
}

TEST(StringGrid, CellsSurviveSqueezingWhetherTextsLieInRowOrderOrNot)
{
    // Rows written from the last to the first leave their texts in reverse
    // row order. Emptying a large cell then forces a squeeze.
    for (const bool reverseOrder : {false, true}) {
        StringGrid grid(1, 7);
        grid.setCell(0, 0, "head");
        for (int i = 1; i <= 5; ++i) {
            // In reverse order, i = 1 writes row 5 and i = 5 writes row 1. Otherwise row equals i.
            const int row = reverseOrder ? 6 - i : i;
            grid.setCell(0, row, "row" + std::to_string(row) + std::string(100, 'x'));
        }
        // A 200 KiB text followed by emptying it leaves that much unused text in the column.
        grid.setCell(0, 6, std::string(200 * 1024, 'g'));
        grid.setCell(0, 6, "");
        EXPECT_EQ(grid.cell(0, 0), "head") << reverseOrder;
        for (int row = 1; row <= 5; ++row)
            EXPECT_EQ(grid.cell(0, row), "row" + std::to_string(row) + std::string(100, 'x')) << reverseOrder;
        EXPECT_EQ(grid.cell(0, 6), "") << reverseOrder;
        // Writing after the squeeze must work, and must not disturb the row above.
        grid.setCell(0, 6, "after");
        EXPECT_EQ(grid.cell(0, 6), "after") << reverseOrder;
        EXPECT_EQ(grid.cell(0, 5), "row5" + std::string(100, 'x')) << reverseOrder;
    }
}

TEST(StringGrid, CopiesAndSwapsAreIndependent)
{
    StringGrid a(2, 2);
    a.setCell(1, 1, "a");
    // b is a copy, so writing to it leaves a's cell unchanged.
    StringGrid b = a;
    b.setCell(1, 1, "b");
    EXPECT_EQ(a.cell(1, 1), "a");
    EXPECT_EQ(b.cell(1, 1), "b");

    StringGrid c(5, 4);
    // After the swap, a has c's 5 by 4 shape and c holds a's 2-column content, including the "a"
    // at (1, 1).
    a.swap(c);
    EXPECT_EQ(a.colCount(), 5);
    EXPECT_EQ(a.rowCount(), 4);
    EXPECT_EQ(c.colCount(), 2);
    EXPECT_EQ(c.cell(1, 1), "a");
}

// Rows 1..5 of a two-column grid, each cell naming its row, and a header.
StringGrid fiveRows()
{
    // Header row 0 plus work rows 1 to 5. Every cell reads "r<row>c<col>", so a moved row shows
    // where it came from.
    StringGrid grid(2, 6);
    for (int row = 0; row < 6; ++row)
        fillRow(grid, row, "r" + std::to_string(row) + "c");
    return grid;
}

// One removal case: the rows passed to removeRows, and the original numbers of the rows expected
// below the header afterwards.
struct Removal
{
    const char* name;
    std::vector<int> rows;
    std::vector<int> remaining; // original numbers of the rows left below the header
};

// Prints only the case name in failure output.
void PrintTo(const Removal& r, std::ostream* os)
{
    *os << r.name;
}

class StringGridRemoveRows : public testing::TestWithParam<Removal>
{
};

TEST_P(StringGridRemoveRows, RowsBelowMoveUpWithAllTheirCells)
{
    const Removal r = GetParam();
    StringGrid grid = fiveRows();

    // removeRows returns how many rows it actually removed, which is 5 minus the rows left. For
    // example, {2, 3} leaves {1, 4, 5} and returns 2.
    EXPECT_EQ(grid.removeRows(r.rows), static_cast<int>(5 - r.remaining.size()));

    // ASSERT rather than EXPECT, so that the loop below never reads past a grid that came out too
    // short.
    ASSERT_EQ(grid.rowCount(), static_cast<int>(r.remaining.size()) + 1);
    EXPECT_EQ(grid.cell(0, 0), "r0c0");
    for (std::size_t i = 0; i < r.remaining.size(); ++i) {
        const int row = static_cast<int>(i) + 1;
        const std::string prefix = "r" + std::to_string(r.remaining[i]) + "c";
        EXPECT_EQ(grid.cell(0, row), prefix + "0") << "row " << row;
        EXPECT_EQ(grid.cell(1, row), prefix + "1") << "row " << row;
    }
}

// Row 0, negative rows and rows past the end are skipped, not treated as errors. For example, {-3,
// 0, 2, 6, 7} removes only row 2. Every list here is ascending. The last argument makes each
// case's name its test name.
INSTANTIATE_TEST_SUITE_P(
    Rows, StringGridRemoveRows,
    testing::Values(Removal{"TwoInTheMiddle", {2, 3}, {1, 4, 5}}, Removal{"First", {1}, {2, 3, 4, 5}},
                    Removal{"Last", {5}, {1, 2, 3, 4}}, Removal{"Every", {1, 2, 3, 4, 5}, {}},
                    Removal{"EveryOther", {1, 3, 5}, {2, 4}}, Removal{"None", {}, {1, 2, 3, 4, 5}},
                    Removal{"HeaderAndPastTheEndIgnored", {-3, 0, 2, 6, 7}, {1, 3, 4, 5}},
                    Removal{"OnlyRowsThatCannotGo", {-1, 0, 6}, {1, 2, 3, 4, 5}}),
    [](const testing::TestParamInfo<Removal>& info) { return std::string(info.param.name); });

TEST(StringGrid, RowsToRemoveOutOfOrderAreAnErrorAndChangeNothing)
{
    // Descending, repeated, and partly ascending lists all throw std::invalid_argument. For {1, 4,
    // 3}, even row 1 must not be removed before the throw.
    for (const std::vector<int>& rows :
         {std::vector<int>{3, 2}, std::vector<int>{2, 2}, std::vector<int>{1, 4, 3}}) {
        StringGrid grid = fiveRows();
        EXPECT_THROW(grid.removeRows(rows), std::invalid_argument);
        EXPECT_EQ(grid.rowCount(), 6);
        for (int row = 0; row < 6; ++row)
            EXPECT_EQ(grid.cell(1, row), "r" + std::to_string(row) + "c1");
    }
}

TEST(StringGrid, RemovingRowsOfLongTextsKeepsEveryCellThroughSqueezes)
{
    // Moving 200 rows of 3 KB each leaves far more garbage than the squeeze
    // threshold, so the column is rewritten while rows are still moving.
    StringGrid grid(1, 201);
    // Each text starts with its row number, so after the move a row's origin can be read from its
    // text.
    const auto text = [](int row) { return std::to_string(row) + std::string(3000, 'x'); };
    for (int row = 1; row <= 200; ++row)
        grid.setCell(0, row, text(row));
    std::vector<int> odd;
    for (int row = 1; row <= 200; row += 2)
        odd.push_back(row);

    // Removing odd rows 1 to 199 (100 rows) leaves the even rows, moved up so that row r holds the
    // old row 2r.
    EXPECT_EQ(grid.removeRows(odd), 100);

    ASSERT_EQ(grid.rowCount(), 101);
    for (int row = 1; row <= 100; ++row)
        EXPECT_EQ(grid.cell(0, row), text(2 * row)) << row;
    // Writing the last row after the removal must leave row 99, the old row 198, intact.
    grid.setCell(0, 100, "after");
    EXPECT_EQ(grid.cell(0, 99), text(198));
}

} // namespace
