#pragma once
// PostgreSQL behind the SQL connection seam, on libpq: the scale-out back
// end, where several stateless server instances share one database.
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/server/sql_connection.h"

namespace dg {

// Whether a --database value names PostgreSQL rather than a SQLite file: a
// "postgresql://" or "postgres://" URL, or a libpq conninfo of key=value
// words ("host=/run/postgresql dbname=courses").
bool IsPostgresDatabase(const std::string& database);

// The pace of connection attempts while the database cannot be reached:
// after a failure the next attempt waits 0.1 s, then twice as long after
// each further failure, up to 5 s; a success starts over. Calls between
// attempts fail at once, so requests get their 503 quickly instead of each
// waiting on a dead server.
class PgReconnectPace {
  public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kFirst{100};
    static constexpr std::chrono::milliseconds kLast{5000};

    // Whether an attempt may be made at `now`.
    bool mayTry(Clock::time_point now) const;
    void failed(Clock::time_point now, const std::string& why);
    void succeeded();
    // The wait after the last failure; 0 while connections open.
    std::chrono::milliseconds delay() const;
    std::string lastFailure() const;

  private:
    mutable std::mutex _mutex;
    std::chrono::milliseconds _delay{0};
    Clock::time_point _next{};
    std::string _why;
};

// One connection to the database of `conninfo` (a URL or key=value words).
// Statements are prepared on the server on first use and run by name after.
// A connection the server cut while it was idle (a restart) is opened again
// at its next BEGIN, when nothing has been done that could be lost. Throws
// SqlError (CONNECTION) when the database cannot be reached.
std::unique_ptr<SqlConnection> OpenPostgres(const std::string& conninfo,
                                            std::shared_ptr<PgReconnectPace> pace = nullptr);

// Opens connections to one database, all sharing one reconnect pace.
SqlConnectionFactory PostgresFactory(const std::string& conninfo);

// Rewrites "?" placeholders as PostgreSQL's $1, $2, ... outside quoted
// strings, quoted names and comments.
std::string PgNumberPlaceholders(std::string_view sql);

// Decodes the text form of a bytea value ("\x" and hex digits); nothing for
// anything else.
std::optional<std::string> PgDecodeHexBytea(std::string_view text);

}  // namespace dg
