// driftgrid-server on PostgreSQL as it runs for real: instances that share
// one database, and a database that goes away and comes back.
#include <chrono>
#include <fstream>
#include <memory>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "course/base64.h"
#include "course/course_model.h"
#include "course/course_stream.h"
#include "platform/server/crypto.h"
#include "server/pg_test_database.h"
#include "server/server_process.h"
#include "support/temp_dir.h"

namespace dg::testing {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

// Runs one or more real servers against a single PostgreSQL database made for the test, and checks
// what they share and how they take its loss. Start() launches another instance on that database,
// so what is written through one port can be read through another. DatabaseReachable() cuts the
// database off from outside while a server keeps running. The tests hold their servers as locals,
// so these are destroyed before the fixture lets go of the database and the directory.
class ServerOnPostgres : public ::testing::Test {
  protected:
    void SetUp() override {
        // Checked first, because PgTestDatabase needs a PostgreSQL cluster to create its database
        // in.
        DG_REQUIRE_POSTGRES();
        db = std::make_unique<PgTestDatabase>();
    }
    // Extra options follow the common ones. The running number gives the instances of one test
    // different names (server-1, server-2), since they share a directory. A function that returns
    // a value cannot use ASSERT, so a failed start is recorded here and callers check the port
    // before going on.
    std::unique_ptr<ServerProcess> Start(std::vector<std::string> extra = {}) {
        std::vector<std::string> options = {"--rate-limits", "off", "--public-lists", "all"};
        options.insert(options.end(), extra.begin(), extra.end());
        auto server = std::make_unique<ServerProcess>(dir, db->conninfo(), options,
                                                      "server-" + std::to_string(++started));
        EXPECT_GT(server->port, 0) << ReadWholeFile(server->errFile);
        return server;
    }
    // Registers the device on first sight and returns its player id, or 0 if the request failed,
    // so that an error body is never searched for an id.
    static int32_t Player(int port, const std::string& device) {
        HttpReply reply =
            Request(port, "GET", "/players?deviceId=" + device, {"X-Device-Id: " + device});
        EXPECT_EQ(reply.status, 200) << reply.body;
        return reply.status == 200 ? json::parse(reply.body).at("id").get<int32_t>() : 0;
    }
    // Switches connections to the test's database off (cutting those open)
    // or on again: to the server, as if the database went down and back up.
    void DatabaseReachable(bool reachable) {
        // Connects with the admin conninfo and not the test database's own, so this session is
        // neither locked out nor ended by the statements below.
        auto admin = OpenPostgres(PgAdminConninfo());
        admin->Exec("ALTER DATABASE " + db->name() + " ALLOW_CONNECTIONS " +
                    (reachable ? "true" : "false"));
        // ALLOW_CONNECTIONS false stops new sessions but leaves open ones alone, so those are
        // ended as well. The order matters: ended first, the server's pool could reconnect before
        // the ban on connections took hold.
        if (!reachable) {
            admin
                ->Prepare(
                    "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = ?")
                .BindText(0, db->name())
                .Run();
        }
    }

    TempDir dir;
    std::unique_ptr<PgTestDatabase> db;
    int started = 0;
};

TEST_F(ServerOnPostgres, ACourseWrittenThroughOneInstanceIsReadThroughAnother) {
    auto a = Start(), b = Start();
    ASSERT_TRUE(a->port > 0 && b->port > 0);
    int32_t owner = Player(a->port, "owner-device-1");
    // Asked through the other instance, the same device must get the id it already has, so
    // registration goes by the database and not by one server's memory.
    EXPECT_EQ(Player(b->port, "owner-device-1"), owner) << "one device, one player";
    int32_t rider = Player(b->port, "rider-device-1");

    CourseModel course = CourseModel::CreateEmpty();
    std::string data = Base64Encode(WriteCourseStream(course));
    HttpReply upload =
        Request(a->port, "POST", "/courses", {"X-Device-Id: owner-device-1"},
                json{{"id", -1}, {"name", "Shared"}, {"data", data}, {"ownerId", owner}}.dump());
    ASSERT_EQ(upload.status, 200) << upload.body;

    std::string newest = "/courses?playerId=" + std::to_string(rider) +
                         "&query=Newest&ownerId=" + std::to_string(rider) + "&offset=0&limit=15";
    // First list request to this instance, so no page cached before the upload can answer it.
    HttpReply list = Request(b->port, "GET", newest, {"X-Device-Id: rider-device-1"});
    ASSERT_EQ(list.status, 200) << list.body;
    json rows = json::parse(list.body).at("courses");
    ASSERT_EQ(rows.size(), 1u) << list.body;
    int32_t id = rows[0].at("course").at("id").get<int32_t>();
    EXPECT_EQ(rows[0].at("course").at("name"), "Shared");
    EXPECT_EQ(rows[0].at("owner").at("id"), owner);

    HttpReply run = Request(b->port, "POST", "/courses/run", {"X-Device-Id: rider-device-1"},
                            json{{"courseId", id},
                                 {"playerId", rider},
                                 {"like", true},
                                 {"dislike", false},
                                 {"report", false},
                                 {"cleared", true}}
                                .dump());
    ASSERT_EQ(run.status, 200) << run.body;

    // Back through the first instance: the bytes as sent, and the run counted.
    HttpReply got =
        Request(a->port, "GET",
                "/course?courseId=" + std::to_string(id) + "&playerId=" + std::to_string(owner),
                {"X-Device-Id: owner-device-1"});
    ASSERT_EQ(got.status, 200) << got.body;
    json fetched = json::parse(got.body);
    // Compared inside EXPECT_TRUE, so a mismatch does not print two long encoded courses.
    EXPECT_TRUE(fetched.at("course").at("data") == data);
    EXPECT_EQ(fetched.at("runCount"), 1);
    EXPECT_EQ(fetched.at("likeCount"), 1);
    EXPECT_EQ(fetched.at("clearedCount"), 1);
}

// Each instance keeps a minute's cache of who a device is: a ban made
// through one must still stop writes through another at once.
TEST_F(ServerOnPostgres, ABanThroughOneInstanceStopsWritesThroughAnother) {
    const char* token = "moderator-token-for-bans";
    std::ofstream(dir.File("moderators")) << "carol " << ToHex(Sha256(token)) << "\n";
    // A alone knows the moderator; B has to learn of the ban without being told by a moderator
    // request of its own.
    auto a = Start({"--moderators", dir.File("moderators")}), b = Start();
    ASSERT_TRUE(a->port > 0 && b->port > 0);
    const std::string device = "X-Device-Id: banned-device-1";
    int32_t player = Player(b->port, "banned-device-1");
    int32_t watcher = Player(b->port, "watcher-device-1");
    CourseModel course = CourseModel::CreateEmpty();
    auto upload = [&](int variant) {
        // A new duration (30, then 31) makes the second upload a different course. A repeat of the
        // first could be answered as a no-op and would not show whether new writes are stopped.
        course.duration = 30 + variant;
        return Request(b->port, "POST", "/courses", {device},
                       json{{"id", -1},
                            {"name", "Mine " + std::to_string(variant)},
                            {"data", Base64Encode(WriteCourseStream(course))},
                            {"ownerId", player}}
                           .dump());
    };
    // B has seen the player in good standing, and caches them so.
    ASSERT_EQ(upload(0).status, 200);
    // Lists are read as a second player, because the banned one would be refused and could not
    // show whether the courses are gone.
    std::string newest = "/courses?playerId=" + std::to_string(watcher) +
                         "&query=Newest&ownerId=" + std::to_string(watcher) + "&offset=0&limit=15";
    HttpReply before = Request(b->port, "GET", newest, {"X-Device-Id: watcher-device-1"});
    ASSERT_EQ(json::parse(before.body).at("courses").size(), 1u) << before.body;
    int32_t first = json::parse(before.body).at("courses")[0].at("course").at("id").get<int32_t>();

    HttpReply ban =
        Request(a->port, "POST", "/player/delete", {std::string("Authorization: Bearer ") + token},
                json{{"playerId", player}}.dump());
    ASSERT_EQ(ban.status, 200) << ban.body;

    // Sent right after the ban with no wait, while B's cached entry for the device is still fresh:
    // the write itself must notice the ban.
    HttpReply late = upload(1);
    EXPECT_EQ(late.status, 403) << late.body;
    EXPECT_EQ(json::parse(late.body, nullptr, false).value("error", ""), "banned");
    // Runs are a separate write path and must be refused too. The course id was read before the
    // ban, as the lists no longer show it afterwards.
    HttpReply run = Request(b->port, "POST", "/courses/run", {device},
                            json{{"courseId", first},
                                 {"playerId", player},
                                 {"like", true},
                                 {"dislike", false},
                                 {"report", false},
                                 {"cleared", true}}
                                .dump());
    EXPECT_EQ(run.status, 403) << run.body;
    // Newest is empty through either instance, once its page cache (a
    // second) has passed.
    std::this_thread::sleep_for(1100ms);
    // The ban takes the player's courses out of the lists along with the player, so the one course
    // seen before is gone.
    for (ServerProcess* server : {a.get(), b.get()}) {
        HttpReply after = Request(server->port, "GET", newest, {"X-Device-Id: watcher-device-1"});
        ASSERT_EQ(after.status, 200) << after.body;
        EXPECT_EQ(json::parse(after.body).at("courses").size(), 0u) << after.body;
    }
}

TEST_F(ServerOnPostgres, AnswersUnavailableWhileTheDatabaseIsAwayAndRecovers) {
    auto server = Start();
    ASSERT_GT(server->port, 0);
    ASSERT_EQ(Request(server->port, "GET", "/healthz").status, 200);
    int32_t player = Player(server->port, "steady-device-1");

    // The server has already answered from this database, so the failure hits a working instance
    // and not one that is starting up.
    DatabaseReachable(false);
    std::string page =
        "/courses?playerId=" + std::to_string(player) + "&query=Newest&ownerId=0&offset=0&limit=15";
    // The health check and an ordinary list must both report 503 while the process stays up,
    // because the same process has to recover below.
    for (const char* target : {"/healthz", page.c_str()}) {
        HttpReply down = Request(server->port, "GET", target, {"X-Device-Id: steady-device-1"});
        EXPECT_EQ(down.status, 503) << target << ": " << down.body;
    }

    DatabaseReachable(true);
    // The pool tries again on its own pace (at most 5 s apart); a generous
    // bound only keeps a broken reconnect from hanging the test.
    auto deadline = std::chrono::steady_clock::now() + 30s;
    int status = 0;
    // Polls every 100 ms and keeps the last status, so the test goes on as soon as the server is
    // back and a timeout shows what it was still answering.
    while (std::chrono::steady_clock::now() < deadline) {
        status = Request(server->port, "GET", page, {"X-Device-Id: steady-device-1"}).status;
        if (status == 200) break;
        std::this_thread::sleep_for(100ms);
    }
    EXPECT_EQ(status, 200) << "the server never reconnected";
    EXPECT_EQ(Request(server->port, "GET", "/healthz").status, 200);
}

TEST_F(ServerOnPostgres, AWrongDatabaseIsToldAtStartWithoutItsPassword) {
    std::string out;
    // The options are appended to the admin conninfo, so the cluster is a real one and the
    // database name is what makes the connection fail.
    std::string conninfo =
        std::string(PgAdminConninfo()) + " dbname=no_such_database password=hunter2-secret";
    // recount ends by itself, so the exit code can be checked. The message must name the database,
    // which helps to find the mistake, but must not repeat the password from the same string.
    EXPECT_NE(RunServerCommand(dir, {"--database", conninfo, "recount"}, out), 0);
    EXPECT_NE(out.find("no_such_database"), std::string::npos) << out;
    EXPECT_EQ(out.find("hunter2-secret"), std::string::npos) << out;
}

}  // namespace
}  // namespace dg::testing
