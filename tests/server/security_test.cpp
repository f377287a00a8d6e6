// Requests from players who try what they may not: each is refused with its
// status and code, and none changes what is stored or shows a device id.
#include <nlohmann/json.hpp>

#include "course/course_model.h"
#include "course/entities.h"
#include "course/stream_text.h"
#include "platform/server/crypto.h"
#include "server_database.h"
#include "server_process.h"

namespace dg::testing {
namespace {

const char* kToken = "moderator-secret-token-2";
// Whole header lines, ready for a request. SetUp registers the two devices in this order, so the
// owner is player 1 and the other is player 2, the ids used throughout the tests.
const std::string kOwner = "X-Device-Id: owner-device-0001";
const std::string kAttacker = "X-Device-Id: attacker-device-0002";

// A course whose bytes depend on `variant`: the start goes to column variant % width of row 1, so
// variant 7 on a width of 10 uses column 7. The modulo keeps a non-negative variant inside the
// grid, and the height must be at least 2 for row 1 to exist.
std::string CourseData(int variant, int width = CourseModel::WIDTH,
                       int height = CourseModel::HEIGHT) {
    CourseModel course(width, height);
    (*course.groundLayer->ids)(variant % width, 1) = Entities::START;
    course.duration = 45;
    return ObjectToString(course);
}

// Body of POST /courses: id -1 asks for a new course, another id for replacing that one. `owner`
// is merely a claim, which the server compares with the player of the device header.
std::string Upload(int id, int owner, const std::string& data) {
    return nlohmann::json{{"id", id}, {"name", "Mine"}, {"data", data}, {"ownerId", owner}}.dump();
}

// Each test runs against its own server and database, holding two players and course 1, owned by
// player 1. The moderators file must exist before the server starts, and the owner must be
// registered before the upload that names them.
class Security : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { Entities::Initialize(); }
    void SetUp() override {
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before the server starts. The line holds a name and the SHA-256 of the token in
        // hex, not the token itself.
        std::ofstream(dir.File("moderators")) << "bob " << ToHex(Sha256(kToken)) << "\n";
        server = std::make_unique<ServerProcess>(
            dir, ServerDatabase(dir),
            std::vector<std::string>{"--rate-limits", "off", "--drain-seconds", "0", "--moderators",
                                     dir.File("moderators")});
        ASSERT_GT(server->port, 0) << ReadWholeFile(server->errFile);
        ASSERT_EQ(server->Get("/players?deviceId=owner-device-0001").status, 200);
        ASSERT_EQ(server->Get("/players?deviceId=attacker-device-0002").status, 200);
        ASSERT_EQ(
            server->Post("/players/username", R"({"playerId":1,"username":"Owner"})", {kOwner})
                .status,
            200);
        original = CourseData(3);
        ASSERT_EQ(server->Post("/courses", Upload(-1, 1, original), {kOwner}).status, 200);
    }
    // What the database holds, as the owner sees it.
    std::string Snapshot() {
        // Three replies joined by '|': course 1 as its owner sees it, the courses of player 2, and
        // the owner's player record. An edited course or an upload accepted for player 2 changes
        // the string. The player record has to stay last: it may name the owner's device, and the
        // device id test cuts it off at the last '|'.
        return server->Get("/course?courseId=1&playerId=1", {kOwner}).body + "|" +
               server
                   ->Get("/courses?playerId=2&query=Yours&ownerId=2&offset=0&limit=15", {kAttacker})
                   .body +
               "|" + server->Get("/players?deviceId=owner-device-0001").body;
    }

    TempDir dir;
    std::unique_ptr<ServerProcess> server;
    std::string original;
};

struct Attack {
    const char* name;
    const char* method;
    std::string path;
    std::vector<std::string> headers;
    std::string body;
    int status;
    const char* error;
};

TEST_F(Security, RefusalsLeaveTheDatabaseUnchanged) {
    const std::string wrongToken = "Authorization: Bearer not-the-token";
    // A well-formed run, so that in the two cases that use it the device header alone is at fault.
    const std::string run = R"({"courseId":1,"playerId":2,"like":true,"dislike":false})";
    // Some cases sit close to a limit. 4294967297 is 2^32 + 1, which would turn into 1, the id of
    // an existing course, if it were cut to 32 bits. The 700000 letters stay below 1 MiB
    // (1048576), so the course data is what gets refused, with 400; 1100000 letters exceed it and
    // give 413. The run of 513 * 1024 = 525312 characters exceeds 512 KiB (524288).
    const std::vector<Attack> attacks = {
        {"forged ownerId",
         "POST",
         "/courses",
         {kAttacker},
         Upload(-1, 1, CourseData(4)),
         403,
         "not_your_player"},
        {"replace by a non-owner",
         "POST",
         "/courses",
         {kAttacker},
         Upload(1, 2, CourseData(5)),
         403,
         "not_owner"},
        {"delete by a non-owner",
         "POST",
         "/course/delete",
         {kAttacker},
         R"({"courseId":1})",
         403,
         "not_owner"},
        {"forged playerId in a run",
         "POST",
         "/courses/run",
         {kAttacker},
         R"({"courseId":1,"playerId":1,"like":true})",
         403,
         "not_your_player"},
        {"renaming another player",
         "POST",
         "/players/username",
         {kAttacker},
         R"({"playerId":1,"username":"Hacked"})",
         403,
         "not_your_player"},
        {"ban without a token",
         "POST",
         "/player/delete",
         {kAttacker},
         R"({"playerId":1})",
         403,
         "moderator_only"},
        {"ban with a wrong token",
         "POST",
         "/player/delete",
         {wrongToken},
         R"({"playerId":1})",
         403,
         "moderator_token"},
        {"unreportable without a token",
         "POST",
         "/course/unreportable",
         {kAttacker},
         R"({"courseId":1})",
         403,
         "moderator_only"},
        {"unreportable with a wrong token",
         "POST",
         "/course/unreportable",
         {kAttacker, wrongToken},
         R"({"courseId":1})",
         403,
         "moderator_token"},
        {"a token without Bearer",
         "POST",
         "/player/delete",
         {std::string("Authorization: ") + kToken},
         R"({"playerId":1})",
         403,
         "moderator_token"},
        {"no device id", "POST", "/courses/run", {}, run, 401, "no_device"},
        {"an unknown device",
         "POST",
         "/courses/run",
         {"X-Device-Id: never-seen-device"},
         run,
         401,
         "unknown_device"},
        {"fetching as another player",
         "GET",
         "/course?courseId=1&playerId=1",
         {kAttacker},
         "",
         403,
         "not_your_player"},
        {"listing as another player",
         "GET",
         "/courses?playerId=1&query=Yours&ownerId=1&offset=0&limit=15",
         {kAttacker},
         "",
         403,
         "not_your_player"},
        {"a short device id", "GET", "/players?deviceId=short", {}, "", 400, "device_id_invalid"},
        {"SQL in a device id",
         "GET",
         "/players?deviceId=x'%20OR%201=1--",
         {},
         "",
         400,
         "device_id_invalid"},
        {"JSON that is not JSON", "POST", "/courses/run", {kAttacker}, "{", 400, "bad_request"},
        {"a string for a number",
         "POST",
         "/courses/run",
         {kAttacker},
         R"({"courseId":"1","playerId":2})",
         400,
         "bad_request"},
        {"a number past 32 bits",
         "POST",
         "/courses/run",
         {kAttacker},
         R"({"courseId":4294967297,"playerId":2})",
         400,
         "bad_request"},
        {"like and dislike at once",
         "POST",
         "/courses/run",
         {kAttacker},
         R"({"courseId":1,"playerId":2,"like":true,"dislike":true})",
         400,
         "bad_request"},
        {"course data that is not base64",
         "POST",
         "/courses",
         {kAttacker},
         Upload(-1, 2, "!!not base64!!"),
         400,
         "course_invalid"},
        {"a truncated course",
         "POST",
         "/courses",
         {kAttacker},
         Upload(-1, 2, CourseData(6).substr(0, 4000)),
         400,
         "course_invalid"},
        {"a course of the wrong size",
         "POST",
         "/courses",
         {kAttacker},
         Upload(-1, 2, CourseData(7, 10, 10)),
         400,
         "course_invalid"},
        {"base64 of garbage",
         "POST",
         "/courses",
         {kAttacker},
         Upload(-1, 2, "AAEAAAD/////AQAAAAAAAAAMAgAAAA=="),
         400,
         "course_invalid"},
        {"course data past its limit",
         "POST",
         "/courses",
         {kAttacker},
         Upload(-1, 2, std::string(700000, 'A')),
         400,
         "course_invalid"},
        {"an upload past 1 MiB",
         "POST",
         "/courses",
         {kAttacker},
         Upload(-1, 2, std::string(1100000, 'A')),
         413,
         "too_large"},
        {"a run past 512 KiB",
         "POST",
         "/courses/run",
         {kAttacker},
         R"({"courseId":1,"playerId":2,"run":")" + std::string(513 * 1024, 'x') + "\"}",
         413,
         "too_large"},
    };
    const std::string before = Snapshot();
    for (const Attack& a : attacks) {
        SCOPED_TRACE(a.name);
        HttpReply reply = Request(server->port, a.method, a.path, a.headers, a.body);
        EXPECT_EQ(reply.status, a.status) << reply.body;
        auto json = nlohmann::json::parse(reply.body, nullptr, false);
        ASSERT_TRUE(json.is_object()) << reply.body;
        EXPECT_EQ(json.value("error", ""), a.error);
        EXPECT_FALSE(json.value("message", "").empty());
        // Compared after each case, not once at the end, so the trace names the request that first
        // changed something.
        EXPECT_EQ(Snapshot(), before);
    }
    // The stored course is still the owner's upload, byte for byte.
    auto course =
        nlohmann::json::parse(server->Get("/course?courseId=1&playerId=1", {kOwner}).body);
    EXPECT_EQ(course["course"]["data"], original);
}

TEST_F(Security, AGibibyteContentLengthIsRefusedUnread) {
    // A client that waits for "100 Continue" sends nothing more, and the
    // connection could carry its next request: it closes it itself here.
    for (const char* expect : {"", "Expect: 100-continue\r\nConnection: close\r\n"}) {
        // The 1073741824 bytes announced below are 1 GiB, far past the 1 MiB limit of an upload,
        // so the headers are enough to refuse it. In the first round `expect` is empty and adds no
        // header lines.
        SCOPED_TRACE(expect);
        // Headers only: the answer comes without a byte of the body sent.
        HttpReply reply = SendRaw(server->port,
                                  "POST /courses HTTP/1.1\r\nHost: x\r\n" + kAttacker +
                                      "\r\nContent-Type: application/json\r\n" + expect +
                                      "Content-Length: 1073741824\r\n\r\n",
                                  3);
        EXPECT_EQ(reply.status, 413);
        // Not left waiting for a body that will never be read.
        EXPECT_TRUE(reply.closedByServer);
        EXPECT_EQ(nlohmann::json::parse(reply.body, nullptr, false).value("error", ""),
                  "too_large");
    }
    // A GET that announces a body is held to the same limits.
    HttpReply get = SendRaw(server->port,
                            "GET /courses?playerId=2&query=Newest HTTP/1.1\r\nHost: x\r\n" +
                                kAttacker + "\r\nContent-Length: 1073741824\r\n\r\n",
                            3);
    EXPECT_EQ(get.status, 413);
    EXPECT_TRUE(get.closedByServer);
    HttpReply chunked =
        SendRaw(server->port, "POST /courses/run HTTP/1.1\r\nHost: x\r\n" + kAttacker +
                                  "\r\nTransfer-Encoding: chunked\r\n\r\n");
    // A chunked request announces no length to compare with a limit, so it gets 411, Length
    // Required. No chunk is sent at all: the headers decide.
    EXPECT_EQ(chunked.status, 411);
}

TEST_F(Security, ModeratorsActWithTheirTokenAndAreLogged) {
    const std::string auth = std::string("Authorization: Bearer ") + kToken;
    // The moderation tool fetches as player 0, with or without a device of its own.
    EXPECT_EQ(server->Get("/course?courseId=1&playerId=0", {auth}).status, 200);
    EXPECT_EQ(server->Get("/course?courseId=1&playerId=0", {auth, "X-Device-Id: moderator-tool-1"})
                  .status,
              200);
    EXPECT_EQ(
        server->Get("/courses?playerId=0&query=Reported&ownerId=0&offset=0&limit=15", {auth}).body,
        R"({"courses":[]})");
    EXPECT_EQ(server->Post("/course/unreportable", R"({"courseId":1})", {auth}).status, 200);
    EXPECT_EQ(server->Post("/course/delete", R"({"courseId":1})", {auth}).status, 200);
    EXPECT_EQ(server->Post("/player/delete", R"({"playerId":2})", {auth}).status, 200);
    // Course 1 is gone by now, but the answer is about the player: 403, not 404.
    EXPECT_EQ(server->Post("/courses/run", R"({"courseId":1,"playerId":2})", {kAttacker}).status,
              403);  // banned
    EXPECT_EQ(server->Post("/player/delete", R"({"playerId":99})", {auth}).status, 404);
}

TEST_F(Security, NoDeviceIdInAnyReplyOrLogLine) {
    // The checks below go by position: 0 is the snapshot, whose last part may name the owner's
    // device, and 4 is the /players reply, which may name the device that asked. A new reply
    // belongs at the end of the list, or these two positions must be changed along with it.
    std::vector<std::string> bodies;
    bodies.push_back(Snapshot());
    bodies.push_back(
        server->Get("/courses?playerId=2&query=Newest&ownerId=2&offset=0&limit=15", {kAttacker})
            .body);
    bodies.push_back(server->Get("/course?courseId=1&playerId=2", {kAttacker}).body);
    bodies.push_back(
        server->Post("/courses/run", R"({"courseId":1,"playerId":1})", {kAttacker}).body);
    bodies.push_back(server->Get("/players", {"X-Device-Id: never-seen-device"}).body);
    // Broken UTF-8 and line breaks in the request stay out of the log's lines.
    server->Get("/courses%0A%FF%C3?query=%FF%0A%22x&deviceId=owner-device-0001", {kOwner});
    // The log is read after the server has exited, so that it is complete and no line is caught
    // half written.
    server->Signal(SIGTERM);
    ASSERT_EQ(server->WaitExit(10), 0);
    std::istringstream lines(ReadWholeFile(server->logFile));
    int count = 0;
    for (std::string line; std::getline(lines, line); ++count) {
        // A raw line break from the request above would split its log line in two, and the halves
        // would not parse as JSON objects.
        auto json = nlohmann::json::parse(line, nullptr, false);
        EXPECT_TRUE(json.is_object()) << line;
    }
    EXPECT_GE(count, 6);
    std::string log = ReadWholeFile(server->logFile) + ReadWholeFile(server->errFile);
    // Shows that the log does mark devices in some form; without this, the searches below would
    // also succeed on a log that left devices out altogether.
    EXPECT_NE(log.find("dev:"), std::string::npos);
    for (const char* device : {"owner-device-0001", "attacker-device-0002", "never-seen-device"}) {
        EXPECT_EQ(log.find(device), std::string::npos) << device;
        for (size_t i = 0; i < bodies.size(); ++i) {
            // Only a player's own GET /players names its device, and only to it.
            if (i == 0) {
                std::string rest = bodies[0].substr(0, bodies[0].rfind('|'));
                EXPECT_EQ(rest.find(device), std::string::npos) << device;
            } else if (i != 4) {
                EXPECT_EQ(bodies[i].find(device), std::string::npos) << device << " in " << i;
            }
        }
    }
    EXPECT_EQ(log.find(kToken), std::string::npos);
}

TEST(RateLimits, AnsweredWith429AndRetryAfter) {
    TempDir dir;
    // No --rate-limits option here, so the default limits hold. Two are tested in turn: new
    // players per address, then requests per address.
    ServerProcess server(dir, dir.File("limited.db"), {"--drain-seconds", "0"});
    ASSERT_GT(server.port, 0);
    // 20 new players an hour from one address.
    int refused = 0;
    // Devices 1000 to 1019 use up the 20; the 21st, 1020, is the one refusal, which is why
    // `refused` must be exactly 1.
    for (int i = 0; i < 21; ++i) {
        HttpReply r = server.Get("/players?deviceId=rate-device-" + std::to_string(1000 + i));
        if (r.status == 429) {
            ++refused;
            EXPECT_FALSE(r.headers["retry-after"].empty());
        }
    }
    EXPECT_EQ(refused, 1);
    // A known player is not new: asking again is served.
    EXPECT_EQ(server.Get("/players?deviceId=rate-device-1000").status, 200);
    // A burst past the per-address bucket.
    HttpReply last;
    for (int i = 0; i < 120 && last.status != 429; ++i) last = server.Get("/queries");
    EXPECT_EQ(last.status, 429);
    // Retry-After must be a number of at least one. stoi throws on a missing or empty value, which
    // fails the test too.
    EXPECT_GE(std::stoi(last.headers["retry-after"]), 1);
    EXPECT_EQ(nlohmann::json::parse(last.body, nullptr, false).value("error", ""), "rate_limited");
}

}  // namespace
}  // namespace dg::testing

namespace dg::testing {
namespace {

// X-Forwarded-For decides the address only when a trusted proxy sends it.
TEST(RateLimits, ForwardedAddressesCountOnlyFromTrustedProxies) {
    struct Case {
        const char* name;
        std::vector<std::string> options;
        bool separateAddresses;  // whether two forwarded addresses get buckets of their own
    };
    const Case cases[] = {
        {"no proxy trusted", {}, false},
        {"the loopback proxy trusted", {"--trusted-proxy", "10.9.9.9,127.0.0.1"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::vector<std::string> options = {"--drain-seconds", "0"};
        options.insert(options.end(), c.options.begin(), c.options.end());
        ServerProcess server(dir, dir.File("proxied.db"), options);
        ASSERT_GT(server.port, 0);
        auto newPlayer = [&](int n, const char* from) {
            return server
                .Get("/players?deviceId=proxied-device-" + std::to_string(1000 + n),
                     {std::string("X-Forwarded-For: 192.0.2.77, ") + from})
                .status;
        };
        // Fills the hourly allowance of 20 new players. ASSERT, because with a refusal this early
        // the two checks below would prove nothing.
        for (int i = 0; i < 20; ++i) ASSERT_EQ(newPlayer(i, "203.0.113.1"), 200);
        EXPECT_EQ(newPlayer(20, "203.0.113.1"), 429);
        EXPECT_EQ(newPlayer(21, "203.0.113.2"), c.separateAddresses ? 200 : 429);
        // The access log names the client the limits counted.
        server.Signal(SIGTERM);
        ASSERT_EQ(server.WaitExit(10), 0);
        std::string log = ReadWholeFile(server.logFile);
        EXPECT_EQ(log.find("\"ip\":\"203.0.113.2\"") != std::string::npos, c.separateAddresses);
    }
}

}  // namespace
}  // namespace dg::testing

#include <zlib.h>

namespace dg::testing {
namespace {

// Sends each request on one connection after the answer to the one before
// has come in whole; returns the statuses.
std::vector<int> OnOneConnection(int port, const std::vector<std::string>& requests) {
    std::vector<int> statuses;
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Each recv waits at most 3 seconds, so a server that doesn't answer ends the read loop below
    // instead of hanging the test.
    timeval timeout{3, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return statuses;
    for (const std::string& request : requests) {
        // With MSG_NOSIGNAL a send on a connection the server has closed returns an error instead
        // of raising SIGPIPE, which would end the test program.
        send(fd, request.data(), request.size(), MSG_NOSIGNAL);
        std::string in;
        char buffer[4096];
        // The size of the whole answer, unknown until its headers are in. npos is the largest
        // size_t, so the loop goes on reading until then.
        size_t want = std::string::npos;
        while (in.size() < want) {
            ssize_t n = recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            in.append(buffer, static_cast<size_t>(n));
            size_t end = in.find("\r\n\r\n");
            size_t length = in.find("Content-Length: ");
            // Takes the length once the blank line has come, and only from before it, so the same
            // words in a body don't count. The 16 is the length of "Content-Length: ". With the
            // blank line found at 120 and a length of 25, the answer is whole at 120 + 4 + 25 =
            // 149 bytes.
            if (end != std::string::npos && length != std::string::npos && length < end)
                want = end + 4 + std::stoul(in.substr(length + 16));
        }
        // Reached after a timeout, an error or an early close. The remaining requests are not
        // sent, so the list comes out short and a comparison with the full one fails.
        if (in.size() < want) break;
        statuses.push_back(std::atoi(in.c_str() + 9));
    }
    close(fd);
    return statuses;
}

TEST_F(Security, ARefusedBodyLeavesTheConnectionInStep) {
    // Refused by the early check (a wrong token) and by the handler (a
    // forged player): neither leaves its body to be read as the next request.
    auto post = [](const std::vector<std::string>& headers, const std::string& body) {
        std::string raw = "POST /courses/run HTTP/1.1\r\nHost: x\r\n";
        for (const std::string& h : headers) raw += h + "\r\n";
        return raw +
               "Content-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
               "\r\n\r\n" + body;
    };
    const std::string forged = R"({"courseId":1,"playerId":1,"like":true})";
    // Needs no device header, so it gets 200 when the server reads it as a request of its own. If
    // a refused body were still in the stream, the server would take that JSON for the next
    // request line, and the second or fourth status would differ.
    const std::string next = "GET /queries HTTP/1.1\r\nHost: x\r\n\r\n";
    EXPECT_EQ(
        OnOneConnection(server->port, {post({kAttacker, "Authorization: Bearer wrong"}, forged),
                                       next, post({kAttacker}, forged), next}),
        (std::vector<int>{403, 200, 403, 200}));
}

TEST_F(Security, CourseFetchesAreGzippedWhenAsked) {
    HttpReply plain = server->Get("/course?courseId=1&playerId=1", {kOwner});
    HttpReply packed =
        server->Get("/course?courseId=1&playerId=1", {kOwner, "Accept-Encoding: gzip, br"});
    ASSERT_EQ(packed.status, 200);
    EXPECT_EQ(packed.headers["content-encoding"], "gzip");
    // Asks for better than ten to one: a plain reply of 100000 bytes must come in under 10000.
    EXPECT_LT(packed.body.size() * 10, plain.body.size());
    z_stream z{};
    // 15 is the largest window, and adding 16 makes zlib expect a gzip header and trailer instead
    // of its own.
    ASSERT_EQ(inflateInit2(&z, 15 + 16), Z_OK);
    std::string out(plain.body.size() + 16, '\0');
    z.next_in = reinterpret_cast<Bytef*>(packed.body.data());
    z.avail_in = static_cast<uInt>(packed.body.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    // All the input and output space is given at once, so a single call with Z_FINISH must reach
    // the end of the stream.
    EXPECT_EQ(inflate(&z, Z_FINISH), Z_STREAM_END);
    out.resize(z.total_out);
    inflateEnd(&z);
    EXPECT_EQ(out, plain.body);
    // Lists are never compressed: brotli at its top level costs more than the page.
    HttpReply list = server->Get("/courses?playerId=1&query=Yours&ownerId=1&offset=0&limit=15",
                                 {kOwner, "Accept-Encoding: gzip, br"});
    EXPECT_EQ(list.headers.count("content-encoding"), 0u);
}

}  // namespace
}  // namespace dg::testing

namespace dg::testing {
namespace {

// A request that ends without an answer (a client that asked for
// "100 Continue" and then left) must not let the next request on the same
// worker skip its checks. One worker, so that both meet the same one.
TEST(EarlyChecks, HoldForTheRequestAfterOneThatEndedUnanswered) {
    TempDir dir;
    ServerProcess server(dir, dir.File("one-worker.db"),
                         {"--threads", "1", "--drain-seconds", "0", "--rate-limits", "off"});
    ASSERT_GT(server.port, 0);
    ASSERT_EQ(server.Get("/players?deviceId=lonely-device-1").status, 200);
    const std::string device = "X-Device-Id: lonely-device-1\r\n";
    // Passes the first look, gets its 100, and leaves without a body.
    HttpReply left = SendRaw(server.port,
                             "POST /courses/run HTTP/1.1\r\nHost: x\r\n" + device +
                                 "Expect: 100-continue\r\nContent-Length: 100\r\n\r\n",
                             1);
    // 100 is an interim answer, so the server still expects a body. None of the 100 announced
    // bytes is sent, and the request ends without a final status.
    EXPECT_EQ(left.status, 100);
    // The first round follows the request that was broken off, the second follows a refusal; both
    // must find the length check in force.
    for (int i = 0; i < 2; ++i) {
        HttpReply large = SendRaw(
            server.port,
            "POST /courses HTTP/1.1\r\nHost: x\r\n" + device + "Content-Length: 1073741824\r\n\r\n",
            3);
        EXPECT_EQ(large.status, 413) << i;
        EXPECT_TRUE(large.closedByServer) << i;
    }
}

}  // namespace
}  // namespace dg::testing
