/*
 * Checks SearchIndex, which keeps a folded copy of each searched column of a catalogue StringGrid.
 * column() returns null for a column the index does not hold, and fits() ties an index to
 * catalogues of its own row count. The grids come from TestCatalogue, whose row 0 holds captions,
 * so record i of kRecords sits in row i + 1.
 */
#include "search/SearchIndex.h"

#include "TestCatalogue.h"

#include <gtest/gtest.h>

#include <array>

using namespace yomikura;
using namespace yomikura::CatalogueColumn;
using namespace TestCatalogue;

namespace {

TEST(SearchIndex, FoldsEachSearchedColumnItsOwnWay)
{
    const StringGrid catalogue = sampleCatalogue();
    const SearchIndex index(catalogue);
    ASSERT_TRUE(index.fits(catalogue));

    // Row 5: アーヴィングワシントン, 幽霊花婿, ある旅人の話; row 8: Afterlife.
    EXPECT_EQ(index.column(Author)->foldedCell(5), "アーヴィングワシントン");
    // Row 8 holds kRecords[7]. The title fold lowers the case but keeps the letters as written.
    EXPECT_EQ(index.column(Title)->foldedCell(8), "afterlife");
    EXPECT_EQ(index.column(AuthorKatakana)->foldedCell(5), "アーヴィングワシントン");
    EXPECT_EQ(index.column(SubtitleKatakana)->foldedCell(5), "アルタビビトノハナシ");
    // The stored author romaji is tanizakijun'ichiro, and its fold drops the apostrophe.
    EXPECT_EQ(index.column(AuthorRomaji)->foldedCell(7), "tanizakijunichiro");
    EXPECT_EQ(index.column(Subtitle)->foldedCell(7), "01 武州公秘話") << "titles keep their spaces";
    // ぶしゅうこうひわ, spelled bushiyuukouhiwa by HiraToRoma.
    EXPECT_EQ(index.column(SubtitleRomaji)->foldedCell(7), "bushukohiwa") << "romaji spelled one way";

    // kIndexedColumns pairs each searched column with its folding. Both the built index and the
    // static foldingOf must agree with it, entry by entry.
    for (const auto& [column, folding] : SearchIndex::kIndexedColumns) {
        ASSERT_NE(index.column(column), nullptr) << column;
        EXPECT_EQ(index.column(column)->folding(), folding);
        EXPECT_EQ(SearchIndex::foldingOf(column), folding);
    }
}

TEST(SearchIndex, HasNoHiraganaOrOtherColumns)
{
    const StringGrid catalogue = sampleCatalogue();
    const SearchIndex index(catalogue);
    for (const int column : {No, Published, Updated, Publisher, Url, AuthorKana, TitleKana, SubtitleKana}) {
        EXPECT_EQ(index.column(column), nullptr) << column;
        EXPECT_EQ(SearchIndex::foldingOf(column), std::nullopt) << column;
    }
}

TEST(SearchIndex, CanHoldOnlySomeColumns)
{
    const StringGrid catalogue = sampleCatalogue();
    const std::array<int, 3> wanted = {TitleRomaji, AuthorKana, Author};
    const SearchIndex index(catalogue, wanted);
    EXPECT_NE(index.column(TitleRomaji), nullptr);
    EXPECT_NE(index.column(Author), nullptr);
    // AuthorKana is asked for but has no folding, so the index leaves it out rather than failing.
    EXPECT_EQ(index.column(AuthorKana), nullptr) << "not a searched column";
    EXPECT_EQ(index.column(Title), nullptr);
    EXPECT_LT(index.memoryBytes(), SearchIndex(catalogue).memoryBytes());
}

TEST(SearchIndex, FitsOnlyACatalogueOfItsRowCount)
{
    const StringGrid catalogue = sampleCatalogue();
    const SearchIndex index(catalogue);
    EXPECT_TRUE(index.fits(sampleCatalogue()));
    // A single record gives one data row against the ten of the sample, so the row counts differ.
    EXPECT_FALSE(index.fits(catalogueOf({kRecords[0]})));
    // A default-constructed index holds no columns and fits no grid, not even one built only from
    // the column count.
    EXPECT_FALSE(SearchIndex().fits(catalogue)) << "an empty index fits nothing";
    EXPECT_FALSE(SearchIndex().fits(StringGrid(kCatalogueColumnCount)));
    EXPECT_EQ(SearchIndex().column(Author), nullptr);
}

TEST(SearchIndex, MemoryGrowsWithTheCatalogue)
{
    const StringGrid small = catalogueOf({kRecords[0]});
    const StringGrid large = sampleCatalogue();
    EXPECT_GT(SearchIndex(large).memoryBytes(), SearchIndex(small).memoryBytes());
}

} // namespace
