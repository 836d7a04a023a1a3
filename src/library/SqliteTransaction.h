#pragma once

#include "library/SqliteDatabase.h"

namespace yomikura {

// BEGIN IMMEDIATE on construction, so another writer is met at once rather
// than at the first write; ROLLBACK on destruction unless committed, so an
// exception half-way leaves the database as it was.
class SqliteTransaction
{
public:
    explicit SqliteTransaction(SqliteDatabase& database);
    ~SqliteTransaction();
    SqliteTransaction(const SqliteTransaction&) = delete;
    SqliteTransaction& operator=(const SqliteTransaction&) = delete;

    void commit();

private:
    SqliteDatabase& m_database;
    bool m_open = true;
};

} // namespace yomikura
