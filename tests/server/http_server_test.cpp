// The HTTP layer on its own, with handlers that wait as long as a test
// needs: a full queue of work is answered 503 at once, and Stop lets the
// requests in flight finish.
#include "platform/server/http_server.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "server_process.h"

namespace dg::testing {
namespace {

using namespace std::chrono_literals;

// A gate the handlers wait at until the test opens it.
class Gate {
  public:
    // The count goes up before the wait and never comes down, so it tells how many handlers have
    // ever arrived. Once the gate is open, later callers pass straight through.
    void Wait() {
        std::unique_lock lock(_mutex);
        ++_waiting;
        // One condition variable serves both the handlers and the test, so this wakes a test
        // blocked in WaitForWaiting.
        _changed.notify_all();
        _changed.wait(lock, [&] { return _open; });
    }
    void Open() {
        std::lock_guard lock(_mutex);
        _open = true;
        _changed.notify_all();
    }
    // Gives up with false after five seconds, so a request that never arrives fails the test
    // instead of hanging it.
    bool WaitForWaiting(int count) {
        std::unique_lock lock(_mutex);
        return _changed.wait_for(lock, 5s, [&] { return _waiting >= count; });
    }

  private:
    std::mutex _mutex;
    std::condition_variable _changed;
    int _waiting = 0;
    bool _open = false;
};

class Served {
  public:
    explicit Served(HttpServer::Options options) : http(options) {
        http.Get("/slow", [this](const HttpRequest&, HttpResponse& r) {
            gate.Wait();
            r.body = "{\"slow\":true}";
        });
        http.Get("/fast", [](const HttpRequest& q, HttpResponse& r) {
            r.body = "{\"path\":\"" + q.path() + "\"}";
        });
        http.Get("/echo dir", [this](const HttpRequest& q, HttpResponse& r) {
            std::lock_guard lock(mutex);
            // A "-" marks a parameter that is absent, which keeps it apart from one present with
            // an empty value.
            seen = q.path() + "|" + q.Query("a").value_or("-") + "|" + q.Query("b").value_or("-") +
                   "|" + (q.Query("c") ? "c" : "no c") + "|" + q.Header("x-mixed-case");
            pairs = q.QueryPairs();
            r.body = "{}";
        });
        EnsureLoopbackUp();
        // Port 0 lets the system pick a free port; the tests check that the result is positive
        // before using it.
        port = http.Bind("127.0.0.1", 0);
        running = std::thread([this] { http.Run(); });
    }
    ~Served() {
        // The gate must open before the join: a handler still waiting there would keep the server
        // thread from ending.
        gate.Open();
        http.Stop();
        running.join();
    }
    HttpReply Get(const std::string& target) { return Request(port, "GET", target); }
    std::future<HttpReply> Later(const std::string& target) {
        // The async policy sends the request at once on another thread; a deferred one would not
        // start until get().
        return std::async(std::launch::async, [this, target] { return Get(target); });
    }

    // Declared before the server, so it is destroyed after it, as are the other members the
    // handlers use.
    Gate gate;
    std::mutex mutex;
    std::string seen;
    std::vector<std::pair<std::string, std::string>> pairs;
    HttpServer http;
    int port = 0;
    std::thread running;
};

TEST(HttpServer, AFullQueueIsAnswered503WithRetryAfterAtOnce) {
    HttpServer::Options options;
    options.threads = 1;
    options.queueLimit = 1;
    Served s(options);
    ASSERT_GT(s.port, 0);
    auto first = s.Later("/slow");  // on the only worker
    ASSERT_TRUE(s.gate.WaitForWaiting(1));
    auto second = s.Later("/slow");  // in the queue's only place
    // Nothing signals that a request has been queued, so this pause gives the second one time to
    // get there.
    std::this_thread::sleep_for(200ms);
    auto start = std::chrono::steady_clock::now();
    HttpReply third = s.Get("/fast");
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    EXPECT_EQ(third.status, 503) << third.body;
    EXPECT_EQ(third.headers["retry-after"], "1");
    EXPECT_NE(third.body.find("overloaded"), std::string::npos) << third.body;
    s.gate.Open();
    EXPECT_EQ(first.get().status, 200);
    EXPECT_EQ(second.get().status, 200);
    EXPECT_EQ(s.Get("/fast").status, 200);
}

TEST(HttpServer, StopLetsTheRequestsInFlightFinish) {
    HttpServer::Options options;
    options.threads = 2;
    Served s(options);
    ASSERT_GT(s.port, 0);
    auto slow = s.Later("/slow");
    ASSERT_TRUE(s.gate.WaitForWaiting(1));
    // Returns while the handler is still held at the gate. The destructor calls Stop again, so a
    // second call must be harmless.
    s.http.Stop();
    std::this_thread::sleep_for(200ms);
    // No new connection is taken once stopping.
    EXPECT_EQ(s.Get("/fast").status, 0);
    s.gate.Open();
    HttpReply answered = slow.get();
    EXPECT_EQ(answered.status, 200);
    EXPECT_EQ(answered.body, "{\"slow\":true}");
}

TEST(HttpServer, PathsAndQueriesAreDecoded) {
    HttpServer::Options options;
    Served s(options);
    ASSERT_GT(s.port, 0);
    // In the first value %2B becomes '+' and the bare '+' a space, giving "1+1 2". The lookup
    // takes the first "a", "b" is present but empty, and the nameless "=x" is dropped, leaving
    // three pairs.
    HttpReply reply =
        Request(s.port, "GET", "/echo%20dir?a=1%2B1+2&b&a=second&=x", {"X-Mixed-Case: Value"});
    EXPECT_EQ(reply.status, 200);
    // Held to the end of the test, so no later request here may reach the echo handler, which
    // takes the same mutex.
    std::lock_guard lock(s.mutex);
    EXPECT_EQ(s.seen, "/echo dir|1+1 2||no c|Value");
    ASSERT_EQ(s.pairs.size(), 3u);
    EXPECT_EQ(s.pairs[2], (std::pair<std::string, std::string>{"a", "second"}));
    EXPECT_EQ(s.Get("/nowhere").status, 404);
    EXPECT_EQ(Request(s.port, "POST", "/fast", {}, "{}").status, 404);
}

}  // namespace
}  // namespace dg::testing
