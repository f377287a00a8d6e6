/*
 * Checks the PostgreSQL layer from the bottom up: two text helpers that need no server, then a
 * single connection, then the pool that leases connections out. The fixture gives each test a
 * database with one items table and a connection, conn, that belongs to no pool. Pool tests open
 * their pool on that same database and use conn from outside, to read what was committed or to cut
 * a session the pool holds. Pool sizes are kept small on purpose, so that a lease that is not
 * given back makes the next acquire fail.
 */
#include "platform/pg_connection.h"

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "server_pg/pg_test_database.h"
#include "support/temp_dir.h"

namespace dg {
namespace {

using namespace std::chrono_literals;
using testing::PgTestDatabase;

// Numbers run from $1, left to right, and skip marks inside string literals, quoted names and both
// kinds of comment. A doubled quote does not end its literal, so the mark in 'it''s ?' stays and
// the one after it becomes $1. A literal or comment left open runs to the end of the text.
TEST(PgNumberPlaceholders, NumbersOnlyMarksOutsideQuotesAndComments) {
    struct Case {
        const char* sql;
        const char* expected;
    };
    const Case cases[] = {
        {"SELECT ?", "SELECT $1"},
        {"INSERT INTO t VALUES (?, ?, ?)", "INSERT INTO t VALUES ($1, $2, $3)"},
        {"SELECT '?' , ?", "SELECT '?' , $1"},
        {"SELECT 'it''s ?', ?", "SELECT 'it''s ?', $1"},
        {"SELECT \"odd?name\" FROM t WHERE a = ?", "SELECT \"odd?name\" FROM t WHERE a = $1"},
        {"SELECT ? -- why?\n, ?", "SELECT $1 -- why?\n, $2"},
        {"SELECT /* ? */ ?", "SELECT /* ? */ $1"},
        {"SELECT $1, $2", "SELECT $1, $2"},
        {"SELECT 'unterminated ?", "SELECT 'unterminated ?"},
        {"SELECT ? /* open", "SELECT $1 /* open"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PgNumberPlaceholders(c.sql), c.expected) << c.sql;
    }
}

TEST(PgDecodeHexBytea, DecodesHexAndRefusesAnythingElse) {
    // The bare prefix is a valid value of no bytes; the empty text below has no prefix and is
    // refused, so the two results must stay distinct.
    EXPECT_EQ(PgDecodeHexBytea("\\x"), std::vector<uint8_t>{});
    EXPECT_EQ(PgDecodeHexBytea("\\x00ff7Fa0"), (std::vector<uint8_t>{0x00, 0xff, 0x7f, 0xa0}));
    // In turn: no text, a prefix without its backslash, half a byte, a digit that is not hex, a
    // wrong prefix and no prefix.
    for (const char* bad : {"", "x00", "\\x0", "\\x0g", "\\y00", "00ff"}) {
        EXPECT_FALSE(PgDecodeHexBytea(bad)) << bad;
    }
}

class PgConnectionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        DG_REQUIRE_POSTGRES();
        db = std::make_unique<PgTestDatabase>();
        conn = std::make_unique<PgConnection>(db->conninfo());
        conn->execute(
            "CREATE TABLE items (id bigint PRIMARY KEY, name text, score double precision, "
            "blob bytea, flag boolean)");
    }
    void TearDown() override {
        // The connection closes before the database goes, because PostgreSQL does not normally
        // drop a database that still has sessions. Both resets also work on null pointers, as when
        // a test has already dropped conn.
        conn.reset();
        db.reset();
    }

    std::unique_ptr<PgTestDatabase> db;
    std::unique_ptr<PgConnection> conn;
};

TEST_F(PgConnectionTest, ValuesComeBackAsTheyWentIn) {
    std::vector<uint8_t> every(256);
    for (int i = 0; i < 256; ++i) every[i] = static_cast<uint8_t>(i);
    struct Case {
        int64_t id;
        std::string name;
        double score;
        std::vector<uint8_t> blob;
    };
    // The rows take the int64 limits, text full of quotes and marks that must never be read as
    // SQL, a third, which needs all its digits to return exactly, and blobs with zero bytes,
    // backslashes and each of the 256 byte values.
    const Case cases[] = {
        {INT64_MAX, "plain", 0.5, {}},
        {INT64_MIN, "it's \"quoted\" \\ and ?", -1e300, {0, 0, 0}},
        {0, "'); DROP TABLE items; --", 1.0 / 3.0, every},
        {7, "Ωмега ñ", 123456.789, std::vector<uint8_t>(30000, 0x5c)},
    };
    for (const Case& c : cases) {
        conn->query("INSERT INTO items VALUES (?, ?, ?, ?, ?)",
                    {c.id, c.name, c.score, PgBytes{c.blob}, int64_t{1}});
        PgRows rows =
            conn->query("SELECT id, name, score, blob, flag FROM items WHERE id = ?", {c.id});
        ASSERT_EQ(rows.size(), 1) << c.name;
        EXPECT_EQ(rows.integer(0, 0), c.id);
        EXPECT_EQ(rows.text(0, 1), c.name);
        // Compared exactly, without a tolerance: a double must survive the trip bit for bit.
        EXPECT_EQ(rows.real(0, 2), c.score);
        EXPECT_EQ(rows.bytes(0, 3), c.blob) << c.name;
        // The flag column is boolean: it was given the integer 1 and reads back as 1.
        EXPECT_EQ(rows.integer(0, 4), 1);
    }
    EXPECT_EQ(conn->query("SELECT count(*) FROM items").integer(0, 0), 4);
}

TEST_F(PgConnectionTest, NullsAndMissingCellsReadAsEmpty) {
    conn->query("INSERT INTO items (id, name) VALUES (?, ?)", {int64_t{1}, nullptr});
    PgRows rows = conn->query("SELECT name, blob, score FROM items WHERE id = ?", {int64_t{1}});
    ASSERT_EQ(rows.size(), 1);
    EXPECT_TRUE(rows.isNull(0, 0));
    EXPECT_TRUE(rows.bytes(0, 1).empty());
    // A NULL number reads as zero, so only isNull tells it from a stored 0.
    EXPECT_EQ(rows.real(0, 2), 0.0);
    // Out of range is empty, never a read past the result.
    EXPECT_TRUE(rows.isNull(1, 0));
    EXPECT_TRUE(rows.isNull(0, 9));
    EXPECT_EQ(rows.text(-1, 0), "");
}

TEST_F(PgConnectionTest, AffectedCountsTheRowsTouched) {
    for (int64_t id = 1; id <= 3; ++id) conn->query("INSERT INTO items (id) VALUES (?)", {id});
    // Ids 2 and 3 match, id 1 does not. A statement that matches no row, like the delete below,
    // reports 0 and is not an error.
    EXPECT_EQ(conn->query("UPDATE items SET name = ? WHERE id >= ?", {"x", int64_t{2}}).affected(),
              2);
    EXPECT_EQ(conn->query("DELETE FROM items WHERE id = ?", {int64_t{9}}).affected(), 0);
}

TEST_F(PgConnectionTest, RefusedStatementsSayWhyAndLeaveTheConnectionUsable) {
    conn->query("INSERT INTO items (id) VALUES (?)", {int64_t{1}});
    try {
        conn->query("INSERT INTO items (id) VALUES (?)", {int64_t{1}});
        FAIL() << "a duplicate key was accepted";
    } catch (const PgError& e) {
        // A duplicate key and a lost connection must be told apart: after the first, the same
        // connection goes on working, as the rest of the test shows.
        EXPECT_TRUE(e.uniqueViolation()) << e.what();
        EXPECT_FALSE(e.connectionLost);
    }
    EXPECT_THROW(conn->query("SELEKT nothing"), PgError);
    EXPECT_THROW(conn->query("SELECT * FROM items WHERE id = ?", {"not a number"}), PgError);
    EXPECT_TRUE(conn->healthy());
    // Just the first insert remains, and the count itself can run, so no failed statement left a
    // transaction open in an aborted state.
    EXPECT_EQ(conn->query("SELECT count(*) FROM items").integer(0, 0), 1);
}

TEST_F(PgConnectionTest, RollbackForgetsTheTransaction) {
    conn->begin();
    conn->query("INSERT INTO items (id) VALUES (?)", {int64_t{1}});
    EXPECT_TRUE(conn->inTransaction());
    conn->rollback();
    EXPECT_FALSE(conn->inTransaction());
    EXPECT_EQ(conn->query("SELECT count(*) FROM items").integer(0, 0), 0);
}

TEST(PgConnectionOpen, AnUnreachableServerIsAClearConnectionError) {
    testing::TempDir dir;  // no server listens there
    try {
        // libpq takes a host that is an absolute path as the directory of a Unix socket. The fresh
        // directory holds none, so the attempt fails locally, with no network involved.
        PgConnection conn("host=" + dir.path().string() + " dbname=none connect_timeout=2");
        FAIL() << "connected to nothing";
    } catch (const PgError& e) {
        EXPECT_TRUE(e.connectionLost);
        EXPECT_NE(std::string(e.what()).find("cannot connect"), std::string::npos) << e.what();
    }
}

class PgPoolTest : public PgConnectionTest {};

TEST_F(PgPoolTest, ATransactionThatThrowsLeavesNothingAndFreesItsConnection) {
    // With a single connection, the second transaction could not run if the first had kept its
    // lease.
    PgPool pool(db->conninfo(), 1);
    EXPECT_THROW(pool.transaction([](PgConnection& c) {
        c.query("INSERT INTO items (id) VALUES (?)", {int64_t{1}});
        throw std::runtime_error("changed my mind");
    }),
                 std::runtime_error);
    // The only connection is free again and outside any transaction.
    pool.transaction(
        [](PgConnection& c) { EXPECT_EQ(c.query("SELECT count(*) FROM items").integer(0, 0), 0); });
}

TEST_F(PgPoolTest, NoMoreLeasesThanTheSizeAndAFreedOneIsReused) {
    PgPool pool(db->conninfo(), 2);
    // Held by pointer so that it can be given back in mid-test, while b keeps its connection to
    // the end of the scope.
    auto a = std::make_unique<PgPool::Lease>(pool.acquire());
    PgPool::Lease b = pool.acquire();
    EXPECT_THROW(pool.acquire(50ms), PgError);
    int pid = (*a)->backendPid();
    a.reset();
    PgPool::Lease c = pool.acquire(50ms);
    // An equal backend pid shows the same server session was handed out again, not a new one
    // opened.
    EXPECT_EQ(c->backendPid(), pid);
}

TEST_F(PgPoolTest, AWaitingCallerGetsTheConnectionAnotherFrees) {
    PgPool pool(db->conninfo(), 1);
    auto held = std::make_unique<PgPool::Lease>(pool.acquire());
    std::thread freer([&] {
        // The pause gives the main thread time to be waiting in acquire before the lease comes
        // back; the 5 seconds there are just an upper limit.
        std::this_thread::sleep_for(50ms);
        held.reset();
    });
    EXPECT_NO_THROW(pool.acquire(5s));
    freer.join();
}

TEST_F(PgPoolTest, ConcurrentTransactionsLoseNoUpdate) {
    conn->query("INSERT INTO items (id, score) VALUES (1, 0)");
    PgPool pool(db->conninfo(), 4);
    std::vector<std::thread> threads;
    // Eight threads share four connections, so some have to wait for a lease. Each adds 1 to the
    // score 25 times: 8 x 25 = 200.
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&pool] {
            for (int i = 0; i < 25; ++i) {
                pool.transaction([](PgConnection& c) {
                    // FOR UPDATE holds the row until the transaction ends. Without it, two
                    // transactions could both read 10 and both write 11, and one step would be
                    // lost.
                    double now =
                        c.query("SELECT score FROM items WHERE id = 1 FOR UPDATE").real(0, 0);
                    c.query("UPDATE items SET score = ? WHERE id = 1", {now + 1});
                });
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(conn->query("SELECT score FROM items WHERE id = 1").real(0, 0), 200.0);
}

TEST_F(PgPoolTest, AConnectionTheServerCutIsReplacedUnseen) {
    PgPool pool(db->conninfo(), 2);
    // The lease is a temporary and goes back at the end of this statement, so the pid names a
    // connection lying idle in the pool.
    int cut = pool.acquire()->backendPid();
    conn->query("SELECT pg_terminate_backend(?)", {int64_t{cut}});
    // The idle connection died while it waited; the next transaction gets
    // a fresh one and does its work.
    pool.transaction([](PgConnection& c) { c.query("INSERT INTO items (id) VALUES (1)"); });
    EXPECT_EQ(conn->query("SELECT count(*) FROM items").integer(0, 0), 1);
    EXPECT_TRUE(pool.ping());
}

TEST_F(PgPoolTest, ACutInsideATransactionFailsAsLostAndIsNotRetried) {
    PgPool pool(db->conninfo(), 1);
    int calls = 0;
    try {
        pool.transaction([&](PgConnection& c) {
            ++calls;
            c.query("INSERT INTO items (id) VALUES (1)");
            // Sent over conn, outside the pool, this ends the very session the callback is using.
            // The first insert is not committed yet, so it vanishes with the session.
            conn->query("SELECT pg_terminate_backend(?)", {int64_t{c.backendPid()}});
            c.query("INSERT INTO items (id) VALUES (2)");
        });
        FAIL() << "the cut went unnoticed";
    } catch (const PgError& e) {
        EXPECT_TRUE(e.connectionLost) << e.what();
    }
    // Running the callback again could repeat whatever else it did, so the loss goes to the caller
    // after one call.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(conn->query("SELECT count(*) FROM items").integer(0, 0), 0);
}

// The database going away and coming back: leases fail at once while it
// is gone, the delay between attempts grows and resets once one succeeds.
TEST_F(PgPoolTest, BacksOffWhileTheDatabaseIsGoneAndRecovers) {
    PgPool pool(db->conninfo(), 2);
    PgConnection admin(testing::PgAdminConninfo());
    // New connections are barred first and sessions ended second; the other way round, a client
    // could reconnect in between. ALLOW_CONNECTIONS leaves sessions already open alone, hence the
    // second step.
    admin.execute("ALTER DATABASE " + db->name() + " ALLOW_CONNECTIONS false");
    admin.query("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = ?",
                {db->name()});
    // The statement above ended this session too, so the object is of no more use.
    conn.reset();

    EXPECT_FALSE(pool.ping());
    EXPECT_EQ(pool.retryDelay(), PgPool::kFirstRetry);
    // Inside the delay, nothing is tried: the refusal is immediate.
    auto start = PgPool::Clock::now();
    EXPECT_THROW(pool.acquire(), PgError);
    EXPECT_LT(PgPool::Clock::now() - start, PgPool::kFirstRetry);
    // A refusal inside the delay is not an attempt, so it does not lengthen the delay.
    EXPECT_EQ(pool.retryDelay(), PgPool::kFirstRetry);
    // Once the delay has passed, the next acquire really tries, fails and doubles it; the 20 ms
    // are a margin for the clock.
    std::this_thread::sleep_for(PgPool::kFirstRetry + 20ms);
    EXPECT_THROW(pool.acquire(), PgError);
    EXPECT_EQ(pool.retryDelay(), 2 * PgPool::kFirstRetry);

    admin.execute("ALTER DATABASE " + db->name() + " ALLOW_CONNECTIONS true");
    // The wait has to cover the doubled delay, since the pool does not try again before that even
    // though the database is back.
    std::this_thread::sleep_for(2 * PgPool::kFirstRetry + 20ms);
    EXPECT_TRUE(pool.ping());
    EXPECT_EQ(pool.retryDelay().count(), 0);
}

}  // namespace
}  // namespace dg
