#pragma once
#include <memory>
#include <string>

#include "platform/server/sql_connection.h"

namespace dg {

// A connection to the SQLite file at `path` (":memory:" for a private
// database): WAL with synchronous=FULL, so that a committed write survives
// a kill; waits up to five seconds for another writer's lock.
std::unique_ptr<SqlConnection> OpenSqlite(const std::string& path);

// Opens connections to the same file, one per call.
SqlConnectionFactory SqliteFactory(const std::string& path);

// Locks the database file itself for the life of the process, so that a
// second server on the same file, by any name (a symbolic or hard link), is
// refused; false with `error` set when another process holds it.
bool LockSqliteFile(const std::string& path, std::string& error);

}  // namespace dg
