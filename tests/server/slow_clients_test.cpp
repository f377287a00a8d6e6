// Clients that connect and wait, send a little at a time, open too many
// connections or ask for too much: none of them takes the server from the
// others, and every one is cut at its deadline or cap.
#include <poll.h>
#include <sys/resource.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "server_process.h"
#include "support/temp_dir.h"

namespace dg::testing {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A connection from `source` (any loopback address: 127.0.0.1 to
// 127.255.255.254 all reach the server), or -1.
int Connect(int port, const char* source = "127.0.0.1") {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_in from{};
    from.sin_family = AF_INET;
    inet_pton(AF_INET, source, &from.sin_addr);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
        connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

void Send(int fd, const std::string& text) {
    send(fd, text.data(), text.size(), MSG_NOSIGNAL);
}

// What the server sent until it closed the connection or `limit` passed;
// `closed` says which.
std::string ReadUntilClosed(int fd, std::chrono::milliseconds limit, bool& closed) {
    std::string all;
    closed = false;
    auto end = Clock::now() + limit;
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
        if (left.count() <= 0) return all;
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
        char buffer[8192];
        ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) {
            closed = true;
            return all;
        }
        all.append(buffer, static_cast<size_t>(n));
    }
}

int StatusOf(const std::string& reply) {
    return reply.size() > 12 ? std::atoi(reply.c_str() + 9) : 0;
}

// Whether the server closed `fd` by now (without waiting).
bool ClosedByServer(int fd) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 0) <= 0) return false;
    char c;
    return recv(fd, &c, 1, MSG_PEEK) <= 0;
}

std::unique_ptr<ServerProcess> StartServer(const TempDir& dir, std::vector<std::string> extra) {
    std::vector<std::string> options = {"--rate-limits", "off", "--drain-seconds", "0"};
    options.insert(options.end(), extra.begin(), extra.end());
    auto server = std::make_unique<ServerProcess>(dir, dir.File("courses.db"), options);
    EXPECT_GT(server->port, 0) << ReadWholeFile(server->errFile);
    return server;
}

// One worker, and connections that never finish a request: the worker is
// still free for the request that comes after them.
TEST(SlowClients, ConnectionsThatSendNothingOrAHalfHoldNoWorker) {
    TempDir dir;
    auto server = StartServer(dir, {"--threads", "1"});
    ASSERT_GT(server->port, 0);
    std::vector<int> idle;
    for (int i = 0; i < 40; ++i) idle.push_back(Connect(server->port));
    for (int i = 0; i < 10; ++i) {
        int fd = Connect(server->port);
        Send(fd, "GET /healthz HTTP/1.1\r\nHost: x\r\nX-Half: ");
        idle.push_back(fd);
    }
    // A body announced and never sent.
    int body = Connect(server->port);
    Send(body, "POST /courses/run HTTP/1.1\r\nHost: x\r\nContent-Length: 100\r\n\r\n{");
    idle.push_back(body);
    for (int fd : idle) ASSERT_GE(fd, 0);
    for (int i = 0; i < 3; ++i) {
        auto start = Clock::now();
        HttpReply health = SendRaw(
            server->port, "GET /healthz HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", 2);
        EXPECT_EQ(health.status, 200) << "try " << i;
        EXPECT_LT(Clock::now() - start, 1500ms) << "try " << i;
    }
    // SIGTERM closes the connections that wait for a request at once; a
    // half-sent request would be given a few seconds more.
    for (size_t i = 40; i < idle.size(); ++i) close(idle[i]);
    idle.resize(40);
    auto stop = Clock::now();
    server->Signal(SIGTERM);
    EXPECT_EQ(server->WaitExit(5), 0);
    EXPECT_LT(Clock::now() - stop, 3s);
    for (int fd : idle) close(fd);
}

// A head sent a line at a time, each line in time for a per-read timeout,
// still has to be whole by its deadline.
TEST(SlowClients, AHeadThatTricklesIsCutAtItsDeadline) {
    TempDir dir;
    auto server = StartServer(dir, {"--head-timeout", "2"});
    ASSERT_GT(server->port, 0);
    int fd = Connect(server->port);
    ASSERT_GE(fd, 0);
    auto start = Clock::now();
    Send(fd, "GET /healthz HTTP/1.1\r\n");
    bool cut = false;
    for (int i = 0; i < 20 && !cut; ++i) {
        std::this_thread::sleep_for(250ms);
        Send(fd, "X-Line-" + std::to_string(i) + ": a\r\n");
        cut = ClosedByServer(fd);
    }
    auto took = Clock::now() - start;
    EXPECT_TRUE(cut) << "the trickling head was never cut";
    EXPECT_GE(took, 1500ms);
    EXPECT_LT(took, 5s);
    close(fd);
    // A fresh connection's head that comes in time is served.
    EXPECT_EQ(server->Get("/healthz").status, 200);
}

TEST(SlowClients, ABodyThatTricklesIsCutAtItsDeadline) {
    TempDir dir;
    auto server = StartServer(dir, {"--body-timeout", "2"});
    ASSERT_GT(server->port, 0);
    ASSERT_EQ(server->Get("/players?deviceId=slow-body-device-1").status, 200);
    int fd = Connect(server->port);
    ASSERT_GE(fd, 0);
    auto start = Clock::now();
    Send(fd,
         "POST /courses/run HTTP/1.1\r\nHost: x\r\nX-Device-Id: slow-body-device-1\r\n"
         "Content-Length: 200\r\n\r\n{");
    bool cut = false;
    for (int i = 0; i < 40 && !cut; ++i) {
        std::this_thread::sleep_for(200ms);
        Send(fd, " ");
        cut = ClosedByServer(fd);
    }
    auto took = Clock::now() - start;
    EXPECT_TRUE(cut) << "the trickling body was never cut";
    EXPECT_GE(took, 1500ms);
    EXPECT_LT(took, 5s);
    close(fd);
}

TEST(SlowClients, KeepAliveEndsAfterItsRequestsOrItsIdleTime) {
    TempDir dir;
    auto server = StartServer(dir, {"--keep-alive-requests", "3", "--keep-alive-seconds", "1"});
    ASSERT_GT(server->port, 0);
    const std::string health = "GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n";
    int fd = Connect(server->port);
    ASSERT_GE(fd, 0);
    // Three requests in one go: three answers, and the end.
    Send(fd, health + health + health + health);
    bool closed = false;
    std::string all = ReadUntilClosed(fd, 3000ms, closed);
    close(fd);
    EXPECT_TRUE(closed);
    size_t answers = 0;
    for (size_t at = 0; (at = all.find("HTTP/1.1 200", at)) != std::string::npos; ++at) ++answers;
    EXPECT_EQ(answers, 3u) << all;
    EXPECT_NE(all.find("Connection: close"), std::string::npos) << all;

    // One request, then nothing: closed after the idle time.
    fd = Connect(server->port);
    Send(fd, health);
    auto start = Clock::now();
    all = ReadUntilClosed(fd, 6000ms, closed);
    close(fd);
    EXPECT_EQ(StatusOf(all), 200);
    EXPECT_TRUE(closed);
    EXPECT_LT(Clock::now() - start, 4s);
}

TEST(ConnectionCaps, OneAddressGetsOnlyItsShare) {
    TempDir dir;
    auto server = StartServer(dir, {"--max-connections-per-address", "4"});
    ASSERT_GT(server->port, 0);
    std::vector<int> mine;
    for (int i = 0; i < 4; ++i) mine.push_back(Connect(server->port, "127.0.0.1"));
    // Wait until the server has taken all four.
    std::this_thread::sleep_for(200ms);
    int over = Connect(server->port, "127.0.0.1");
    ASSERT_GE(over, 0);
    Send(over, "GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n");
    bool closed = false;
    std::string refused = ReadUntilClosed(over, 2000ms, closed);
    close(over);
    EXPECT_EQ(StatusOf(refused), 503) << refused;
    EXPECT_NE(refused.find("Retry-After:"), std::string::npos) << refused;
    EXPECT_TRUE(closed);
    // Another address is served.
    int other = Connect(server->port, "127.0.0.2");
    ASSERT_GE(other, 0);
    Send(other, "GET /healthz HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(StatusOf(ReadUntilClosed(other, 2000ms, closed)), 200);
    close(other);
    // One closed makes room for one more.
    close(mine.back());
    mine.pop_back();
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(server->Get("/healthz").status, 200);
    for (int fd : mine) close(fd);
}

TEST(ConnectionCaps, ATrustedProxyHasNoCap) {
    TempDir dir;
    auto server =
        StartServer(dir, {"--max-connections-per-address", "2", "--trusted-proxy", "127.0.0.1"});
    ASSERT_GT(server->port, 0);
    std::vector<int> open;
    for (int i = 0; i < 6; ++i) open.push_back(Connect(server->port, "127.0.0.1"));
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(server->Get("/healthz").status, 200);
    for (int fd : open) close(fd);
}

// More connections than the usual limit of 1,024 open files: the server
// raises its own limit at start, and keeps serving.
TEST(ConnectionCaps, MoreConnectionsThanTheDefaultOpenFileLimit) {
    rlimit mine{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &mine), 0);
    if (mine.rlim_max != RLIM_INFINITY && mine.rlim_max < 2000)
        GTEST_SKIP() << "the hard limit of open files here is " << mine.rlim_max;
    TempDir dir;
    // The server starts with the usual soft limit, as from a login shell.
    rlimit low = mine;
    low.rlim_cur = 1024;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
    auto server = StartServer(dir, {"--head-timeout", "60"});
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &mine), 0);
    ASSERT_GT(server->port, 0);
    std::string limits = ReadWholeFile("/proc/" + std::to_string(server->pid()) + "/limits");
    EXPECT_EQ(limits.find("Max open files            1024 "), std::string::npos) << limits;

    std::vector<int> open;
    const char* sources[] = {"127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5", "127.0.0.6"};
    for (int i = 0; i < 1100; ++i) {
        int fd = Connect(server->port, sources[i % 5]);
        ASSERT_GE(fd, 0) << i;
        open.push_back(fd);
    }
    std::this_thread::sleep_for(300ms);
    auto start = Clock::now();
    EXPECT_EQ(server->Get("/healthz").status, 200);
    EXPECT_LT(Clock::now() - start, 2s);
    // Every one of them is still open: none was dropped for want of a descriptor.
    int dropped = 0;
    for (int fd : open) dropped += ClosedByServer(fd);
    EXPECT_EQ(dropped, 0);
    for (int fd : open) close(fd);
}

// A request line or headers past their limits are refused, and the
// connection ends with the answer.
TEST(SlowClients, ATooLongAddressOrHeaderIsRefusedAndTheConnectionEndsAtOnce) {
    TempDir dir;
    auto server = StartServer(dir, {});
    ASSERT_GT(server->port, 0);
    struct Case {
        const char* name;
        std::string head;
        int status;
    };
    const Case cases[] = {
        {"a long address", "GET /courses?query=" + std::string(10000, 'a') + " HTTP/1.1\r\n\r\n",
         414},
        {"long headers", "GET /healthz HTTP/1.1\r\nX-Pad: " + std::string(20000, 'b') + "\r\n\r\n",
         431},
        {"many headers",
         [] {
             std::string head = "GET /healthz HTTP/1.1\r\n";
             for (int i = 0; i < 2000; ++i) head += "X-H" + std::to_string(i) + ": v\r\n";
             return head + "\r\n";
         }(),
         431},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int fd = Connect(server->port);
        ASSERT_GE(fd, 0);
        auto start = Clock::now();
        Send(fd, c.head);
        bool closed = false;
        // Not left open for the keep-alive time (5 s).
        std::string reply = ReadUntilClosed(fd, 8000ms, closed);
        close(fd);
        EXPECT_EQ(StatusOf(reply), c.status) << reply.substr(0, 200);
        EXPECT_TRUE(closed);
        EXPECT_LT(Clock::now() - start, 2s);
    }
    EXPECT_EQ(server->Get("/healthz").status, 200);
}

// A port another server listens on is refused, unless both ask to share it.
TEST(Ports, APortInUseIsRefusedUnlessShared) {
    TempDir dir;
    // Started as a server, so that one which takes the port anyway is
    // seen listening (and stopped) instead of waited for.
    auto second = [&](const std::string& name, int port, bool share) {
        std::vector<std::string> options = {"--drain-seconds", "0", "--port", std::to_string(port)};
        if (share) options.push_back("--share-port");
        auto server = std::make_unique<ServerProcess>(dir, dir.File(name + ".db"), options, name);
        return server;
    };
    ServerProcess first(dir, dir.File("first.db"), {"--drain-seconds", "0"}, "first");
    ASSERT_GT(first.port, 0) << ReadWholeFile(first.errFile);
    auto refused = second("second", first.port, false);
    EXPECT_EQ(refused->port, 0) << "a second server listens on the same port";
    EXPECT_EQ(refused->WaitExit(5), 1);
    EXPECT_NE(ReadWholeFile(refused->errFile).find("in use"), std::string::npos)
        << ReadWholeFile(refused->errFile);
    // Asking to share does not take a port whose server did not ask.
    auto sneaking = second("sneaking", first.port, true);
    EXPECT_EQ(sneaking->port, 0) << "a sharing server took a port that was not shared";
    EXPECT_EQ(first.Get("/healthz").status, 200);

    // Two that both ask share it.
    ServerProcess shared(dir, dir.File("third.db"), {"--drain-seconds", "0", "--share-port"},
                         "shared");
    ASSERT_GT(shared.port, 0) << ReadWholeFile(shared.errFile);
    auto again = second("again", shared.port, true);
    EXPECT_EQ(again->port, shared.port) << ReadWholeFile(again->errFile);
    // And one that does not ask is refused there as well.
    auto plain = second("plain", shared.port, false);
    EXPECT_EQ(plain->port, 0);
    EXPECT_EQ(plain->WaitExit(5), 1);
}

// One server per SQLite file, whatever name the file is given.
TEST(SqliteLock, ALinkToAFileInUseIsRefused) {
    TempDir dir;
    ServerProcess first(dir, dir.File("courses.db"), {"--drain-seconds", "0"});
    ASSERT_GT(first.port, 0) << ReadWholeFile(first.errFile);
    std::filesystem::create_symlink(dir.File("courses.db"), dir.File("symlink.db"));
    std::filesystem::create_directory(dir.File("linked"));
    std::filesystem::create_directory_symlink(dir.path(), dir.File("linked/dir"));
    std::filesystem::create_hard_link(dir.File("courses.db"), dir.File("hardlink.db"));
    int n = 0;
    for (std::string path : {dir.File("symlink.db"), dir.File("linked/dir/courses.db"),
                             dir.File("hardlink.db"), "sqlite:" + dir.File("symlink.db")}) {
        SCOPED_TRACE(path);
        // Started as a server, so that one let through is seen listening.
        ServerProcess second(dir, path, {"--drain-seconds", "0"}, "second-" + std::to_string(++n));
        EXPECT_EQ(second.port, 0) << "a second server runs on the same file";
        EXPECT_EQ(second.WaitExit(5), 1);
        EXPECT_NE(ReadWholeFile(second.errFile).find("another server"), std::string::npos)
            << ReadWholeFile(second.errFile);
    }
    EXPECT_EQ(first.Get("/healthz").status, 200);
}

}  // namespace
}  // namespace dg::testing
