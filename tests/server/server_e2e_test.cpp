// The real server binary on a free port: the exact JSON of every endpoint,
// paging, queries, placeholders, moderation, drain and the command line.
#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "course/course_model.h"
#include "course/entities.h"
#include "course/stream_text.h"
#include "platform/server/crypto.h"
#include "server_database.h"
#include "server_process.h"

namespace dg::testing {
namespace {

// Runs the real server binary as a child process on an empty database and checks its answers over
// HTTP. The fixture writes a moderators file with the hash of this token and starts a server with
// it; its helpers register players by number, upload generated courses and read lists back as ids.
// The two drain tests start servers of their own, because they stop them midway, and others run
// the binary as a one-shot command. Ids are written down as 1, 2, 3 in order of creation, so
// reordering the calls inside a test changes what it must expect.
const char* kModeratorToken = "moderator-secret-token-1";

// A valid course, told apart from others by `variant`.
std::string CourseData(int variant) {
    // The variant picks one ground cell: column variant % WIDTH in row 20, then row 21 once the
    // width is used up. Different variants give different cells and so different data, which
    // matters because a repeated upload adds no course.
    CourseModel course = CourseModel::CreateEmpty();
    (*course.groundLayer->ids)(variant % CourseModel::WIDTH, 20 + variant / CourseModel::WIDTH) =
        Entities::NORMAL_GROUND;
    return ObjectToString(course);
}

// Device(1) names device-1001. Player() builds the same id for its query string, so the two
// formulas must stay in step for a request to come from the player it names.
std::string Device(int n) {
    return "X-Device-Id: device-" + std::to_string(1000 + n);
}
std::string ModeratorAuth() {
    return std::string("Authorization: Bearer ") + kModeratorToken;
}

// gtest builds a new fixture for each test, so ids start from 1 again and no test sees another's
// players or courses.
class ServerE2e : public ::testing::Test {
  protected:
    // CourseData reads Entities::NORMAL_GROUND, so this has to run before the first upload; once
    // for the suite is enough.
    static void SetUpTestSuite() { Entities::Initialize(); }
    void SetUp() override {
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the server starts. It holds the SHA-256 of the token in hex, while requests carry the
        // token itself.
        std::ofstream(dir.File("moderators"))
            << "# name sha256\nalice " << ToHex(Sha256(kModeratorToken)) << "\n";
        // With limits on, bursts such as the 42 uploads of the paging test could be refused. A
        // drain of 0 seconds keeps the stop after a test from waiting.
        server = std::make_unique<ServerProcess>(
            dir, ServerDatabase(dir),
            std::vector<std::string>{"--rate-limits", "off", "--drain-seconds", "0", "--moderators",
                                     dir.File("moderators"), "--public-lists", "all"});
        // A fatal failure in SetUp keeps gtest from running the test body, so the tests use the
        // server without checking its port again.
        ASSERT_GT(server->port, 0) << ReadWholeFile(server->errFile);
    }
    // Registers device n and returns its player id.
    int Player(int n) {
        HttpReply r = server->Get("/players?deviceId=device-" + std::to_string(1000 + n));
        EXPECT_EQ(r.status, 200) << r.body;
        return nlohmann::json::parse(r.body, nullptr, false).value("id", 0);
    }
    // The default id of -1 asks for a new course. The device signs the request and the owner goes
    // in the body, so callers pass a matching pair.
    HttpReply Upload(int device, int owner, int variant, int id = -1,
                     const std::string& name = "Loop") {
        nlohmann::json body = {
            {"id", id}, {"name", name}, {"data", CourseData(variant)}, {"ownerId", owner}};
        return server->Post("/courses", body.dump(), {Device(device)});
    }
    // Returns the ids in the order the server sent them, so a comparison checks the sorting as
    // well as the paging.
    std::vector<int> ListIds(int device, int player, const std::string& query, int offset,
                             int limit) {
        HttpReply r =
            server->Get("/courses?playerId=" + std::to_string(player) + "&query=" + query +
                            "&ownerId=" + std::to_string(player) +
                            "&offset=" + std::to_string(offset) + "&limit=" + std::to_string(limit),
                        {Device(device)});
        EXPECT_EQ(r.status, 200) << r.body;
        std::vector<int> ids;
        auto json = nlohmann::json::parse(r.body, nullptr, false);
        // Indexing a missing "courses" key yields null, which is not an array, so a malformed
        // reply gives an empty list and not an exception.
        if (json.is_object() && json["courses"].is_array())
            for (const auto& row : json["courses"]) ids.push_back(row["course"]["id"].get<int>());
        return ids;
    }

    // Declared before the server so that it is destroyed after it: the process object goes first,
    // then the directory with its files.
    TempDir dir;
    std::unique_ptr<ServerProcess> server;
};

// One story in a fixed order: register, rename, upload, run, fetch, delete. Bodies are compared as
// whole strings, so a change in key order or spacing fails here too.
TEST_F(ServerE2e, EveryEndpointAnswersWithItsExactJson) {
    EXPECT_EQ(server->Get("/queries").body,
              R"({"queryTypes":["Newest","Popular","Best","Hardest","Easiest","Daily"]})");
    EXPECT_EQ(server->Get("/healthz").body, R"({"status":"ok"})");

    HttpReply player = server->Get("/players?deviceId=device-1001");
    EXPECT_EQ(player.status, 200);
    EXPECT_EQ(player.body, R"({"id":1,"deviceId":"device-1001","username":""})");
    EXPECT_EQ(player.headers["content-type"], "application/json; charset=utf-8");
    EXPECT_EQ(player.headers["cache-control"], "no-store");
    // The header form names the same player.
    EXPECT_EQ(server->Get("/players", {Device(1)}).body, player.body);

    // The name goes in with spaces around it and is read back below as "Neo", without them.
    EXPECT_EQ(
        server->Post("/players/username", R"({"playerId":1,"username":"  Neo "})", {Device(1)})
            .body,
        "{}");
    EXPECT_EQ(server->Get("/players?deviceId=device-1001").body,
              R"({"id":1,"deviceId":"device-1001","username":"Neo"})");

    HttpReply upload = Upload(1, 1, 0);
    EXPECT_EQ(upload.status, 200) << upload.body;
    EXPECT_EQ(upload.body, "{}");

    const std::string row =
        R"({"course":{"id":1,"name":"Loop","data":"","ownerId":1},)"
        R"("owner":{"id":1,"deviceId":"","username":"Neo"},)"
        R"("run":{"courseId":1,"playerId":PLAYER,"like":LIKE,"dislike":false,"report":false,"cleared":CLEARED},)"
        R"("runCount":RUNS,"likeCount":RUNS,"dislikeCount":0,"reportCount":0,"clearedCount":RUNS,"verified":false})";
    // Fills in the row for one viewer: like and cleared are the viewer's own, the counts cover all
    // players. RUNS stands for three counts, which agree because the single run sent here both
    // likes and clears.
    auto expect = [&](int viewer, bool mine, int runs) {
        std::string text = row;
        // Replaces until the key is gone, so a value must not contain its own key or the loop
        // would not end. The keys are upper case and cannot match the lower-case field names.
        auto put = [&](const std::string& key, const std::string& value) {
            for (size_t at; (at = text.find(key)) != std::string::npos;)
                text.replace(at, key.size(), value);
        };
        put("PLAYER", std::to_string(viewer));
        put("LIKE", mine ? "true" : "false");
        put("CLEARED", mine ? "true" : "false");
        put("RUNS", std::to_string(runs));
        return text;
    };
    EXPECT_EQ(
        server->Get("/courses?playerId=1&query=Yours&ownerId=1&offset=0&limit=15", {Device(1)})
            .body,
        "{\"courses\":[" + expect(1, false, 0) + "]}");

    // Registered before the run is sent, because the run's body has player id 2 written into it;
    // the check below confirms that number.
    int runner = Player(2);
    EXPECT_EQ(
        server
            ->Post(
                "/courses/run",
                R"({"courseId":1,"playerId":2,"like":true,"dislike":false,"report":false,"cleared":true})",
                {Device(2)})
            .body,
        "{}");
    EXPECT_EQ(runner, 2);
    EXPECT_EQ(
        server->Get("/courses?playerId=2&query=Newest&ownerId=2&offset=0&limit=15", {Device(2)})
            .body,
        "{\"courses\":[" + expect(2, true, 1) + "]}");

    // One course, with its data: the canonical stream, which for a course the
    // game wrote is the stream it sent.
    HttpReply course = server->Get("/course?courseId=1&playerId=2", {Device(2)});
    std::string withData = expect(2, true, 1);
    // The 9 characters replaced are "data":"" with its quotes: 6 for the key, 1 for the colon, 2
    // for the empty value.
    withData.replace(withData.find("\"data\":\"\""), 9, "\"data\":\"" + CourseData(0) + "\"");
    EXPECT_EQ(course.body, withData);
    EXPECT_EQ(server->Get("/course?courseId=9&playerId=2", {Device(2)}).status, 404);

    EXPECT_EQ(server->Post("/course/unreportable", R"({"courseId":1})", {ModeratorAuth()}).body,
              "{}");
    EXPECT_EQ(server->Post("/course/delete", R"({"courseId":1})", {Device(1)}).body, "{}");
    // The owner's delete is visible at once, even to the owner.
    EXPECT_EQ(server->Get("/course?courseId=1&playerId=1", {Device(1)}).status, 404);
    EXPECT_EQ(server->Post("/player/delete", R"({"playerId":2})", {ModeratorAuth()}).body, "{}");
    // A deleted player's device is refused with 403; it is not registered afresh under a new id.
    EXPECT_EQ(server->Get("/players?deviceId=device-1002").status, 403);
}

// Limit is an end index when it lies above offset, and a row count otherwise. The cases cover both
// readings and the edges between them.
TEST_F(ServerE2e, ListsPageByEndIndex) {
    std::vector<int> ids;  // oldest first
    for (int p = 1; p <= 3; ++p) {
        int player = Player(p);
        for (int i = 0; i < 14; ++i) {
            // Variants run 100 to 113, 200 to 213 and 300 to 313, so none repeats. 14 courses per
            // player stay below the limit of 15, which is why it takes three players to make 42.
            ASSERT_EQ(Upload(p, player, p * 100 + i).status, 200);
            ids.push_back(static_cast<int>(ids.size()) + 1);
        }
    }
    std::vector<int> newest(ids.rbegin(), ids.rend());  // 42 courses
    // Both ends are clamped to the list, as the server is expected to do: slice(30, 15) holds the
    // 12 rows from 30 to 41.
    auto slice = [&](size_t from, size_t count) {
        return std::vector<int>(newest.begin() + std::min(from, newest.size()),
                                newest.begin() + std::min(from + count, newest.size()));
    };
    struct Case {
        int offset, limit;
        std::vector<int> expected;
    };
    // For {15, 30} the rows are 15 to 29, while {20, 5} gives the five from 20 to 24. An equal
    // pair, {10, 10}, counts as ten rows from 10. A negative offset starts at 0, so {-5, 10} gives
    // rows 0 to 9.
    const Case cases[] = {
        {0, 15, slice(0, 15)},  {15, 30, slice(15, 15)}, {30, 45, slice(30, 15)},
        {0, 5, slice(0, 5)},    {20, 5, slice(20, 5)},  // limit below offset: a count
        {0, 100, slice(0, 42)}, {10, 10, slice(10, 10)}, {45, 60, {}},
        {1001, 1016, {}},       {-5, 10, slice(0, 10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("offset " + std::to_string(c.offset) + " limit " + std::to_string(c.limit));
        EXPECT_EQ(ListIds(1, 1, "Newest", c.offset, c.limit), c.expected);
    }
    EXPECT_EQ(ListIds(1, 1, "Yours", 0, 15).size(), 14u);
    EXPECT_TRUE(ListIds(1, 1, "Hardest", 0, 15).empty());  // no course has 10 runs
    // ListIds also expects status 200, so an unknown query must come back as an empty list and not
    // as an error.
    EXPECT_TRUE(ListIds(1, 1, "Unknown", 0, 15).empty());
    EXPECT_TRUE(ListIds(1, 1, "Reported", 0, 15).empty());
    // 50 rows at most, even for a moderator.
    HttpReply page = server->Get("/courses?playerId=0&query=Newest&ownerId=0&offset=0&limit=500",
                                 {ModeratorAuth()});
    EXPECT_EQ(nlohmann::json::parse(page.body)["courses"].size(), 42u);
    // A full page stays small on the wire.
    HttpReply full =
        server->Get("/courses?playerId=1&query=Newest&ownerId=1&offset=0&limit=15", {Device(1)});
    // Rows in a list carry an empty data field; sending course data in them would be the quickest
    // way past this bound.
    EXPECT_LE(full.body.size(), 10u * 1024);
}

TEST_F(ServerE2e, PlaceholdersAndNames) {
    int owner = Player(1);
    struct Case {
        std::string sent, stored;
    };
    // An empty or blank name becomes the placeholder, letters outside ASCII stay, the characters
    // <, > and / are dropped, and 40 letters are cut to 32.
    const Case cases[] = {
        {"", "Untitled"},
        {"  \t ", "Untitled"},
        {"Über Straße", "Über Straße"},
        {"<b>bold</b>", "bboldb"},
        {std::string(40, 'x'), std::string(32, 'x')},
    };
    int variant = 0;
    for (const Case& c : cases) {
        // A new variant each time makes a new course, so with limit=1 the single row returned is
        // the newest, the one just sent.
        ASSERT_EQ(Upload(1, owner, variant++, -1, c.sent).status, 200);
        // "Yours" is never cached: the upload shows at once.
        auto rows = nlohmann::json::parse(
            server->Get("/courses?playerId=1&query=Yours&ownerId=1&offset=0&limit=1", {Device(1)})
                .body)["courses"];
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0]["course"]["name"], c.stored) << c.sent;
        EXPECT_EQ(rows[0]["course"]["data"], "");
        EXPECT_EQ(rows[0]["owner"]["deviceId"], "");
        EXPECT_EQ(rows[0]["run"]["like"], false);
    }
    // A repeated upload is a no-op; a 16th course is refused with a message.
    ASSERT_EQ(Upload(1, owner, 0).status, 200);
    // Five courses exist here, so variants 5 to 14 fill the quota of 15. Had the repeat above
    // added a row, although it came under another name, the last of these would be refused.
    for (int i = variant; i < 15; ++i) ASSERT_EQ(Upload(1, owner, i).status, 200);
    HttpReply full = Upload(1, owner, 99);
    EXPECT_EQ(full.status, 409);
    auto refusal = nlohmann::json::parse(full.body);
    EXPECT_EQ(refusal["error"], "course_limit");
    EXPECT_FALSE(refusal["message"].get<std::string>().empty());
    EXPECT_EQ(ListIds(1, owner, "Yours", 0, 15).size(), 15u);
}

TEST_F(ServerE2e, DrainsOnSigterm) {
    TempDir own;
    // Needs its own server: the fixture's drains for 0 seconds, which leaves no time to look at it
    // while draining.
    ServerProcess draining(own, own.File("d.db"), {"--drain-seconds", "2", "--rate-limits", "off"});
    ASSERT_GT(draining.port, 0);
    EXPECT_EQ(draining.Get("/healthz").status, 200);
    draining.Signal(SIGTERM);
    // Long enough for the signal to be handled, and well inside the 2 seconds of drain, so the
    // requests below meet a server that is still draining.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    HttpReply health = draining.Get("/healthz");
    EXPECT_EQ(health.status, 503);
    EXPECT_EQ(nlohmann::json::parse(health.body, nullptr, false).value("error", ""), "draining");
    EXPECT_EQ(draining.Get("/queries").status, 200);  // the rest still served while draining
    EXPECT_EQ(draining.WaitExit(10), 0);
}

TEST_F(ServerE2e, ARequestInFlightAtStopIsAnswered) {
    TempDir own;
    ServerProcess draining(own, own.File("d.db"), {"--drain-seconds", "1", "--rate-limits", "off"});
    ASSERT_GT(draining.port, 0);
    ASSERT_EQ(draining.Get("/players?deviceId=slow-device-1").status, 200);
    // A raw socket, because the request has to be cut in two with the stop falling between the
    // halves.
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(draining.port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // If no answer comes, recv fails after 10 seconds and the read loop ends, so the test fails
    // instead of hanging.
    timeval timeout{10, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    const std::string body = R"({"courseId":5,"playerId":1,"like":true})";
    // Content-Length announces the whole body but just its first ten bytes, {"courseId, are sent,
    // so the server must wait for the rest. Connection: close makes the end of the reply visible
    // as end of stream.
    std::string head =
        "POST /courses/run HTTP/1.1\r\nHost: x\r\nX-Device-Id: slow-device-1\r\n"
        "Connection: close\r\nContent-Length: " +
        std::to_string(body.size()) + "\r\n\r\n" + body.substr(0, 10);
    send(fd, head.data(), head.size(), MSG_NOSIGNAL);
    // The rest of the body comes after the drain has stopped the server.
    draining.Signal(SIGTERM);
    // Longer than the 1 second of drain, so the rest of the body arrives after it has run out.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    // MSG_NOSIGNAL turns a connection already closed by the server into an error return; a SIGPIPE
    // would kill the whole test program.
    send(fd, body.data() + 10, body.size() - 10, MSG_NOSIGNAL);
    std::string reply;
    char buffer[4096];
    for (ssize_t n; (n = recv(fd, buffer, sizeof buffer, 0)) > 0;) reply.append(buffer, n);
    close(fd);
    EXPECT_EQ(reply.substr(0, 15), "HTTP/1.1 200 OK") << reply;
    EXPECT_EQ(reply.substr(reply.size() - 2), "{}");
    EXPECT_EQ(draining.WaitExit(10), 0);
}

TEST_F(ServerE2e, CommandLine) {
    std::string out;
    EXPECT_EQ(RunServerCommand(dir, {"--help"}, out), 0);
    for (const char* option : {"--port", "--database", "--moderators", "--log-format"})
        EXPECT_NE(out.find(option), std::string::npos) << option;
    // Bad arguments exit with 2 (ports end at 65535); the refusals at start further down exit with
    // 1.
    EXPECT_EQ(RunServerCommand(dir, {"--port", "70000"}, out), 2);
    EXPECT_EQ(RunServerCommand(dir, {"--log-format", "xml"}, out), 2);
    // One server per SQLite file: a second is refused while the first runs.
    EXPECT_EQ(RunServerCommand(dir, {"--database", dir.File("courses.db"), "--port", "0"}, out), 1);
    EXPECT_NE(out.find("another server"), std::string::npos) << out;
    // A moderator file that is not name and hash is refused without echoing it.
    std::ofstream(dir.File("bad-moderators")) << "alice plain-secret-token\n";
    EXPECT_EQ(
        RunServerCommand(
            dir, {"--moderators", dir.File("bad-moderators"), "--database", dir.File("other.db")},
            out),
        1);
    EXPECT_EQ(out.find("plain-secret-token"), std::string::npos) << out;
    // A moderator file that others may write is named in a warning.
    std::filesystem::permissions(dir.File("moderators"), std::filesystem::perms::others_write,
                                 std::filesystem::perm_options::add);
    // The loose permissions bring a warning, not a refusal, so the command still exits with 0.
    // Using recount makes it end by itself, and other.db keeps it away from the running server's
    // database.
    EXPECT_EQ(RunServerCommand(dir,
                               {"--moderators", dir.File("moderators"), "--database",
                                dir.File("other.db"), "recount"},
                               out),
              0);
    EXPECT_NE(out.find("others may write"), std::string::npos) << out;
}

TEST_F(ServerE2e, RecountFindsNothingToChangeAfterRuns) {
    int owner = Player(1);
    ASSERT_EQ(Upload(1, owner, 0).status, 200);
    // Players 2 to 5 give four runs with two likes (2, 4), two dislikes (3, 5), one report (3) and
    // two clears (4, 5), so no count is left at zero.
    for (int p = 2; p < 6; ++p) {
        int player = Player(p);
        nlohmann::json run = {{"courseId", 1},         {"playerId", player}, {"like", p % 2 == 0},
                              {"dislike", p % 2 == 1}, {"report", p == 3},   {"cleared", p > 3}};
        ASSERT_EQ(server->Post("/courses/run", run.dump(), {Device(p)}).status, 200);
    }
    server.reset();  // the file is free again
    std::string out;
    // ServerDatabase returns the same database for the same directory, so recount reads what the
    // stopped server wrote.
    EXPECT_EQ(RunServerCommand(dir, {"--database", ServerDatabase(dir), "recount"}, out), 0);
    EXPECT_EQ(out, "0\n");
}

}  // namespace
}  // namespace dg::testing
