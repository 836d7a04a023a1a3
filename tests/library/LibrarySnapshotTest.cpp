/*
 * Tests usualPath and LibrarySnapshot::take. usualPath turns a catalogue row into the relative
 * path where its text is filed. take matches texts already on disk at those paths against the
 * catalogue and adopts them into the LibraryRecord, leaving the files where they are. The
 * resulting snapshot gives each grid row a StoredState. On a later call, take adds only texts that
 * have newly appeared. The Adoption fixture supplies an empty temporary library for each test.
 */
#include "library/LibrarySnapshot.h"

#include "../catalogue/TempFolder.h"
#include "CatalogueRows.h"
#include "library/LibraryRecord.h"
#include "library/StoredState.h"
#include "library/TextFingerprint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

using namespace yomikura;

namespace {

namespace fs = std::filesystem;

// Every file below the library but the record's own, relative to it.
std::vector<std::string> filesOf(const fs::path& library)
{
    std::vector<std::string> files;
    // Entries starting with ".yomikura" are skipped, which leaves out the database, its WAL and
    // shared-memory files, and any damaged copies.
    for (const auto& entry : fs::recursive_directory_iterator(library))
        if (entry.is_regular_file() && !entry.path().filename().string().starts_with(".yomikura"))
            files.push_back(fs::relative(entry.path(), library).generic_string());
    std::sort(files.begin(), files.end());
    return files;
}

class Adoption : public testing::Test
{
protected:
    fs::path library() const { return m_folder.path() / "青空文庫"; }

private:
    TempFolder m_folder;
};

TEST(UsualPath, IsWhere書庫格納FilesTheRow)
{
    const StringGrid grid = gridOf({{"1", "作者", "作品"},
                                    {"2", "作者", "作品", "副題"},
                                    {"3", "作/者", "誰が?", "a."},
                                    {"4", "", "作品"},
                                    {"5", "作者", ""}});
    // Rows are asked for from 1. The leading grid row is not a work; storedStates reports it as
    // NotStored below.
    EXPECT_EQ(usualPath(grid, 1), "作者/作品.txt");
    // A subtitle adds a level: the title becomes a folder and the subtitle the file name.
    EXPECT_EQ(usualPath(grid, 2), "作者/作品/副題.txt");
    // The slash and question mark become their full-width forms. The subtitle's trailing dot is
    // kept, which gives "a..txt".
    EXPECT_EQ(usualPath(grid, 3), "作／者/誰が？/a..txt");
    // An empty author or an empty title gives an empty path, meaning the row has no usual place on
    // disk.
    EXPECT_EQ(usualPath(grid, 4), "");
    EXPECT_EQ(usualPath(grid, 5), "");
}

TEST_F(Adoption, ALibraryFromBeforeTheRecordIsRecordedWithNothingRenamed)
{
    writeText(library() / "作者" / "作品.txt", "本文一");
    writeText(library() / "作者" / "作品" / "副題.txt", "本文二");
    writeText(library() / "作者" / "手で置いた.txt", "誰のでもない");
    const std::vector<std::string> before = filesOf(library());
    const StringGrid catalogue =
        gridOf({{"000001", "作者", "作品", {}, "https://e.test/1.zip", "2020-01-01"},
                {"000002", "作者", "作品", "副題", "https://e.test/2.zip", "2021-02-02"},
                {"000003", "作者", "未格納", {}, "https://e.test/3.zip", "2022-03-03"}});
    {
        LibraryRecord record(library());
        const LibrarySnapshot snapshot = LibrarySnapshot::take(record, catalogue);
        // Four states for three works: the first belongs to the leading grid row. 000003 has no
        // text on disk, so it stays NotStored.
        EXPECT_EQ(storedStates(catalogue, snapshot),
                  (std::vector<StoredState>{StoredState::NotStored, StoredState::Stored, StoredState::Stored,
                                            StoredState::NotStored}));
    }
    // Nothing was renamed, moved or deleted, including the hand-placed text that no catalogue row
    // claims.
    EXPECT_EQ(filesOf(library()), before);

    const LibraryRecord record(library());
    const std::vector<RecordedWork> works = record.works();
    ASSERT_EQ(works.size(), 2u);
    const RecordedWork& first = works[0];
    EXPECT_EQ(first.no, "000001");
    EXPECT_EQ(first.path, "作者/作品.txt");
    // The archive is left empty because an adopted text's archive cannot be known. The update date
    // still comes from the catalogue.
    EXPECT_EQ(first.archive, "");
    EXPECT_EQ(first.updated, "2020-01-01");
    // The size is the file's byte count: three kanji of 3 UTF-8 bytes make 9.
    EXPECT_EQ(first.size, static_cast<std::int64_t>(std::string("本文一").size()));
    EXPECT_EQ(first.sha256, sha256Hex(library() / "作者" / "作品.txt"));
    EXPECT_EQ(first.sha256.size(), 64u);
    EXPECT_EQ(works[1].no, "000002");
    EXPECT_EQ(works[1].path, "作者/作品/副題.txt");
}

TEST_F(Adoption, TakesOnlyNewTextsOnTheNextLook)
{
    const StringGrid catalogue = gridOf({{"1", "作者", "一"}, {"2", "作者", "二"}});
    writeText(library() / "作者" / "一.txt", "a");
    LibraryRecord record(library());
    // Only 一 has a text at this point, so only its row is adopted.
    const std::deque<RecordedWork> first = LibrarySnapshot::take(record, catalogue).works();
    ASSERT_EQ(first.size(), 1u);
    // A run killed after filing 二 and before its commit.
    writeText(library() / "作者" / "二.txt", "b");
    const LibrarySnapshot second = LibrarySnapshot::take(record, catalogue);
    const std::vector<RecordedWork> works = record.works();
    ASSERT_EQ(works.size(), 2u);
    // The first look's row comes back equal, so the second look adds 二 without rewriting rows that
    // already exist.
    EXPECT_EQ(works[0], first[0]);
    EXPECT_EQ(works[1].path, "作者/二.txt");
    EXPECT_EQ(second.works().size(), 2u);
}

TEST_F(Adoption, TwoEditionsAtOnePathGiveTheTextToTheLowerNoOnly)
{
    writeText(library() / "作者" / "序.txt", "旧字旧仮名");
    // Both rows have the same author and title with no subtitle, so they share one usual path. The
    // lower No is listed second, so catalogue order does not decide which one gets the text.
    const StringGrid catalogue = gridOf({{"000450", "作者", "序"}, {"000045", "作者", "序"}});
    LibraryRecord record(library());
    const LibrarySnapshot snapshot = LibrarySnapshot::take(record, catalogue);
    ASSERT_EQ(record.works().size(), 1u);
    EXPECT_EQ(record.works()[0].no, "000045");
    EXPECT_EQ(
        storedStates(catalogue, snapshot),
        (std::vector<StoredState>{StoredState::NotStored, StoredState::NotStored, StoredState::Stored}));
}

TEST_F(Adoption, ADamagedRecordIsRebuiltFromTheTexts)
{
    writeText(library() / "作者" / "一.txt", "a");
    // A non-database file in the record's place makes the record move it aside and start empty.
    writeText(library() / LibraryRecord::kFileName, std::string(4096, 'x'));
    const StringGrid catalogue = gridOf({{"1", "作者", "一"}});
    LibraryRecord record(library());
    EXPECT_TRUE(record.damagedMovedTo());
    const LibrarySnapshot snapshot = LibrarySnapshot::take(record, catalogue);
    // The new record is filled from the text on disk, so the work counts as stored again.
    EXPECT_EQ(storedState(catalogue, 1, snapshot), StoredState::Stored);
    EXPECT_EQ(record.works().size(), 1u);
}

} // namespace
