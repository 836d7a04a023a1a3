/*
 * Checks how a catalogue row is judged against a snapshot of the library. storedState classifies
 * one grid row from the recorded works and the set of text paths, and storedStates does the same
 * for every row. removeStoredWorks drops the stored rows from a result grid and moves marks up
 * with the rows that stay. Each case builds a LibrarySnapshot from records and texts, writes rows
 * into a StringGrid with gridOf, and compares the states or the surviving rows. The last group
 * runs libraryTexts over a real temporary folder to fix which files and linked folders count as
 * texts.
 */
#include "library/StoredState.h"

#include "../catalogue/TempFolder.h"
#include "CatalogueRows.h"
#include "library/LibraryTexts.h"
#include "library/StoredWorks.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

using namespace yomikura;

namespace {

namespace fs = std::filesystem;

// Gives gtest a readable name for a state when an expectation fails; the trailing "?" covers a
// value outside the four enumerators the switch handles.
const char* stateName(StoredState state)
{
    switch (state) {
    case StoredState::NotStored:
        return "NotStored";
    case StoredState::Stored:
        return "Stored";
    case StoredState::Revised:
        return "Revised";
    case StoredState::TextMissing:
        return "TextMissing";
    }
    return "?";
}

// Builds the record of a work from a row, copying its number, names and date. The archive is
// passed separately so a case can record an empty archive, or one that differs from the row's URL.
RecordedWork recorded(const CatalogueRow& row, std::string path, std::string archive)
{
    return {.no = row.no,
            .author = row.author,
            .title = row.title,
            .subtitle = row.subtitle,
            .archive = std::move(archive),
            .updated = row.updated,
            .path = std::move(path)};
}

// Two rows sharing the title 序 but differing in number and author, so a match by record or by
// author folder can be told from a match by title alone.
const CatalogueRow kJo{"000001", "岸田国士", "序", {}, "https://example.test/1_txt_100.zip", "2020-01-01"};
const CatalogueRow kOtherJo{"000002", "別の作者", "序", {}, "https://example.test/2.zip", "2020-01-01"};

// One row of the parameter table: the catalogue row, what the library records and holds, and the
// state that row should get.
struct StateCase
{
    const char* name;
    CatalogueRow row;
    std::vector<RecordedWork> works;
    TextSet texts;
    StoredState expected;
};

// Prints only the case name, so a failing parameter shows as that name rather than as a dump of
// the struct.
void PrintTo(const StateCase& c, std::ostream* os)
{
    *os << c.name;
}

class StoredStateOfARow : public testing::TestWithParam<StateCase>
{
};

TEST_P(StoredStateOfARow, FollowsTheRecordElseTheExactPath)
{
    const StateCase c = GetParam();
    const LibrarySnapshot library("/library", c.works, c.texts);
    // Each case runs on both grid widths, so the answer must not depend on whether the grid has
    // the catalogue's columns or the result grid's.
    for (const int columns : {kCatalogueColumnCount, kResultColumnCount}) {
        const StringGrid grid = gridOf({c.row}, columns);
        // Row 1 is the row under test because row 0 of a grid from gridOf is the header;
        // storedStates below reports that header as NotStored.
        const StoredState state = storedState(grid, 1, library);
        EXPECT_EQ(state, c.expected) << stateName(state) << " with " << columns << " columns";
    }
}

// Same number as kJo, but the catalogue now names another archive with a later date, which the
// record made from kJo no longer matches.
CatalogueRow revisedJo()
{
    CatalogueRow row = kJo;
    row.url = "https://example.test/1_ruby_200.zip";
    row.updated = "2024-05-05";
    return row;
}

// Same number and title as kJo under another author; the case using it expects NotStored even
// though kJo's record and text both exist.
CatalogueRow translated()
{
    CatalogueRow row = kJo;
    row.author = "訳者";
    return row;
}

// Same archive as kJo with a later date. Paired with a record whose archive is empty, the newer
// date alone makes the row Revised.
CatalogueRow adoptedThenUpdated()
{
    CatalogueRow row = kJo;
    row.updated = "2024-05-05";
    return row;
}

// Read together, these cases say the following. A record matching the row's number and author
// decides the state: Stored with its text present, TextMissing without it, and Revised when the
// catalogue names another archive or, for a record with no archive, a newer date. With no record
// the text must sit at author/title.txt, or at author/title/subtitle.txt when there is a subtitle,
// with the title made safe (誰が? becomes 誰が？). A text recorded for another number, in another
// author's folder, in a deeper folder, or a row with no author does not count.
INSTANTIATE_TEST_SUITE_P(
    Cases, StoredStateOfARow,
    testing::Values(
        StateCase{"RecordedWithItsText",
                  kJo,
                  {recorded(kJo, "岸田国士/序.txt", kJo.url)},
                  {"岸田国士/序.txt"},
                  StoredState::Stored},
        StateCase{"RecordedUnderAnotherName",
                  kJo,
                  {recorded(kJo, "岸田国士/序（000001）.txt", kJo.url)},
                  {"岸田国士/序（000001）.txt"},
                  StoredState::Stored},
        StateCase{"RecordedTextGone",
                  kJo,
                  {recorded(kJo, "岸田国士/序.txt", kJo.url)},
                  {},
                  StoredState::TextMissing},
        StateCase{"CatalogueNamesANewArchive",
                  revisedJo(),
                  {recorded(kJo, "岸田国士/序.txt", kJo.url)},
                  {"岸田国士/序.txt"},
                  StoredState::Revised},
        StateCase{"AdoptedAndTheCatalogueUpdatedSince",
                  adoptedThenUpdated(),
                  {recorded(kJo, "岸田国士/序.txt", {})},
                  {"岸田国士/序.txt"},
                  StoredState::Revised},
        StateCase{"AdoptedAndUnchanged",
                  kJo,
                  {recorded(kJo, "岸田国士/序.txt", {})},
                  {"岸田国士/序.txt"},
                  StoredState::Stored},
        StateCase{"UnrecordedTextAtTheExactPath", kJo, {}, {"岸田国士/序.txt"}, StoredState::Stored},
        StateCase{"TextAtThePathIsAnotherWorks",
                  kJo,
                  {recorded(CatalogueRow{"000009", "岸田国士", "序"}, "岸田国士/序.txt", "u")},
                  {"岸田国士/序.txt"},
                  StoredState::NotStored},
        StateCase{"SameTitleOnlyUnderAnotherAuthor", kJo, {}, {"別の作者/序.txt"}, StoredState::NotStored},
        StateCase{"SameNameInTheWrongFolder", kJo, {}, {"岸田国士/別の作品/序.txt"}, StoredState::NotStored},
        StateCase{"TranslatorOfARecordedWork",
                  translated(),
                  {recorded(kJo, "岸田国士/序.txt", kJo.url)},
                  {"岸田国士/序.txt"},
                  StoredState::NotStored},
        StateCase{
            "NoAuthor", CatalogueRow{"000003", "", "序"}, {}, {"序.txt", "/序.txt"}, StoredState::NotStored},
        StateCase{"SubtitleFolder",
                  CatalogueRow{"000004", "夏目漱石", "こころ", "上"},
                  {},
                  {"夏目漱石/こころ/上.txt"},
                  StoredState::Stored},
        StateCase{"SafeNameOfTheTitle",
                  CatalogueRow{"000005", "作者", "誰が?"},
                  {},
                  {"作者/誰が？.txt"},
                  StoredState::Stored}),
    [](const testing::TestParamInfo<StateCase>& info) { return std::string(info.param.name); });

// gridOf puts a header first, so four states come back for three rows, and kOtherJo is NotStored
// although it shares 序. The helpers treat Revised as stored and TextMissing as needing an update.
TEST(StoredStates, OnePerRowWithTheHeaderNotStored)
{
    const LibrarySnapshot library("/library", {recorded(kJo, "岸田国士/序.txt", kJo.url)},
                                  {"岸田国士/序.txt"});
    EXPECT_EQ(storedStates(gridOf({kOtherJo, kJo, revisedJo()}), library),
              (std::vector<StoredState>{StoredState::NotStored, StoredState::NotStored, StoredState::Stored,
                                        StoredState::Revised}));
    EXPECT_TRUE(countsAsStored(StoredState::Revised));
    EXPECT_FALSE(countsAsStored(StoredState::TextMissing));
    EXPECT_TRUE(needsUpdate(StoredState::TextMissing));
    EXPECT_FALSE(needsUpdate(StoredState::Stored));
}

// Only the moved-to snapshot is used after the move; both lookups must still find kJo's record and
// path through it.
TEST(StoredStates, ASnapshotMovedElsewhereStillAnswers)
{
    LibrarySnapshot taken("/library", {recorded(kJo, "岸田国士/序.txt", kJo.url)}, {"岸田国士/序.txt"});
    const LibrarySnapshot moved = std::move(taken);
    EXPECT_EQ(storedState(gridOf({kJo}), 1, moved), StoredState::Stored);
    EXPECT_TRUE(moved.isRecordedPath("岸田国士/序.txt"));
}

// The check as the reader met it: 岸田国士's 序 stored, and a search that also
// lists another author's 序 and other works.
TEST(ExactCheck, KeepsOtherAuthorsWorksThatShareATitle)
{
    const std::vector<CatalogueRow> rows = {
        kOtherJo,                                             // 1: another author's 序
        kJo,                                                  // 2: stored, recorded
        {"000010", "岸田国士", "紙風船", {}, "u10", "d"},     // 3: stored before the record
        {"000011", "岸田国士", "チロルの秋", {}, "u11", "d"}, // 4: not stored
        {"000012", "別の作者", "紙風船", {}, "u12", "d"},     // 5: shares a stored title
    };
    // 紙風船.txt is on disk with no record, so row 3 counts as stored by the exact path alone.
    const TextSet texts = {"岸田国士/序.txt", "岸田国士/紙風船.txt"};
    const LibrarySnapshot library("/library", {recorded(kJo, "岸田国士/序.txt", kJo.url)}, texts);

    StringGrid exact = gridOf(rows, kResultColumnCount);
    std::set<int> marks{1, 2, 4, 5};
    // Row 2 (recorded) and row 3 (exact path) are stored, so removed is 2. Row 5 stays because the
    // stored 紙風船 is under 岸田国士, not 別の作者.
    EXPECT_EQ(removeStoredWorks(exact, library, marks).removed, 2);
    EXPECT_EQ(exact.rowCount(), 4);
    EXPECT_EQ(exact.cell(CatalogueColumn::No, 1), "000002");
    EXPECT_EQ(exact.cell(CatalogueColumn::No, 2), "000011");
    EXPECT_EQ(exact.cell(CatalogueColumn::No, 3), "000012");
    // Row 2 went; rows 4 and 5 moved up to 2 and 3 with their marks.
    EXPECT_EQ(marks, (std::set<int>{1, 2, 3}));
}

// The revised row is Revised, which counts as stored, so it goes. The second row's record has no
// text on disk (TextMissing), so it stays, and its mark 2 moves up to 1.
TEST(ExactCheck, ARevisedWorkIsStoredAMissingTextIsNot)
{
    const CatalogueRow missing{"000020", "作者", "消えた", {}, "u20", "d"};
    const LibrarySnapshot library(
        "/library", {recorded(kJo, "岸田国士/序.txt", kJo.url), recorded(missing, "作者/消えた.txt", "u20")},
        {"岸田国士/序.txt"});
    StringGrid grid = gridOf({revisedJo(), missing}, kResultColumnCount);
    std::set<int> marks{2};
    EXPECT_EQ(removeStoredWorks(grid, library, marks).removed, 1);
    EXPECT_EQ(grid.cell(CatalogueColumn::No, 1), "000020");
    EXPECT_EQ(marks, (std::set<int>{1}));
}

// The library and the outside folder share one TempFolder, so links can point out of the library
// at files the walk must not list on their own.
class LibraryTextsTest : public testing::Test
{
protected:
    fs::path library() const { return m_folder.path() / "青空文庫"; }
    fs::path outside() const { return m_folder.path() / "outside"; }

private:
    TempFolder m_folder;
};

TEST_F(LibraryTextsTest, TextsInAuthorFoldersNotTheProgramsOwnEntriesNorLinksToFiles)
{
    writeText(library() / "作者" / "作品.txt", "a");
    writeText(library() / "作者" / "作品" / "副題.txt", "b");
    writeText(library() / "作者" / ".隠し.txt", "c");
    writeText(library() / "temp" / "残り.txt", "d");
    writeText(library() / ".keep" / "作者" / "古い.txt", "e");
    writeText(library() / ".yomikura.sqlite3", "f");
    writeText(library() / "直下.txt", "g");
    writeText(outside() / "外.txt", "h");
    fs::create_symlink(outside() / "外.txt", library() / "作者" / "linked.txt");
    fs::create_symlink(outside() / "missing.txt", library() / "作者" / "dangling.txt");
    fs::create_directory_symlink(outside(), library() / "temp" / "link");
    // A directory whose name ends in .txt, which must not be taken for a text.
    fs::create_directories(library() / "作者" / "空.txt");

    // Only regular files in author folders at any depth are kept, including a dot file. Left out
    // are the file at the top, everything under temp and .keep, the sqlite file, links to files
    // (dangling or not), and the .txt-named folder.
    EXPECT_EQ(libraryTexts(library()), (TextSet{"作者/作品.txt", "作者/作品/副題.txt", "作者/.隠し.txt"}));
}

// The store command writes through an author or title folder that links
// elsewhere (a reader may keep an author on another disk), so the walk
// looks through it; a second link to a folder walked already, or a link
// back up the tree, is not walked again.
TEST_F(LibraryTextsTest, LinksToFoldersAreLookedThroughEachFolderOnce)
{
    writeText(outside() / "芥川" / "蜜柑.txt", "a");
    writeText(outside() / "明暗" / "上.txt", "b");
    writeText(library() / "夏目" / "こころ.txt", "c");
    fs::create_directory_symlink(outside() / "芥川", library() / "芥川");
    // A second link to the same outside folder; only one of the two names may show its text.
    fs::create_directory_symlink(outside() / "芥川", library() / "芥川の二つ目");
    fs::create_directory_symlink(outside() / "明暗", library() / "夏目" / "明暗");
    // A link back up to the library root, which would walk the tree again if it were followed.
    fs::create_directory_symlink(library(), library() / "夏目" / "上へ");
    fs::create_directory_symlink(outside() / "missing", library() / "夏目" / "行き先なし");

    const TextSet texts = libraryTexts(library());

    EXPECT_TRUE(texts.contains("夏目/こころ.txt"));
    EXPECT_TRUE(texts.contains("夏目/明暗/上.txt"));
    // Which of the two links is walked first is left open; the test asks only that 蜜柑.txt appear
    // exactly once.
    EXPECT_EQ(texts.contains("芥川/蜜柑.txt") + texts.contains("芥川の二つ目/蜜柑.txt"), 1);
    for (const std::string& path : texts)
        EXPECT_FALSE(path.starts_with("夏目/上へ/")) << path;
    // Three texts in all: こころ, 上 through the linked 明暗 folder, and one 蜜柑.
    EXPECT_EQ(texts.size(), 3u);
}

// 格納済み照合 finds a work stored through an author folder that links to
// another disk, as the store command filed it.
TEST_F(LibraryTextsTest, AWorkStoredThroughALinkedAuthorFolderIsStored)
{
    const CatalogueRow stored{"000010", "岸田国士", "紙風船", {}, "u10", "d"};
    const CatalogueRow notStored{"000011", "岸田国士", "チロルの秋", {}, "u11", "d"};
    writeText(outside() / "岸田国士" / "紙風船.txt", "text");
    fs::create_directories(library());
    fs::create_directory_symlink(outside() / "岸田国士", library() / "岸田国士");
    // With no records, the rows are judged by the exact path alone, which is reached through the
    // linked author folder.
    const LibrarySnapshot snapshot(library(), {}, libraryTexts(library()));

    StringGrid grid = gridOf({stored, notStored}, kResultColumnCount);
    std::set<int> marks;
    EXPECT_EQ(removeStoredWorks(grid, snapshot, marks).removed, 1);
    EXPECT_EQ(grid.cell(CatalogueColumn::No, 1), "000011");
}

TEST_F(LibraryTextsTest, AMissingLibraryHoldsNothing)
{
    // A library folder that was never created gives an empty set rather than an error.
    EXPECT_TRUE(libraryTexts(library()).empty());
}

} // namespace
