/*
 * Keeps players, courses, runs, best times and moderation entries in a SQL database, through
 * pooled connections. The methods hand a lambda to Write or Read, which lease a connection, wrap
 * the lambda in a transaction and commit or roll back. Each course row carries its own counts, so
 * that lists need not add up runs, and WriteCounts sets them together with the values derived from
 * them. A course's state is 0 when listed, 1 when held back by reports and 2 when deleted; deleted
 * rows stay in the table.
 */
#include "server/store.h"

#include <chrono>
#include <cmath>

namespace dg {
namespace {

// Wall-clock seconds since the Unix epoch, the unit of the creation, update, ban and log times
// written below.
int64_t Now() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Each entry brings the schema from its index to the next version. Written
// with the dialect's words for the few types that differ.
std::vector<std::string> Migrations(const SqlDialect& d) {
    // New steps go at the end: a database past an entry never runs it again, so editing an old
    // entry would not reach it. The partial indexes repeat the conditions in kQueries, and a query
    // whose filter changes needs a matching index to stay fast. The unique index on owner and data
    // covers only states below 2, so a deleted course does not stop the same bytes from being
    // uploaded again.
    return {
        "CREATE TABLE players ("
        " id " +
            d.serialKey +
            ","
            " device_hash " +
            d.blobType +
            " NOT NULL UNIQUE,"
            " username TEXT NOT NULL DEFAULT '',"
            " created_at BIGINT NOT NULL,"
            " banned_at BIGINT);"
            "CREATE TABLE courses ("
            " id " +
            d.serialKey +
            ","
            " owner_id INTEGER NOT NULL REFERENCES players(id),"
            " name TEXT NOT NULL,"
            " state INTEGER NOT NULL DEFAULT 0,"
            " unreportable INTEGER NOT NULL DEFAULT 0,"
            " verified INTEGER NOT NULL DEFAULT 0,"
            " data_sha256 " +
            d.blobType +
            " NOT NULL,"
            " created_at BIGINT NOT NULL,"
            " updated_at BIGINT NOT NULL,"
            " run_count INTEGER NOT NULL DEFAULT 0,"
            " like_count INTEGER NOT NULL DEFAULT 0,"
            " dislike_count INTEGER NOT NULL DEFAULT 0,"
            " report_count INTEGER NOT NULL DEFAULT 0,"
            " cleared_count INTEGER NOT NULL DEFAULT 0,"
            " clear_permille INTEGER NOT NULL DEFAULT 0,"
            " score INTEGER NOT NULL DEFAULT 0);"
            "CREATE INDEX courses_newest ON courses (id DESC) WHERE state = 0;"
            "CREATE INDEX courses_popular ON courses (run_count DESC, id DESC) WHERE state = 0;"
            "CREATE INDEX courses_best ON courses (score DESC, id DESC) WHERE state = 0;"
            "CREATE INDEX courses_difficulty ON courses (clear_permille, id DESC)"
            " WHERE state = 0 AND run_count >= 10;"
            "CREATE INDEX courses_owner ON courses (owner_id, id DESC) WHERE state < 2;"
            "CREATE UNIQUE INDEX courses_owner_data ON courses (owner_id, data_sha256) WHERE state "
            "< 2;"
            "CREATE INDEX courses_reported ON courses (report_count DESC, id)"
            " WHERE state < 2 AND unreportable = 0 AND report_count > 0;"
            "CREATE TABLE course_data ("
            " course_id INTEGER PRIMARY KEY REFERENCES courses(id),"
            " stream " +
            d.blobType +
            " NOT NULL);"
            "CREATE TABLE runs ("
            " course_id INTEGER NOT NULL REFERENCES courses(id),"
            " player_id INTEGER NOT NULL REFERENCES players(id),"
            " liked INTEGER NOT NULL DEFAULT 0,"
            " disliked INTEGER NOT NULL DEFAULT 0,"
            " reported INTEGER NOT NULL DEFAULT 0,"
            " cleared INTEGER NOT NULL DEFAULT 0,"
            " visits INTEGER NOT NULL DEFAULT 0,"
            " PRIMARY KEY (course_id, player_id));"
            "CREATE INDEX runs_player ON runs (player_id);"
            "CREATE TABLE moderation_log ("
            " id " +
            d.serialKey +
            ","
            " at BIGINT NOT NULL,"
            " moderator TEXT NOT NULL,"
            " action TEXT NOT NULL,"
            " course_id INTEGER,"
            " player_id INTEGER);",
        // Checked best times: one per player and course, with the run that
        // set it; and the course each UTC day picked, so that every instance
        // shows the same one all day.
        "CREATE TABLE leaderboard ("
        " course_id INTEGER NOT NULL REFERENCES courses(id),"
        " player_id INTEGER NOT NULL REFERENCES players(id),"
        " elapsed_ms INTEGER NOT NULL,"
        " time_left_ms INTEGER NOT NULL,"
        " run_sha256 " +
            d.blobType +
            " NOT NULL,"
            " run " +
            d.blobType +
            " NOT NULL,"
            " recorded_at BIGINT NOT NULL,"
            " PRIMARY KEY (course_id, player_id));"
            "CREATE INDEX leaderboard_rank ON leaderboard (course_id, elapsed_ms, recorded_at,"
            " player_id);"
            "CREATE INDEX leaderboard_run ON leaderboard (run_sha256);"
            "CREATE INDEX leaderboard_player ON leaderboard (player_id);"
            "CREATE TABLE daily_courses (day BIGINT PRIMARY KEY, course_id INTEGER NOT NULL);",
    };
}

// The list queries. Only these fixed texts reach the SQL: the query name
// picks one, it is never pasted in.
struct QuerySql {
    const char* name;
    // May hold one placeholder, for the owner, which list binds ahead of limit and offset.
    const char* where;
    // Used in the inner page query and again outside, since a join need not keep the inner order.
    // Each order ends in the id, so that ties fall the same way from page to page.
    const char* order;  // on the courses table, aliased c in the outer query
    bool isPublic;
};
// The lists by clear rate ask for 10 counted runs, so that a single clear in a single run does not
// top Easiest. The courses_difficulty index has the same 10 in its condition; change them
// together.
const QuerySql kQueries[] = {
    {"Newest", "c.state = 0", "c.id DESC", true},
    {"Popular", "c.state = 0", "c.run_count DESC, c.id DESC", true},
    {"Best", "c.state = 0", "c.score DESC, c.id DESC", true},
    {"Hardest", "c.state = 0 AND c.run_count >= 10", "c.clear_permille ASC, c.id DESC", true},
    {"Easiest", "c.state = 0 AND c.run_count >= 10", "c.clear_permille DESC, c.id DESC", true},
    {"Yours", "c.owner_id = ? AND c.state < 2", "c.id DESC", false},
    {"Reported", "c.state < 2 AND c.unreportable = 0 AND c.report_count > 0",
     "c.report_count DESC, c.id", false},
};

// ReadSummary reads these by position, so both must change together. Queries that append columns
// find the first one at index 10.
const char* kSummaryColumns =
    "c.id, c.name, c.owner_id, p.username, c.run_count, c.like_count, c.dislike_count,"
    " c.report_count, c.cleared_count, c.verified";

// The viewer's flags are not among the ten columns; `run` keeps its defaults until a caller fills
// it.
CourseSummary ReadSummary(SqlStatement& s, int first = 0) {
    CourseSummary c;
    c.id = s.Int(first);
    c.name = s.Text(first + 1);
    c.ownerId = s.Int(first + 2);
    c.ownerName = s.Text(first + 3);
    c.counts = {s.Int(first + 4), s.Int(first + 5), s.Int(first + 6), s.Int(first + 7),
                s.Int(first + 8)};
    c.verified = s.Int(first + 9) != 0;
    return c;
}

// Runs inside the caller's transaction, so an entry exists only if the action it records was
// committed. An id of 0 means none and is stored as NULL.
void Log(SqlConnection& c, const std::string& moderator, const char* action, int32_t courseId,
         int32_t playerId) {
    SqlStatement& s = c.Prepare(
        "INSERT INTO moderation_log (at, moderator, action, course_id, player_id)"
        " VALUES (?, ?, ?, ?, ?)");
    s.BindInt64(0, Now()).BindText(1, moderator).BindText(2, action);
    courseId ? s.BindInt(3, courseId) : s.BindNull(3);
    playerId ? s.BindInt(4, playerId) : s.BindNull(4);
    s.Run();
}

// Writes counts and the values derived from them.
void WriteCounts(SqlConnection& c, int32_t courseId, const CourseCounts& n) {
    // Sets absolute values instead of adding to them, which is why putRun, banPlayer and
    // clearReports first read the counts through LockCourse.
    SqlStatement& s = c.Prepare(
        "UPDATE courses SET run_count = ?, like_count = ?, dislike_count = ?, report_count = ?,"
        " cleared_count = ?, clear_permille = ?, score = ? WHERE id = ?");
    // Widened to 64 bits because cleared * 1000 leaves the 32-bit range from 2147484 clears on. 3
    // clears in 7 runs give 3000 / 7 = 428.
    int32_t permille = n.runs > 0 ? static_cast<int32_t>(int64_t{n.cleared} * 1000 / n.runs) : 0;
    s.BindInt(0, n.runs)
        .BindInt(1, n.likes)
        .BindInt(2, n.dislikes)
        .BindInt(3, n.reports)
        .BindInt(4, n.cleared)
        .BindInt(5, permille)
        .BindInt(6, WilsonScore(n.likes, n.dislikes))
        .BindInt(7, courseId)
        .Run();
}

struct CourseHead {
    int32_t owner = 0;
    int state = 0;
    bool unreportable = false;
    CourseCounts counts;
};

// Whether a player is banned, with their row locked until the transaction
// ends: a ban (which updates that row first) either committed before, and
// is seen here, or waits until this write is done, and then undoes it.
bool LockBanned(SqlConnection& c, int32_t playerId) {
    SqlStatement& s =
        c.Prepare("SELECT banned_at FROM players WHERE id = ?" + c.dialect().forUpdate);
    s.BindInt(0, playerId);
    return s.Step() && !s.IsNull(0);
}

// Returns deleted courses too, so callers must look at the state themselves. The lock lets them
// change the counts read here and write them back without losing another transaction's update.
std::optional<CourseHead> LockCourse(SqlConnection& c, int32_t courseId) {
    SqlStatement& s = c.Prepare(
        "SELECT owner_id, state, unreportable, run_count, like_count, dislike_count,"
        " report_count, cleared_count FROM courses WHERE id = ?" +
        c.dialect().forUpdate);
    s.BindInt(0, courseId);
    if (!s.Step()) return std::nullopt;
    CourseHead h;
    h.owner = s.Int(0);
    h.state = s.Int(1);
    h.unreportable = s.Int(2) != 0;
    h.counts = {s.Int(3), s.Int(4), s.Int(5), s.Int(6), s.Int(7)};
    return h;
}

// What one run adds to its course's counts.
CourseCounts RunCounts(const RunFlags& r) {
    // A player counts as one run on a course however many visits they make.
    return {1, r.like, r.dislike, r.report, r.cleared};
}
// A sign of 1 puts a run in and -1 takes it out; putRun does both to replace a player's old flags.
CourseCounts Add(CourseCounts a, const CourseCounts& b, int sign) {
    a.runs += sign * b.runs;
    a.likes += sign * b.likes;
    a.dislikes += sign * b.dislikes;
    a.reports += sign * b.reports;
    a.cleared += sign * b.cleared;
    return a;
}

}  // namespace

// The lower bound of the 95% Wilson interval for the share of likes, in millionths, so that at an
// equal share more votes rank higher. One like alone has p = 1 and n = 1: (1 + 1.9208 - 1.96 *
// 0.98) / 4.8416 = 1 / 4.8416, which gives 206543. Ten likes alone give 1 / 1.38416, or 722460.
int32_t WilsonScore(int32_t likes, int32_t dislikes) {
    double n = double(likes) + double(dislikes);
    if (n <= 0) return 0;
    const double z = 1.96;
    double p = likes / n;
    double bound = (p + z * z / (2 * n) - z * std::sqrt((p * (1 - p) + z * z / (4 * n)) / n)) /
                   (1 + z * z / n);
    // Without likes the exact bound is 0, and rounding may land just below it.
    return static_cast<int32_t>(std::lround(std::max(0.0, bound) * 1e6));
}

SqlPool::SqlPool(SqlConnectionFactory connect, int size)
    : _connect(std::move(connect)), _size(size) {}

// _out counts the connections that exist, idle or lent, and not only the lent ones. An idle one is
// taken first, a new one is opened while _out is below _size, and otherwise the caller waits for
// Return.
SqlPool::Lease SqlPool::Get() {
    std::unique_lock lock(_mutex);
    _free.wait(lock, [&] { return !_idle.empty() || _out < _size; });
    std::unique_ptr<SqlConnection> connection;
    if (!_idle.empty()) {
        connection = std::move(_idle.back());
        _idle.pop_back();
    } else {
        // The slot is claimed before unlocking, so that others cannot open one too many while this
        // connect goes on without the lock.
        ++_out;
        lock.unlock();
        try {
            connection = _connect();
        } catch (...) {
            // A failed connect gives its slot back and wakes a waiter, who could otherwise sleep
            // on although there is room.
            std::lock_guard again(_mutex);
            --_out;
            _free.notify_one();
            throw;
        }
        return Lease(*this, std::move(connection));
    }
    return Lease(*this, std::move(connection));
}

// A null connection stands for one that was given up: the count drops, and a later Get may open a
// replacement.
void SqlPool::Return(std::unique_ptr<SqlConnection> connection) {
    std::lock_guard lock(_mutex);
    if (connection)
        _idle.push_back(std::move(connection));
    else
        --_out;
    _free.notify_one();
}

// Returns work's result once it is committed. A BUSY or CONSTRAINT error runs the whole of work
// again, up to four attempts in all, so work must not build on anything a failed attempt left
// outside the database. Other errors, and the fourth failure, reach the caller.
template <class F>
auto Store::Write(F&& work) {
    auto lease = _writers.Get();
    for (int attempt = 0;; ++attempt) {
        try {
            (*lease).BeginWrite();
            auto result = work(*lease);
            (*lease).Commit();
            return result;
        } catch (const SqlError& e) {
            (*lease).Rollback();
            // Another instance's write can collide with this one (a unique
            // key taken at the same moment): the whole call runs again.
            bool again = e.kind() == SqlError::Kind::BUSY || e.kind() == SqlError::Kind::CONSTRAINT;
            if (again && attempt < 3) continue;
            if (e.kind() == SqlError::Kind::CONNECTION) lease.Discard();
            throw;
        } catch (...) {
            // Whatever failed, the connection must not stay inside the
            // transaction: every later call would fail to begin its own.
            (*lease).Rollback();
            throw;
        }
    }
}

// Without a reader pool, reads share the writers' connections. Nothing is retried here. Work must
// not call another Store method from inside: it would wait for a second connection while holding
// the first, and with a pool of one it would wait forever.
template <class F>
auto Store::Read(F&& work) {
    auto lease = _readers ? _readers->Get() : _writers.Get();
    try {
        (*lease).BeginRead();
        auto result = work(*lease);
        (*lease).Commit();
        return result;
    } catch (const SqlError& e) {
        (*lease).Rollback();
        if (e.kind() == SqlError::Kind::CONNECTION) lease.Discard();
        throw;
    } catch (...) {
        (*lease).Rollback();
        throw;
    }
}

// At least one writer is allowed whatever the options say, since Get would wait forever on a pool
// of size 0. Migrating here means that no other method meets an older schema.
Store::Store(StoreOptions options) : _writers(options.connect, std::max(1, options.writers)) {
    if (options.readers > 0) _readers = std::make_unique<SqlPool>(options.connect, options.readers);
    Migrate();
}

void Store::Migrate() {
    // The steps and the new version number are committed together, so the stored version cannot
    // run ahead of the tables.
    Write([](SqlConnection& c) {
        c.Exec("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
        SqlStatement& read = c.Prepare("SELECT version FROM schema_version");
        // -1 marks a table without a row, as just after its creation; it then starts at 0 and runs
        // all the steps, while a database at 1 runs only steps[1].
        int version = read.Step() ? read.Int(0) : -1;
        if (version < 0) {
            c.Prepare("INSERT INTO schema_version (version) VALUES (0)").Run();
            version = 0;
        }
        std::vector<std::string> steps = Migrations(c.dialect());
        for (size_t i = static_cast<size_t>(version); i < steps.size(); ++i) c.Exec(steps[i]);
        c.Prepare("UPDATE schema_version SET version = ?")
            .BindInt(0, static_cast<int32_t>(steps.size()))
            .Run();
        // Write stores and returns the lambda's result, so the lambda cannot be void.
        return 0;
    });
}

const std::vector<std::string>& Store::QueryNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const QuerySql& q : kQueries)
            if (q.isPublic) out.push_back(q.name);
        out.push_back(DAILY_QUERY);  // last, so that the first tab stays Newest
        return out;
    }();
    return names;
}

std::optional<PlayerRow> Store::findPlayer(const std::string& deviceHash) {
    return Read([&](SqlConnection& c) -> std::optional<PlayerRow> {
        SqlStatement& s =
            c.Prepare("SELECT id, username, banned_at FROM players WHERE device_hash = ?");
        s.BindBlob(0, deviceHash);
        if (!s.Step()) return std::nullopt;
        return PlayerRow{s.Int(0), s.Text(1), !s.IsNull(2), false};
    });
}

// Inserts first and reads afterwards, so that two simultaneous first visits of one device end with
// the same row: the later insert meets the conflict and changes nothing. The number of changed
// rows tells which call created the player.
PlayerRow Store::playerForDevice(const std::string& deviceHash) {
    return Write([&](SqlConnection& c) {
        SqlStatement& insert = c.Prepare(
            "INSERT INTO players (device_hash, username, created_at) VALUES (?, '', ?)"
            " ON CONFLICT (device_hash) DO NOTHING");
        insert.BindBlob(0, deviceHash).BindInt64(1, Now()).Run();
        bool created = insert.Changes() > 0;
        SqlStatement& s =
            c.Prepare("SELECT id, username, banned_at FROM players WHERE device_hash = ?");
        s.BindBlob(0, deviceHash);
        if (!s.Step()) throw SqlError(SqlError::Kind::OTHER, "player vanished after insert");
        return PlayerRow{s.Int(0), s.Text(1), !s.IsNull(2), created};
    });
}

StoreStatus Store::setUsername(int32_t playerId, const std::string& username) {
    return Write([&](SqlConnection& c) {
        SqlStatement& s = c.Prepare("UPDATE players SET username = ? WHERE id = ?");
        s.BindText(0, username).BindInt(1, playerId).Run();
        return s.Changes() > 0 ? StoreStatus::OK : StoreStatus::NOT_FOUND;
    });
}

// The player's row is updated first because LockBanned, in putRun and putCourse, waits on it; no
// new run or course can then slip in behind the clean-up that follows.
StoreStatus Store::banPlayer(int32_t playerId, const std::string& moderator) {
    return Write([&](SqlConnection& c) {
        // COALESCE keeps the time of the first ban when a player is banned again.
        SqlStatement& ban =
            c.Prepare("UPDATE players SET banned_at = COALESCE(banned_at, ?) WHERE id = ?");
        ban.BindInt64(0, Now()).BindInt(1, playerId).Run();
        if (ban.Changes() == 0) return StoreStatus::NOT_FOUND;
        c.Prepare("UPDATE courses SET state = 2 WHERE owner_id = ? AND state < 2")
            .BindInt(0, playerId)
            .Run();
        // Take the player's runs out of the counts of the courses they ran.
        std::vector<std::pair<int32_t, RunFlags>> runs;
        SqlStatement& read = c.Prepare(
            "SELECT course_id, liked, disliked, reported, cleared FROM runs WHERE player_id = ?");
        read.BindInt(0, playerId);
        // Read to the end before the loop below uses the connection for other statements.
        while (read.Step())
            runs.push_back(
                {read.Int(0),
                 {read.Int(1) != 0, read.Int(2) != 0, read.Int(3) != 0, read.Int(4) != 0}});
        for (const auto& [courseId, flags] : runs) {
            std::optional<CourseHead> head = LockCourse(c, courseId);
            if (!head || head->owner == playerId) continue;  // own runs were never counted
            // Only the counts and their derived values change: a course held at state 1 stays held
            // even if its reports fall below HOLD_REPORTS.
            WriteCounts(c, courseId, Add(head->counts, RunCounts(flags), -1));
        }
        c.Prepare("DELETE FROM runs WHERE player_id = ?").BindInt(0, playerId).Run();
        // Removes the times the player set and also the times others set on the player's courses.
        c.Prepare(
             "DELETE FROM leaderboard WHERE player_id = ? OR course_id IN"
             " (SELECT id FROM courses WHERE owner_id = ?)")
            .BindInt(0, playerId)
            .BindInt(1, playerId)
            .Run();
        Log(c, moderator, "player/delete", 0, playerId);
        return StoreStatus::OK;
    });
}

// Goes from refusal to creation: a banned actor, then someone else's course, then bytes the owner
// already has, then the replacement of a live course, and last a new one. The final field of the
// result tells whether anything was changed.
PutCourseResult Store::putCourse(const PutCourse& in) {
    return Write([&](SqlConnection& c) -> PutCourseResult {
        if (LockBanned(c, in.actorId)) return {StoreStatus::BANNED, 0, false};
        int64_t now = Now();
        std::optional<CourseHead> head;
        if (in.id >= 0) {
            head = LockCourse(c, in.id);
            if (head && head->state >= 2) head.reset();  // a deleted id creates anew
        }
        // A moderator's replacement stays with its owner, so the duplicate check below looks among
        // the owner's courses, not the moderator's.
        int32_t owner = head ? head->owner : in.actorId;
        if (head && owner != in.actorId && in.moderator.empty())
            return {StoreStatus::FORBIDDEN, in.id, false};
        // The same course by the same owner is already there: a client retry.
        SqlStatement& same = c.Prepare(
            "SELECT id FROM courses WHERE owner_id = ? AND data_sha256 = ? AND state < 2");
        same.BindInt(0, owner).BindBlob(1, in.sha256);
        if (same.Step()) {
            int32_t existing = same.Int(0);
            // The bytes belong to another of the owner's courses. That course's id is returned and
            // in.id is left alone, since the unique index would refuse a second copy.
            if (head && existing != in.id) return {StoreStatus::OK, existing, false};
            bool changed = false;
            if (head) {
                // The same course under a new name still renames.
                SqlStatement& rename = c.Prepare(
                    "UPDATE courses SET name = ?, updated_at = ? WHERE id = ? AND name <> ?");
                // The condition on the name makes a plain retry touch no row, so updated_at stays
                // and `changed` remains false.
                rename.BindText(0, in.name).BindInt64(1, now).BindInt(2, existing);
                rename.BindText(3, in.name).Run();
                changed = rename.Changes() > 0;
            }
            // Only ever raises the flag: a retry without a proven run does not take it away.
            if (in.verified) {
                // The run that proves a course already uploaded.
                SqlStatement& prove = c.Prepare(
                    "UPDATE courses SET verified = 1, updated_at = ? WHERE id = ? AND verified = "
                    "0");
                prove.BindInt64(0, now).BindInt(1, existing).Run();
                changed = changed || prove.Changes() > 0;
            }
            return {StoreStatus::OK, existing, changed};
        }
        if (head) {
            // New bytes start afresh: verified is what this upload brings, and unreportable
            // returns to 0 so that the new content can be reported. The counts and the players'
            // runs stay.
            c.Prepare(
                 "UPDATE courses SET name = ?, data_sha256 = ?, verified = ?, unreportable = 0,"
                 " updated_at = ? WHERE id = ?")
                .BindText(0, in.name)
                .BindBlob(1, in.sha256)
                .BindInt(2, in.verified)
                .BindInt64(3, now)
                .BindInt(4, in.id)
                .Run();
            c.Prepare("UPDATE course_data SET stream = ? WHERE course_id = ?")
                .BindBlob(0, in.stream)
                .BindInt(1, in.id)
                .Run();
            // Times set on the old bytes are no times on the new ones.
            c.Prepare("DELETE FROM leaderboard WHERE course_id = ?").BindInt(0, in.id).Run();
            if (!in.moderator.empty() && owner != in.actorId)
                Log(c, in.moderator, "course/replace", in.id, owner);
            return {StoreStatus::OK, in.id, true};
        }
        // The owner's row is locked first, so that two instances creating
        // at once cannot both see room for one more course.
        SqlStatement& owner_row =
            c.Prepare("SELECT id FROM players WHERE id = ?" + c.dialect().forUpdate);
        owner_row.BindInt(0, owner).Run();
        SqlStatement& count =
            c.Prepare("SELECT COUNT(*) FROM courses WHERE owner_id = ? AND state < 2");
        count.BindInt(0, owner);
        // Deleted courses are not counted, so deleting one makes room.
        if (count.Step() && count.Int(0) >= MAX_COURSES_PER_PLAYER)
            return {StoreStatus::COURSE_LIMIT, 0, false};
        SqlStatement& insert = c.Prepare(
            "INSERT INTO courses (owner_id, name, data_sha256, verified, created_at, updated_at)"
            " VALUES (?, ?, ?, ?, ?, ?) RETURNING id");
        insert.BindInt(0, owner)
            .BindText(1, in.name)
            .BindBlob(2, in.sha256)
            .BindInt(3, in.verified)
            .BindInt64(4, now)
            .BindInt64(5, now);
        if (!insert.Step()) throw SqlError(SqlError::Kind::OTHER, "insert returned no id");
        int32_t id = insert.Int(0);
        insert.Run();
        // In the same transaction as the course row, because course() joins the two and would not
        // find a course without its stream.
        c.Prepare("INSERT INTO course_data (course_id, stream) VALUES (?, ?)")
            .BindInt(0, id)
            .BindBlob(1, in.stream)
            .Run();
        return {StoreStatus::OK, id, true};
    });
}

// Marks the row instead of removing it, since runs and course_data refer to its id. A second
// delete is OK and logs nothing.
StoreStatus Store::deleteCourse(int32_t courseId, int32_t actorId, const std::string& moderator) {
    return Write([&](SqlConnection& c) {
        std::optional<CourseHead> head = LockCourse(c, courseId);
        if (!head) return StoreStatus::NOT_FOUND;
        if (head->owner != actorId && moderator.empty()) return StoreStatus::FORBIDDEN;
        if (head->state >= 2) return StoreStatus::OK;
        c.Prepare("UPDATE courses SET state = 2 WHERE id = ?").BindInt(0, courseId).Run();
        c.Prepare("DELETE FROM leaderboard WHERE course_id = ?").BindInt(0, courseId).Run();
        if (head->owner != actorId) Log(c, moderator, "course/delete", courseId, head->owner);
        return StoreStatus::OK;
    });
}

StoreStatus Store::clearReports(int32_t courseId, const std::string& moderator) {
    return Write([&](SqlConnection& c) {
        std::optional<CourseHead> head = LockCourse(c, courseId);
        if (!head || head->state >= 2) return StoreStatus::NOT_FOUND;
        // The flags must go together with the count. Were they left set, putRun would later
        // subtract an old report that the count no longer holds and bring it to -1.
        c.Prepare("UPDATE runs SET reported = 0 WHERE course_id = ?").BindInt(0, courseId).Run();
        CourseCounts counts = head->counts;
        counts.reports = 0;
        WriteCounts(c, courseId, counts);
        // From here on putRun drops reports on this course, until putCourse replaces its bytes; a
        // held course is listed again.
        c.Prepare(
             "UPDATE courses SET unreportable = 1, state = CASE WHEN state = 1 THEN 0 ELSE state"
             " END WHERE id = ?")
            .BindInt(0, courseId)
            .Run();
        Log(c, moderator, "course/unreportable", courseId, 0);
        return StoreStatus::OK;
    });
}

// Locks the player before the course, the order banPlayer also uses, so that the two do not end up
// waiting for each other. The old flags are read under the course's lock, so the counts move by
// exactly the difference.
StoreStatus Store::putRun(int32_t courseId, int32_t playerId, RunFlags flags) {
    return Write([&](SqlConnection& c) {
        if (LockBanned(c, playerId)) return StoreStatus::BANNED;
        std::optional<CourseHead> head = LockCourse(c, courseId);
        if (!head || head->state >= 2) return StoreStatus::NOT_FOUND;
        SqlStatement& read = c.Prepare(
            "SELECT liked, disliked, reported, cleared FROM runs"
            " WHERE course_id = ? AND player_id = ?");
        read.BindInt(0, courseId).BindInt(1, playerId);
        std::optional<RunFlags> old;
        if (read.Step())
            old = RunFlags{read.Int(0) != 0, read.Int(1) != 0, read.Int(2) != 0, read.Int(3) != 0};
        if (head->unreportable) flags.report = false;
        if (old && old->cleared) flags.cleared = true;  // a clear is never taken back
        c.Prepare(
             "INSERT INTO runs (course_id, player_id, liked, disliked, reported, cleared, visits)"
             " VALUES (?, ?, ?, ?, ?, ?, 1) ON CONFLICT (course_id, player_id) DO UPDATE SET"
             " liked = excluded.liked, disliked = excluded.disliked,"
             " reported = excluded.reported, cleared = excluded.cleared,"
             " visits = runs.visits + 1")
            .BindInt(0, courseId)
            .BindInt(1, playerId)
            .BindInt(2, flags.like)
            .BindInt(3, flags.dislike)
            .BindInt(4, flags.report)
            .BindInt(5, flags.cleared)
            .Run();
        if (head->owner == playerId) return StoreStatus::OK;  // owners do not rate themselves
        // New flags in, old flags out: a player who turns a like into a dislike changes runs by 1
        // - 1 = 0, likes by -1 and dislikes by +1. A first visit has nothing to take out and adds
        // one run.
        CourseCounts counts = Add(head->counts, RunCounts(flags), 1);
        if (old) counts = Add(counts, RunCounts(*old), -1);
        // A repeat visit with the same flags leaves the course row unwritten. On a first visit
        // `old` is empty and compares unequal.
        if (old == flags) return StoreStatus::OK;
        WriteCounts(c, courseId, counts);
        // Only a listed course becomes held; clearReports is what sets it back to 0.
        if (head->state == 0 && !head->unreportable && counts.reports >= HOLD_REPORTS)
            c.Prepare("UPDATE courses SET state = 1 WHERE id = ?").BindInt(0, courseId).Run();
        return StoreStatus::OK;
    });
}

// A held course is still found by its id, though the public lists leave it out. A viewer who has
// not run it gets the default flags.
std::optional<StoredCourse> Store::course(int32_t courseId, int32_t viewerId) {
    return Read([&](SqlConnection& c) -> std::optional<StoredCourse> {
        SqlStatement& s = c.Prepare(std::string("SELECT ") + kSummaryColumns +
                                    ", d.stream FROM courses c JOIN players p ON p.id = c.owner_id"
                                    " JOIN course_data d ON d.course_id = c.id"
                                    " WHERE c.id = ? AND c.state < 2");
        s.BindInt(0, courseId);
        if (!s.Step()) return std::nullopt;
        StoredCourse out{ReadSummary(s), s.Blob(10)};
        SqlStatement& run = c.Prepare(
            "SELECT liked, disliked, reported, cleared FROM runs"
            " WHERE course_id = ? AND player_id = ?");
        run.BindInt(0, courseId).BindInt(1, viewerId);
        if (run.Step())
            out.summary.run = {run.Int(0) != 0, run.Int(1) != 0, run.Int(2) != 0, run.Int(3) != 0};
        return out;
    });
}

std::optional<CourseListing> Store::listing(int32_t courseId) {
    return Read([&](SqlConnection& c) -> std::optional<CourseListing> {
        SqlStatement& s = c.Prepare(std::string("SELECT ") + kSummaryColumns +
                                    ", c.state, c.data_sha256 FROM courses c"
                                    " JOIN players p ON p.id = c.owner_id"
                                    " WHERE c.id = ? AND c.state < 2");
        s.BindInt(0, courseId);
        if (!s.Step()) return std::nullopt;
        return CourseListing{ReadSummary(s), s.Int(10) == 0, s.Blob(11)};
    });
}

// An unknown name, a count below 1 or a negative offset gives an empty page, not an error. The
// rows and the viewer's flags come from two reads, one after the other, so a run saved in between
// can show in the flags but not in the counts.
std::vector<CourseSummary> Store::list(const ListQuery& q) {
    if (q.query == DAILY_QUERY) return DailyPage(q);
    const QuerySql* found = nullptr;
    for (const QuerySql& sql : kQueries)
        if (q.query == sql.name) found = &sql;
    if (!found || q.count <= 0 || q.offset < 0) return {};
    bool ownerQuery = q.query == "Yours";
    if (q.query == "Reported" && !q.moderator) return {};
    std::string where = found->where;
    if (found->isPublic && q.verifiedOnly) where += " AND c.verified = 1";
    // The page's ids first, from the covering index; the joins touch only them.
    std::string sql = std::string("SELECT ") + kSummaryColumns +
                      " FROM (SELECT c.id FROM courses c WHERE " + where + " ORDER BY " +
                      found->order +
                      " LIMIT ? OFFSET ?) page JOIN courses c ON c.id = page.id"
                      " JOIN players p ON p.id = c.owner_id ORDER BY " +
                      found->order;
    std::vector<CourseSummary> rows = Read([&](SqlConnection& c) {
        SqlStatement& s = c.Prepare(sql);
        // For Yours the owner takes index 0 and moves limit and offset to 1 and 2; for the other
        // queries they are 0 and 1.
        int i = 0;
        if (ownerQuery) s.BindInt(i++, q.ownerId);
        s.BindInt(i, q.count);
        s.BindInt(i + 1, q.offset);
        std::vector<CourseSummary> out;
        while (s.Step()) out.push_back(ReadSummary(s));
        return out;
    });
    std::vector<int32_t> ids;
    for (const CourseSummary& row : rows) ids.push_back(row.id);
    // With a viewerId of 0, as PageCache passes, this comes back empty without a query.
    std::map<int32_t, RunFlags> runs = runsOf(q.viewerId, ids);
    for (CourseSummary& row : rows) {
        auto run = runs.find(row.id);
        if (run != runs.end()) row.run = run->second;
    }
    return rows;
}

std::map<int32_t, RunFlags> Store::runsOf(int32_t viewerId, const std::vector<int32_t>& ids) {
    std::map<int32_t, RunFlags> out;
    // Without ids the text would end in "IN ()", which not every SQL dialect accepts.
    if (ids.empty() || viewerId <= 0) return out;
    // One placeholder per id: the ids are bound, only their count shapes the text.
    std::string sql =
        "SELECT course_id, liked, disliked, reported, cleared FROM runs WHERE player_id = ?"
        " AND course_id IN (";
    for (size_t i = 0; i < ids.size(); ++i) sql += i ? ",?" : "?";
    sql += ")";
    return Read([&](SqlConnection& c) {
        SqlStatement& s = c.Prepare(sql);
        s.BindInt(0, viewerId);
        // Index 0 is the viewer, so the ids start at 1.
        for (size_t i = 0; i < ids.size(); ++i) s.BindInt(static_cast<int>(i) + 1, ids[i]);
        while (s.Step())
            out[s.Int(0)] = {s.Int(1) != 0, s.Int(2) != 0, s.Int(3) != 0, s.Int(4) != 0};
        return out;
    });
}

// Takes a connection from the pool like any other read, so it waits while all of them are lent.
// Only a SqlError becomes false; other exceptions pass through.
bool Store::ping() {
    try {
        return Read([](SqlConnection& c) {
            SqlStatement& s = c.Prepare("SELECT 1");
            return s.Step() && s.Int(0) == 1;
        });
    } catch (const SqlError&) {
        return false;
    }
}

// Works the counts out again from the runs table, corrects the courses that differ and returns how
// many there were.
int Store::recount() {
    return Write([](SqlConnection& c) {
        std::map<int32_t, CourseCounts> stored, actual;
        SqlStatement& courses = c.Prepare(
            "SELECT id, run_count, like_count, dislike_count, report_count, cleared_count"
            " FROM courses");
        while (courses.Step()) {
            stored[courses.Int(0)] = {courses.Int(1), courses.Int(2), courses.Int(3),
                                      courses.Int(4), courses.Int(5)};
            // Starts each course at zero, so that one without runs, which the grouped query leaves
            // out, is still corrected.
            actual[courses.Int(0)] = {};
        }
        // Owners' own runs are left out, matching putRun, which never counts them.
        SqlStatement& runs = c.Prepare(
            "SELECT r.course_id, COUNT(*), SUM(r.liked), SUM(r.disliked), SUM(r.reported),"
            " SUM(r.cleared) FROM runs r JOIN courses c ON c.id = r.course_id"
            " WHERE r.player_id <> c.owner_id GROUP BY r.course_id");
        while (runs.Step())
            actual[runs.Int(0)] = {runs.Int(1), runs.Int(2), runs.Int(3), runs.Int(4), runs.Int(5)};
        int changed = 0;
        for (const auto& [id, counts] : actual) {
            // Compares the five counts only, so a new score formula would not by itself cause a
            // rewrite.
            if (stored[id] == counts) continue;
            WriteCounts(c, id, counts);
            ++changed;
        }
        return changed;
    });
}

// Adds up courses without a stream and streams without a course. putCourse writes both in one
// transaction, so it leaves neither behind.
int Store::orphans() {
    return Read([](SqlConnection& c) {
        SqlStatement& s = c.Prepare(
            "SELECT (SELECT COUNT(*) FROM courses c WHERE NOT EXISTS"
            " (SELECT 1 FROM course_data d WHERE d.course_id = c.id)) +"
            " (SELECT COUNT(*) FROM course_data d WHERE NOT EXISTS"
            " (SELECT 1 FROM courses c WHERE c.id = d.course_id))");
        return s.Step() ? s.Int(0) : 0;
    });
}

// Write is a template defined in this source file, so other files reach its transactions through
// this. The same retries apply: work may run up to four times.
void Store::WriteWith(const std::function<void(SqlConnection&)>& work) {
    Write([&](SqlConnection& c) {
        work(c);
        return 0;
    });
}

void Store::ReadWith(const std::function<void(SqlConnection&)>& work) {
    Read([&](SqlConnection& c) {
        work(c);
        return 0;
    });
}

// Oldest first, with 0 for a missing id: a ban of player 7 by "ann" reads "player/delete 0 7 ann".
std::vector<std::string> Store::moderationLog() {
    return Read([](SqlConnection& c) {
        std::vector<std::string> out;
        SqlStatement& s = c.Prepare(
            "SELECT action, course_id, player_id, moderator FROM moderation_log ORDER BY id");
        while (s.Step())
            out.push_back(s.Text(0) + " " + std::to_string(s.IsNull(1) ? 0 : s.Int(1)) + " " +
                          std::to_string(s.IsNull(2) ? 0 : s.Int(2)) + " " + s.Text(3));
        return out;
    });
}

}  // namespace dg
