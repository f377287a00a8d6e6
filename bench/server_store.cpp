// The course server's hot paths on a SQLite store of 20,000 courses and
// 300,000 runs: one list page (page-first SQL and the viewer's runs), one
// run's transaction (deltas, fsync), and validating an upload.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "course/course_model.h"
#include "course/entities.h"
#include "course/run_file.h"
#include "course/stream_text.h"
#include "driving/standalone_content.h"
#include "platform/server/crypto.h"
#include "platform/server/sqlite_connection.h"
#include "play/run_player.h"
#include "server/run_verifier.h"
#include "server/store.h"
#include "server/validation.h"

namespace dg {
namespace {

constexpr int kPlayers = 5000, kCourses = 20000, kRuns = 300000;

// A seeded database in a fresh temporary directory, removed at exit.
struct Seeded {
    std::string dir;
    std::unique_ptr<Store> store;

    Seeded() {
        const char* tmp = std::getenv("TMPDIR");
        // mkdtemp overwrites the X's in place, so the pattern has to be a mutable string. An empty
        // TMPDIR counts as unset and falls back to /tmp.
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/server-bench.XXXXXX";
        dir = mkdtemp(pattern.data()) ? pattern : "";
        std::string path = dir + "/courses.db";
        // Nothing here creates the tables, so the Store is constructed before the second
        // connection inserts into them.
        store = std::make_unique<Store>(StoreOptions{SqliteFactory(path), 1, 4});
        auto c = OpenSqlite(path);
        // One transaction holds all 345,000 insert statements, so SQLite commits once instead of
        // after each of them.
        c->BeginWrite();
        // The fixed seed draws the same owners and runs every time, which keeps results comparable
        // between builds.
        std::mt19937 random(7);
        for (int p = 1; p <= kPlayers; ++p)
            c->Prepare("INSERT INTO players (device_hash, username, created_at) VALUES (?, ?, 0)")
                .BindBlob(0, Sha256("bench-device-" + std::to_string(p)))
                .BindText(1, "player" + std::to_string(p))
                .Run();
        std::string blob = ZlibCompress(std::string(1000, '\0'), 6);
        for (int i = 1; i <= kCourses; ++i) {
            c->Prepare(
                 "INSERT INTO courses (owner_id, name, data_sha256, verified, created_at,"
                 " updated_at) VALUES (?, ?, ?, 1, 0, 0)")
                .BindInt(0, static_cast<int32_t>(random() % kPlayers + 1))
                .BindText(1, "Course " + std::to_string(i))
                .BindBlob(2, Sha256(std::to_string(i)))
                .Run();
            // Uses i as the course's id, which relies on the insert above numbering the rows of a
            // fresh table from 1.
            c->Prepare("INSERT INTO course_data (course_id, stream) VALUES (?, ?)")
                .BindInt(0, i)
                .BindBlob(1, blob)
                .Run();
        }
        // kRuns counts attempts, not rows: a course and player pair drawn again is skipped. With
        // 100 million possible pairs, about 450 of the 300,000 draws repeat.
        for (int r = 0; r < kRuns; ++r)
            c->Prepare(
                 "INSERT INTO runs (course_id, player_id, liked, disliked, cleared, visits)"
                 " VALUES (?, ?, ?, ?, ?, 1) ON CONFLICT (course_id, player_id) DO NOTHING")
                .BindInt(0, static_cast<int32_t>(random() % kCourses + 1))
                .BindInt(1, static_cast<int32_t>(random() % kPlayers + 1))
                .BindInt(2, random() % 3 == 0)
                .BindInt(3, random() % 10 == 0)
                .BindInt(4, random() % 2 == 0)
                .Run();
        c->Commit();
        // The rows went in through another connection, past the Store, so it recounts here. It
        // must follow the commit, since uncommitted rows are invisible to other connections.
        store->recount();
    }
    ~Seeded() {
        // Closes the Store before the directory holding its database is deleted.
        store.reset();
        if (!dir.empty()) std::filesystem::remove_all(dir);
    }
};

Seeded& Database() {
    // Seeded by the first benchmark that asks, before its timed loop, then shared: rows written by
    // PutRun stay for whatever runs later.
    static Seeded seeded;
    return seeded;
}

void ListPage(benchmark::State& state, const char* query) {
    Store& store = *Database().store;
    int n = 0;
    for (auto _ : state) {
        ++n;
        // Viewers cycle through 1 to 5000 while the list position cycles through 0, 15, up to 90,
        // so the same request returns only after 35,000 iterations.
        int32_t viewer = n % kPlayers + 1;
        ListQuery q{query, viewer, viewer, (n % 7) * 15, 15, false, true};
        benchmark::DoNotOptimize(store.list(q));
    }
}
BENCHMARK_CAPTURE(ListPage, Newest, "Newest");
BENCHMARK_CAPTURE(ListPage, Popular, "Popular");
BENCHMARK_CAPTURE(ListPage, Best, "Best");
BENCHMARK_CAPTURE(ListPage, Hardest, "Hardest");

void PutRun(benchmark::State& state) {
    Store& store = *Database().store;
    int n = 0;
    for (auto _ : state) {
        ++n;
        // The first call writes course 2 for player 8. Pairs repeat after 20,000 iterations, with
        // the same flags because that period is even, so later calls meet runs already stored.
        store.putRun(n % kCourses + 1, (n * 7) % kPlayers + 1, {n % 2 == 0, false, false, true});
    }
}
BENCHMARK(PutRun);

void CanonicalizeUpload(benchmark::State& state) {
    Entities::Initialize();
    std::string data = ObjectToString(CourseModel::CreateEmpty());
    std::string error;
    for (auto _ : state) {
        auto course = CanonicalizeCourse(data, error);
        benchmark::DoNotOptimize(ZlibCompress(course->stream, 6));
    }
}
BENCHMARK(CanonicalizeUpload);

// A verified clear on the longest course the editor makes: a road up the
// whole 360 rows, driven straight, replayed by the server's verifier.
void ReplayVerifiedClear(benchmark::State& state) {
    driving::EnsureStandaloneContent();
    CourseModel course(CourseModel::WIDTH, CourseModel::HEIGHT);
    Grid& ground = *course.groundLayer->ids;
    // The road is laid first because filling it afterwards would overwrite the start and finish
    // tiles, which share column 36.
    ground.Fill(30, 0, 49, CourseModel::HEIGHT - 1, Entities::NORMAL_GROUND);
    ground(36, 5) = Entities::START;
    ground(36, CourseModel::HEIGHT - 8) = Entities::FINISH;
    course.duration = CourseModel::MAX_DURATION;
    std::string run;
    {
        SessionStart start;
        PlaySession session(course, start);
        // Records the run once, untimed. The cap of 19,999 frames, about 333 simulated seconds,
        // keeps setup from looping forever if the session never ends.
        for (int f = 1; f < 20000 && !session.ended(); ++f)
            session.Frame(SteeringPointer(0, true, start.screenWidth), 1.0f / 60);
        run = Base64Encode(EncodeRun(*session.run()));
        state.counters["frames"] = session.framesPlayed();
    }
    RunVerifier verifier(std::chrono::seconds(30), 1);
    std::string message;
    bool won = false;
    // Only the last verdict is kept, but every iteration checks the same run. A "won" counter of 0
    // means the time doesn't describe a winning replay.
    for (auto _ : state) won = verifier.Verify(course, run, message) == RunVerifier::Verdict::WON;
    state.counters["won"] = won;
}
BENCHMARK(ReplayVerifiedClear)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace dg
