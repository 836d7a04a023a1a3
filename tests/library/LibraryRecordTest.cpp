/*
 * Tests that LibraryRecord keeps one SQLite database per library folder. The tests cover how it is
 * created, migrated, shared and recovered. Each test gets a fresh temporary folder, opens
 * LibraryRecord on its library subfolder, and checks the result either through works() or through
 * a raw SqliteDatabase connection on the same file. Raw connections sit in their own scopes so
 * they close before the record reads or writes again. The damage cases go through one
 * parameterised test, and each case also leaves a file outside the library to prove that recovery
 * touches nothing beyond the database's own entry.
 */
#include "library/LibraryRecord.h"

#include "../catalogue/TempFolder.h"
#include "CatalogueRows.h"
#include "library/SqliteDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <string>
#include <sys/stat.h>
#include <vector>

using namespace yomikura;

namespace {

namespace fs = std::filesystem;

// All fields except no, author and path are fixed, so two rows built here differ only in those
// three. The digest is 64 characters, the length of a hex SHA-256.
RecordedWork work(std::string no, std::string author, std::string path)
{
    return {.no = std::move(no),
            .author = std::move(author),
            .title = "作品",
            .subtitle = {},
            .archive = "https://example.test/1.zip",
            .updated = "2020-01-01",
            .path = std::move(path),
            .size = 12,
            .modifiedNs = 34,
            .sha256 = std::string(64, 'a'),
            .storedAt = "2026-12-16T05:30:00Z"};
}

class LibraryRecordTest : public testing::Test
{
protected:
    // The fixture does not create this folder. The first test shows that opening a record on it is
    // enough for the database file to appear, while tests that plant files before opening create
    // it themselves.
    fs::path library() const { return m_folder.path() / "青空文庫"; }
    fs::path databaseFile() const { return library() / LibraryRecord::kFileName; }
    fs::path outside() const { return m_folder.path() / "outside"; }

    // Entries of the library whose names start with the database's.
    std::vector<std::string> databaseEntries() const
    {
        // The prefix match also catches sibling files named after the database, such as SQLite's
        // -wal and -shm files and any damaged copies moved aside.
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(library()))
            if (entry.path().filename().string().starts_with(LibraryRecord::kFileName))
                names.push_back(entry.path().filename().string());
        // Directory order is unspecified, so the names are sorted to give a fixed list to compare
        // against.
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    TempFolder m_folder;
};

TEST_F(LibraryRecordTest, NewRecordIsAHiddenWalDatabaseOfTheCurrentSchema)
{
    {
        // The record lives in its own scope so its connection is closed before the raw connection
        // below inspects the file.
        const LibraryRecord record(library());
        EXPECT_TRUE(record.onDisk());
        EXPECT_FALSE(record.damagedMovedTo());
        EXPECT_TRUE(record.works().empty());
    }
    ASSERT_TRUE(fs::is_regular_file(databaseFile()));
    SqliteDatabase database(databaseFile());
    EXPECT_EQ(database.userVersion(), LibraryRecord::kSchemaVersion);
    // The journal mode is stored in the file itself, so a fresh connection reading "wal" shows the
    // record switched it on rather than only using it for its own session.
    SqliteStatement mode = database.prepare("PRAGMA journal_mode");
    ASSERT_TRUE(mode.step());
    EXPECT_EQ(mode.text(0), "wal");
}

TEST_F(LibraryRecordTest, RowsOfOneNoForTwoPeopleSurviveReopening)
{
    // A translator is listed as a second person of the same 作品ID.
    const std::vector<RecordedWork> rows = {work("000123", "作者", "作者/作品.txt"),
                                            work("000123", "訳者", "訳者/作品.txt")};
    // The temporary record is destroyed at the end of this statement, so the rows are written and
    // the connection closed before reopening.
    LibraryRecord(library()).record(rows);
    const LibraryRecord reopened(library());
    EXPECT_FALSE(reopened.damagedMovedTo());
    // Whole-vector equality also requires works() to return the two rows in the order written
    // here. This shows that the same No under two authors makes two rows, not one.
    EXPECT_EQ(reopened.works(), rows);
}

TEST_F(LibraryRecordTest, ARowReplacesItsWorksRowAndAnyRowAtItsPath)
{
    LibraryRecord record(library());
    record.record({work("1", "作者", "作者/旧.txt"), work("2", "作者", "作者/序.txt")});
    // Work 1 moves to a new path, then work 3 takes the path of work 2.
    record.record({work("1", "作者", "作者/新.txt")});
    // This takes the path of work 2, so work 2's row is dropped and two rows remain.
    record.record({work("3", "作者", "作者/序.txt")});
    EXPECT_EQ(record.works(), (std::vector<RecordedWork>{work("1", "作者", "作者/新.txt"),
                                                         work("3", "作者", "作者/序.txt")}));
}

TEST_F(LibraryRecordTest, TwoConnectionsSeeEachOthersCommits)
{
    // The window's look and a store run's ledger, each on its own thread.
    LibraryRecord first(library());
    LibraryRecord second(library());
    first.record({work("1", "作者", "作者/一.txt")});
    // The second record sees the first's commit without reopening, so works() must read the
    // database each time rather than a copy held by the connection.
    EXPECT_EQ(second.works().size(), 1u);
    second.record({work("2", "作者", "作者/二.txt")});
    EXPECT_EQ(first.works().size(), 2u);
}

TEST_F(LibraryRecordTest, ABatchThatFailsHalfWayWritesNothing)
{
    LibraryRecord record(library());
    {
        // The disk's refusal of the second row, played by a trigger.
        SqliteDatabase database(databaseFile());
        // The trigger is added through a separate connection after the record is open, and it
        // refuses only No 2. Row 1 is inserted before the failure, so the empty result shows the
        // whole batch was rolled back.
        database.execute("CREATE TRIGGER refuse BEFORE INSERT ON works WHEN NEW.no = '2' "
                         "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    }
    EXPECT_ANY_THROW(record.record({work("1", "作者", "作者/一.txt"), work("2", "作者", "作者/二.txt")}));
    EXPECT_TRUE(record.works().empty());
    // The same row alone succeeds, showing the record is still usable after a failed batch.
    record.record({work("1", "作者", "作者/一.txt")});
    EXPECT_EQ(record.works().size(), 1u);
}

TEST_F(LibraryRecordTest, AVersionZeroDatabaseIsMigratedInPlace)
{
    fs::create_directories(library());
    {
        SqliteDatabase old(databaseFile());
        // The notes table stands for content the record did not create, and the migration must
        // keep it.
        old.execute("CREATE TABLE notes (text TEXT); INSERT INTO notes VALUES ('残す')");
        // Version 0 is what SQLite reports for a file whose user_version was never set.
        ASSERT_EQ(old.userVersion(), 0);
    }
    LibraryRecord record(library());
    EXPECT_FALSE(record.damagedMovedTo());
    EXPECT_TRUE(record.onDisk());
    record.record({work("1", "作者", "作者/一.txt")});
    EXPECT_EQ(record.works().size(), 1u);

    SqliteDatabase database(databaseFile());
    EXPECT_EQ(database.userVersion(), LibraryRecord::kSchemaVersion);
    SqliteStatement notes = database.prepare("SELECT text FROM notes");
    ASSERT_TRUE(notes.step());
    EXPECT_EQ(notes.text(0), "残す");
}

TEST_F(LibraryRecordTest, ADatabaseOfANewerProgramIsLeftAloneAndTheRecordKeptInMemory)
{
    fs::create_directories(library());
    {
        SqliteDatabase newer(databaseFile());
        newer.execute("CREATE TABLE future (x)");
        newer.setUserVersion(LibraryRecord::kSchemaVersion + 1);
    }
    {
        LibraryRecord record(library());
        // The record still works, but it does not write to the file: the version stays one ahead
        // and no other entry appears beside the database.
        EXPECT_FALSE(record.onDisk());
        EXPECT_FALSE(record.damagedMovedTo());
        record.record({work("1", "作者", "作者/一.txt")});
        EXPECT_EQ(record.works().size(), 1u);
    }
    SqliteDatabase database(databaseFile());
    EXPECT_EQ(database.userVersion(), LibraryRecord::kSchemaVersion + 1);
    // After the record closes, only the database itself is present: no WAL or shared-memory file
    // and no damaged copy.
    EXPECT_EQ(databaseEntries(), (std::vector<std::string>{".yomikura.sqlite3"}));
}

// Names one way of spoiling the database entry. The name becomes the test's suffix and its printed
// form.
struct Damage
{
    const char* name;
    // Puts something unusable where the database goes.
    std::function<void(const fs::path& database, const fs::path& outside)> make;
};

// Lets googletest print the parameter by name in failure messages.
void PrintTo(const Damage& d, std::ostream* os)
{
    *os << d.name;
}

class DamagedRecord
    : public LibraryRecordTest
    , public testing::WithParamInterface<Damage>
{
};

TEST_P(DamagedRecord, IsMovedAsideOnceUnderADatedNameAndANewOneServes)
{
    fs::create_directories(library());
    fs::create_directories(outside());
    GetParam().make(databaseFile(), outside());
    // symlink_status does not follow links, so a link is recorded as a link and not as its
    // target's type.
    const fs::file_type typeBefore = fs::symlink_status(databaseFile()).type();

    fs::path aside;
    {
        LibraryRecord record(library());
        // damagedMovedTo holds the path the spoiled entry was moved to, and is empty when nothing
        // was moved.
        ASSERT_TRUE(record.damagedMovedTo());
        aside = *record.damagedMovedTo();
        EXPECT_TRUE(record.onDisk());
        record.record({work("1", "作者", "作者/一.txt")});
    }
    EXPECT_EQ(aside.parent_path(), library());
    // The suffix has the 8-digit, 6-digit shape that localStampNow produces.
    EXPECT_TRUE(std::regex_match(aside.filename().string(),
                                 std::regex(R"(\.yomikura\.sqlite3\.damaged-\d{8}-\d{6})")))
        << aside;
    // Moved, never deleted, and a link is moved as a link.
    EXPECT_EQ(fs::symlink_status(aside).type(), typeBefore);
    // The outside file still holds its text, so moving the link left its target untouched.
    EXPECT_EQ(readText(outside() / "kept.txt"), "外のファイル");

    // Reopening finds the database made after the move. It reports no new damage and keeps the row
    // written through the new one.
    const LibraryRecord reopened(library());
    EXPECT_FALSE(reopened.damagedMovedTo());
    EXPECT_EQ(reopened.works().size(), 1u);
}

// A record with rows, then its pages after the first overwritten: the header
// still says SQLite, the table is garbage.
void corruptPages(const fs::path& database, const fs::path&)
{
    {
        // The 200 rows make the file run past its first 4096-byte page. The record is closed
        // before the overwrite so no connection holds the file while its bytes change.
        LibraryRecord record(database.parent_path());
        std::vector<RecordedWork> rows;
        for (int i = 0; i < 200; ++i)
            rows.push_back(work(std::to_string(i), "作者", "作者/" + std::to_string(i) + ".txt"));
        record.record(rows);
    }
    std::fstream file(database, std::ios::in | std::ios::out | std::ios::binary);
    // The overwrite starts at byte 4096, so the first page with the SQLite header stays as it was.
    // The next 8192 bytes are replaced with one repeated byte.
    file.seekp(4096);
    const std::string garbage(8192, '\xA5');
    file.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
}

INSTANTIATE_TEST_SUITE_P(Damage, DamagedRecord,
                         testing::Values(Damage{"NotADatabase",
                                                [](const fs::path& database, const fs::path& outside) {
                                                    // These 4096 bytes do not begin with a SQLite
                                                    // header, so the file is not a database at all.
                                                    writeText(database, std::string(4096, 'x'));
                                                    writeText(outside / "kept.txt", "外のファイル");
                                                }},
                                         Damage{"CorruptPages",
                                                [](const fs::path& database, const fs::path& outside) {
                                                    corruptPages(database, outside);
                                                    writeText(outside / "kept.txt", "外のファイル");
                                                }},
                                         Damage{"LinkToAFileOutside",
                                                [](const fs::path& database, const fs::path& outside) {
                                                    writeText(outside / "kept.txt", "外のファイル");
                                                    // The database entry is a link to a plain text file
                                                    // outside the library, and that file must survive
                                                    // the recovery.
                                                    fs::create_symlink(outside / "kept.txt", database);
                                                }},
                                         Damage{"Fifo",
                                                [](const fs::path& database, const fs::path& outside) {
                                                    // An ASSERT inside the lambda only returns from the
                                                    // lambda. A failed mkfifo is still reported as a
                                                    // test failure.
                                                    ASSERT_EQ(::mkfifo(database.c_str(), 0600), 0);
                                                    writeText(outside / "kept.txt", "外のファイル");
                                                }},
                                         Damage{"Folder",
                                                [](const fs::path& database, const fs::path& outside) {
                                                    // This makes a non-empty folder where the database
                                                    // file should be.
                                                    fs::create_directories(database / "inside");
                                                    writeText(outside / "kept.txt", "外のファイル");
                                                }}),
                         [](const testing::TestParamInfo<Damage>& info) {
                             // Uses the case's name as the test's suffix so each damage case shows
                             // up by name.
                             return std::string(info.param.name);
                         });

} // namespace
