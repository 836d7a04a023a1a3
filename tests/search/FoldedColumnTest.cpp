/*
 * Tests FoldedColumn, which keeps a folded copy of one catalogue column and marks each row whose
 * folded cell contains a key. titlesOf builds a captioned catalogue holding the given titles.
 * matchingRows turns the per-row char marks that markMatches leaves into a list of row numbers.
 * The cases cover folding under each Folding mode, the header row that is never indexed or
 * matched, keys that would cross from one cell into the next, empty and NUL-holding keys, marks
 * that are only ever added, and a copy that ignores later edits to the catalogue.
 */
#include "search/FoldedColumn.h"

#include "catalogue/CatalogueColumns.h"
#include "grid/GridIndexError.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <initializer_list>
#include <string_view>
#include <vector>

using namespace yomikura;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Every test indexes the title column.
constexpr int kColumn = CatalogueColumn::Title;

// A catalogue whose title column holds these cells, one per data row.
StringGrid titlesOf(std::initializer_list<std::string_view> titles)
{
    // The grid starts with the caption row alone, so data rows begin at row 1. Each expected row
    // number below is therefore one more than the title's position in the list.
    StringGrid catalogue(kCatalogueColumnCount);
    writeCaptions(catalogue);
    for (const std::string_view title : titles)
        catalogue.setCell(kColumn, catalogue.appendRow(), title);
    return catalogue;
}

std::vector<int> matchingRows(const FoldedColumn& column, std::string_view key)
{
    // It starts empty and markMatches has to grow it, since rows past 0 are read back from it
    // below; index 0 stands for the header row.
    std::vector<char> matched;
    column.markMatches(key, matched);
    std::vector<int> rows;
    // The vector's index is the grid row, so a reported number can be compared with catalogue rows
    // directly.
    for (std::size_t row = 0; row < matched.size(); ++row) {
        if (matched[row])
            rows.push_back(static_cast<int>(row));
    }
    return rows;
}

TEST(FoldedColumn, HoldsTheFoldedCellOfEveryDataRow)
{
    // Under WidthAndCase, ASCII is lowercased, half-width katakana with a separate voicing mark
    // becomes full-width composed katakana, full-width Latin, digits and punctuation become ASCII,
    // and the ideographic space becomes an ASCII space.
    const StringGrid catalogue = titlesOf({"Afterlife", "", "ｱｸﾀｶﾞﾜ　Ｎｏ．１"});
    const FoldedColumn column(catalogue, kColumn, Folding::WidthAndCase);

    EXPECT_EQ(column.column(), kColumn);
    EXPECT_EQ(column.folding(), Folding::WidthAndCase);
    // rowCount includes the header: three titles give four rows, and indexes 4 and -1 fall outside
    // and throw GridIndexError.
    EXPECT_EQ(column.rowCount(), 4);
    EXPECT_EQ(column.foldedCell(0), "") << "the header is not indexed";
    EXPECT_EQ(column.foldedCell(1), "afterlife");
    EXPECT_EQ(column.foldedCell(2), "");
    EXPECT_EQ(column.foldedCell(3), "アクタガワ no.1");
    EXPECT_THROW(column.foldedCell(4), GridIndexError);
    EXPECT_THROW(column.foldedCell(-1), GridIndexError);
}

TEST(FoldedColumn, FindsEveryRowThatHoldsTheKey)
{
    const StringGrid catalogue = titlesOf({"の夜の", "朝", "夜の夜の夜", "", "夜"});
    const FoldedColumn column(catalogue, kColumn, Folding::WidthAndCase);

    // Each row is reported once, however many hits it holds.
    EXPECT_THAT(matchingRows(column, "夜"), ElementsAre(1, 3, 5))
        << "first and last row, several hits in one";
    EXPECT_THAT(matchingRows(column, "の"), ElementsAre(1, 3));
    EXPECT_THAT(matchingRows(column, "夜の夜の夜"), ElementsAre(3)) << "a whole cell";
    EXPECT_THAT(matchingRows(column, "昼"), IsEmpty());
}

// The scan looks for the key's rarest byte first: a match is found whichever
// byte of the key that is, and a rare byte with the rest of the key around it
// missing, or cut off by the start of the cell, is no match.
TEST(FoldedColumn, FindsTheKeyWhereverItsRarestByteStands)
{
    // Across these cells b occurs 4 times and a 10 times, so b is the rare byte that each key
    // below places at a different position.
    const StringGrid catalogue = titlesOf({"aaaa", "aab", "ba", "abab", "a"});
    const FoldedColumn column(catalogue, kColumn, Folding::WidthAndCase);

    EXPECT_THAT(matchingRows(column, "ab"), ElementsAre(2, 4)) << "rare byte last";
    EXPECT_THAT(matchingRows(column, "ba"), ElementsAre(3, 4)) << "rare byte first";
    EXPECT_THAT(matchingRows(column, "aba"), ElementsAre(4)) << "rare byte inside";
    EXPECT_THAT(matchingRows(column, "bb"), IsEmpty());
    EXPECT_THAT(matchingRows(column, "ac"), IsEmpty()) << "a byte the column never holds";
    EXPECT_THAT(matchingRows(column, "aaaaa"), IsEmpty()) << "longer than any cell";
}

TEST(FoldedColumn, FindsKatakanaThatShareTheirLeadingBytes)
{
    // The katakana here share their leading UTF-8 bytes, so only a full comparison tells them
    // apart. Under SpacelessKatakana the half-width row folds to the full-width ギンガ and is found
    // by it.
    const StringGrid catalogue = titlesOf({"ギンガテツドウ", "ガンギ", "ギン", "ｷﾞﾝｶﾞ", "ノギンガ"});
    const FoldedColumn column(catalogue, kColumn, Folding::SpacelessKatakana);

    EXPECT_THAT(matchingRows(column, "ギンガ"), ElementsAre(1, 4, 5));
    EXPECT_THAT(matchingRows(column, "ギン"), ElementsAre(1, 3, 4, 5));
    EXPECT_THAT(matchingRows(column, "ガ"), ElementsAre(1, 2, 4, 5));
    EXPECT_THAT(matchingRows(column, "キ"), IsEmpty()) << "ギ is not キ";
}

TEST(FoldedColumn, AMatchNeverRunsFromOneCellIntoTheNext)
{
    // Keys that would join the end of one cell to the start of the next, even across an empty
    // cell, match no row. Keys holding a NUL byte match nothing, and the empty key matches nothing
    // rather than every row.
    const StringGrid catalogue = titlesOf({"ab", "cd", "", "ef"});
    const FoldedColumn column(catalogue, kColumn, Folding::WidthAndCase);

    EXPECT_THAT(matchingRows(column, "bc"), IsEmpty());
    EXPECT_THAT(matchingRows(column, "de"), IsEmpty()) << "across an empty cell";
    EXPECT_THAT(matchingRows(column, std::string_view("b\0c", 3)), IsEmpty()) << "a key holding a NUL";
    EXPECT_THAT(matchingRows(column, std::string_view("\0", 1)), IsEmpty());
    EXPECT_THAT(matchingRows(column, ""), IsEmpty()) << "the empty key";
}

TEST(FoldedColumn, NeverMatchesTheHeaderRow)
{
    // The caption 作品名 sits only in row 0, so its full text matches nothing, while 作品 finds the
    // data row.
    const StringGrid catalogue = titlesOf({"作品"});
    const FoldedColumn column(catalogue, kColumn, Folding::WidthAndCase);
    EXPECT_THAT(matchingRows(column, "作品名"), IsEmpty());
    EXPECT_THAT(matchingRows(column, "作品"), ElementsAre(1));
}

TEST(FoldedColumn, KeepsTheMarksItFindsNoMatchFor)
{
    const StringGrid catalogue = titlesOf({"朝", "夜", "朝"});
    const FoldedColumn column(catalogue, kColumn, Folding::WidthAndCase);
    // markMatches only sets marks. Row 2 was marked beforehand and stays marked, though 夜 holds no
    // 朝, while rows 1 and 3 are newly set.
    std::vector<char> matched = {0, 0, 1, 0};
    column.markMatches("朝", matched);
    EXPECT_THAT(matched, ElementsAre(0, 1, 1, 1));
}

TEST(FoldedColumn, ACatalogueWithoutDataRowsMatchesNothing)
{
    const StringGrid catalogue = titlesOf({});
    const FoldedColumn column(catalogue, kColumn, Folding::WidthAndCase);
    // Only the caption row is present.
    EXPECT_EQ(column.rowCount(), 1);
    EXPECT_THAT(matchingRows(column, "作品名"), IsEmpty());
}

TEST(FoldedColumn, IsACopyThatLaterChangesDoNotReach)
{
    StringGrid catalogue = titlesOf({"夜"});
    // The cell edited after construction is not seen by the column, which searches its own folded
    // text.
    const FoldedColumn column(catalogue, kColumn, Folding::Spaceless);
    catalogue.setCell(kColumn, 1, "朝");
    EXPECT_THAT(matchingRows(column, "夜"), ElementsAre(1));
}

} // namespace
