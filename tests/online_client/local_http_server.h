#pragma once
// A tiny real HTTP server on a free loopback port, run on its own thread for
// the length of one test.
#include <httplib.h>

#include <string>
#include <thread>

namespace dg::testing {

class LocalHttpServer {
  public:
    httplib::Server server;

    // Call after adding the handlers.
    void Start() {
        // One request per connection, so that stopping never waits for an idle one.
        server.set_keep_alive_max_count(1);
        _port = server.bind_to_any_port("127.0.0.1");
        _thread = std::thread([this] { server.listen_after_bind(); });
        // A stop before the loop runs would be missed and the join would hang.
        while (!server.is_running()) std::this_thread::yield();
    }
    ~LocalHttpServer() { Stop(); }
    void Stop() {
        server.stop();
        if (_thread.joinable()) _thread.join();
    }
    int port() const { return _port; }
    std::string url(const std::string& path = "") const {
        return "http://127.0.0.1:" + std::to_string(_port) + "/" + path;
    }

  private:
    int _port = 0;
    std::thread _thread;
};

}  // namespace dg::testing
