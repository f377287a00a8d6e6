#pragma once
// PostgreSQL through libpq: one connection with its prepared statements, and
// a small pool of them that reconnects with back-off while the database is
// down. Only this file pair includes libpq.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

struct pg_conn;
struct pg_result;

namespace dg {

// A failed call. `connectionLost` tells a dead server or socket (the
// connection is useless; the caller answers 503) from a refused statement.
// `sqlState` is PostgreSQL's five-character code, empty when there is none.
class PgError : public std::runtime_error {
  public:
    PgError(const std::string& what, std::string sqlState, bool connectionLost)
        : std::runtime_error(what), sqlState(std::move(sqlState)), connectionLost(connectionLost) {}
    std::string sqlState;
    bool connectionLost;

    bool uniqueViolation() const { return sqlState == "23505"; }
    // Worth running the whole transaction again.
    bool retryable() const { return sqlState == "40001" || sqlState == "40P01"; }
};

// Raw bytes, sent and read as bytea.
struct PgBytes {
    std::vector<uint8_t> bytes;
};

using PgValue = std::variant<std::nullptr_t, int64_t, double, std::string, PgBytes>;

// The rows of one statement, read as text and converted on request.
class PgRows {
  public:
    PgRows() = default;
    explicit PgRows(pg_result* result);
    ~PgRows();
    PgRows(PgRows&& other) noexcept;
    PgRows& operator=(PgRows&& other) noexcept;
    PgRows(const PgRows&) = delete;
    PgRows& operator=(const PgRows&) = delete;

    int size() const;
    int columns() const;
    int64_t affected() const;  // rows an INSERT, UPDATE or DELETE touched
    bool isNull(int row, int column) const;
    int64_t integer(int row, int column) const;
    double real(int row, int column) const;
    std::string_view text(int row, int column) const;
    std::vector<uint8_t> bytes(int row, int column) const;  // a bytea column

  private:
    pg_result* _result = nullptr;
};

// Rewrites `?` placeholders as PostgreSQL's `$1`, `$2`, ... outside quoted
// strings, identifiers and comments, so one text of a statement serves both
// back ends. A statement already written with `$n` is left as it is.
std::string PgNumberPlaceholders(std::string_view sql);

// Decodes the text form of a bytea value ("\x" and hex digits). Returns
// nothing for anything else.
std::optional<std::vector<uint8_t>> PgDecodeHexBytea(std::string_view text);

// One open connection. Statements run through `query` are prepared on their
// first use and then run by name, so a hot statement is parsed once per
// connection. Not for use by two threads at once.
class PgConnection {
  public:
    // Connects with a libpq conninfo ("host=/run/pg dbname=x") or URL
    // ("postgresql://..."). Throws PgError (connectionLost) when it cannot.
    explicit PgConnection(const std::string& conninfo);
    ~PgConnection();
    PgConnection(const PgConnection&) = delete;
    PgConnection& operator=(const PgConnection&) = delete;

    // Runs a statement with parameters (`?` or `$n`). Throws PgError.
    PgRows query(std::string_view sql, const std::vector<PgValue>& params = {});
    // Runs one or more statements without parameters (schema set-up).
    void execute(const std::string& sql);

    void begin();
    void commit();
    void rollback() noexcept;  // best effort: a dead connection has nothing to roll back
    bool inTransaction() const;

    // False once the server or the socket is gone.
    bool healthy() const;
    // The backend's process id, for tests that cut a connection.
    int backendPid() const;

  private:
    [[noreturn]] void fail(const std::string& what, pg_result* result);
    PgRows check(pg_result* result, const char* what);

    pg_conn* _conn = nullptr;
    std::unordered_map<std::string, std::string> _prepared;  // statement text → name
};

// A fixed number of connections shared by threads. A caller leases one for
// a whole transaction. While the database is unreachable, leases fail at
// once with PgError (connectionLost) rather than piling up; a new connection
// is tried after a delay that doubles from 0.1 s up to 5 s, and back to
// 0.1 s once one opens.
class PgPool {
  public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kFirstRetry{100};
    static constexpr std::chrono::milliseconds kLastRetry{5000};

    // Opens one connection at once, so a wrong conninfo is seen at start.
    PgPool(std::string conninfo, int size);
    ~PgPool();
    PgPool(const PgPool&) = delete;
    PgPool& operator=(const PgPool&) = delete;

    class Lease {
      public:
        Lease(PgPool& pool, std::unique_ptr<PgConnection> connection)
            : _pool(&pool), _connection(std::move(connection)) {}
        Lease(Lease&& other) noexcept = default;
        Lease& operator=(Lease&&) = delete;
        ~Lease();
        PgConnection& operator*() const { return *_connection; }
        PgConnection* operator->() const { return _connection.get(); }

      private:
        PgPool* _pool;
        std::unique_ptr<PgConnection> _connection;
    };

    // Waits for a free connection (at most `wait`), opening one when the
    // pool has room. Throws PgError when the database is down or no
    // connection came free in time.
    Lease acquire(std::chrono::milliseconds wait = std::chrono::milliseconds(10000));

    // Runs `work` inside BEGIN ... COMMIT on one connection, rolling back
    // when it throws. A serialization failure or deadlock runs it again (a
    // few times), so `work` must not have effects outside the database.
    void transaction(const std::function<void(PgConnection&)>& work);

    // Whether a connection can be had now (health checks).
    bool ping();

    // The delay before the next connection attempt (0 while up).
    std::chrono::milliseconds retryDelay() const;

    const std::string& conninfo() const { return _conninfo; }

  private:
    friend class Lease;
    void release(std::unique_ptr<PgConnection> connection);
    std::unique_ptr<PgConnection> open();

    const std::string _conninfo;
    const int _size;
    mutable std::mutex _mutex;
    std::condition_variable _freed;
    std::vector<std::unique_ptr<PgConnection>> _idle;
    int _open = 0;  // idle and leased
    std::chrono::milliseconds _delay{0};
    Clock::time_point _nextAttempt{};
    std::string _lastFailure;
};

}  // namespace dg
