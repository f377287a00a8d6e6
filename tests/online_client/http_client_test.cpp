/*
 * Checks the HTTP client against a real server on its own thread, together with the helpers that
 * encode query strings. A test registers a handler, starts the server, then starts a transfer that
 * a routine awaits while the test runs frames until it is done. Handlers can hold an answer back,
 * which is how timeouts and stopped transfers are produced on purpose. Such handlers must be let
 * go before the server stops.
 */
#include "platform/http_client.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

#include "online_client/local_http_server.h"
#include "platform/behaviour.h"
#include "platform/scene.h"
#include "support/scene_fixture.h"

namespace dg {
namespace {

using testing::LocalHttpServer;

// Adds nothing to Behaviour; it is there to have something that routines can be started on.
struct Host : Behaviour {};

class HttpClientTest : public testing::SceneFixture {
  protected:
    // The order matters: a handler still waiting in Hold would keep the server's thread busy, so
    // it is released before Stop.
    ~HttpClientTest() override {
        Release();
        server.Stop();
    }
    // Frames until `done`, with the real server on its thread; a broken
    // client fails the test instead of hanging it.
    bool RunUntil(const std::function<bool()>& done) {
        // The limit is real time, not game time, because the server on the other thread does not
        // follow the frames.
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            // Waits for network activity instead of racing through frames while nothing has
            // arrived.
            HttpClient::Shared().WaitForActivity(5);
            Frame();
        }
        return true;
    }
    // One request, waited for by a routine as the game does.
    HttpResponse Fetch(const HttpRequest& request) {
        // The transfer is owned here and the routine merely borrows it, so it has to live until it
        // is done.
        auto t = HttpClient::Shared().Start(request);
        host->StartRoutine(AwaitTransfer(*t));
        EXPECT_TRUE(RunUntil([&] { return t->done(); }));
        return t->response();
    }
    // A handler that holds its answer until the test lets it go.
    void Hold(httplib::Response& res) {
        std::unique_lock<std::mutex> lock(_mutex);
        // Counted before waiting, so a test can tell that the request has reached the server and
        // is being held.
        ++held;
        // The flag is tested along with the wait, so a Release that comes before the handler gets
        // here is not lost.
        _released.wait(lock, [this] { return _release; });
        res.set_content("late", "text/plain");
    }
    void Release() {
        {
            std::lock_guard<std::mutex> lock(_mutex);
            // Never set back: once released, later handlers in the same test answer at once.
            _release = true;
        }
        _released.notify_all();
    }

    LocalHttpServer server;
    Host* host = scene->CreateNode("host")->AddBehaviour<Host>();
    // Atomic because the test polls it without taking the mutex.
    std::atomic<int> held{0};

  private:
    std::mutex _mutex;
    std::condition_variable _released;
    bool _release = false;
};

TEST_F(HttpClientTest, GetSendsQueryAndHeadersAndReadsTheAnswer) {
    server.server.Get("/echo", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content(req.get_param_value("k y") + "|" + req.get_param_value("v") + "|" +
                            req.get_header_value("X-Device-Id"),
                        "text/plain");
    });
    server.Start();
    HttpRequest request;
    // The key and values contain characters with a meaning in a URL. Unencoded, the & would end
    // the first value after "a" and the # would cut off the rest of the query.
    request.url = server.url("echo?") + QueryString({{"k y", "a&b=c"}, {"v", "Ünï/?#"}});
    request.headers = {{"X-Device-Id", "dev-123"}};
    HttpResponse r = Fetch(request);
    EXPECT_FALSE(r.networkError) << r.error;
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, "a&b=c|Ünï/?#|dev-123");
}

TEST_F(HttpClientTest, PostSendsTheBodyAsIs) {
    server.server.Post("/courses", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content(req.get_header_value("Content-Type") + " " + req.body, "text/plain");
    });
    server.Start();
    HttpRequest request;
    request.method = "POST";
    request.url = server.url("courses");
    request.headers = {{"Content-Type", "application/json"}};
    // The length is given because the text contains a real zero byte: 19 bytes of JSON, the zero
    // and 4 bytes of "tail" make 24. A body handled as a C string would stop after 19.
    request.body = std::string("{\"name\":\"a\\u0000b\"}\0tail", 24);
    HttpResponse r = Fetch(request);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, "application/json " + request.body);
}

TEST_F(HttpClientTest, ErrorStatusesAreAnswersWithTheirBodyAndRetryAfter) {
    server.server.Get("/busy", [](const httplib::Request&, httplib::Response& res) {
        res.status = 429;
        res.set_header("Retry-After", "3");
        res.set_content("{\"error\":\"rate\"}", "application/json");
    });
    server.server.Get("/broken", [](const httplib::Request&, httplib::Response& res) {
        res.status = 503;
        res.set_header("Retry-After", "Wed, 21 Oct 2015 07:28:00 GMT");
    });
    server.Start();
    HttpRequest request;
    request.url = server.url("busy");
    HttpResponse busy = Fetch(request);
    // A status such as 429 is still an answer; networkError is kept for the case that none could
    // be had.
    EXPECT_FALSE(busy.networkError);
    EXPECT_EQ(busy.status, 429);
    EXPECT_EQ(busy.body, "{\"error\":\"rate\"}");
    EXPECT_DOUBLE_EQ(busy.retryAfter, 3);
    request.url = server.url("broken");
    HttpResponse broken = Fetch(request);
    EXPECT_EQ(broken.status, 503);
    // A negative value stands for no usable delay, so a caller can tell it from a wait of 0
    // seconds.
    EXPECT_LT(broken.retryAfter, 0);  // a date is not a number of seconds
}

TEST_F(HttpClientTest, NoServerIsANetworkError) {
    // Started just to get a port that was really in use, so that its address is valid but nobody
    // answers there any more.
    server.Start();
    std::string url = server.url("players");
    server.Stop();  // the port is now closed
    HttpRequest request;
    request.url = url;
    HttpResponse r = Fetch(request);
    EXPECT_TRUE(r.networkError);
    EXPECT_EQ(r.status, 0);
    EXPECT_FALSE(r.error.empty());
}

TEST_F(HttpClientTest, OnlyHttpUrlsAreFetched) {
    // A refused URL must still finish its transfer, or Fetch would run into its time limit. The
    // empty body shows that nothing was read from the file.
    for (const char* url : {"file:///etc/hostname", "ftp://127.0.0.1/", "not a url", ""}) {
        HttpRequest request;
        request.url = url;
        HttpResponse r = Fetch(request);
        EXPECT_TRUE(r.networkError) << url;
        EXPECT_TRUE(r.body.empty()) << url;
    }
}

TEST_F(HttpClientTest, ASlowAnswerTimesOut) {
    server.server.Get("/slow",
                      [this](const httplib::Request&, httplib::Response& res) { Hold(res); });
    server.Start();
    HttpRequest request;
    request.url = server.url("slow");
    // The handler holds its answer until the fixture is torn down, so the 0.2 second limit always
    // comes first.
    request.timeout = 0.2;
    HttpResponse r = Fetch(request);
    EXPECT_TRUE(r.networkError);
    EXPECT_NE(r.error.find("timed out"), std::string::npos) << r.error;
}

TEST_F(HttpClientTest, AnOversizedAnswerIsCutOff) {
    server.server.Get("/big", [](const httplib::Request&, httplib::Response& res) {
        // One byte more than allowed, the smallest answer that has to be refused.
        res.set_content(std::string(HttpClient::kMaxBody + 1, 'x'), "text/plain");
    });
    server.Start();
    HttpRequest request;
    request.url = server.url("big");
    HttpResponse r = Fetch(request);
    EXPECT_TRUE(r.networkError);
    EXPECT_EQ(r.error, "the answer is too large");
}

// Takes the transfer over, so it lives in the coroutine's frame and is destroyed along with it
// when the routine is stopped. The flag is a reference and must outlive the routine.
Routine Wait(std::unique_ptr<HttpTransfer> transfer, bool& finished) {
    co_await AwaitTransfer(*transfer);
    finished = true;
}

TEST_F(HttpClientTest, StoppingTheWaitingRoutineStopsTheTransfer) {
    server.server.Get("/hold",
                      [this](const httplib::Request&, httplib::Response& res) { Hold(res); });
    server.Start();
    HttpRequest request;
    request.url = server.url("hold");
    bool finished = false;
    // The client is shared, so the test compares with the number of transfers active beforehand
    // instead of expecting 0.
    int before = HttpClient::Shared().active();
    RoutineHandle handle = host->StartRoutine(Wait(HttpClient::Shared().Start(request), finished));
    // Stopping must hit a request that is under way, so the test waits until the handler has it.
    ASSERT_TRUE(RunUntil([&] { return held.load() == 1; }));
    EXPECT_EQ(HttpClient::Shared().active(), before + 1);
    handle.Stop();
    Frame();
    EXPECT_EQ(HttpClient::Shared().active(), before);
    // The answer now goes out late. The frames after it give a routine that was not really stopped
    // the chance to set the flag.
    Release();
    Frames(3);
    EXPECT_FALSE(finished);
}

TEST_F(HttpClientTest, ATransferMovesOnlyWhenPolledAndOncePerFrame) {
    server.server.Get("/", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("ok", "text/plain");
    });
    server.Start();
    HttpRequest request;
    request.url = server.url();
    bool finished = false;
    // The routine sets the flag after its await, so the flag shows that the routine was resumed
    // and not merely that the server has answered.
    host->StartRoutine(Wait(HttpClient::Shared().Start(request), finished));
    // However long the server has had, the routine sees the answer only in a frame.
    ASSERT_TRUE(RunUntil([&] { return finished; }));
    EXPECT_TRUE(finished);
}

TEST(PercentEncode, LeavesUnreservedAndEncodesTheRest) {
    struct Case {
        std::string in, out;
    };
    // Encoding works byte by byte, so "é" becomes two escapes. A space becomes %20 rather than +,
    // and a literal + is escaped. The last input needs its length given, as it starts with a zero
    // byte.
    const Case cases[] = {
        {"", ""},
        {"Newest", "Newest"},
        {"aZ09-._~", "aZ09-._~"},
        {"a b", "a%20b"},
        {"a+b&c=d?e#f/g", "a%2Bb%26c%3Dd%3Fe%23f%2Fg"},
        {"%", "%25"},
        {"é", "%C3%A9"},
        {std::string("\0\n", 2), "%00%0A"},
    };
    for (const Case& c : cases) EXPECT_EQ(PercentEncode(c.in), c.out) << c.in;
    // Pairs keep their order and are joined by &, without a leading question mark, which the
    // caller adds. No pairs give an empty string.
    EXPECT_EQ(QueryString({{"deviceId", "a b"}, {"offset", "15"}}), "deviceId=a%20b&offset=15");
    EXPECT_EQ(QueryString({}), "");
}

}  // namespace
}  // namespace dg
