#pragma once
// The course server's storage: one transaction per call, written once over
// the SQL connection seam so that SQLite and PostgreSQL share every query.
// Calls throw SqlError when the database cannot answer (the server replies
// 503); every other outcome is a StoreStatus.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/server/sql_connection.h"

namespace dg {

// BANNED: the acting player is banned (checked inside the write's own
// transaction, so that a ban made through another instance counts at once).
enum class StoreStatus { OK, NOT_FOUND, FORBIDDEN, COURSE_LIMIT, BANNED };

// A player's opinion of one course, as the run endpoint carries it.
struct RunFlags {
    bool like = false;
    bool dislike = false;
    bool report = false;
    bool cleared = false;
    bool operator==(const RunFlags&) const = default;
};

struct CourseCounts {
    int32_t runs = 0, likes = 0, dislikes = 0, reports = 0, cleared = 0;
    bool operator==(const CourseCounts&) const = default;
};

struct PlayerRow {
    int32_t id = 0;
    std::string username;
    bool banned = false;
    bool created = false;  // this call made the player
};

// A course as lists and fetches show it; `run` is the viewer's.
struct CourseSummary {
    int32_t id = 0;
    std::string name;
    int32_t ownerId = 0;
    std::string ownerName;
    RunFlags run;
    CourseCounts counts;
    bool verified = false;
};

struct StoredCourse {
    CourseSummary summary;
    std::string stream;  // as stored: the compressed canonical stream
};

// A course as its web page shows it.
struct CourseListing {
    CourseSummary summary;  // with nobody's run
    bool listed = false;    // live: neither held for its reports nor deleted
    std::string sha256;     // of its canonical stream: changes when it is replaced
};

struct PutCourse {
    int32_t id = -1;        // -1 (or an id not on the server) creates
    int32_t actorId = 0;    // the player sending it: the owner of a new course
    std::string moderator;  // not empty: a moderator may replace any course
    std::string name;
    std::string stream;  // compressed canonical stream
    std::string sha256;  // of the canonical stream, 32 bytes
    bool verified = false;
};

struct PutCourseResult {
    StoreStatus status = StoreStatus::OK;
    int32_t id = 0;
    bool changed = false;  // false for a repeat of the same upload
};

struct ListQuery {
    std::string query;  // one of Store::QueryNames(), "Yours" or "Reported"
    int32_t viewerId = 0;
    int32_t ownerId = 0;
    int offset = 0;
    int count = 15;
    bool moderator = false;
    bool verifiedOnly = false;  // public lists show only verified courses
    int64_t day = -1;           // the UTC day the "Daily" query picks for (-1: today)
};

// One player's best checked time on one course.
struct LeaderboardEntry {
    int rank = 0;  // 1 is the fastest
    int32_t playerId = 0;
    std::string username;
    int32_t elapsedMs = 0;
    int32_t timeLeftMs = 0;  // what the course's clock showed at the finish
};

struct BestRun {
    int32_t courseId = 0;
    int32_t playerId = 0;
    std::string courseSha256;  // the course bytes the run was replayed on
    int32_t elapsedMs = 0;
    int32_t timeLeftMs = 0;
    std::string run;  // the run file as sent
};

enum class BestRunStatus {
    NEW_BEST,
    NOT_BETTER,      // the player's stored time is as fast or faster
    DUPLICATE,       // another player's entry has these very bytes
    COURSE_CHANGED,  // the course was replaced or deleted while the run played
};

struct BestRunResult {
    BestRunStatus status = BestRunStatus::NEW_BEST;
    std::optional<LeaderboardEntry> entry;  // the player's entry after the call
};

struct Leaderboard {
    std::vector<LeaderboardEntry> top;
    std::optional<LeaderboardEntry> own;  // the asker's entry, wherever it ranks
};

struct StoreOptions {
    SqlConnectionFactory connect;
    // SQLite has one writer; several readers see committed snapshots. A
    // back end whose connections all write may set readers to 0, and reads
    // then share the writers.
    int writers = 1;
    int readers = 4;
};

// A fixed set of connections handed out one caller at a time.
class SqlPool {
  public:
    SqlPool(SqlConnectionFactory connect, int size);
    class Lease {
      public:
        Lease(SqlPool& pool, std::unique_ptr<SqlConnection> connection)
            : _pool(pool), _connection(std::move(connection)) {}
        Lease(const Lease&) = delete;
        ~Lease() { _pool.Return(std::move(_connection)); }
        SqlConnection& operator*() { return *_connection; }
        // Drops a connection that failed, so that the next lease reconnects.
        void Discard() { _connection.reset(); }

      private:
        SqlPool& _pool;
        std::unique_ptr<SqlConnection> _connection;
    };
    Lease Get();

  private:
    void Return(std::unique_ptr<SqlConnection> connection);
    SqlConnectionFactory _connect;
    std::mutex _mutex;
    std::condition_variable _free;
    std::vector<std::unique_ptr<SqlConnection>> _idle;
    int _out = 0;
    int _size;
};

class Store {
  public:
    static constexpr int MAX_COURSES_PER_PLAYER = 15;
    static constexpr int HOLD_REPORTS = 10;
    static constexpr int MIN_RUNS_FOR_DIFFICULTY = 10;

    // Connects and brings the schema up to date.
    explicit Store(StoreOptions options);

    // The public list queries, in the order the game shows them.
    static const std::vector<std::string>& QueryNames();

    // The player of a device (by the SHA-256 of its id), made on first sight.
    PlayerRow playerForDevice(const std::string& deviceHash);
    // The player of a device, or nothing when the device was never seen.
    std::optional<PlayerRow> findPlayer(const std::string& deviceHash);
    StoreStatus setUsername(int32_t playerId, const std::string& username);
    // Bans a player, deletes their courses and takes their runs out of every count.
    StoreStatus banPlayer(int32_t playerId, const std::string& moderator);
    // BANNED, and nothing written, when the actor is banned.
    PutCourseResult putCourse(const PutCourse& course);
    // Soft delete: by the owner, or by a moderator (then logged).
    StoreStatus deleteCourse(int32_t courseId, int32_t actorId, const std::string& moderator);
    // Makes a course unreportable, drops its reports and lifts a hold.
    StoreStatus clearReports(int32_t courseId, const std::string& moderator);
    // Records a player's run and applies its change to the course's counts.
    // A missing course is NOT_FOUND, which the server answers as a no-op; a
    // banned player's run is BANNED and not recorded.
    StoreStatus putRun(int32_t courseId, int32_t playerId, RunFlags flags);
    // A course that is not deleted, with the viewer's run.
    std::optional<StoredCourse> course(int32_t courseId, int32_t viewerId);
    // A course that is not deleted, without its data.
    std::optional<CourseListing> listing(int32_t courseId);
    // One page; an unknown query is an empty page.
    std::vector<CourseSummary> list(const ListQuery& query);
    // The viewer's runs of the given courses (absent: no run).
    std::map<int32_t, RunFlags> runsOf(int32_t viewerId, const std::vector<int32_t>& courseIds);
    // Whether the database answers.
    bool ping();
    // Rebuilds every course's counts from its runs; returns how many changed.
    int recount();
    // Courses without a stream or streams without a course (both should be 0).
    int orphans();
    // Keeps the run when it beats the player's stored time on the course.
    BestRunResult putBestRun(const BestRun& run);
    // The fastest `count` entries of a course that is not deleted, and the
    // viewer's own (viewer 0: nobody's).
    Leaderboard leaderboard(int32_t courseId, int32_t viewerId, int count);
    // The entry at `rank` (from 1) with its run file.
    std::optional<std::pair<LeaderboardEntry, std::string>> leaderboardRun(int32_t courseId,
                                                                           int rank);
    static constexpr const char* DAILY_QUERY = "Daily";
    // What the moderators did, oldest first: "action course player moderator".
    std::vector<std::string> moderationLog();

  private:
    template <class F>
    auto Write(F&& work);
    template <class F>
    auto Read(F&& work);
    void Migrate();
    // One transaction around `work`, for the calls written in other files.
    void WriteWith(const std::function<void(SqlConnection&)>& work);
    void ReadWith(const std::function<void(SqlConnection&)>& work);
    std::vector<CourseSummary> DailyPage(const ListQuery& query);

    SqlPool _writers;
    std::unique_ptr<SqlPool> _readers;
};

// The ranking score of a course: the Wilson lower bound of its like share,
// in millionths.
int32_t WilsonScore(int32_t likes, int32_t dislikes);

}  // namespace dg
