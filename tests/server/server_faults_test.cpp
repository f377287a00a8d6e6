// Kill -9 at random moments while players upload courses and send runs,
// then start again: nothing acknowledged is lost or changed, no course is
// left without its data, and the counts kept by deltas match a recount.
#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "course/base64.h"
#include "course/course_model.h"
#include "course/course_stream.h"
#include "server/pg_test_database.h"
#include "server/server_process.h"
#include "support/temp_dir.h"

namespace dg::testing {
namespace {

using namespace std::chrono_literals;

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer build looks for memory faults, which a few rounds bring out;
// a hundred there would take minutes.
constexpr int kRounds = 10;
#else
constexpr int kRounds = 100;
#endif
constexpr int kUploaders = 3;
constexpr int kRunners = 2;
const std::vector<std::string> kOptions = {"--rate-limits", "off", "--drain-seconds", "0"};

// A valid course of the editor's size; `variant` (0 to 120) makes its
// stream differ from the others', so no upload is a repeat of another.
std::string CourseData(int variant) {
    CourseModel course = CourseModel::CreateEmpty();
    course.duration = variant;
    return Base64Encode(WriteCourseStream(course));
}

std::string Device(const std::string& who) {
    return "X-Device-Id: fault-" + who;
}

struct Player {
    std::string device;  // the header line
    int32_t id = 0;
};

bool MakePlayer(int port, const std::string& who, Player& player) {
    player.device = Device(who);
    HttpReply reply = Request(port, "GET", "/players?deviceId=fault-" + who, {player.device});
    // A kill can cut the answer after its status line.
    nlohmann::json body = nlohmann::json::parse(reply.body, nullptr, false);
    if (reply.status != 200 || !body.is_object() || !body.contains("id")) return false;
    player.id = body.at("id").get<int32_t>();
    return true;
}

struct Acked {
    Player owner;
    std::string name;
    int variant;
};

// Every acknowledged upload is there under its name, with the very bytes sent.
void ExpectStored(int port, const std::vector<Acked>& acked) {
    for (const Acked& a : acked) {
        SCOPED_TRACE(a.name);
        std::string yours = "/courses?playerId=" + std::to_string(a.owner.id) +
                            "&query=Yours&ownerId=" + std::to_string(a.owner.id) +
                            "&offset=0&limit=15";
        HttpReply list = Request(port, "GET", yours, {a.owner.device});
        ASSERT_EQ(list.status, 200) << list.body;
        int32_t id = 0;
        nlohmann::json page = nlohmann::json::parse(list.body);
        for (const auto& row : page.at("courses")) {
            if (row.at("course").at("name").get<std::string>() == a.name) {
                id = row.at("course").at("id").get<int32_t>();
            }
        }
        ASSERT_NE(id, 0) << "an acknowledged upload is missing: [" << a.name << "] " << list.body;
        HttpReply got = Request(
            port, "GET",
            "/course?courseId=" + std::to_string(id) + "&playerId=" + std::to_string(a.owner.id),
            {a.owner.device});
        ASSERT_EQ(got.status, 200) << got.body;
        EXPECT_TRUE(nlohmann::json::parse(got.body).at("course").at("data") ==
                    CourseData(a.variant))
            << "the stored course differs from the one acknowledged";
    }
}

// One round of load until the server dies: uploads from fresh players (so
// no quota is reached) and runs on the courses made so far.
struct Round {
    std::vector<Acked> acked;
    std::chrono::milliseconds firstAck{0};  // from the start of the load
};

// The kill comes at a random moment within `window`.
Round LoadUntilKilled(ServerProcess& server, int round, std::mt19937& random,
                      std::atomic<int>& courses, std::chrono::milliseconds window) {
    Round out;
    std::vector<Acked>& acked = out.acked;
    auto start = std::chrono::steady_clock::now();
    std::mutex mutex;
    std::atomic<bool> dead{false};
    std::vector<std::thread> threads;
    for (int u = 0; u < kUploaders; ++u) {
        threads.emplace_back([&, u] {
            std::string who = "r" + std::to_string(round) + "-u" + std::to_string(u);
            Player owner;
            if (!MakePlayer(server.port, who, owner)) return;
            for (int k = 0; k < 15 && !dead; ++k) {
                std::string name = who + "-" + std::to_string(k);
                std::string body = nlohmann::json{
                    {"id", -1},
                    {"name", name},
                    {"data", CourseData(k)},
                    {"ownerId",
                     owner.id}}.dump();
                HttpReply reply = Request(server.port, "POST", "/courses", {owner.device}, body);
                if (reply.status != 200) continue;
                ++courses;
                std::lock_guard lock(mutex);
                if (acked.empty()) {
                    out.firstAck = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - start);
                }
                acked.push_back({owner, name, k});
            }
        });
    }
    for (int r = 0; r < kRunners; ++r) {
        unsigned seed = random();
        threads.emplace_back([&, r, seed] {
            std::mt19937 pick(seed);
            Player runner;
            if (!MakePlayer(server.port, "r" + std::to_string(round) + "-p" + std::to_string(r),
                            runner)) {
                return;
            }
            while (!dead) {
                int32_t course = static_cast<int32_t>(pick() % (courses + 1)) + 1;
                bool like = pick() % 2, dislike = !like && pick() % 3 == 0;
                std::string body = nlohmann::json{{"courseId", course},
                                                  {"playerId", runner.id},
                                                  {"like", like},
                                                  {"dislike", dislike},
                                                  {"report", pick() % 4 == 0},
                                                  {"cleared", pick() % 2 == 0}}
                                       .dump();
                Request(server.port, "POST", "/courses/run", {runner.device}, body);
            }
        });
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(random() % window.count()));
    server.Signal(SIGKILL);
    server.WaitExit(10);
    dead = true;
    for (auto& t : threads) t.join();
    return out;
}

struct Backend {
    const char* name;
    bool postgres;
};

class ServerFaults : public ::testing::TestWithParam<Backend> {
  protected:
    void SetUp() override {
        if (GetParam().postgres) {
            DG_REQUIRE_POSTGRES();
            pg = std::make_unique<PgTestDatabase>();
            database = pg->conninfo();
        } else {
            database = dir.File("courses.db");
        }
    }
    TempDir dir;
    std::unique_ptr<PgTestDatabase> pg;
    std::string database;
};

TEST_P(ServerFaults, KillsLoseNothingAcknowledgedAndLeaveCountsWhole) {
    unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::atomic<int> courses{0};
    std::vector<Acked> all, last;
    // Kills fall anywhere from before the first upload is answered to well
    // after: the window follows how long the first answer took, so a slower
    // build (sanitizers) or a busy machine gets the same spread.
    std::chrono::milliseconds window{80};
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        ServerProcess server(dir, database, kOptions, "round-" + std::to_string(round));
        ASSERT_GT(server.port, 0) << ReadWholeFile(server.errFile);
        ExpectStored(server.port, last);
        if (HasFailure()) return;
        Round done = LoadUntilKilled(server, round, random, courses, window);
        last = done.acked;
        window = last.empty() ? window * 3 / 2 : 3 * done.firstAck;
        window = std::clamp(window, std::chrono::milliseconds(40), std::chrono::milliseconds(3000));
        all.insert(all.end(), last.begin(), last.end());
        EXPECT_EQ(ReadWholeFile(server.errFile).find("without their data"), std::string::npos)
            << ReadWholeFile(server.errFile);
        std::string out;
        ASSERT_EQ(RunServerCommand(dir, {"--database", database, "recount"}, out), 0) << out;
        ASSERT_EQ(out, "0\n") << "counts kept by deltas disagree with the runs";
    }
    // After the last kill, everything acknowledged in any round, and still
    // no course without its data.
    ServerProcess server(dir, database, kOptions, "last");
    ASSERT_GT(server.port, 0) << ReadWholeFile(server.errFile);
    EXPECT_EQ(ReadWholeFile(server.errFile).find("without their data"), std::string::npos)
        << ReadWholeFile(server.errFile);
    EXPECT_GT(all.size(), 0u) << "no upload was ever acknowledged: the kills came too soon";
    ExpectStored(server.port, all);
}

INSTANTIATE_TEST_SUITE_P(Backends, ServerFaults,
                         ::testing::Values(Backend{"Sqlite", false}, Backend{"Postgres", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace dg::testing
