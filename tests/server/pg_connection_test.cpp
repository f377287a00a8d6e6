/*
 * Tests the PostgreSQL side of the SQL layer, from text helpers up to whole stores sharing a
 * database. The first tests need no server: they cover placeholder numbering, bytea decoding,
 * telling a conninfo from a file name, and the pauses between connection attempts.
 * PgConnectionTest then gives each test a database with an items table and a connection, conn,
 * which also serves as the outside observer when a second connection is written through or cut.
 * The last tests start several Store instances from threads and let them compete.
 */
#include "platform/server/pg_connection.h"

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "server/pg_test_database.h"
#include "server/store.h"
#include "support/temp_dir.h"

namespace dg {
namespace {

using namespace std::chrono_literals;
using testing::PgTestDatabase;

// Numbers go only to marks that are real parameters. In the case with "-- why?" the mark in the
// comment takes no number, the newline ends the comment, and the next mark is $2. A doubled quote
// stays inside its literal, and an unterminated literal or comment runs to the end of the text.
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
        {"SELECT 'unterminated ?", "SELECT 'unterminated ?"},
        {"SELECT ? /* open ?", "SELECT $1 /* open ?"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(PgNumberPlaceholders(c.sql), c.expected) << c.sql;
}

TEST(PgDecodeHexBytea, DecodesHexAndRefusesAnythingElse) {
    EXPECT_EQ(PgDecodeHexBytea("\\x"), std::string());
    // Two hex digits, in either case, make one byte. The expected string needs its length of 4
    // spelled out, because it begins with a zero byte that would otherwise end it.
    EXPECT_EQ(PgDecodeHexBytea("\\x00ff7Fa0"), std::string("\x00\xff\x7f\xa0", 4));
    for (const char* bad : {"", "x00", "\\x0", "\\x0g", "\\y00", "00ff"}) {
        EXPECT_FALSE(PgDecodeHexBytea(bad)) << bad;
    }
}

TEST(IsPostgresDatabase, TellsConninfoAndUrlsFromFiles) {
    struct Case {
        const char* database;
        bool postgres;
    };
    // An equals sign alone does not make a conninfo: "./odd" and "my file" cannot be keywords, so
    // those two stay file names. Likewise "postgresql.db" starts like a URL but lacks the "://".
    const Case cases[] = {
        {"postgresql://courses@db.internal:5432/courses", true},
        {"postgres://localhost/courses", true},
        {"host=/run/postgresql dbname=courses", true},
        {"  dbname = courses", true},
        {"service=driftgrid", true},
        {"/var/lib/driftgrid/courses.db", false},
        {"courses.db", false},
        {"./odd=name.db", false},
        {"my file=1.db", false},
        {"postgresql.db", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsPostgresDatabase(c.database), c.postgres) << c.database;
}

TEST(PgReconnectPace, DoublesFromATenthOfASecondToFiveAndStartsOverOnSuccess) {
    using Clock = PgReconnectPace::Clock;
    PgReconnectPace pace;
    // Time is passed in by hand, so the test steps through some sixteen seconds of waiting without
    // sleeping.
    Clock::time_point t{};
    EXPECT_TRUE(pace.mayTry(t));
    // Each wait is twice the one before until the cap: 3200 would become 6400 and is held at 5000,
    // where it stays.
    const long expected[] = {100, 200, 400, 800, 1600, 3200, 5000, 5000};
    for (long ms : expected) {
        pace.failed(t, "refused");
        EXPECT_EQ(pace.delay().count(), ms);
        EXPECT_FALSE(pace.mayTry(t + std::chrono::milliseconds(ms - 1)));
        // A second failure inside the same wait (another caller's attempt
        // that started before it) does not lengthen it.
        pace.failed(t + 1ms, "refused");
        EXPECT_EQ(pace.delay().count(), ms);
        // Moves to the exact end of the wait, where a try is allowed again; one millisecond
        // earlier it was still refused.
        t += std::chrono::milliseconds(ms);
        EXPECT_TRUE(pace.mayTry(t));
    }
    EXPECT_EQ(pace.lastFailure(), "refused");
    pace.succeeded();
    EXPECT_EQ(pace.delay().count(), 0);
    EXPECT_TRUE(pace.mayTry(t));
    pace.failed(t, "again");
    // After a success the next failure waits the first, shortest time again and does not go on
    // from five seconds.
    EXPECT_EQ(pace.delay(), PgReconnectPace::kFirst);
}

TEST(PostgresFactory, WhileTheServerIsAwayCallsFailAtOnceBetweenAttempts) {
    testing::TempDir dir;  // no server listens here
    // A host that begins with a slash is, to libpq, the directory of a Unix socket, and this fresh
    // directory holds none.
    SqlConnectionFactory connect = PostgresFactory("host=" + dir.path().string() + " dbname=x");
    struct Want {
        const char* says;
    };
    // Both rounds call the same factory, which remembers the failure between calls. The first
    // really tries to connect; the second comes within the first short wait and is turned away
    // without trying. Callers see the same CONNECTION kind either way.
    for (Want want : {Want{"cannot connect"}, Want{"waiting before the next attempt"}}) {
        try {
            connect();
            FAIL() << "connected to nothing";
        } catch (const SqlError& e) {
            EXPECT_EQ(e.kind(), SqlError::Kind::CONNECTION);
            EXPECT_NE(std::string(e.what()).find(want.says), std::string::npos) << e.what();
        }
    }
}

class PgConnectionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        DG_REQUIRE_POSTGRES();
        db = std::make_unique<PgTestDatabase>();
        conn = OpenPostgres(db->conninfo());
        conn->Exec(
            "CREATE TABLE items (id BIGINT PRIMARY KEY, n INTEGER, name TEXT NOT NULL DEFAULT '',"
            " blob BYTEA)");
    }
    // The connection closes before its database goes, since PostgreSQL normally refuses to drop a
    // database that still has sessions.
    void TearDown() override {
        conn.reset();
        db.reset();
    }
    // Runs on conn, so inside a transaction there it sees what that transaction sees; the snapshot
    // tests rely on this. The condition is pasted into the SQL as it stands and must be valid SQL.
    // A result of -1 means no row came back, which no real count can give.
    int64_t Count(const std::string& where = "TRUE") {
        SqlStatement& s = conn->Prepare("SELECT COUNT(*) FROM items WHERE " + where);
        return s.Step() ? s.Int64(0) : -1;
    }
    // Cuts `victim`'s session from the server side, as a restart would.
    void Cut(SqlConnection& victim) {
        // The victim is asked for its own backend pid, and conn then ends that backend. The victim
        // must therefore be a connection other than conn.
        SqlStatement& pid = victim.Prepare("SELECT pg_backend_pid()");
        ASSERT_TRUE(pid.Step());
        conn->Prepare("SELECT pg_terminate_backend(?)").BindInt(0, pid.Int(0)).Run();
    }

    // Declared before conn, so that conn is also destroyed first if TearDown does not get to it.
    std::unique_ptr<PgTestDatabase> db;
    std::unique_ptr<SqlConnection> conn;
};

TEST_F(PgConnectionTest, ValuesComeBackAsTheyWentIn) {
    // One string with all 256 byte values, zero included, to show that a blob passes through
    // unchanged.
    std::string every;
    for (int i = 0; i < 256; ++i) every += static_cast<char>(i);
    struct Case {
        int64_t id;
        int32_t n;
        std::string name;
        std::string blob;
    };
    // The ids and numbers reach both ends of BIGINT and INTEGER. The texts hold quotes, a
    // backslash, a question mark and SQL, which must arrive as plain data because they are bound
    // and not pasted into the statement.
    const Case cases[] = {
        {INT64_MAX, INT32_MIN, "plain", ""},
        {INT64_MIN, INT32_MAX, "it's \"quoted\" \\ and ?", std::string(3, '\0')},
        {0, 0, "'); DROP TABLE items; --", every},
        {7, -1, "Ωмега ñ", std::string(30000, '\\')},
    };
    for (const Case& c : cases) {
        conn->Prepare("INSERT INTO items (id, n, name, blob) VALUES (?, ?, ?, ?)")
            .BindInt64(0, c.id)
            .BindInt(1, c.n)
            .BindText(2, c.name)
            .BindBlob(3, c.blob)
            .Run();
        SqlStatement& s = conn->Prepare("SELECT id, n, name, blob FROM items WHERE id = ?");
        s.BindInt64(0, c.id);
        ASSERT_TRUE(s.Step()) << c.name;
        EXPECT_EQ(s.Int64(0), c.id);
        EXPECT_EQ(s.Int(1), c.n);
        EXPECT_EQ(s.Text(2), c.name);
        EXPECT_FALSE(s.IsNull(3)) << "an empty blob is not NULL";
        EXPECT_EQ(s.Blob(3), c.blob) << c.name;
        // The id is the primary key, so there is exactly one row and the second Step finds none.
        EXPECT_FALSE(s.Step());
    }
    EXPECT_EQ(Count(), 4);
}

// Text that PostgreSQL cannot hold is refused whole, never cut short.
TEST_F(PgConnectionTest, TextItCannotHoldIsRefusedNotShortened) {
    // The length of 8 keeps the zero byte and what follows it; without it the string would end at
    // "cut". The other text fails because the byte FF never occurs in UTF-8.
    for (std::string bad : {std::string("cut\0here", 8), std::string("bad \xff utf-8")}) {
        EXPECT_THROW(
            conn->Prepare("INSERT INTO items (id, name) VALUES (1, ?)").BindText(0, bad).Run(),
            SqlError);
    }
    EXPECT_EQ(Count(), 0);
}

TEST_F(PgConnectionTest, NullsAndCellsPastTheRowReadAsEmpty) {
    conn->Prepare("INSERT INTO items (id, n, blob) VALUES (?, ?, ?)")
        .BindInt(0, 1)
        .BindNull(1)
        .BindNull(2)
        .Run();
    SqlStatement& s = conn->Prepare("SELECT n, blob FROM items");
    ASSERT_TRUE(s.Step());
    EXPECT_TRUE(s.IsNull(0));
    EXPECT_TRUE(s.IsNull(1));
    EXPECT_EQ(s.Blob(1), "");
    // The row has two cells, so index 7 lies past it and reads as NULL, and as 0 when asked for a
    // number.
    EXPECT_TRUE(s.IsNull(7));
    EXPECT_EQ(s.Int(7), 0);
    EXPECT_FALSE(s.Step());
    EXPECT_EQ(s.Text(0), "");  // after the last row
}

TEST_F(PgConnectionTest, ChangesCountsTheRowsTouched) {
    for (int id = 1; id <= 3; ++id) {
        conn->Prepare("INSERT INTO items (id) VALUES (?)").BindInt(0, id).Run();
    }
    // Of the rows 1 to 3, the ids from 2 up are touched, which makes two changes.
    SqlStatement& update = conn->Prepare("UPDATE items SET n = 1 WHERE id >= ?");
    update.BindInt(0, 2).Run();
    EXPECT_EQ(update.Changes(), 2);
    SqlStatement& none = conn->Prepare("DELETE FROM items WHERE id = ?");
    none.BindInt(0, 9).Run();
    EXPECT_EQ(none.Changes(), 0);
    // With RETURNING, a single statement gives back a row to read and still counts the row it
    // changed.
    SqlStatement& returning = conn->Prepare("INSERT INTO items (id) VALUES (?) RETURNING id");
    returning.BindInt(0, 4);
    ASSERT_TRUE(returning.Step());
    EXPECT_EQ(returning.Int(0), 4);
    EXPECT_EQ(returning.Changes(), 1);
}

// Preparing a text again hands out the same statement, fresh: nothing of
// the last use (bindings, rows) is left.
TEST_F(PgConnectionTest, APreparedStatementStartsFreshEachTime) {
    for (int id = 1; id <= 3; ++id) {
        conn->Prepare("INSERT INTO items (id, n) VALUES (?, ?)")
            .BindInt(0, id)
            .BindInt(1, id)
            .Run();
    }
    const std::string sql = "SELECT id FROM items WHERE n >= ? ORDER BY id";
    SqlStatement& first = conn->Prepare(sql);
    first.BindInt(0, 1);
    ASSERT_TRUE(first.Step());
    EXPECT_EQ(first.Int(0), 1);  // stopped before the last row
    // Both references now name one object, so whoever still held the first use has lost its rows.
    SqlStatement& again = conn->Prepare(sql);
    EXPECT_EQ(&again, &first);
    again.BindInt(0, 3);
    // Had the old rows been left in place, this Step would go on to id 2; had the old binding
    // stayed, it would start at id 1.
    ASSERT_TRUE(again.Step());
    EXPECT_EQ(again.Int(0), 3);
    EXPECT_FALSE(again.Step());
}

TEST_F(PgConnectionTest, FailuresSayWhatKindTheyAre) {
    // The row that the first case collides with.
    conn->Prepare("INSERT INTO items (id) VALUES (1)").Run();
    struct Case {
        const char* sql;
        SqlError::Kind kind;
    };
    const Case cases[] = {
        {"INSERT INTO items (id) VALUES (1)", SqlError::Kind::CONSTRAINT},
        {"INSERT INTO items (id, name) VALUES (2, NULL)", SqlError::Kind::CONSTRAINT},
        {"SELECT * FROM missing", SqlError::Kind::OTHER},
        {"SELEKT 1", SqlError::Kind::OTHER},
        // Another instance made the table at the same moment: worth a retry.
        {"CREATE TABLE items (id INTEGER)", SqlError::Kind::BUSY},
    };
    for (const Case& c : cases) {
        try {
            conn->Prepare(c.sql).Run();
            ADD_FAILURE() << "accepted: " << c.sql;
        } catch (const SqlError& e) {
            EXPECT_EQ(e.kind(), c.kind) << c.sql << ": " << e.what();
        }
    }
    // The failures above happened outside a transaction, so each undid only its own statement and
    // the connection stays usable.
    EXPECT_TRUE(conn->Alive());
    EXPECT_EQ(Count(), 1);
}

TEST_F(PgConnectionTest, TwoSnapshotsWritingOneRowIsAConflictToRetry) {
    conn->Prepare("INSERT INTO items (id, n) VALUES (1, 0)").Run();
    std::unique_ptr<SqlConnection> other = OpenPostgres(db->conninfo());
    // REPEATABLE READ takes its snapshot at the first query and not at BEGIN. The Count has to
    // come before the other connection's update, or the snapshot would already include it and
    // there would be no conflict.
    conn->Exec("BEGIN ISOLATION LEVEL REPEATABLE READ");
    EXPECT_EQ(Count(), 1);  // takes the snapshot
    other->Prepare("UPDATE items SET n = 1 WHERE id = 1").Run();
    try {
        conn->Prepare("UPDATE items SET n = 2 WHERE id = 1").Run();
        FAIL() << "a lost update went through";
    } catch (const SqlError& e) {
        // PostgreSQL refuses to overwrite a row changed since the snapshot. Running the whole
        // transaction again can succeed, hence BUSY and not OTHER.
        EXPECT_EQ(e.kind(), SqlError::Kind::BUSY) << e.what();
    }
    // A failed transaction accepts no further work until it is ended.
    conn->Rollback();
}

TEST_F(PgConnectionTest, CommitOfAFailedTransactionThrowsInsteadOfRollingBackSilently) {
    conn->BeginWrite();
    conn->Prepare("INSERT INTO items (id) VALUES (1)").Run();
    EXPECT_THROW(conn->Prepare("INSERT INTO items (id) VALUES (1)").Run(), SqlError);
    // PostgreSQL answers COMMIT in a failed transaction with a rollback and no error. Commit must
    // turn that into an exception, or the caller would take lost writes for stored ones.
    EXPECT_THROW(conn->Commit(), SqlError);
    EXPECT_EQ(Count(), 0);
    // The failed Commit has ended the old transaction, so a new one can begin without a Rollback
    // in between.
    conn->BeginWrite();
    conn->Prepare("INSERT INTO items (id) VALUES (2)").Run();
    conn->Commit();
    EXPECT_EQ(Count(), 1);
}

TEST_F(PgConnectionTest, RollbackForgetsTheTransaction) {
    conn->BeginWrite();
    conn->Prepare("INSERT INTO items (id) VALUES (1)").Run();
    conn->Rollback();
    conn->Rollback();  // and again outside one: nothing happens
    EXPECT_EQ(Count(), 0);
}

TEST_F(PgConnectionTest, AReadSeesOneSnapshotAndCannotWrite) {
    std::unique_ptr<SqlConnection> other = OpenPostgres(db->conninfo());
    conn->BeginRead();
    // Takes the snapshot, so the other connection's insert below comes too late to be seen until
    // this transaction ends.
    EXPECT_EQ(Count(), 0);
    other->Prepare("INSERT INTO items (id) VALUES (1)").Run();
    EXPECT_EQ(Count(), 0);
    EXPECT_THROW(conn->Prepare("INSERT INTO items (id) VALUES (2)").Run(), SqlError);
    conn->Rollback();
    // One row: the other connection's insert is now visible, and the refused one left nothing.
    EXPECT_EQ(Count(), 1);
}

// A restart cuts every idle connection. The next transaction on one opens
// it again, unseen, and the statements prepared before work on the new one.
TEST_F(PgConnectionTest, AConnectionCutWhileIdleReconnectsAtItsNextBegin) {
    std::unique_ptr<SqlConnection> victim = OpenPostgres(db->conninfo());
    const char* insert = "INSERT INTO items (id) VALUES (?)";
    // Commits on its own, outside any transaction, so the row outlives the cut below.
    victim->Prepare(insert).BindInt(0, 1).Run();
    Cut(*victim);
    victim->BeginWrite();
    // The same text as before the cut. The server forgot its prepared form along with the old
    // session, so it has to be prepared again on the new one.
    victim->Prepare(insert).BindInt(0, 2).Run();
    victim->Commit();
    EXPECT_TRUE(victim->Alive());
    EXPECT_EQ(Count(), 2);
}

TEST_F(PgConnectionTest, ACutInsideATransactionIsAConnectionFailure) {
    std::unique_ptr<SqlConnection> victim = OpenPostgres(db->conninfo());
    victim->BeginWrite();
    victim->Prepare("INSERT INTO items (id) VALUES (1)").Run();
    Cut(*victim);
    try {
        // Here an unseen reconnect would be wrong: the first insert died with the session, and
        // going on would store the second without it. The caller has to learn of the loss and
        // start the transaction over.
        victim->Prepare("INSERT INTO items (id) VALUES (2)").Run();
        FAIL() << "the cut went unnoticed";
    } catch (const SqlError& e) {
        EXPECT_EQ(e.kind(), SqlError::Kind::CONNECTION) << e.what();
    }
    EXPECT_FALSE(victim->Alive());
    // Rolling back on the dead connection must not throw, since callers do it while handling the
    // failure.
    victim->Rollback();
    EXPECT_EQ(Count(), 0);
}

// Server instances share one database: what one writes the other reads,
// and instances starting at once on an empty database both come up.
TEST_F(PgConnectionTest, StoresOnOneDatabaseShareItAndMigrateItOnce) {
    conn->Exec("DROP TABLE items");
    // Sized before the threads start, so each thread fills its own slot and the vector never moves
    // under them.
    std::vector<std::unique_ptr<Store>> stores(4);
    std::vector<std::thread> starts;
    for (auto& store : stores) {
        starts.emplace_back([&] {
            store = std::make_unique<Store>(StoreOptions{PostgresFactory(db->conninfo()), 2, 0});
        });
    }
    // The stores may be read only after the threads that write them have been joined.
    for (auto& t : starts) t.join();
    for (auto& store : stores) ASSERT_TRUE(store);

    int32_t owner = stores[0]->playerForDevice(std::string(32, 'a')).id;
    // The same device id asked of another instance must find the player the first one made, not
    // create a second.
    EXPECT_EQ(stores[1]->playerForDevice(std::string(32, 'a')).id, owner);
    PutCourse put;
    put.actorId = owner;
    put.name = "Loop";
    // The length is given because the data holds a zero byte; without it only the first two bytes
    // would be stored.
    put.stream = std::string("\x78\x01\0\xff", 4);
    put.sha256 = std::string(32, 's');
    put.verified = true;
    PutCourseResult made = stores[0]->putCourse(put);
    ASSERT_EQ(made.status, StoreStatus::OK);
    std::optional<StoredCourse> read = stores[1]->course(made.id, 0);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->stream, put.stream);
    EXPECT_EQ(read->summary.name, "Loop");
    ListQuery newest;
    newest.query = "Newest";
    ASSERT_EQ(stores[2]->list(newest).size(), 1u);
}

// Sixteen uploads at once for a player one course short of the quota.
void RaceToTheQuota(std::vector<std::unique_ptr<Store>>& stores, int32_t owner) {
    // Each upload gets its own name, stream and hash, so none can be taken for a repeat of
    // another. The hash is 24 letters plus eight digits, 32 bytes in all: n = 7 ends in 10000007.
    auto upload = [&](Store& store, int n) {
        PutCourse put;
        put.actorId = owner;
        put.name = "course " + std::to_string(n);
        put.stream = "stream " + std::to_string(n);
        put.sha256 = std::string(24, 'h') + std::to_string(10000000 + n);
        put.verified = true;
        return store.putCourse(put).status;
    };
    // Filled one after another up to one below the limit, so the race is for a single free place.
    for (int n = 0; n < Store::MAX_COURSES_PER_PLAYER - 1; ++n) {
        ASSERT_EQ(upload(*stores[0], n), StoreStatus::OK);
    }
    std::vector<std::thread> racers;
    std::atomic<int> ready{0};
    for (int t = 0; t < 16; ++t) {
        racers.emplace_back([&, t] {
            // All at once, so their transactions overlap.
            ++ready;
            while (ready < 16) std::this_thread::yield();
            // With four stores, threads 0, 4, 8 and 12 share the first one, so uploads compete
            // both within an instance and between instances. The status is ignored because any one
            // of them may win.
            upload(*stores[t % stores.size()], 100 + t);
        });
    }
    for (auto& r : racers) r.join();
    ListQuery yours;
    yours.query = "Yours";
    yours.ownerId = owner;
    // Must be larger than the quota, or the list would be cut off and hide an overrun.
    yours.count = 50;
    // Equality checks both sides: one more would break the quota, and one fewer would mean that
    // all sixteen were refused.
    EXPECT_EQ(stores[1]->list(yours).size(), static_cast<size_t>(Store::MAX_COURSES_PER_PLAYER));
}

// Instances racing to upload for one player near the quota: the quota
// holds, however the uploads interleave.
TEST_F(PgConnectionTest, RacingUploadsStopAtTheQuota) {
    conn->Exec("DROP TABLE items");
    std::vector<std::unique_ptr<Store>> stores;
    for (int i = 0; i < 4; ++i) {
        stores.push_back(
            std::make_unique<Store>(StoreOptions{PostgresFactory(db->conninfo()), 4, 0}));
    }
    // Three devices are three players, each with an empty quota, so the race is run three times on
    // the same stores.
    for (char device : {'p', 'q', 'r'}) {
        SCOPED_TRACE(device);
        RaceToTheQuota(stores, stores[0]->playerForDevice(std::string(32, device)).id);
    }
}

}  // namespace
}  // namespace dg
