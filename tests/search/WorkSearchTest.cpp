/*
 * Tests the author and title searches over a StringGrid catalogue. Each search writes into a
 * result grid whose row 0 is the header, appends one copied catalogue row per listed match, and
 * returns the count. Table-driven cases take the rows that exactAuthorRows or exactTitleRows
 * picks, compare their Nos with an expected list, and check that the search lists those rows
 * first, each as a cell-for-cell copy. A catalogue with the word in one column per row shows which
 * columns each script of text is read from. The remaining tests cover clearing and replacing the
 * list, empty cells, and the list steps startList and copyRow.
 */
#include "search/WorkSearch.h"

#include "TestCatalogue.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace yomikura;

using namespace TestCatalogue;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

using Nos = std::vector<std::string>;

// Every result row is a cell-for-cell copy of a catalogue row: checks that
// the listed row with this No carries the catalogue's first eight cells.
void expectCopiesOfCatalogue(const StringGrid& catalogue, const StringGrid& result)
{
    // Row 0 of the result is the header, so data rows start at 1. For each one, the catalogue is
    // scanned from row 1 for the first row whose No in column 0 is the same.
    for (int row = 1; row < result.rowCount(); ++row) {
        int source = 1;
        while (source < catalogue.rowCount() && catalogue.cell(0, source) != result.cell(0, row))
            ++source;
        // ASSERT returns from the helper at the first result row with no source, so the cell loop
        // never reads past the catalogue's last row.
        ASSERT_LT(source, catalogue.rowCount()) << "row " << row << " has no catalogue row";
        // Only the first kResultColumnCount columns are compared; catalogue columns beyond them
        // are not checked.
        for (int col = 0; col < kResultColumnCount; ++col)
            EXPECT_EQ(result.cell(col, row), catalogue.cell(col, source)) << "cell " << col << "," << row;
    }
}

// One table row: the search text, the Nos the exact pass must list in order (a No appears twice
// when both title and subtitle match), and the reason shown for the case.
struct SearchCase
{
    std::string_view text;
    Nos expected;
    std::string_view why;
};

// gtest finds this overload through argument lookup when it prints a parameter, so a failing case
// is named by its reason rather than by raw bytes.
void PrintTo(const SearchCase& c, std::ostream* os)
{
    *os << c.why;
}

class AuthorSearch : public ::testing::TestWithParam<SearchCase>
{
};

// The exact pass lists exactly these rows, and the search lists them first,
// as copies of the catalogue's rows.
void expectExactPass(const StringGrid& catalogue, const std::vector<int>& exactRows, int count,
                     const StringGrid& result, const SearchCase& c)
{
    // The rows the exact pass picks must give exactly the table's Nos, in the same order.
    EXPECT_EQ(nosOf(catalogue, exactRows), c.expected) << c.why;
    // The search may list more rows than the exact pass. Only the first expected.size() listed Nos
    // are checked against the table; later rows are only checked to be catalogue copies. This
    // guard keeps the slice below within listed whenever the row count agrees with count.
    ASSERT_GE(count, static_cast<int>(c.expected.size()));
    // One more row than count, for the header.
    EXPECT_EQ(result.rowCount(), count + 1);
    const Nos listed = listedNos(result);
    EXPECT_EQ(Nos(listed.begin(), listed.begin() + static_cast<std::ptrdiff_t>(c.expected.size())),
              c.expected)
        << c.why;
    expectCopiesOfCatalogue(catalogue, result);
}

TEST_P(AuthorSearch, ExactPassListsTheMatchingRowsInCatalogueOrder)
{
    const SearchCase& c = GetParam();
    const StringGrid catalogue = sampleCatalogue();
    StringGrid result = emptyResult();

    // The search fills result and returns how many rows it listed.
    const int count = searchAuthors(catalogue, c.text, result);

    expectExactPass(catalogue, exactAuthorRows(catalogue, c.text), count, result, c);
}

// An empty expected list means nothing matches exactly. It does not require the whole result to be
// empty: with no expected Nos, any count of catalogue copies still passes.
INSTANTIATE_TEST_SUITE_P(
    SampleCatalogue, AuthorSearch,
    ::testing::Values(
        SearchCase{"芥川", {"059016", "004872", "000015", "059022", "060574", "000021"}, "kanji, as written"},
        SearchCase{"竜之介", {"004872", "000015", "060574", "000021"}, "given name alone"},
        SearchCase{"あくたがわさ", {"059016", "059022"}, "hiragana reading"},
        SearchCase{"アクタガワリュウ", {"004872", "000015", "060574", "000021"}, "katakana reading"},
        SearchCase{"akutagawas", {"059016", "059022"}, "romaji"},
        SearchCase{"tanizakijun'", {"056869"}, "romaji with an apostrophe"},
        SearchCase{"アーヴィング", {"060229"}, "katakana, found in the katakana column"},
        SearchCase{"ーヴィング", {"060229"}, "a leading long vowel mark is katakana"},
        SearchCase{"Akutagawa", {}, "romaji with a capital: the romaji column is lower-case"},
        SearchCase{"ａｋｕｔａｇａｗａ", {}, "full-width romaji is looked for as written"},
        SearchCase{"芥川 竜之介", {}, "names are joined without a space"},
        SearchCase{" 芥川", {}, "a leading space is part of the text"},
        SearchCase{"芥川 ", {}, "a trailing space is part of the text"},
        SearchCase{" ", {}, "spaces only are searched, not ignored"},
        SearchCase{"芥川あくたがわ", {}, "mixed text must stand whole in the kanji column"},
        SearchCase{"作者名", {}, "the header row is not searched"}, SearchCase{"夏目", {}, "no match"}));

class TitleSearch : public ::testing::TestWithParam<SearchCase>
{
};

TEST_P(TitleSearch, ExactPassListsTitleMatchesThenSubtitleMatches)
{
    const SearchCase& c = GetParam();
    const StringGrid catalogue = sampleCatalogue();
    StringGrid result = emptyResult();

    // Title search: title-column matches come first, then subtitle-column matches.
    const int count = searchTitles(catalogue, c.text, result);

    expectExactPass(catalogue, exactTitleRows(catalogue, c.text), count, result, c);
}

INSTANTIATE_TEST_SUITE_P(
    SampleCatalogue, TitleSearch,
    ::testing::Values(
        // 幽霊花婿 comes before 武州公秘話 in the catalogue, but its match is
        // in the subtitle, so it follows the title match of 武州公秘話.
        SearchCase{"話", {"056869", "060229", "056869"}, "kanji: title pass, then subtitle pass"},
        SearchCase{"秘話", {"056869", "056869"}, "title and subtitle both match: listed twice"},
        SearchCase{"ひわ", {"056869", "056869"}, "hiragana, in both reading columns"},
        SearchCase{"ヒワ", {"056869", "056869"}, "katakana, in both katakana columns"},
        SearchCase{
            "bushiyuukouhiwa", {"056869", "056869"}, "romaji (しゅ spelled shiyu), in both romaji columns"},
        SearchCase{"アンケート", {"059016"}, "a katakana reading stays katakana"},
        SearchCase{"ある", {"060229", "000021"}, "subtitle readings only"},
        SearchCase{"ノデン", {"046340"}, "katakana of the hiragana part of a mixed reading"},
        SearchCase{"noden", {"046340"}, "romaji of a mixed reading drops the katakana"},
        SearchCase{"ファラデー", {"046340"}, "katakana of a mixed reading"},
        SearchCase{"々はメキシコ", {"059022"}, "々 is not kana: looked for as written"},
        SearchCase{"――", {"057977"}, "punctuation is looked for as written"},
        SearchCase{" ", {"056869"}, "a space alone is searched as written"},
        SearchCase{"Afterlife", {}, "Latin text goes to the romaji column, which has no Latin title"},
        SearchCase{"作品名", {}, "the header row is not searched"}));

// A catalogue in which the word stands in exactly one column per row: row c
// has it in column c. Which rows are listed shows which columns were read.
StringGrid wordInOneColumnPerRow(std::string_view word)
{
    // Column 0 holds the No, so the word goes into columns 1 and up, and row cN carries the word
    // only in column N.
    StringGrid catalogue(kCatalogueColumnCount);
    writeCaptions(catalogue);
    for (int col = 1; col < kCatalogueColumnCount; ++col) {
        const int row = catalogue.appendRow();
        catalogue.setCell(CatalogueColumn::No, row, "c" + std::to_string(col));
        // The word is wrapped in 《》, so finding it takes a substring match, never a whole-cell
        // match.
        catalogue.setCell(col, row, "《" + std::string(word) + "》");
    }
    return catalogue;
}

// Each No cN in the expected lists names the column N where that row holds the word.
struct ColumnCase
{
    std::string_view word;
    Nos authorColumns;
    Nos titleColumns;
};

void PrintTo(const ColumnCase& c, std::ostream* os)
{
    *os << c.word;
}

class ColumnByScript : public ::testing::TestWithParam<ColumnCase>
{
};

TEST_P(ColumnByScript, ExactAuthorPassReadsOneColumn)
{
    const StringGrid catalogue = wordInOneColumnPerRow(GetParam().word);
    EXPECT_EQ(nosOf(catalogue, exactAuthorRows(catalogue, GetParam().word)), GetParam().authorColumns);
}

TEST_P(ColumnByScript, ExactTitlePassReadsTitleThenSubtitleColumn)
{
    const StringGrid catalogue = wordInOneColumnPerRow(GetParam().word);
    EXPECT_EQ(nosOf(catalogue, exactTitleRows(catalogue, GetParam().word)), GetParam().titleColumns);
}

// Hiragana, katakana and ASCII romaji each go to their own reading columns. For example, やま finds
// c8 for authors and c11 then c14 for titles. Full-width and half-width forms, 々, digits and a
// character outside the BMP fall back to the kanji columns c1, c2 and c3. "Yama" still reaches the
// romaji columns, unlike "Akutagawa" in the sample catalogue, whose romaji is stored lower-case.
INSTANTIATE_TEST_SUITE_P(
    Scripts, ColumnByScript,
    ::testing::Values(ColumnCase{"山", {"c1"}, {"c2", "c3"}}, ColumnCase{"やま", {"c8"}, {"c11", "c14"}},
                      ColumnCase{"ヤマ", {"c9"}, {"c12", "c15"}}, ColumnCase{"yama", {"c10"}, {"c13", "c16"}},
                      ColumnCase{"Yama", {"c10"}, {"c13", "c16"}},
                      ColumnCase{"ｙａｍａ", {"c1"}, {"c2", "c3"}}, ColumnCase{"々", {"c1"}, {"c2", "c3"}},
                      ColumnCase{"ﾔﾏ", {"c1"}, {"c2", "c3"}}, ColumnCase{"1", {"c1"}, {"c2", "c3"}},
                      ColumnCase{"𠮷", {"c1"}, {"c2", "c3"}}));

TEST(WorkSearch, EmptyTextListsNothingButStillClearsTheOldList)
{
    const StringGrid catalogue = sampleCatalogue();
    StringGrid result = emptyResult();
    // A first search that lists six rows gives the empty search something to clear.
    ASSERT_EQ(searchAuthors(catalogue, "芥川", result), 6);

    EXPECT_EQ(searchAuthors(catalogue, "", result), 0);
    EXPECT_EQ(result.rowCount(), 1);
    // Row 0 survives the clearing with its captions intact, checked here at column 0 and below at
    // column 7.
    EXPECT_EQ(result.cell(0, 0), "No");

    ASSERT_EQ(searchTitles(catalogue, "話", result), 3);
    EXPECT_EQ(searchTitles(catalogue, "", result), 0);
    EXPECT_EQ(result.rowCount(), 1);
    EXPECT_EQ(result.cell(7, 0), "作品URL");
}

TEST(WorkSearch, NewSearchReplacesThePreviousList)
{
    const StringGrid catalogue = sampleCatalogue();
    StringGrid result = emptyResult();
    ASSERT_EQ(searchAuthors(catalogue, "芥川", result), 6);

    // The title search lists only its own single match, none of the six author rows before it.
    EXPECT_EQ(searchTitles(catalogue, "趣味", result), 1);
    EXPECT_THAT(listedNos(result), ElementsAre("057977"));

    EXPECT_EQ(searchAuthors(catalogue, "夏目", result), 0);
    EXPECT_EQ(result.rowCount(), 1);
}

TEST(WorkSearch, CatalogueWithoutDataRowsListsNothing)
{
    // catalogueOf({}) holds only the header row. Searching for the header's own captions shows
    // that row 0 is never treated as data.
    const StringGrid catalogue = catalogueOf({});
    StringGrid result = emptyResult();
    EXPECT_EQ(searchAuthors(catalogue, "作者名", result), 0);
    EXPECT_EQ(searchTitles(catalogue, "作品名", result), 0);
    EXPECT_EQ(result.rowCount(), 1);
}

// A catalogue that was never loaded: nine empty rows below the header. Empty
// cells never match, whatever the text.
TEST(WorkSearch, EmptyCellsNeverMatch)
{
    StringGrid catalogue(kCatalogueColumnCount, 10);
    writeCaptions(catalogue);
    StringGrid result = emptyResult();
    // A space and 々 are included so that the kanji columns are read as well as the reading
    // columns.
    for (const std::string_view text : {"山", "やま", "ヤマ", "yama", " ", "々"}) {
        EXPECT_EQ(searchAuthors(catalogue, text, result), 0) << text;
        EXPECT_EQ(searchTitles(catalogue, text, result), 0) << text;
    }
    EXPECT_EQ(result.rowCount(), 1);
}

TEST(WorkSearch, ResultRowsAreExactCopiesWithTheCataloguesNo)
{
    const StringGrid catalogue = sampleCatalogue();
    StringGrid result = emptyResult();
    ASSERT_EQ(searchAuthors(catalogue, "芥川紗織", result), 2);

    // Catalogue rows 1 and 4, cell for cell; No keeps its leading zeros and is
    // not renumbered 1, 2.
    const std::vector<std::vector<std::string_view>> expected = {
        {"059016", "芥川紗織", "現代作家は古典をどうみるか", "アンケート", "2018-05-24", "2018-04-26",
         "現代社", "https://www.aozora.gr.jp/cards/001990/files/59016_txt_64577.zip"},
        {"059022", "芥川紗織", "民芸品の部屋で", "我々はメキシコ美術をこうみる", "2018-05-24", "2018-04-26",
         "横須賀美術館、一宮市三岸節子記念美術館",
         "https://www.aozora.gr.jp/cards/001990/files/59022_txt_64578.zip"},
    };
    // Result rows 1 and 2 hold the two matches in catalogue order.
    for (int row = 1; row <= 2; ++row)
        for (int col = 0; col < kResultColumnCount; ++col)
            EXPECT_EQ(result.cell(col, row),
                      expected[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(col)]);
}

TEST(WorkSearch, EmptyCellsAreCopiedAsEmpty)
{
    const StringGrid catalogue = sampleCatalogue();
    StringGrid result = emptyResult();
    ASSERT_EQ(searchTitles(catalogue, "Afterl", result), 1);
    // The second search replaces the first list, so result row 1 holds the single 英訳 match. Its
    // empty publisher cell must stay empty, without being filled or shifted.
    ASSERT_EQ(searchTitles(catalogue, "英訳", result), 1);
    EXPECT_EQ(result.cell(CatalogueColumn::Publisher, 1), "");
    EXPECT_EQ(result.cell(CatalogueColumn::Url, 1),
              "https://www.aozora.gr.jp/cards/000879/files/60574_txt_71363.zip");
}

TEST(ListSteps, StartListKeepsOnlyTheHeaderRow)
{
    StringGrid result = emptyResult();
    // Grow the list and set a stray cell, so startList has a data row to drop.
    result.setRowCount(5);
    result.setCell(2, 4, "残り");
    startList(result);
    EXPECT_EQ(result.rowCount(), 1);
    EXPECT_EQ(result.cell(2, 0), "作品名");
    // Growing again shows the dropped row's cell was cleared, not just hidden by the row count.
    result.setRowCount(5);
    EXPECT_EQ(result.cell(2, 4), "");
}

TEST(ListSteps, CopyRowAppendsAndReturnsTheNewRowNumber)
{
    const StringGrid catalogue = sampleCatalogue();
    StringGrid result = emptyResult();
    // copyRow returns the index of the row it appended: 1 after the header, then 2 and 3. Copying
    // catalogue row 7 twice gives two rows, since duplicates are not merged.
    EXPECT_EQ(copyRow(catalogue, 7, result), 1);
    EXPECT_EQ(copyRow(catalogue, 7, result), 2);
    EXPECT_EQ(copyRow(catalogue, 1, result), 3);
    EXPECT_EQ(result.rowCount(), 4);
    EXPECT_THAT(listedNos(result), ElementsAre("056869", "056869", "059016"));
    expectCopiesOfCatalogue(catalogue, result);
}

} // namespace
