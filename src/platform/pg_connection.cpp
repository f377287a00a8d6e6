/*
 * Runs SQL through libpq, turning results into PgRows and failures into PgError. A PgConnection
 * prepares a statement the first time it sees its text and then executes it by name. PgPool guards
 * its idle connections and its count of open ones with one mutex: acquire takes an idle connection
 * or reserves a slot and connects, and the Lease gives it back through release when destroyed.
 * transaction and ping retry on top of that, because a cut connection is often noticed only when
 * it is used.
 */
#include "platform/pg_connection.h"

#include <libpq-fe.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <thread>

namespace dg {

namespace {

// SQLSTATE classes and codes that mean the connection itself is gone: a
// connection exception, or the server shutting down or cutting this backend.
bool ConnectionLostState(const std::string& state) {
    return state.rfind("08", 0) == 0 || state == "57P01" || state == "57P02" || state == "57P03";
}

// Replaces libpq's default processor, which prints server notices to stderr.
void IgnoreNotice(void*, const char*) {}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::optional<std::vector<uint8_t>> PgDecodeHexBytea(std::string_view text) {
    if (text.size() < 2 || text[0] != '\\' || text[1] != 'x' || text.size() % 2 != 0) {
        return std::nullopt;
    }
    // Two digits make one byte: \x4f has size 4, so out holds one byte, and 4 << 4 | 15 gives 79.
    std::vector<uint8_t> out((text.size() - 2) / 2);
    for (size_t i = 0; i < out.size(); ++i) {
        int hi = HexDigit(text[2 + 2 * i]);
        int lo = HexDigit(text[3 + 2 * i]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out[i] = static_cast<uint8_t>(hi << 4 | lo);
    }
    return out;
}

// Quoted parts and comments are copied whole and the remaining question marks numbered from 1: a =
// ? AND b = 'why?' AND c = ? becomes a = $1 AND b = 'why?' AND c = $2.
std::string PgNumberPlaceholders(std::string_view sql) {
    std::string out;
    out.reserve(sql.size() + 16);
    int next = 1;
    size_t i = 0;
    // Copies up to and including the `close` that ends a quoted part;
    // a doubled quote inside is part of the text.
    auto copyQuoted = [&](char close) {
        out += sql[i++];
        while (i < sql.size()) {
            char c = sql[i++];
            out += c;
            if (c == close) {
                if (i < sql.size() && sql[i] == close) {
                    out += sql[i++];
                    continue;
                }
                return;
            }
        }
    };
    while (i < sql.size()) {
        char c = sql[i];
        if (c == '\'' || c == '"') {
            copyQuoted(c);
        } else if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
            size_t end = sql.find('\n', i);
            end = end == std::string_view::npos ? sql.size() : end;
            out.append(sql.substr(i, end - i));
            i = end;
        } else if (c == '/' && i + 1 < sql.size() && sql[i + 1] == '*') {
            size_t end = sql.find("*/", i + 2);
            end = end == std::string_view::npos ? sql.size() : end + 2;
            out.append(sql.substr(i, end - i));
            i = end;
        } else if (c == '?') {
            out += '$';
            out += std::to_string(next++);
            ++i;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

// ---- PgRows

PgRows::PgRows(pg_result* result) : _result(result) {}
PgRows::~PgRows() {
    PQclear(_result);
}
PgRows::PgRows(PgRows&& other) noexcept : _result(other._result) {
    other._result = nullptr;
}
PgRows& PgRows::operator=(PgRows&& other) noexcept {
    if (this != &other) {
        PQclear(_result);
        _result = other._result;
        other._result = nullptr;
    }
    return *this;
}

int PgRows::size() const {
    return _result ? PQntuples(_result) : 0;
}
int PgRows::columns() const {
    return _result ? PQnfields(_result) : 0;
}

int64_t PgRows::affected() const {
    if (!_result) return 0;
    // The string is empty for statements without a row count, such as BEGIN; from_chars then
    // leaves value at 0.
    const char* n = PQcmdTuples(_result);
    int64_t value = 0;
    std::from_chars(n, n + std::strlen(n), value);
    return value;
}

bool PgRows::isNull(int row, int column) const {
    // A position outside the result counts as NULL, so the readers below return an empty or zero
    // value for it instead of asking libpq.
    return !_result || row < 0 || row >= size() || column < 0 || column >= columns() ||
           PQgetisnull(_result, row, column);
}

std::string_view PgRows::text(int row, int column) const {
    if (isNull(row, column)) return {};
    // The view points into the result's memory, so it is valid only until that result is cleared.
    return {PQgetvalue(_result, row, column),
            static_cast<size_t>(PQgetlength(_result, row, column))};
}

int64_t PgRows::integer(int row, int column) const {
    std::string_view t = text(row, column);
    // Booleans read as 1 and 0, as SQLite gives them.
    if (t == "t") return 1;
    if (t == "f") return 0;
    int64_t value = 0;
    // Parsing stops at the first character that doesn't fit, so 12.5 gives 12; NULL, or a number
    // beyond int64_t, leaves 0.
    std::from_chars(t.data(), t.data() + t.size(), value);
    return value;
}

double PgRows::real(int row, int column) const {
    std::string_view t = text(row, column);
    double value = 0;
    std::from_chars(t.data(), t.data() + t.size(), value);
    return value;
}

std::vector<uint8_t> PgRows::bytes(int row, int column) const {
    std::string_view t = text(row, column);
    if (auto decoded = PgDecodeHexBytea(t)) return std::move(*decoded);
    return {t.begin(), t.end()};  // a text column read as bytes
}

// ---- PgConnection

PgConnection::PgConnection(const std::string& conninfo) {
    // Defaults first: what the conninfo itself says wins.
    const char* keys[] = {"connect_timeout", "application_name", "client_encoding", "dbname",
                          nullptr};
    // Later entries override earlier ones, hence dbname comes last; the 1 passed below lets libpq
    // expand it as a full conninfo or URL.
    const char* values[] = {"5", "driftgrid-server", "UTF8", conninfo.c_str(), nullptr};
    _conn = PQconnectdbParams(keys, values, 1);
    if (!_conn) throw PgError("out of memory opening a database connection", "", true);
    if (PQstatus(_conn) != CONNECTION_OK) {
        std::string why = PQerrorMessage(_conn);
        while (!why.empty() && (why.back() == '\n' || why.back() == ' ')) why.pop_back();
        // The destructor doesn't run when a constructor throws, so the failed connection is freed
        // here, after its message has been copied.
        PQfinish(_conn);
        _conn = nullptr;
        throw PgError("cannot connect to the database: " + why, "", true);
    }
    PQsetNoticeProcessor(_conn, IgnoreNotice, nullptr);
}

PgConnection::~PgConnection() {
    if (_conn) PQfinish(_conn);
}

bool PgConnection::healthy() const {
    // Reads the status libpq holds locally without asking the server, so a connection cut while
    // idle still passes until a statement fails on it.
    return _conn && PQstatus(_conn) == CONNECTION_OK;
}

int PgConnection::backendPid() const {
    return _conn ? PQbackendPID(_conn) : 0;
}

bool PgConnection::inTransaction() const {
    // Anything but idle counts, including a transaction that has already failed and the unknown
    // state of a broken connection.
    return _conn && PQtransactionStatus(_conn) != PQTRANS_IDLE;
}

// Takes ownership of result, which may be null, and always throws. The message comes from the
// result if it has one, else from the connection.
void PgConnection::fail(const std::string& what, pg_result* result) {
    std::string state;
    std::string message;
    if (result) {
        if (const char* s = PQresultErrorField(result, PG_DIAG_SQLSTATE)) state = s;
        if (const char* m = PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY)) message = m;
    }
    if (message.empty()) {
        message = PQerrorMessage(_conn);
        while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) {
            message.pop_back();
        }
    }
    bool lost = PQstatus(_conn) != CONNECTION_OK || ConnectionLostState(state);
    PQclear(result);
    throw PgError(what + ": " + message, state, lost);
}

PgRows PgConnection::check(pg_result* result, const char* what) {
    ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) fail(what, result);
    return PgRows(result);
}

PgRows PgConnection::query(std::string_view sql, const std::vector<PgValue>& params) {
    if (!_conn) throw PgError("no database connection", "", true);
    std::string key(sql);
    auto found = _prepared.find(key);
    if (found == _prepared.end()) {
        std::string name = "dg" + std::to_string(_prepared.size() + 1);
        std::string numbered = PgNumberPlaceholders(sql);
        check(PQprepare(_conn, name.c_str(), numbered.c_str(), static_cast<int>(params.size()),
                        nullptr),
              "preparing a statement");
        // Stored only once preparing succeeded: after a failure the map hasn't grown, so the next
        // attempt takes the same name again.
        found = _prepared.emplace(std::move(key), std::move(name)).first;
    }

    // Sized once and never grown, so the c_str pointers kept in values stay valid until the call;
    // growing could move the strings.
    std::vector<std::string> texts(params.size());
    std::vector<const char*> values(params.size(), nullptr);
    std::vector<int> lengths(params.size(), 0);
    std::vector<int> formats(params.size(), 0);
    for (size_t i = 0; i < params.size(); ++i) {
        const PgValue& p = params[i];
        if (std::holds_alternative<std::nullptr_t>(p)) continue;
        if (auto* n = std::get_if<int64_t>(&p)) {
            texts[i] = std::to_string(*n);
        } else if (auto* d = std::get_if<double>(&p)) {
            char buffer[32];
            auto end = std::to_chars(buffer, buffer + sizeof buffer, *d).ptr;
            texts[i].assign(buffer, end);
        } else if (auto* s = std::get_if<std::string>(&p)) {
            values[i] = s->c_str();
            lengths[i] = static_cast<int>(s->size());
            continue;
        } else if (auto* b = std::get_if<PgBytes>(&p)) {
            // Binary format: the bytes go as they are, no escaping.
            values[i] = reinterpret_cast<const char*>(b->bytes.data());
            lengths[i] = static_cast<int>(b->bytes.size());
            formats[i] = 1;
            continue;
        }
        values[i] = texts[i].c_str();
        lengths[i] = static_cast<int>(texts[i].size());
    }
    // The closing 0 asks for results in text form, which the PgRows readers parse.
    return check(PQexecPrepared(_conn, found->second.c_str(), static_cast<int>(params.size()),
                                values.data(), lengths.data(), formats.data(), 0),
                 "running a statement");
}

void PgConnection::execute(const std::string& sql) {
    if (!_conn) throw PgError("no database connection", "", true);
    // PQexec accepts several statements in one string, which a prepared statement can't hold.
    check(PQexec(_conn, sql.c_str()), "running statements");
}

void PgConnection::begin() {
    execute("BEGIN");
}
void PgConnection::commit() {
    execute("COMMIT");
}

void PgConnection::rollback() noexcept {
    if (!healthy() || PQtransactionStatus(_conn) == PQTRANS_IDLE) return;
    // The outcome is ignored because this must not throw; if the transaction is still open
    // afterwards, release closes the connection.
    PQclear(PQexec(_conn, "ROLLBACK"));
}

// ---- PgPool

PgPool::PgPool(std::string conninfo, int size)
    : _conninfo(std::move(conninfo)), _size(std::max(1, size)) {
    _idle.push_back(std::make_unique<PgConnection>(_conninfo));
    _open = 1;
}

// Leases keep a plain pointer to the pool, so they must be gone before it is.
PgPool::~PgPool() = default;

PgPool::Lease::~Lease() {
    if (_connection) _pool->release(std::move(_connection));
}

void PgPool::release(std::unique_ptr<PgConnection> connection) {
    std::lock_guard lock(_mutex);
    // A connection left inside a transaction (an exception between BEGIN
    // and COMMIT) or cut by the server is closed, not handed out again.
    if (connection->healthy() && !connection->inTransaction()) {
        _idle.push_back(std::move(connection));
    } else {
        --_open;
    }
    // Notified in both cases: a waiter can take the idle connection or use the freed slot to open
    // one.
    _freed.notify_one();
}

// Called without the mutex but with a slot already counted in _open: connecting can take seconds,
// and other threads go on using the pool meanwhile. A PgError gives the slot back.
std::unique_ptr<PgConnection> PgPool::open() {
    try {
        auto connection = std::make_unique<PgConnection>(_conninfo);
        std::lock_guard lock(_mutex);
        _delay = std::chrono::milliseconds(0);
        return connection;
    } catch (const PgError& e) {
        std::lock_guard lock(_mutex);
        --_open;
        // Successive failures give 100, 200, 400, 800, 1600, 3200 and then 5000 ms, as 6400 is
        // capped.
        _delay = _delay.count() == 0 ? kFirstRetry : std::min(_delay * 2, kLastRetry);
        _nextAttempt = Clock::now() + _delay;
        _lastFailure = e.what();
        _freed.notify_one();
        throw;
    }
}

PgPool::Lease PgPool::acquire(std::chrono::milliseconds wait) {
    auto deadline = Clock::now() + wait;
    std::unique_lock lock(_mutex);
    for (;;) {
        if (!_idle.empty()) {
            auto connection = std::move(_idle.back());
            _idle.pop_back();
            if (connection->healthy()) return Lease(*this, std::move(connection));
            --_open;
            continue;
        }
        if (_open < _size) {
            if (Clock::now() < _nextAttempt) {
                throw PgError("the database is unavailable (" + _lastFailure + ")", "", true);
            }
            // Reserved before unlocking, so that threads connecting at the same time can't push
            // the pool past _size.
            ++_open;
            lock.unlock();
            return Lease(*this, open());
        }
        // A timeout alone isn't enough to give up: a connection or slot freed at the last moment
        // is still picked up by another turn of the loop.
        if (_freed.wait_until(lock, deadline) == std::cv_status::timeout && _idle.empty() &&
            _open >= _size) {
            throw PgError("no database connection came free in time", "", true);
        }
    }
}

void PgPool::transaction(const std::function<void(PgConnection&)>& work) {
    // An idle connection may have been cut while it waited (a database
    // restart): a failure at BEGIN has done nothing, so another connection
    // is tried. Conflicts between transactions run the work again.
    int cutAtBegin = 0;
    int conflicts = 0;
    for (;;) {
        Lease lease = acquire();
        try {
            lease->begin();
        } catch (const PgError& e) {
            // With _size 4, four cut connections are passed over and a fifth failure is thrown.
            // The continue destroys the lease, which returns the connection to release.
            if (e.connectionLost && ++cutAtBegin <= _size) continue;
            throw;
        }
        try {
            work(*lease);
            lease->commit();
            return;
        } catch (const PgError& e) {
            lease->rollback();
            // Allows at most five runs, with pauses of 5, 10, 15 and 20 ms between them.
            if (e.retryable() && ++conflicts < 5) {
                std::this_thread::sleep_for(std::chrono::milliseconds(conflicts * 5));
                continue;
            }
            throw;
        } catch (...) {
            lease->rollback();
            throw;
        }
    }
}

bool PgPool::ping() {
    // Idle connections cut by a restart fail one by one before a new one
    // is opened; only a failure to open one means the database is down.
    for (int attempt = 0; attempt <= _size; ++attempt) {
        try {
            Lease lease = acquire(std::chrono::milliseconds(1000));
            lease->query("SELECT 1");
            return true;
        } catch (const PgError& e) {
            // A delay above 0 means that opening a new connection failed, not just that an old one
            // was stale, so further attempts are pointless.
            if (!e.connectionLost || retryDelay().count() > 0) return false;
        }
    }
    return false;
}

std::chrono::milliseconds PgPool::retryDelay() const {
    std::lock_guard lock(_mutex);
    return _delay;
}

}  // namespace dg
