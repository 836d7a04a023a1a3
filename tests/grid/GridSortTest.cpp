/*
 * Checks that sortRows reorders the data rows below the header by one column's text and returns
 * where each old row went. Bytes are compared as unsigned, and equal texts keep their earlier
 * order. makeGrid builds a grid from rows of text, and contents and column read it back for
 * comparison.
 */
#include "grid/GridSort.h"

#include "grid/GridIndexError.h"
#include "grid/StringGrid.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace yomikura;

namespace {

using Rows = std::vector<std::vector<std::string>>;

// A grid of the given header and data rows; every row has the header's width.
StringGrid makeGrid(const Rows& rows)
{
    // The column count comes first, then the row count; rows must hold at least the header row.
    StringGrid grid(static_cast<int>(rows.front().size()), static_cast<int>(rows.size()));
    for (std::size_t row = 0; row < rows.size(); ++row)
        for (std::size_t col = 0; col < rows[row].size(); ++col)
            grid.setCell(static_cast<int>(col), static_cast<int>(row), rows[row][col]);
    return grid;
}

Rows contents(const StringGrid& grid)
{
    Rows rows(static_cast<std::size_t>(grid.rowCount()));
    for (int row = 0; row < grid.rowCount(); ++row)
        for (int col = 0; col < grid.colCount(); ++col)
            rows[static_cast<std::size_t>(row)].emplace_back(grid.cell(col, row));
    return rows;
}

std::vector<std::string> column(const StringGrid& grid, int col)
{
    std::vector<std::string> texts;
    // Starts at row 1 so the header never appears among the compared keys.
    for (int row = 1; row < grid.rowCount(); ++row)
        texts.emplace_back(grid.cell(col, row));
    return texts;
}

struct SortCase
{
    const char* name;
    std::vector<std::string> keys;
    bool descending;
    std::vector<std::string> expected;
};

class GridSortOrder : public testing::TestWithParam<SortCase>
{
};

// Column 0 holds the keys, column 1 a tag that tells the rows apart.
TEST_P(GridSortOrder, SortsTheDataRowsByTheColumn)
{
    const SortCase& sortCase = GetParam();
    Rows rows{{"key", "tag"}};
    for (std::size_t i = 0; i < sortCase.keys.size(); ++i)
        rows.push_back({sortCase.keys[i], "tag" + std::to_string(i)});
    StringGrid grid = makeGrid(rows);

    sortRows(grid, 0, sortCase.descending);

    EXPECT_EQ(column(grid, 0), sortCase.expected);
    EXPECT_EQ(grid.cell(0, 0), "key");
    EXPECT_EQ(grid.cell(1, 0), "tag");
}

// あ U+3042 is E3 81 82, ア U+30A2 is E3 82 A2, 亜 U+4E9C is E4 BA 9C: byte
// order is code point order. é (C3 A9) comes after every ASCII letter, which
// a comparison of signed chars gets wrong.
INSTANTIATE_TEST_SUITE_P(
    Cases, GridSortOrder,
    testing::Values(
        SortCase{"Ascending", {"b", "c", "a"}, false, {"a", "b", "c"}},
        SortCase{"Descending", {"b", "c", "a"}, true, {"c", "b", "a"}},
        SortCase{"KanaAndKanjiByCodePoint", {"亜", "ア", "あ"}, false, {"あ", "ア", "亜"}},
        SortCase{"NonAsciiAfterAscii", {"é", "z", "Z", "a"}, false, {"Z", "a", "z", "é"}},
        SortCase{"NonAsciiFirstDescending", {"z", "é", "a"}, true, {"é", "z", "a"}},
        SortCase{"PrefixFirst", {"夏目漱石", "夏目", "夏"}, false, {"夏", "夏目", "夏目漱石"}},
        SortCase{"EmptyFirst", {"x", "", "a"}, false, {"", "a", "x"}},
        SortCase{"EmptyLastDescending", {"", "x", "a"}, true, {"x", "a", ""}},
        SortCase{"ZeroPaddedNumbers", {"000100", "059898", "000009"}, false, {"000009", "000100", "059898"}},
        SortCase{"Dates",
                 {"2004-05-20", "1999-12-31", "2004-05-02"},
                 true,
                 {"2004-05-20", "2004-05-02", "1999-12-31"}},
        SortCase{"OneRow", {"only"}, false, {"only"}}, SortCase{"NoRows", {}, true, {}}),
    [](const testing::TestParamInfo<SortCase>& info) { return info.param.name; });

// Equal keys keep their earlier order in a descending sort too, so descending is not ascending
// reversed: tags 1, 3 and 5 stay ahead of 2 and 4.
TEST(GridSort, EqualTextsKeepTheirOrderInBothDirections)
{
    const Rows rows{{"key", "tag"}, {"b", "1"}, {"a", "2"}, {"b", "3"}, {"a", "4"}, {"b", "5"}};
    StringGrid ascending = makeGrid(rows);
    sortRows(ascending, 0, false);
    EXPECT_EQ(column(ascending, 1), (std::vector<std::string>{"2", "4", "1", "3", "5"}));

    StringGrid descending = makeGrid(rows);
    sortRows(descending, 0, true);
    EXPECT_EQ(column(descending, 1), (std::vector<std::string>{"1", "3", "5", "2", "4"}));
}

TEST(GridSort, WholeRowsMoveAndTheResultSaysWhere)
{
    const Rows rows{{"No", "作者名", "作品名"},
                    {"000003", "夏目漱石", "こころ"},
                    {"000001", "森鴎外", "舞姫"},
                    {"000002", "芥川竜之介", "羅生門"},
                    {"000001", "樋口一葉", ""}};
    StringGrid grid = makeGrid(rows);

    // The result has one entry per grid row, header included, mapping each old row to its new one.
    // Old row 1 (000003) ends last at 4. Rows 2 and 4 both hold 000001 and keep their order at 1
    // and 2, and row 3 lands at 3.
    const std::vector<int> newRowOf = sortRows(grid, 0, false);

    ASSERT_EQ(newRowOf.size(), rows.size());
    EXPECT_EQ(newRowOf, (std::vector<int>{0, 4, 1, 3, 2}));
    const Rows sorted = contents(grid);
    for (std::size_t oldRow = 0; oldRow < rows.size(); ++oldRow)
        EXPECT_EQ(sorted[static_cast<std::size_t>(newRowOf[oldRow])], rows[oldRow]) << "old row " << oldRow;
}

TEST(GridSort, SortingByAnotherColumnTwiceReversesItsOrder)
{
    const Rows rows{{"No", "作者名"}, {"1", "い"}, {"2", "あ"}, {"3", "う"}};
    StringGrid grid = makeGrid(rows);
    sortRows(grid, 1, false);
    EXPECT_EQ(column(grid, 0), (std::vector<std::string>{"2", "1", "3"}));
    // The result is relative to the grid the first sort left, No 2, 1, 3: あ at row 1 moves to 3,
    // and う at row 3 moves to 1.
    const std::vector<int> newRowOf = sortRows(grid, 1, true);
    EXPECT_EQ(column(grid, 0), (std::vector<std::string>{"3", "1", "2"}));
    EXPECT_EQ(newRowOf, (std::vector<int>{0, 3, 2, 1}));
}

TEST(GridSort, HeaderOnlyGridStaysAsItIs)
{
    StringGrid grid = makeGrid({{"No", "作者名"}});
    // With only a header, the result holds just the header's own row 0.
    EXPECT_EQ(sortRows(grid, 1, false), std::vector<int>{0});
    EXPECT_EQ(grid.rowCount(), 1);
    EXPECT_EQ(grid.cell(1, 0), "作者名");
}

TEST(GridSort, AColumnOutsideTheGridThrowsAndChangesNothing)
{
    const Rows rows{{"k"}, {"b"}, {"a"}};
    // -1, the column count 1 and a far larger index are all rejected before any row moves.
    for (const int col : {-1, 1, 100}) {
        StringGrid grid = makeGrid(rows);
        EXPECT_THROW(sortRows(grid, col, false), GridIndexError) << col;
        EXPECT_EQ(contents(grid), rows) << col;
    }
}

} // namespace
