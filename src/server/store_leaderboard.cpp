// The store's checked best times and the daily course.
#include <chrono>

#include "platform/server/crypto.h"
#include "server/store.h"

namespace dg {
namespace {

int64_t NowSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Ties go to the earlier time, then to the lower player id.
constexpr const char* kRankOrder = "elapsed_ms, recorded_at, player_id";

// The rank of an entry: one more than the entries ahead of it.
int RankOf(SqlConnection& c, int32_t courseId, int32_t elapsedMs, int64_t at, int32_t playerId) {
    SqlStatement& s = c.Prepare(
        "SELECT COUNT(*) FROM leaderboard WHERE course_id = ? AND (elapsed_ms < ? OR"
        " (elapsed_ms = ? AND (recorded_at < ? OR (recorded_at = ? AND player_id < ?))))");
    s.BindInt(0, courseId).BindInt(1, elapsedMs).BindInt(2, elapsedMs);
    s.BindInt64(3, at).BindInt64(4, at).BindInt(5, playerId);
    return s.Step() ? s.Int(0) + 1 : 1;
}

std::optional<LeaderboardEntry> OwnEntry(SqlConnection& c, int32_t courseId, int32_t playerId) {
    SqlStatement& s = c.Prepare(
        "SELECT l.elapsed_ms, l.time_left_ms, l.recorded_at, p.username FROM leaderboard l"
        " JOIN players p ON p.id = l.player_id WHERE l.course_id = ? AND l.player_id = ?");
    s.BindInt(0, courseId).BindInt(1, playerId);
    if (!s.Step()) return std::nullopt;
    LeaderboardEntry e;
    e.playerId = playerId;
    e.elapsedMs = s.Int(0);
    e.timeLeftMs = s.Int(1);
    int64_t at = s.Int64(2);
    e.username = s.Text(3);
    e.rank = RankOf(c, courseId, e.elapsedMs, at, playerId);
    return e;
}

// A well-mixed number from the day, so that neighbouring days pick far apart.
uint64_t MixDay(int64_t day) {
    uint64_t z = static_cast<uint64_t>(day) + 0x9e3779b97f4a7c15ull;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

}  // namespace

BestRunResult Store::putBestRun(const BestRun& in) {
    const std::string runHash = Sha256(in.run);
    BestRunResult out;
    WriteWith([&](SqlConnection& c) {
        out = {};
        SqlStatement& course = c.Prepare("SELECT state, data_sha256 FROM courses WHERE id = ?" +
                                         c.dialect().forUpdate);
        course.BindInt(0, in.courseId);
        if (!course.Step() || course.Int(0) >= 2 || course.Blob(1) != in.courseSha256) {
            out.status = BestRunStatus::COURSE_CHANGED;
            return;
        }
        // The top run can be fetched by anyone: the same bytes from another
        // player are that run posted again, not a clear of their own.
        SqlStatement& copy =
            c.Prepare("SELECT 1 FROM leaderboard WHERE run_sha256 = ? AND player_id <> ?");
        copy.BindBlob(0, runHash).BindInt(1, in.playerId);
        if (copy.Step()) {
            out.status = BestRunStatus::DUPLICATE;
            return;
        }
        std::optional<LeaderboardEntry> old = OwnEntry(c, in.courseId, in.playerId);
        if (old && old->elapsedMs <= in.elapsedMs) {
            out.status = BestRunStatus::NOT_BETTER;
            out.entry = old;
            return;
        }
        c.Prepare(
             "INSERT INTO leaderboard (course_id, player_id, elapsed_ms, time_left_ms, run_sha256,"
             " run, recorded_at) VALUES (?, ?, ?, ?, ?, ?, ?) ON CONFLICT (course_id, player_id)"
             " DO UPDATE SET elapsed_ms = excluded.elapsed_ms,"
             " time_left_ms = excluded.time_left_ms, run_sha256 = excluded.run_sha256,"
             " run = excluded.run, recorded_at = excluded.recorded_at")
            .BindInt(0, in.courseId)
            .BindInt(1, in.playerId)
            .BindInt(2, in.elapsedMs)
            .BindInt(3, in.timeLeftMs)
            .BindBlob(4, runHash)
            .BindBlob(5, in.run)
            .BindInt64(6, NowSeconds())
            .Run();
        out.status = BestRunStatus::NEW_BEST;
        out.entry = OwnEntry(c, in.courseId, in.playerId);
    });
    return out;
}

Leaderboard Store::leaderboard(int32_t courseId, int32_t viewerId, int count) {
    Leaderboard out;
    ReadWith([&](SqlConnection& c) {
        out = {};
        SqlStatement& s = c.Prepare(
            std::string("SELECT l.player_id, p.username, l.elapsed_ms, l.time_left_ms FROM"
                        " (SELECT player_id, elapsed_ms, time_left_ms, recorded_at FROM leaderboard"
                        " WHERE course_id = ? ORDER BY ") +
            kRankOrder +
            " LIMIT ?) l JOIN players p ON p.id = l.player_id"
            " JOIN courses c ON c.id = ? AND c.state < 2 ORDER BY l." +
            "elapsed_ms, l.recorded_at, l.player_id");
        s.BindInt(0, courseId).BindInt(1, count).BindInt(2, courseId);
        while (s.Step()) {
            LeaderboardEntry e;
            e.rank = static_cast<int>(out.top.size()) + 1;
            e.playerId = s.Int(0);
            e.username = s.Text(1);
            e.elapsedMs = s.Int(2);
            e.timeLeftMs = s.Int(3);
            out.top.push_back(e);
        }
        if (viewerId > 0 && !out.top.empty()) out.own = OwnEntry(c, courseId, viewerId);
    });
    return out;
}

std::optional<std::pair<LeaderboardEntry, std::string>> Store::leaderboardRun(int32_t courseId,
                                                                              int rank) {
    std::optional<std::pair<LeaderboardEntry, std::string>> out;
    if (rank < 1) return out;
    ReadWith([&](SqlConnection& c) {
        out.reset();
        SqlStatement& s = c.Prepare(
            std::string("SELECT l.player_id, p.username, l.elapsed_ms, l.time_left_ms, l.run FROM"
                        " leaderboard l JOIN players p ON p.id = l.player_id"
                        " JOIN courses c ON c.id = l.course_id AND c.state < 2"
                        " WHERE l.course_id = ? ORDER BY l.") +
            "elapsed_ms, l.recorded_at, l.player_id LIMIT 1 OFFSET ?");
        s.BindInt(0, courseId).BindInt(1, rank - 1);
        if (!s.Step()) return;
        LeaderboardEntry e{rank, s.Int(0), s.Text(1), s.Int(2), s.Int(3)};
        out.emplace(e, s.Blob(4));
    });
    return out;
}

// The daily course: among the live (and, for public lists, verified)
// courses made before the day began, in id order, the one at
// MixDay(day) modulo their count; before any such course exists, the same
// over every live course. The pick is kept for the day, so that a course
// verified or uploaded later that day changes nothing, and is picked again
// the same way only when the kept course is no longer live. Every instance
// over the same database computes the same pick.
std::vector<CourseSummary> Store::DailyPage(const ListQuery& q) {
    if (q.offset > 0 || q.count <= 0) return {};
    const int64_t day = q.day >= 0 ? q.day : NowSeconds() / 86400;
    const std::string live = std::string("state = 0") + (q.verifiedOnly ? " AND verified = 1" : "");
    int32_t picked = 0;
    ReadWith([&](SqlConnection& c) {
        picked = 0;
        SqlStatement& s = c.Prepare(
            "SELECT d.course_id FROM daily_courses d JOIN courses c ON c.id = d.course_id AND c." +
            live + " WHERE d.day = ?");
        s.BindInt64(0, day);
        if (s.Step()) picked = s.Int(0);
    });
    if (!picked) {
        WriteWith([&](SqlConnection& c) {
            picked = 0;
            for (const char* made : {" AND created_at < ?", ""}) {
                std::string where = live + made;
                SqlStatement& count = c.Prepare("SELECT COUNT(*) FROM courses WHERE " + where);
                if (*made) count.BindInt64(0, day * 86400);
                int64_t n = count.Step() ? count.Int64(0) : 0;
                if (n == 0) continue;
                SqlStatement& pick = c.Prepare("SELECT id FROM courses WHERE " + where +
                                               " ORDER BY id LIMIT 1 OFFSET ?");
                int at = 0;
                if (*made) pick.BindInt64(at++, day * 86400);
                pick.BindInt64(at, static_cast<int64_t>(MixDay(day) % static_cast<uint64_t>(n)));
                if (pick.Step()) picked = pick.Int(0);
                break;
            }
            if (!picked) return;
            c.Prepare(
                 "INSERT INTO daily_courses (day, course_id) VALUES (?, ?) ON CONFLICT (day)"
                 " DO UPDATE SET course_id = excluded.course_id")
                .BindInt64(0, day)
                .BindInt(1, picked)
                .Run();
        });
    }
    if (!picked) return {};
    std::optional<CourseListing> found = listing(picked);
    if (!found) return {};
    std::vector<CourseSummary> rows{found->summary};
    std::map<int32_t, RunFlags> runs = runsOf(q.viewerId, {picked});
    if (runs.count(picked)) rows[0].run = runs[picked];
    return rows;
}

}  // namespace dg
