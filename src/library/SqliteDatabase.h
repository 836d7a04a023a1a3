#pragma once

#include "library/SqliteStatement.h"

#include <filesystem>
#include <memory>
#include <string_view>

struct sqlite3;

namespace yomikura {

// One connection to an SQLite database, closed with it. The connection is
// opened without SQLite's own mutex: it serves one thread at a time, and
// whoever hands it to another thread must be done with it first. Every
// failure throws SqliteError.
class SqliteDatabase
{
public:
    // Opens the file, creating it when missing. A link in the file's place
    // is not followed: it fails like a file that cannot be opened.
    explicit SqliteDatabase(const std::filesystem::path& file);

    // A database that lives in memory only, gone with the connection.
    static SqliteDatabase inMemory();

    void execute(std::string_view sql);
    SqliteStatement prepare(std::string_view sql) const;

    // The schema version kept in the file's header (PRAGMA user_version).
    int userVersion() const;
    void setUserVersion(int version);

private:
    struct Closer
    {
        void operator()(sqlite3* database) const noexcept;
    };

    SqliteDatabase(const char* name, int flags);

    std::unique_ptr<sqlite3, Closer> m_database;
};

} // namespace yomikura
