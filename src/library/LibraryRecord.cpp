#include "library/LibraryRecord.h"

#include "library/RecordClock.h"
#include "library/SqliteError.h"
#include "library/SqliteTransaction.h"

#include <array>
#include <cstdio>
#include <fcntl.h>
#include <sqlite3.h>
#include <string>
#include <system_error>

namespace yomikura {

namespace {

// Each step takes the schema from its index to the next version, in one
// transaction with the version written, so a kill leaves either version.
constexpr std::array<std::string_view, LibraryRecord::kSchemaVersion> kMigrations = {
    R"(CREATE TABLE works (
           no TEXT NOT NULL,
           author TEXT NOT NULL,
           title TEXT NOT NULL,
           subtitle TEXT NOT NULL,
           archive TEXT NOT NULL,
           updated TEXT NOT NULL,
           path TEXT NOT NULL UNIQUE,
           size INTEGER NOT NULL,
           modified_ns INTEGER NOT NULL,
           sha256 TEXT NOT NULL,
           stored_at TEXT NOT NULL,
           PRIMARY KEY (no, author)
       ) WITHOUT ROWID)",
};

// A schema of a newer program: not ours to change or to move aside.
class NewerSchema : public std::runtime_error
{
public:
    NewerSchema()
        : std::runtime_error("the record was written by a newer program")
    {
    }
};

bool isDamage(int code)
{
    return code == SQLITE_CORRUPT || code == SQLITE_NOTADB || code == SQLITE_FORMAT;
}

void verifyIntact(const SqliteDatabase& database)
{
    SqliteStatement check = database.prepare("PRAGMA quick_check");
    if (!check.step() || check.text(0) != "ok")
        throw SqliteError(SQLITE_CORRUPT, "quick_check: " + check.text(0));
}

void migrate(SqliteDatabase& database)
{
    const int version = database.userVersion();
    for (int step = version; step < LibraryRecord::kSchemaVersion; ++step) {
        SqliteTransaction transaction(database);
        database.execute(kMigrations[static_cast<std::size_t>(step)]);
        database.setUserVersion(step + 1);
        transaction.commit();
    }
}

void prepareSchema(SqliteDatabase& database, bool onDisk)
{
    // Read first, so a database of a newer program, or no database at
    // all, is met before anything is written to it.
    if (database.userVersion() > LibraryRecord::kSchemaVersion)
        throw NewerSchema();
    if (onDisk) {
        // WAL lets a reader look while a store run commits. NORMAL gives up
        // only the last commits on a power loss, which leaves texts without
        // rows: those are adopted again.
        database.execute("PRAGMA journal_mode = WAL");
        database.execute("PRAGMA synchronous = NORMAL");
    }
    verifyIntact(database);
    migrate(database);
}

bool renameWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to)
{
    return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0;
}

// Moves the database, and its write-ahead log and shared memory, which
// belong to it and must not be read as the new one's, to a dated name.
// Whatever lies there (a link too) is renamed itself, never followed.
std::optional<std::filesystem::path> moveAside(const std::filesystem::path& file)
{
    const std::string base = file.string() + ".damaged-" + localStampNow();
    for (int attempt = 1; attempt < 100; ++attempt) {
        const std::string aside = attempt == 1 ? base : base + "-" + std::to_string(attempt);
        if (!renameWithoutReplacing(file, aside)) {
            if (errno == EEXIST)
                continue;
            return std::nullopt;
        }
        // A log that cannot go along is removed rather than left for the
        // new database to replay as its own.
        for (const char* suffix : {"-wal", "-shm"})
            if (!renameWithoutReplacing(file.string() + suffix, aside + suffix) && errno != ENOENT)
                std::filesystem::remove(file.string() + suffix);
        return std::filesystem::path(aside);
    }
    return std::nullopt;
}

bool isPlainFileOrMissing(const std::filesystem::path& file)
{
    std::error_code error;
    const auto status = std::filesystem::symlink_status(file, error);
    return status.type() == std::filesystem::file_type::not_found ||
           status.type() == std::filesystem::file_type::regular;
}

RecordedWork rowOf(const SqliteStatement& row)
{
    return {row.text(0), row.text(1),    row.text(2),    row.text(3), row.text(4), row.text(5),
            row.text(6), row.integer(7), row.integer(8), row.text(9), row.text(10)};
}

} // namespace

LibraryRecord::LibraryRecord(std::filesystem::path libraryFolder)
    : m_libraryFolder(std::move(libraryFolder))
    , m_database(openOrRebuild())
{
}

SqliteDatabase LibraryRecord::openOrRebuild()
{
    std::error_code ignored;
    std::filesystem::create_directories(m_libraryFolder, ignored);
    const std::filesystem::path file = m_libraryFolder / kFileName;
    bool damaged = !isPlainFileOrMissing(file);
    if (!damaged) {
        try {
            SqliteDatabase database(file);
            prepareSchema(database, true);
            return database;
        } catch (const SqliteError& error) {
            damaged = isDamage(error.code());
        } catch (const NewerSchema&) {
        }
    }
    if (damaged) {
        m_damagedMovedTo = moveAside(file);
        if (m_damagedMovedTo) {
            try {
                SqliteDatabase database(file);
                prepareSchema(database, true);
                return database;
            } catch (const SqliteError&) {
            }
        }
    }
    m_onDisk = false;
    SqliteDatabase database = SqliteDatabase::inMemory();
    prepareSchema(database, false);
    return database;
}

std::vector<RecordedWork> LibraryRecord::works() const
{
    SqliteStatement rows =
        m_database.prepare("SELECT no, author, title, subtitle, archive, updated, path, size, "
                           "modified_ns, sha256, stored_at FROM works ORDER BY no, author");
    std::vector<RecordedWork> works;
    while (rows.step())
        works.push_back(rowOf(rows));
    return works;
}

void LibraryRecord::record(const std::vector<RecordedWork>& works)
{
    if (works.empty())
        return;
    SqliteTransaction transaction(m_database);
    SqliteStatement insert =
        m_database.prepare("INSERT OR REPLACE INTO works (no, author, title, subtitle, archive, updated, "
                           "path, size, modified_ns, "
                           "sha256, stored_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)");
    for (const RecordedWork& work : works) {
        insert.bind(1, work.no).bind(2, work.author).bind(3, work.title).bind(4, work.subtitle);
        insert.bind(5, work.archive).bind(6, work.updated).bind(7, work.path).bind(8, work.size);
        insert.bind(9, work.modifiedNs).bind(10, work.sha256).bind(11, work.storedAt);
        insert.step();
        insert.reset();
    }
    transaction.commit();
}

} // namespace yomikura
