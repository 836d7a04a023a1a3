#include "library/SqliteDatabase.h"

#include "library/SqliteError.h"

#include <sqlite3.h>
#include <string>

namespace yomikura {

namespace {

// Long enough for another copy of the program to finish a commit of a whole
// store run; short enough that a stuck one cannot hold the caller for long.
constexpr int kBusyTimeoutMs = 5000;

} // namespace

void SqliteDatabase::Closer::operator()(sqlite3* database) const noexcept
{
    sqlite3_close_v2(database);
}

SqliteDatabase::SqliteDatabase(const std::filesystem::path& file)
    : SqliteDatabase(file.c_str(),
                     SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW)
{
}

SqliteDatabase SqliteDatabase::inMemory()
{
    return SqliteDatabase(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX);
}

SqliteDatabase::SqliteDatabase(const char* name, int flags)
{
    sqlite3* database = nullptr;
    const int code = sqlite3_open_v2(name, &database, flags, nullptr);
    // Even a failed open hands back a connection, to be closed.
    m_database.reset(database);
    if (code != SQLITE_OK)
        throw SqliteError(code & 0xff, database ? sqlite3_errmsg(database) : sqlite3_errstr(code));
    sqlite3_busy_timeout(database, kBusyTimeoutMs);
    sqlite3_extended_result_codes(database, 0);
}

void SqliteDatabase::execute(std::string_view sql)
{
    char* message = nullptr;
    const int code = sqlite3_exec(m_database.get(), std::string(sql).c_str(), nullptr, nullptr, &message);
    if (code != SQLITE_OK) {
        const std::string what = message ? message : sqlite3_errstr(code);
        sqlite3_free(message);
        throw SqliteError(code & 0xff, what);
    }
}

SqliteStatement SqliteDatabase::prepare(std::string_view sql) const
{
    return SqliteStatement(m_database.get(), sql);
}

int SqliteDatabase::userVersion() const
{
    SqliteStatement statement = prepare("PRAGMA user_version");
    return statement.step() ? static_cast<int>(statement.integer(0)) : 0;
}

void SqliteDatabase::setUserVersion(int version)
{
    execute("PRAGMA user_version = " + std::to_string(version));
}

} // namespace yomikura
