/*
 * Wraps one prepared SQLite statement. The constructor prepares it on the given connection, bind
 * fills its parameters, step walks the rows, text and integer read the current row, and reset
 * readies it for another run. Each failure throws SqliteError with the connection's message.
 */
#include "library/SqliteStatement.h"

#include "library/SqliteError.h"

#include <sqlite3.h>

namespace yomikura {

namespace {

void check(sqlite3* database, int code)
{
    // The mask keeps the primary result code, the low byte, so an extended code is still reported
    // as its primary one.
    if (code != SQLITE_OK)
        throw SqliteError(code & 0xff, sqlite3_errmsg(database));
}

} // namespace

void SqliteStatement::Finalizer::operator()(sqlite3_stmt* statement) const noexcept
{
    sqlite3_finalize(statement);
}

SqliteStatement::SqliteStatement(sqlite3* database, std::string_view sql)
    : m_database(database)
{
    sqlite3_stmt* statement = nullptr;
    check(database,
          sqlite3_prepare_v2(database, sql.data(), static_cast<int>(sql.size()), &statement, nullptr));
    m_statement.reset(statement);
}

SqliteStatement& SqliteStatement::bind(int index, std::string_view text)
{
    // With SQLITE_TRANSIENT, SQLite copies the bytes, so the string_view need not outlive the
    // call.
    check(m_database, sqlite3_bind_text64(m_statement.get(), index, text.data(), text.size(),
                                          SQLITE_TRANSIENT, SQLITE_UTF8));
    return *this;
}

SqliteStatement& SqliteStatement::bind(int index, std::int64_t number)
{
    check(m_database, sqlite3_bind_int64(m_statement.get(), index, number));
    return *this;
}

bool SqliteStatement::step()
{
    const int code = sqlite3_step(m_statement.get());
    if (code == SQLITE_ROW)
        return true;
    if (code == SQLITE_DONE)
        return false;
    throw SqliteError(code & 0xff, sqlite3_errmsg(m_database));
}

void SqliteStatement::reset()
{
    // reset repeats the error of the last step, which step has thrown already.
    sqlite3_reset(m_statement.get());
    sqlite3_clear_bindings(m_statement.get());
}

std::string SqliteStatement::text(int column) const
{
    const auto* bytes = sqlite3_column_text(m_statement.get(), column);
    const int size = sqlite3_column_bytes(m_statement.get(), column);
    // A NULL column gives no pointer and reads as an empty string; the byte count keeps embedded
    // zero bytes.
    return bytes ? std::string(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(size))
                 : std::string();
}

std::int64_t SqliteStatement::integer(int column) const
{
    return sqlite3_column_int64(m_statement.get(), column);
}

} // namespace yomikura
