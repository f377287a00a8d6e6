/*
 * Tests the client's path to the server, from building a URL to the parsed model or the panic that
 * ends a failed call. A test usually sets server.intercept to fake an answer, runs a promise over
 * frames to its end, and then compares the result, the requests the server counted and the panic
 * message. Waiting and giving up are measured on the game clock. ServerInfo::info, the environment
 * and the player store are shared by the whole program, so tests set, clear or restore them
 * explicitly.
 */
#include "online/server_api.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "online/player_store.h"
#include "online/server_calls.h"
#include "online_client/online_fixture.h"
#include "platform/http_client.h"

namespace dg {
namespace {

using testing::OnlineFixture;

class ServerApiTest : public OnlineFixture {
  protected:
    // True says only that the promise ended within the time; whether it succeeded is read from
    // Result(), which is why the caller keeps the pointer.
    template <class P>
    bool RunPromise(const std::shared_ptr<P>& promise, int seconds = 10) {
        return RunToEnd(promise->Execute(), seconds);
    }
};

// Only one slash goes, so "//courses" still starts with one. The base URL ends in a slash, and a
// path that kept its own would double it.
TEST(ServerApiFormat, DropsOneLeadingSlash) {
    EXPECT_EQ(ServerAPI::Format("/courses"), "courses");
    EXPECT_EQ(ServerAPI::Format("courses"), "courses");
    EXPECT_EQ(ServerAPI::Format("//courses"), "/courses");
    EXPECT_EQ(ServerAPI::Format(""), "");
}

TEST(ServerRequestUrl, QueryInInsertionOrderAndBaseByServer) {
    // There is no fixture here to reset the settings, so they are saved and put back by hand.
    ServerInfo saved = *ServerInfo::info;
    *ServerInfo::info = ServerInfo{};
    ServerInfo::info->server = Server::LOCALHOST;
    EXPECT_EQ(ServerRequest::Url("queries", nullptr), "localhost:5000/queries");
    ServerQuery empty;
    // An empty query gives the same URL as none, without a trailing "?".
    EXPECT_EQ(ServerRequest::Url("queries", &empty), "localhost:5000/queries");
    ServerQuery q{{"b", "2"}, {"a", "1"}, {"q", "a b&c"}};
    // "b" stays before "a" because nothing is sorted. The value "a b&c" has to be encoded: a bare
    // "&" would end it and start a parameter named "c".
    EXPECT_EQ(ServerRequest::Url("courses", &q), "localhost:5000/courses?b=2&a=1&q=a%20b%26c");
    // A base URL that is set wins over the server chosen above.
    ServerInfo::info->baseUrl = "http://127.0.0.1:9/";
    EXPECT_EQ(ServerRequest::Url("courses", nullptr), "http://127.0.0.1:9/courses");
    *ServerInfo::info = saved;
}

TEST(ServerInfoUrls, OnlyPlainHttpBaseUrlsAreUsable) {
    struct Case {
        const char* url;
        bool usable;
    };
    const Case cases[] = {
        {"http://127.0.0.1:5000", true},  {"https://courses.example/api/", true},
        {"ftp://127.0.0.1/", false},      {"file:///etc/passwd", false},
        {"127.0.0.1:5000", false},        {"http://", false},
        {"http:///path", false},          {"http://h/?deviceId=x", false},
        {"http://h/#x", false},           {"http://h /", false},
        {"http://h/\nHost: evil", false}, {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(ServerInfo::IsUsableBaseUrl(c.url), c.usable) << c.url;
    // The result ends in exactly one slash, whether the input had none or two.
    EXPECT_EQ(ServerInfo::WithSlash("http://h"), "http://h/");
    EXPECT_EQ(ServerInfo::WithSlash("http://h//"), "http://h/");
}

TEST_F(ServerApiTest, AGetEndsWithTheParsedModel) {
    auto promise = ServerCalls::GetQueryTypes();
    // Creating the promise gives no result yet; it has to be executed first.
    EXPECT_FALSE(promise->Result());
    ASSERT_TRUE(RunPromise(promise));
    ASSERT_TRUE(promise->Result());
    EXPECT_EQ(promise->Result()->queryTypes, (std::vector<std::string>{"Newest", "Popular"}));
    auto seen = server.Requests();
    // The exact count shows that a successful call is not sent twice.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].path, "/queries");
    EXPECT_EQ(seen[0].query, "");  // no "?" at all
    EXPECT_EQ(seen[0].deviceId, "device-of-the-test");
    EXPECT_EQ(panicCount, 0);
}

// How each kind of failure ends: attempts made, panic, and the message.
TEST_F(ServerApiTest, FailuresEndInOnePanicWithoutEndlessRetries) {
    struct Case {
        const char* name;
        int status;
        std::string body;
        int attempts;
        std::string message;
    };
    // For a 5xx the player sees a fixed text and not the server's "db", while a 4xx passes on the
    // server's message or, without one, names the status. A 2xx whose body does not fit the model
    // is a failure as well. None of the six is tried again.
    const std::vector<Case> cases = {
        {"5xx", 503, "{\"error\":\"down\",\"message\":\"db\"}", 1, ServerAPI::SERVER_ERROR_MESSAGE},
        {"4xx with message", 409, "{\"error\":\"course_limit\",\"message\":\"Too many\"}", 1,
         "Too many"},
        {"4xx without body", 404, "", 1, "The server refused the request (404)"},
        {"garbage 2xx", 200, "<html>oops", 1,
         "The server sent an answer this version of the game can't read"},
        {"wrong types", 200, "{\"queryTypes\":[1,2]}", 1,
         "The server sent an answer this version of the game can't read"},
        {"empty 2xx for a model", 200, "", 1,
         "The server sent an answer this version of the game can't read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The server's count runs on through the cases, so each one compares with the count before
        // it. The panic count is simply reset.
        int before = server.CountRequests("/queries");
        panicCount = 0;
        // Returning true means that the request has been answered here; false leaves it to the
        // server's usual handling.
        server.intercept = [&](const httplib::Request&, httplib::Response& res) {
            res.status = c.status;
            res.set_content(c.body, "application/json");
            return true;
        };
        auto promise = ServerCalls::GetQueryTypes();
        ASSERT_TRUE(RunPromise(promise));
        EXPECT_FALSE(promise->Result());
        EXPECT_EQ(server.CountRequests("/queries") - before, c.attempts);
        EXPECT_EQ(panicCount, 1);
        EXPECT_EQ(ServerAPI::panicMessage, c.message);
    }
}

TEST_F(ServerApiTest, AnEmptySuccessBodyIsSuccessForAnEmptyModel) {
    server.intercept = [](const httplib::Request& req, httplib::Response& res) {
        // Other paths keep their normal answers, so only the deletion gets the bare 204. The same
        // empty body was a failure above, where a model with fields was expected.
        if (req.path != "/course/delete") return false;
        res.status = 204;
        return true;
    };
    bool ok = false;
    ASSERT_TRUE(RunToEnd(ServerCalls::DeleteCourse(4, &ok)));
    EXPECT_TRUE(ok);
    EXPECT_EQ(server.CountRequests("/course/delete"), 1);
    EXPECT_EQ(panicCount, 0);
}

TEST_F(ServerApiTest, RateLimitWaitsForRetryAfterThenRetries) {
    int answered = 0;
    server.intercept = [&](const httplib::Request&, httplib::Response& res) {
        // Only the first request gets the 429. The second finds the counter at 1 and is answered
        // normally, which makes two requests in all.
        if (answered++ > 0) return false;
        res.status = 429;
        res.set_header("Retry-After", "2");
        res.set_content("{\"error\":\"rate\",\"message\":\"slow down\"}", "application/json");
        return true;
    };
    auto promise = ServerCalls::GetQueryTypes();
    double start = GameClock::TimePrecise();
    ASSERT_TRUE(RunPromise(promise));
    ASSERT_TRUE(promise->Result());
    // Measured on the game clock, the one the retry pause has to respect.
    EXPECT_GE(GameClock::TimePrecise() - start, 2.0);
    EXPECT_EQ(server.CountRequests("/queries"), 2);
    EXPECT_EQ(panicCount, 0);
}

// "Retry-After: 0" still waits the usual first pause; after minutes of 429
// the popup gives the server's own words.
TEST_F(ServerApiTest, RateLimitKeepsAFloorAndEndsWithTheServersMessage) {
    server.intercept = [&](const httplib::Request&, httplib::Response& res) {
        res.status = 429;
        res.set_header("Retry-After", "0");
        res.set_content("{\"error\":\"rate\",\"message\":\"Too many courses today\"}",
                        "application/json");
        return true;
    };
    auto promise = ServerCalls::GetQueryTypes();
    double start = GameClock::TimePrecise();
    ASSERT_TRUE(RunPromise(promise));
    EXPECT_FALSE(promise->Result());
    const double took = GameClock::TimePrecise() - start;
    // The highest count that pauses of at least FIRST_PAUSE allow, plus one for the attempt at the
    // start. With a pause of 0.5 s, 10 seconds permit at most 10 / 0.5 + 1 = 21 requests. Retrying
    // at once on "Retry-After: 0" would go far beyond that.
    EXPECT_LE(server.CountRequests("/queries"), took / ServerAPI::FIRST_PAUSE + 1);
    EXPECT_EQ(panicCount, 1);
    EXPECT_EQ(ServerAPI::panicMessage, "Too many courses today");
}

TEST_F(ServerApiTest, NoInternetBacksOffYieldsFramesAndGivesUpWithAPanic) {
    // Attempts fail inside the client, so the server below must not have seen a single request.
    ServerInfo::info->simulateNoInternet = true;
    auto promise = ServerCalls::GetQueryTypes();
    int64_t frames = GameClock::FrameCount();
    double start = GameClock::TimePrecise();
    RoutineHandle handle = Context::StartRoutine(promise->Execute());
    // An attempt never finishes in the frame that started it.
    EXPECT_TRUE(handle.IsRunning());
    while (handle.IsRunning() && GameClock::TimePrecise() - start < 200) Frame();
    EXPECT_FALSE(handle.IsRunning());
    EXPECT_EQ(panicCount, 1);
    EXPECT_EQ(ServerAPI::panicMessage, ServerAPI::UNREACHABLE_MESSAGE);
    double took = GameClock::TimePrecise() - start;
    EXPECT_GT(took, 100.0);
    // The extra second leaves room for the frame and the attempt in which the limit is noticed.
    EXPECT_LE(took, ServerAPI::GIVE_UP_AFTER + 1);
    // Pauses of 0.5, 1, 2, 4, 8, 8, ... s: a few dozen attempts, not thousands.
    EXPECT_LT(GameClock::FrameCount() - frames, 130 * 60 + 10);
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(ServerApiTest, NetworkErrorRetriesUntilTheServerAnswers) {
    // A port with nobody on it, then a server there after the first attempt.
    std::string url;
    int port = 0;
    {
        // Starting a server finds a free port; leaving the block destroys it, so the port is known
        // but nobody listens there.
        testing::LocalHttpServer probe;
        probe.Start();
        port = probe.port();
        url = probe.url();
    }
    ServerInfo::info->baseUrl = url;
    httplib::Server late;
    // One request per connection, so no idle connection is left open to hold up the stop at the
    // end.
    late.set_keep_alive_max_count(1);
    late.Post("/courses/run", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("{}", "application/json");
    });
    late.Get("/players", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("{\"id\":3}", "application/json");
    });
    std::thread thread;
    // A call the player waits for (a run in the background goes to the
    // pending queue instead).
    auto post = ServerAPI::Post<SubmitRunModel, EmptyModel>(
        "/courses/run", SubmitRunModel{1, 3, true, false, false, true});
    RoutineHandle handle = Context::StartRoutine(post->Execute());
    Frames(3);  // the first attempt has failed by now
    ASSERT_TRUE(handle.IsRunning());
    // Bound on the test's own thread and before the other one is started: a failed ASSERT returns
    // from the test, and destroying a std::thread that was not joined would end the program.
    ASSERT_TRUE(late.bind_to_port("127.0.0.1", port));
    thread = std::thread([&] { late.listen_after_bind(); });
    // EXPECT and not ASSERT, because the server must be stopped and its thread joined even if the
    // call did not finish.
    EXPECT_TRUE(RunUntil([&] { return !handle.IsRunning(); }));
    // A stop before the listening has begun would leave it listening for good.
    while (!late.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    late.stop();
    thread.join();
    EXPECT_TRUE(post->Result().has_value());
    EXPECT_EQ(panicCount, 0);
}

// A device id that needs encoding in a URL is hidden in that form too.
TEST_F(ServerApiTest, FailureLogsHideEncodedDeviceIds) {
    // Each id contains a colon, which encoding turns into "%3A", so the plain and the encoded form
    // differ and a search for one does not find the other.
    for (const char* id : {"dev:secret:1234", "dev.with:colon", "a:b:c:d:e:f"}) {
        SCOPED_TRACE(id);
        ServerInfo::info->deviceId = id;
        // The store keeps a player it has fetched; clearing it makes each id send a request of its
        // own.
        PlayerStore::Clear();
        server.intercept = [](const httplib::Request&, httplib::Response& res) {
            res.status = 400;
            return true;
        };
        LogCapture log;
        auto promise = PlayerStore::Get();
        ASSERT_TRUE(RunToEnd(promise->Execute()));
        // With no lines logged the loop below would pass without having checked anything.
        ASSERT_FALSE(log.lines().empty());
        const std::string encoded = PercentEncode(id);
        ASSERT_NE(encoded, id);
        for (const LogLine& line : log.lines()) {
            EXPECT_EQ(line.text.find(id), std::string::npos) << line.text;
            EXPECT_EQ(line.text.find(encoded), std::string::npos) << line.text;
        }
    }
}

TEST_F(ServerApiTest, FailureLogsHideTheDeviceIdAndTokenAndCutBodies) {
    setenv(ServerInfo::MODERATOR_TOKEN_ENV, "tok-secret-123", 1);
    server.intercept = [](const httplib::Request& req, httplib::Response& res) {
        res.status = 400;
        // The answer repeats the device id, so it has to be hidden in logged server text too and
        // not only in the URL. The 5000 characters of padding would break the 400-character limit
        // below if the body were logged whole.
        res.set_content("{\"message\":\"bad " + req.get_header_value("X-Device-Id") +
                            "\",\"pad\":\"" + std::string(5000, 'x') + "\"}",
                        "application/json");
        return true;
    };
    LogCapture log;
    auto promise = PlayerStore::Get();
    ASSERT_TRUE(RunToEnd(promise->Execute()));
    unsetenv(ServerInfo::MODERATOR_TOKEN_ENV);
    ASSERT_FALSE(log.lines().empty());
    bool sawUrl = false;
    for (const LogLine& line : log.lines()) {
        EXPECT_EQ(line.text.find("device-of-the-test"), std::string::npos) << line.text;
        EXPECT_EQ(line.text.find("tok-secret-123"), std::string::npos) << line.text;
        EXPECT_LT(line.text.size(), 400u);
        // Finding the text at position 0 means that the line starts with it. At least one such
        // line has to exist, so leaving the URL out of the log does not count as hiding the id.
        sawUrl = sawUrl || line.text.find("url=GET ") == 0;
    }
    EXPECT_TRUE(sawUrl);
}

// The moderator's token goes only with the moderation tool's calls, and only
// where no one on the way reads it: over https or to this machine.
TEST_F(ServerApiTest, TheModeratorTokenGoesOnlyWithModeratorCallsToSafeServers) {
    setenv(ServerInfo::MODERATOR_TOKEN_ENV, "tok-secret-123", 1);
    // Both requests are the same except for the moderator flag, and the token is set for both, so
    // the flag alone decides. They bypass PlayerStore, which could answer the second without
    // sending it.
    auto plain = ServerAPI::Get<PlayerModel>("/players", {{"deviceId", "d"}});
    ASSERT_TRUE(RunToEnd(plain->Execute()));
    auto moderator = ServerAPI::Get<PlayerModel>("/players", {{"deviceId", "d"}});
    moderator->call.moderator = true;
    ASSERT_TRUE(RunToEnd(moderator->Execute()));
    unsetenv(ServerInfo::MODERATOR_TOKEN_ENV);
    ASSERT_EQ(server.Requests().size(), 2u);
    EXPECT_EQ(server.Requests().at(0).authorization, "");
    EXPECT_EQ(server.Requests().at(1).authorization, "Bearer tok-secret-123");
}

TEST_F(ServerApiTest, ThePlayerIsFetchedOnceUntilTheNameChanges) {
    auto first = PlayerStore::Get();
    ASSERT_TRUE(RunToEnd(first->Execute()));
    ASSERT_TRUE(first->Result());
    // Answered from the kept player, so the count stays at 1. Setting the name drops that player,
    // and the next lookup makes the second request and sees the new name.
    ASSERT_TRUE(RunToEnd(PlayerStore::Get()->Execute()));
    EXPECT_EQ(server.CountRequests("/players"), 1);
    EXPECT_EQ(server.Requests().at(0).query, "deviceId=device-of-the-test");
    bool ok = false;
    ASSERT_TRUE(RunToEnd(ServerCalls::SetUsername("Neo", &ok)));
    EXPECT_TRUE(ok);
    auto again = PlayerStore::Get();
    ASSERT_TRUE(RunToEnd(again->Execute()));
    EXPECT_EQ(server.CountRequests("/players"), 2);
    EXPECT_EQ(again->Result()->username, "Neo");
}

TEST_F(ServerApiTest, ConcurrentPlayerLookupsShareOneRequest) {
    auto first = PlayerStore::Get();
    auto second = PlayerStore::Get();
    // Both routines start before a frame has passed, so the second cannot find a finished player
    // and has to join the request already under way.
    RoutineHandle a = Context::StartRoutine(first->Execute());
    RoutineHandle b = Context::StartRoutine(second->Execute());
    ASSERT_TRUE(RunUntil([&] { return !a.IsRunning() && !b.IsRunning(); }));
    EXPECT_TRUE(first->Result());
    EXPECT_EQ(server.CountRequests("/players"), 1);
}

TEST_F(ServerApiTest, ThePlayerPromiseRejectsAfterAPanicSoCallersEnd) {
    server.intercept = [](const httplib::Request& req, httplib::Response& res) {
        if (req.path != "/players") return false;
        res.status = 500;
        return true;
    };
    auto promise = PlayerStore::Get();
    ASSERT_TRUE(RunToEnd(promise->Execute()));
    // The lookup has to end as failed and not stay open, because other calls wait for the player
    // before they go on.
    EXPECT_TRUE(promise->failed());
    EXPECT_FALSE(promise->Result());
    // Starts as true so that the check below proves the call wrote false. Submitting needs the
    // player first, so without one nothing is sent to /courses.
    bool ok = true;
    ASSERT_TRUE(RunToEnd(ServerCalls::SubmitCourse(-1, "Loop", CourseModel::CreateEmpty(), &ok)));
    EXPECT_FALSE(ok);
    EXPECT_EQ(server.CountRequests("/courses"), 0);
}

TEST_F(ServerApiTest, TheDeviceIdIsRandomKeptAndOverridable) {
    // Removes the override; otherwise it would be returned and no id would be made.
    ServerInfo::info->deviceId.clear();
    std::string id = ServerInfo::DeviceId();
    EXPECT_EQ(id.size(), 32u);
    // The second call returns the id kept in the settings and does not draw a new one.
    EXPECT_EQ(ServerInfo::DeviceId(), id);
    EXPECT_EQ(SettingsStore::Main().GetString(ServerInfo::DEVICE_ID_KEY), id);
    // A stored id the server would refuse is replaced.
    SettingsStore::Main().SetString(ServerInfo::DEVICE_ID_KEY, "a b");
    EXPECT_NE(ServerInfo::DeviceId(), "a b");
    // An override wins over the stored id, even a valid one.
    ServerInfo::info->deviceId = "override-id";
    EXPECT_EQ(ServerInfo::DeviceId(), "override-id");
}

TEST(CourseNames, TrimmedCutAndCounted) {
    struct Case {
        std::string in, out;
    };
    // Cut to 32 characters, not bytes, and trimmed again after the cut. 31 letters and " b" make
    // 33 characters; the cut leaves a space at the end, which goes, so 31 remain. In the next case
    // "é" is the 32nd character and stays whole although it takes two bytes.
    const Case cases[] = {
        {"  Loop  ", "Loop"},
        {"   ", ""},
        {"", ""},
        {std::string(40, 'a'), std::string(32, 'a')},
        {std::string(31, 'a') + " b", std::string(31, 'a')},
        {std::string(31, 'a') + "é!", std::string(31, 'a') + "é"},
        {"\tÜber\n", "Über"},
    };
    for (const Case& c : cases) EXPECT_EQ(ServerCalls::CleanCourseName(c.in), c.out) << c.in;
    struct Name {
        std::string name;
        bool valid;
    };
    // Valid from 3 to 16 characters, both included. "éé" is four bytes but only two characters and
    // fails, so a count of bytes would wrongly let it through.
    const Name names[] = {
        {"ab", false},   {"abc", true}, {std::string(16, 'x'), true}, {std::string(17, 'x'), false},
        {"Ωμέγα", true}, {"éé", false}};
    for (const Name& n : names)
        EXPECT_EQ(ServerCalls::IsUsernameLengthValid(n.name), n.valid) << n.name;
}

}  // namespace
}  // namespace dg
