#include "library/StoredWorks.h"

#include "../catalogue/TempFolder.h"
#include "catalogue/CatalogueColumns.h"
#include "library/WorkFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

using namespace yomikura;

namespace {

namespace fs = std::filesystem;

struct Row
{
    std::string title;
    std::string subtitle;
};

// A result grid whose column 0 holds catalogue numbers 101, 102, ... so a
// row that moved can be told by them.
StringGrid resultGrid(const std::vector<Row>& rows)
{
    StringGrid grid(kResultColumnCount, static_cast<int>(rows.size()) + 1);
    writeCaptions(grid);
    for (int row = 1; row < grid.rowCount(); ++row) {
        const Row& r = rows[static_cast<std::size_t>(row - 1)];
        grid.setCell(CatalogueColumn::No, row, std::to_string(100 + row));
        grid.setCell(CatalogueColumn::Author, row, "作者" + std::to_string(row));
        grid.setCell(CatalogueColumn::Title, row, r.title);
        grid.setCell(CatalogueColumn::Subtitle, row, r.subtitle);
        grid.setCell(CatalogueColumn::Url, row, "https://example.test/" + std::to_string(row) + ".zip");
    }
    return grid;
}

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

void touch(const fs::path& file)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file) << "text";
}

// A program folder with its library, cleaned up after the test.
class Library : public testing::Test
{
protected:
    fs::path library() const { return WorkFolder(m_folder.path()).libraryFolder(); }
    fs::path workFolder() const { return WorkFolder(m_folder.path()).path(); }
    fs::path outside() const { return m_folder.path() / "outside"; }

private:
    TempFolder m_folder;
};

using StoredFileNames = Library;

TEST_F(StoredFileNames, NamesOfFilesAtEveryDepthHiddenAndScratchIncluded)
{
    touch(library() / "作者" / "作品.txt");
    touch(library() / "作者" / "作品" / "副題.txt");
    touch(library() / "作者" / ".隠し.txt");
    touch(library() / ".hidden");
    touch(workFolder() / "残り.txt");
    touch(workFolder() / "sub" / "deep" / "奥.txt");
    fs::create_directories(library() / "folder.txt");

    EXPECT_EQ(SearchFiles(library()), (std::unordered_set<std::string>{"作品.txt", "副題.txt", ".隠し.txt",
                                                                       ".hidden", "残り.txt", "奥.txt"}));
}

// The store command writes through an author folder that links elsewhere,
// so the check looks through it; a link back up the tree, or a second link
// to a folder walked already, is not walked again.
TEST_F(StoredFileNames, LinksToFoldersAreFollowedOnceLinksToFilesCount)
{
    touch(outside() / "outside.txt");
    touch(outside() / "target.txt");
    fs::create_directories(library() / "作者");
    fs::create_directory_symlink(outside(), library() / "作者" / "link");
    fs::create_directory_symlink(outside(), library() / "作者" / "second-link");
    fs::create_directory_symlink(library(), library() / "作者" / "loop");
    fs::create_directory_symlink(library() / "作者", library() / "作者" / "self");
    fs::create_symlink(outside() / "target.txt", library() / "作者" / "linked.txt");
    fs::create_symlink(outside() / "missing.txt", library() / "作者" / "dangling.txt");

    EXPECT_EQ(SearchFiles(library()),
              (std::unordered_set<std::string>{"outside.txt", "target.txt", "linked.txt", "dangling.txt"}));
}

TEST_F(StoredFileNames, MissingLibraryHoldsNothing)
{
    EXPECT_TRUE(SearchFiles(library()).empty());
}

TEST_F(StoredFileNames, SearchFilesComparesTheWholeNameExactly)
{
    touch(library() / "作者" / "Kokoro.txt");
    const std::unordered_set<std::string> found = SearchFiles(library());
    EXPECT_TRUE(found.contains("Kokoro.txt"));
    for (const std::string other :
         {"kokoro.txt", "Kokoro", "Kokoro.txt ", "okoro.txt", "Ｋokoro.txt", "作者"})
        EXPECT_FALSE(found.contains(other)) << other;
}

struct ExpectedName
{
    const char* name;
    const char* subtitle;
    const char* title;
    const char* file;
};

void PrintTo(const ExpectedName& e, std::ostream* os)
{
    *os << e.name;
}

class ExpectedFileName : public testing::TestWithParam<ExpectedName>
{
};

TEST_P(ExpectedFileName, IsTheSubtitleOrElseTheTitleMadeSafe)
{
    const ExpectedName e = GetParam();
    EXPECT_EQ(expectedFileName(e.subtitle, e.title), e.file);
}

INSTANTIATE_TEST_SUITE_P(
    Names, ExpectedFileName,
    testing::Values(ExpectedName{"SubtitleWins", "上", "こころ", "上.txt"},
                    ExpectedName{"TitleWithoutSubtitle", "", "こころ", "こころ.txt"},
                    ExpectedName{"SlashInTitle", "", "AとB/C", "AとB／C.txt"},
                    ExpectedName{"ColonAndQuestionInSubtitle", "問:答?", "T", "問：答？.txt"},
                    ExpectedName{"DotsAlone", "", "..", "...txt"}, ExpectedName{"NoNameAtAll", "", "", ""}),
    [](const testing::TestParamInfo<ExpectedName>& info) { return std::string(info.param.name); });

TEST(DeleteRow, RowsBelowMoveUpAndKeepTheirNumbers)
{
    StringGrid grid = resultGrid({{"a", ""}, {"b", ""}, {"c", ""}, {"d", ""}});
    DeleteRow(grid, std::vector<int>{2});
    EXPECT_EQ(column(grid, CatalogueColumn::No), (std::vector<std::string>{"101", "103", "104"}));
    EXPECT_EQ(column(grid, CatalogueColumn::Title), (std::vector<std::string>{"a", "c", "d"}));
    EXPECT_EQ(column(grid, CatalogueColumn::Author), (std::vector<std::string>{"作者1", "作者3", "作者4"}));

    DeleteRow(grid, std::vector<int>{1, 3});
    EXPECT_EQ(column(grid, CatalogueColumn::No), (std::vector<std::string>{"103"}));
    EXPECT_EQ(column(grid, CatalogueColumn::Title), (std::vector<std::string>{"c"}));
}

TEST(DeleteRow, HeaderAndRowsPastTheLastStay)
{
    const StringGrid before = resultGrid({{"a", ""}, {"b", ""}});
    for (const int row : {0, -1, 3, 100}) {
        StringGrid grid = before;
        DeleteRow(grid, std::vector<int>{row});
        EXPECT_EQ(allCells(grid), allCells(before)) << row;
    }
}

struct Check
{
    const char* name;
    std::vector<Row> rows;
    std::unordered_set<std::string> stored;
    std::set<int> marks;
    std::vector<std::string> numbersLeft; // column 0 of the rows that stay
    std::set<int> marksAfter;
};

void PrintTo(const Check& c, std::ostream* os)
{
    *os << c.name;
}

class RemoveStoredWorks : public testing::TestWithParam<Check>
{
};

TEST_P(RemoveStoredWorks, RemovesStoredRowsAndMovesMarksWithTheirRows)
{
    const Check c = GetParam();
    StringGrid grid = resultGrid(c.rows);
    std::set<int> marks = c.marks;

    const StoredCheckResult result = removeStoredWorks(grid, c.stored, marks);

    EXPECT_EQ(result.removed, static_cast<int>(c.rows.size() - c.numbersLeft.size()));
    EXPECT_EQ(column(grid, CatalogueColumn::No), c.numbersLeft);
    EXPECT_EQ(marks, c.marksAfter);
    EXPECT_EQ(grid.cell(CatalogueColumn::Title, 0), "作品名");
}

TEST_P(RemoveStoredWorks, LeavesTheGridAsRemovingRowByRowFromTheBottom)
{
    const Check c = GetParam();
    StringGrid grid = resultGrid(c.rows);
    StringGrid oneByOne = grid;
    std::set<int> marks = c.marks;

    removeStoredWorks(grid, c.stored, marks);

    for (int row = oneByOne.rowCount() - 1; row >= 1; --row) {
        const std::string name = expectedFileName(oneByOne.cell(CatalogueColumn::Subtitle, row),
                                                  oneByOne.cell(CatalogueColumn::Title, row));
        if (c.stored.contains(name))
            DeleteRow(oneByOne, std::vector<int>{row});
    }
    EXPECT_EQ(allCells(grid), allCells(oneByOne));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RemoveStoredWorks,
    testing::Values(
        Check{"RowsTwoAndThreeOfFive",
              {{"a", ""}, {"b", ""}, {"c", ""}, {"d", ""}, {"e", ""}},
              {"b.txt", "c.txt"},
              {1, 2, 4, 5},
              {"101", "104", "105"},
              {1, 2, 3}},
        Check{"NothingStored", {{"a", ""}, {"b", ""}}, {"x.txt"}, {1, 2}, {"101", "102"}, {1, 2}},
        Check{"EverythingStored", {{"a", ""}, {"b", "s"}}, {"a.txt", "s.txt"}, {1, 2}, {}, {}},
        Check{"SharedSubtitleRemovesBoth",
              {{"こころ", "上"}, {"坊っちゃん", ""}, {"道草", "上"}},
              {"上.txt"},
              {3},
              {"102"},
              {}},
        Check{"SubtitleNotTitleIsLookedFor", {{"こころ", "上"}}, {"こころ.txt"}, {}, {"101"}, {}},
        Check{"CaseOnlyDifferenceStays", {{"Kokoro", ""}}, {"kokoro.txt", "KOKORO.txt"}, {1}, {"101"}, {1}},
        Check{"WorkListedTwiceLosesBoth",
              {{"門", "上"}, {"a", ""}, {"門", "上"}},
              {"上.txt"},
              {2, 3},
              {"102"},
              {1}},
        Check{"SafeFormOfTheName", {{"A/B", ""}, {"A／B", ""}}, {"A／B.txt"}, {}, {}, {}},
        Check{"LastRowIsExaminedToo", {{"a", ""}, {"z", ""}}, {"z.txt"}, {2}, {"101"}, {}},
        Check{"MarksPastTheEndMoveUpToo",
              {{"a", ""}, {"b", ""}, {"c", ""}},
              {"a.txt"},
              {0, 3, 7},
              {"102", "103"},
              {0, 2, 6}},
        Check{"EmptyTitleMatchesNoFile", {{"", ""}}, {".txt"}, {1}, {"101"}, {1}},
        Check{"HeaderOnly", {}, {"作品名.txt", "副題.txt"}, {}, {}, {}}),
    [](const testing::TestParamInfo<Check>& info) { return std::string(info.param.name); });

TEST_F(Library, AFileInTheWorkFolderCountsAsStored)
{
    touch(workFolder() / "門.txt");
    StringGrid grid = resultGrid({{"門", ""}, {"それから", ""}});
    std::set<int> marks;

    EXPECT_EQ(removeStoredWorks(grid, SearchFiles(library()), marks).removed, 1);
    EXPECT_EQ(column(grid, CatalogueColumn::Title), std::vector<std::string>{"それから"});
}

} // namespace
