#pragma once

#include <stdexcept>
#include <string>

namespace yomikura {

// A failure reported by SQLite, with its primary result code, so a caller can
// tell a damaged database (SQLITE_CORRUPT, SQLITE_NOTADB) from a busy one.
class SqliteError : public std::runtime_error
{
public:
    SqliteError(int code, const std::string& what)
        : std::runtime_error(what)
        , m_code(code)
    {
    }

    int code() const noexcept { return m_code; }

private:
    int m_code = 0;
};

} // namespace yomikura
