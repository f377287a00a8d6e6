/*
 * Turns the database URL into the connect function and pool sizes that a Store is built from. A
 * PostgreSQL URL goes straight to its own opener; otherwise the prefix is cut off, the file is
 * locked and it must pass a check before options are returned.
 */
#include "server/database.h"

#include "platform/server/sqlite_connection.h"
#include "server/database_postgres.h"

namespace dg {

std::optional<StoreOptions> OpenDatabase(const std::string& url, std::string& error) {
    if (IsPostgresDatabase(url)) return OpenPostgresDatabase(url, error);
    std::string path = url;
    for (const char* prefix : {"sqlite://", "sqlite:"}) {
        std::string p = prefix;
        if (url.compare(0, p.size(), p) == 0) {
            path = url.substr(p.size());
            break;
        }
    }
    if (url.find("://") != std::string::npos && url.compare(0, 9, "sqlite://") != 0) {
        error = "this build knows only SQLite databases (sqlite:PATH)";
        return std::nullopt;
    }
    if (path.empty()) {
        error = "the database URL names no file";
        return std::nullopt;
    }
    if (!LockSqliteFile(path, error)) return std::nullopt;
    try {
        auto check = OpenSqlite(path);
        SqlStatement& s = check->Prepare("PRAGMA quick_check");
        std::string result = s.Step() ? s.Text(0) : "";
        if (result != "ok") {
            error = "the database " + path + " failed its check: " + result;
            return std::nullopt;
        }
    } catch (const SqlError& e) {
        error = e.what();
        return std::nullopt;
    }
    StoreOptions options;
    options.connect = SqliteFactory(path);
    // One writing connection makes writers wait in the pool instead of colliding in SQLite, which
    // takes one writer at a time.
    options.writers = 1;
    options.readers = 8;
    return options;
}

}  // namespace dg
