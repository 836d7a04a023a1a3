#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace yomikura {

// One prepared statement of a SqliteDatabase, finalised with it. Parameters
// are numbered from 1 and result columns from 0, as in SQLite itself. Every
// failure throws SqliteError.
class SqliteStatement
{
public:
    SqliteStatement(sqlite3* database, std::string_view sql);

    SqliteStatement& bind(int index, std::string_view text);
    SqliteStatement& bind(int index, std::int64_t number);

    // Runs the statement to its next row: true while there is one, false
    // when it is done.
    bool step();

    // Ready to run again with new parameters.
    void reset();

    std::string text(int column) const;
    std::int64_t integer(int column) const;

private:
    struct Finalizer
    {
        void operator()(sqlite3_stmt* statement) const noexcept;
    };

    sqlite3* m_database = nullptr;
    std::unique_ptr<sqlite3_stmt, Finalizer> m_statement;
};

} // namespace yomikura
