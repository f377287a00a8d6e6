/*
 * Carries statements and transactions to SQLite. The connection compiles an SQL text once and
 * keeps the statement; Prepare hands it out reset, the caller binds and steps it, and SQLite's
 * failure codes leave as SqlError kinds. Statements handed out are also noted in a list, which
 * Exec and Rollback reset before they touch the transaction, so values must be bound after BEGIN,
 * not before. Apart from this, a lock on the database file keeps a second server process away.
 */
#include "platform/server/sqlite_connection.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

#include <unordered_map>
#include <vector>

namespace dg {
namespace {

// BEGIN IMMEDIATE takes the write lock at once, so a busy database shows at BEGIN and not halfway
// through the work. The row lock suffix is empty because SQLite lets only one writer in at a time.
const SqlDialect kSqlite{"sqlite", "INTEGER PRIMARY KEY", "BLOB", "BEGIN IMMEDIATE", "BEGIN", ""};

[[noreturn]] void Throw(sqlite3* db, int code) {
    SqlError::Kind kind = SqlError::Kind::OTHER;
    // The low byte is the primary code, with any extended detail above it: 2067 (a broken unique
    // key) is 0x813, and 0x13 is 19, SQLITE_CONSTRAINT.
    switch (code & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            kind = SqlError::Kind::BUSY;
            break;
        case SQLITE_CONSTRAINT:
            kind = SqlError::Kind::CONSTRAINT;
            break;
        case SQLITE_CANTOPEN:
        case SQLITE_IOERR:
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
        case SQLITE_FULL:
            kind = SqlError::Kind::CONNECTION;
            break;
        default:
            break;
    }
    throw SqlError(kind,
                   std::string("sqlite: ") + (db ? sqlite3_errmsg(db) : sqlite3_errstr(code)));
}

class SqliteStatement : public SqlStatement {
  public:
    SqliteStatement(sqlite3* db, sqlite3_stmt* stmt) : _db(db), _stmt(stmt) {}
    ~SqliteStatement() override { sqlite3_finalize(_stmt); }

    // A reset alone keeps the old bindings, so they are cleared too; a parameter left unbound then
    // reads as NULL, not as the last caller's value.
    void Fresh() {
        sqlite3_reset(_stmt);
        sqlite3_clear_bindings(_stmt);
    }
    // SQLite counts parameters from 1, so index 0 here binds its parameter 1.
    SqlStatement& BindInt(int index, int32_t value) override {
        Check(sqlite3_bind_int(_stmt, index + 1, value));
        return *this;
    }
    SqlStatement& BindInt64(int index, int64_t value) override {
        Check(sqlite3_bind_int64(_stmt, index + 1, value));
        return *this;
    }
    SqlStatement& BindText(int index, std::string_view value) override {
        // SQLITE_TRANSIENT makes SQLite copy the bytes before the call returns, so the view may
        // die before Step.
        Check(sqlite3_bind_text64(_stmt, index + 1, value.data(), value.size(), SQLITE_TRANSIENT,
                                  SQLITE_UTF8));
        return *this;
    }
    SqlStatement& BindBlob(int index, std::string_view bytes) override {
        // A zero-length blob still binds as a blob, not as NULL.
        Check(bytes.empty() ? sqlite3_bind_zeroblob(_stmt, index + 1, 0)
                            : sqlite3_bind_blob64(_stmt, index + 1, bytes.data(), bytes.size(),
                                                  SQLITE_TRANSIENT));
        return *this;
    }
    SqlStatement& BindNull(int index) override {
        Check(sqlite3_bind_null(_stmt, index + 1));
        return *this;
    }
    bool Step() override {
        int rc = sqlite3_step(_stmt);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        // Ends the failed run, so that the statement does not stay active on the connection.
        sqlite3_reset(_stmt);
        Throw(_db, rc);
    }
    bool IsNull(int column) override { return sqlite3_column_type(_stmt, column) == SQLITE_NULL; }
    int32_t Int(int column) override { return sqlite3_column_int(_stmt, column); }
    int64_t Int64(int column) override { return sqlite3_column_int64(_stmt, column); }
    std::string Text(int column) override {
        // The text is fetched before its size, since the fetch may convert the value and change
        // its length. Using the size keeps embedded zero bytes.
        const unsigned char* text = sqlite3_column_text(_stmt, column);
        int size = sqlite3_column_bytes(_stmt, column);
        return text ? std::string(reinterpret_cast<const char*>(text), size) : std::string();
    }
    std::string Blob(int column) override {
        // The pointer is null for a zero-length blob as well as for NULL, and both give an empty
        // string; only IsNull tells them apart.
        const void* blob = sqlite3_column_blob(_stmt, column);
        int size = sqlite3_column_bytes(_stmt, column);
        return blob ? std::string(static_cast<const char*>(blob), size) : std::string();
    }
    // The count belongs to the connection, not to this statement: read it before another write
    // runs there.
    int64_t Changes() override { return sqlite3_changes64(_db); }

  private:
    void Check(int rc) {
        if (rc != SQLITE_OK) Throw(_db, rc);
    }
    sqlite3* _db;
    sqlite3_stmt* _stmt;
};

class SqliteConnection : public SqlConnection {
  public:
    explicit SqliteConnection(const std::string& path) {
        int rc = sqlite3_open_v2(path.c_str(), &_db,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                 nullptr);
        if (rc != SQLITE_OK) {
            // The message lives in the handle, so it is copied before the close. A handle may
            // exist even though the open failed.
            std::string message = _db ? sqlite3_errmsg(_db) : sqlite3_errstr(rc);
            sqlite3_close(_db);
            _db = nullptr;
            throw SqlError(SqlError::Kind::CONNECTION, "sqlite: " + message);
        }
        sqlite3_busy_timeout(_db, 5000);
        // Foreign key checks are a setting of the connection, not of the file, so they are turned
        // on for each one opened.
        Exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA foreign_keys=ON");
    }
    ~SqliteConnection() override {
        // The statements go first: sqlite3_close refuses to close a connection that still has
        // unfinalized ones.
        _statements.clear();
        sqlite3_close(_db);
    }

    const SqlDialect& dialect() const override { return kSqlite; }

    SqlStatement& Prepare(const std::string& sql) override {
        // The key is the exact text, so preparing the same text again resets the one shared
        // statement and ends any read still going on through it.
        auto found = _statements.find(sql);
        if (found != _statements.end()) {
            found->second->Fresh();
            _active.push_back(found->second.get());
            return *found->second;
        }
        sqlite3_stmt* stmt = nullptr;
        int rc = sqlite3_prepare_v3(_db, sql.c_str(), static_cast<int>(sql.size()),
                                    SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
        if (rc != SQLITE_OK) Throw(_db, rc);
        // Reached only after a successful compile, so a failed one leaves no empty entry behind.
        auto& slot = _statements[sql];
        slot = std::make_unique<SqliteStatement>(_db, stmt);
        _active.push_back(slot.get());
        return *slot;
    }

    void Exec(const std::string& sql) override {
        ResetActive();
        char* message = nullptr;
        int rc = sqlite3_exec(_db, sql.c_str(), nullptr, nullptr, &message);
        if (rc != SQLITE_OK) {
            std::string text = message ? message : sqlite3_errstr(rc);
            sqlite3_free(message);
            // A BEGIN IMMEDIATE that outwaits the busy timeout arrives here as BUSY.
            SqlError::Kind kind = (rc & 0xff) == SQLITE_BUSY         ? SqlError::Kind::BUSY
                                  : (rc & 0xff) == SQLITE_CONSTRAINT ? SqlError::Kind::CONSTRAINT
                                                                     : SqlError::Kind::OTHER;
            throw SqlError(kind, "sqlite: " + text);
        }
    }

    void Rollback() noexcept override {
        ResetActive();
        // Some errors make SQLite roll back by itself; autocommit is then on again and there is
        // nothing left to undo.
        if (!sqlite3_get_autocommit(_db)) sqlite3_exec(_db, "ROLLBACK", nullptr, nullptr, nullptr);
    }

    bool Alive() override { return _db != nullptr; }

  private:
    // A statement stopped before its last row holds its snapshot (and so
    // the transaction) open: every one used is reset before the next
    // COMMIT, ROLLBACK or other plain statement.
    void ResetActive() noexcept {
        for (SqliteStatement* s : _active) s->Fresh();
        _active.clear();
    }

    sqlite3* _db = nullptr;
    std::vector<SqliteStatement*> _active;
    std::unordered_map<std::string, std::unique_ptr<SqliteStatement>> _statements;
};

}  // namespace

std::unique_ptr<SqlConnection> OpenSqlite(const std::string& path) {
    return std::make_unique<SqliteConnection>(path);
}

SqlConnectionFactory SqliteFactory(const std::string& path) {
    return [path] { return OpenSqlite(path); };
}

bool LockSqliteFile(const std::string& path, std::string& error) {
    if (path == ":memory:") return true;
    // The lock is on the database file itself (made empty if new, which
    // SQLite takes for a new database), so that every name that leads to it,
    // a symbolic link or another hard link, meets the same lock. flock()
    // locks never meet SQLite's own fcntl() locks, and this descriptor is
    // never closed while the process runs, so SQLite's locks stay whole.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = "cannot open " + path;
        return false;
    }
    // LOCK_NB fails at once instead of waiting for the holder. The lock belongs to this one open
    // of the file, so a second call for the same file within the process is refused too.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        error = "another server already uses " + path;
        return false;
    }
    return true;  // the descriptor stays open: the lock lasts as long as the process
}

}  // namespace dg
