#pragma once
// A thin SQL connection, so that the course server's store is written once
// over SQLite and PostgreSQL alike. SQL text uses "?" for every parameter;
// a back end that numbers its parameters rewrites them. Parameters and
// columns count from 0. Every failure throws SqlError.
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace dg {

class SqlError : public std::runtime_error {
  public:
    enum class Kind {
        OTHER,
        BUSY,        // locked or a serialisation failure: the caller may try again
        CONSTRAINT,  // a unique or foreign key was broken
        CONNECTION,  // the database is gone: answer "unavailable"
    };
    SqlError(Kind kind, const std::string& what) : std::runtime_error(what), _kind(kind) {}
    Kind kind() const { return _kind; }

  private:
    Kind _kind;
};

// The few places where the back ends' SQL differs.
struct SqlDialect {
    std::string name;        // "sqlite" or "postgres"
    std::string serialKey;   // an auto-numbered int32 primary key column type
    std::string blobType;    // a byte string column type
    std::string beginWrite;  // starts a transaction that will write
    std::string beginRead;   // starts a read-only snapshot
    std::string forUpdate;   // after a SELECT that locks its rows until commit
};

// One prepared statement. Prepare hands out a statement that is reset and
// has no values bound; it stays valid until the next Prepare of the same text
// or until the connection goes.
class SqlStatement {
  public:
    virtual ~SqlStatement() = default;
    virtual SqlStatement& BindInt(int index, int32_t value) = 0;
    virtual SqlStatement& BindInt64(int index, int64_t value) = 0;
    virtual SqlStatement& BindText(int index, std::string_view value) = 0;
    virtual SqlStatement& BindBlob(int index, std::string_view bytes) = 0;
    virtual SqlStatement& BindNull(int index) = 0;
    // Runs to the next row: true when there is one to read.
    virtual bool Step() = 0;
    // Runs to the end, for statements without rows.
    void Run() {
        while (Step()) {
        }
    }
    virtual bool IsNull(int column) = 0;
    virtual int32_t Int(int column) = 0;
    virtual int64_t Int64(int column) = 0;
    virtual std::string Text(int column) = 0;
    virtual std::string Blob(int column) = 0;
    // The number of rows the last INSERT, UPDATE or DELETE changed.
    virtual int64_t Changes() = 0;
};

class SqlConnection {
  public:
    virtual ~SqlConnection() = default;
    virtual const SqlDialect& dialect() const = 0;
    virtual SqlStatement& Prepare(const std::string& sql) = 0;
    // Runs one or more statements without parameters (schema, pragmas).
    virtual void Exec(const std::string& sql) = 0;
    void BeginWrite() { Exec(dialect().beginWrite); }
    void BeginRead() { Exec(dialect().beginRead); }
    void Commit() { Exec("COMMIT"); }
    // Never throws: it runs while an error is already on its way.
    virtual void Rollback() noexcept = 0;
    // Whether the connection still reaches its database.
    virtual bool Alive() = 0;
};

// Makes a fresh connection to one database; throws SqlError when it cannot.
using SqlConnectionFactory = std::function<std::unique_ptr<SqlConnection>()>;

}  // namespace dg
