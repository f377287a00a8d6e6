#pragma once
// The real driftgrid-server as a child process on a free loopback port with
// its own database, and a small HTTP/1.1 client over plain sockets (the
// requests can be as malformed or as large-sounding as a test needs).
#include <arpa/inet.h>
#include <fcntl.h>
#include <net/if.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace dg::testing {

struct HttpReply {
    int status = 0;
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;
    bool closedByServer = false;  // the server ended the connection (not a timeout)
};

// scripts/test.sh runs the suite in a network namespace of its own, whose
// loopback starts down: bring it up (the namespace's root may), so that the
// server and the tests can meet on 127.0.0.1. Elsewhere it is up already.
inline void EnsureLoopbackUp() {
    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0) return;
    ifreq request{};
    std::snprintf(request.ifr_name, sizeof request.ifr_name, "lo");
    if (ioctl(fd, SIOCGIFFLAGS, &request) == 0 && !(request.ifr_flags & IFF_UP)) {
        request.ifr_flags = static_cast<short>(request.ifr_flags | IFF_UP);
        ioctl(fd, SIOCSIFFLAGS, &request);
    }
    close(fd);
}

inline std::string ReadWholeFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), {});
}

// Sends `raw` as it is and reads the answer until the server closes.
inline HttpReply SendRaw(int port, const std::string& raw, int timeoutSeconds = 15) {
    HttpReply reply;
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    timeval timeout{timeoutSeconds, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        close(fd);
        return reply;
    }
    size_t sent = 0;
    while (sent < raw.size()) {
        ssize_t n = send(fd, raw.data() + sent, raw.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += static_cast<size_t>(n);
    }
    std::string all;
    char buffer[65536];
    for (;;) {
        ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        reply.closedByServer = n == 0;
        if (n <= 0) break;
        all.append(buffer, static_cast<size_t>(n));
    }
    close(fd);
    size_t end = all.find("\r\n\r\n");
    if (end == std::string::npos) return reply;
    std::istringstream head(all.substr(0, end));
    std::string line, version;
    std::getline(head, line);
    std::istringstream(line) >> version >> reply.status;
    while (std::getline(head, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::string name = line.substr(0, colon);
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        size_t start = line.find_first_not_of(' ', colon + 1);
        std::string value = start == std::string::npos ? "" : line.substr(start);
        // A repeated header reads as one, its values joined as HTTP joins them.
        auto [at, fresh] = reply.headers.emplace(name, value);
        if (!fresh) at->second += ", " + value;
    }
    reply.body = all.substr(end + 4);
    return reply;
}

inline HttpReply Request(int port, const std::string& method, const std::string& target,
                         const std::vector<std::string>& headers = {},
                         const std::string& body = "") {
    std::string raw =
        method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
    for (const std::string& h : headers) raw += h + "\r\n";
    if (method == "POST")
        raw += "Content-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
               "\r\n";
    raw += "\r\n" + body;
    return SendRaw(port, raw);
}

class ServerProcess {
  public:
    // Starts the server on `database` (a path) with `extra` options; waits
    // until it listens.
    ServerProcess(const TempDir& dir, const std::string& database,
                  std::vector<std::string> extra = {}, const std::string& name = "server") {
        portFile = dir.File(name + ".port");
        logFile = dir.File(name + ".log");
        errFile = dir.File(name + ".err");
        std::vector<std::string> args = {
            std::string(DRIFTGRID_BINARY_DIR) + "/tools/server/driftgrid-server",
            "--port",
            "0",
            "--port-file",
            portFile,
            "--database",
            database};
        args.insert(args.end(), extra.begin(), extra.end());
        EnsureLoopbackUp();
        _pid = fork();
        if (_pid == 0) {
            int out = open(logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(out, STDOUT_FILENO);
            dup2(err, STDERR_FILENO);
            std::vector<char*> argv;
            for (std::string& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        for (int i = 0; i < 500 && port == 0; ++i) {
            std::string text = ReadWholeFile(portFile);
            if (!text.empty())
                port = std::stoi(text);
            else if (Exited())
                break;
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    ~ServerProcess() {
        if (_pid > 0) {
            kill(_pid, SIGKILL);
            waitpid(_pid, nullptr, 0);
        }
    }
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    void Signal(int sig) { kill(_pid, sig); }
    pid_t pid() const { return _pid; }
    // The exit status once it has ended (-1 if it does not within `seconds`).
    int WaitExit(int seconds) {
        for (int i = 0; i < seconds * 100; ++i) {
            if (Exited()) return _status;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return -1;
    }
    bool Exited() {
        if (_pid <= 0) return true;
        int status = 0;
        if (waitpid(_pid, &status, WNOHANG) == _pid) {
            _status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            _pid = -1;
            return true;
        }
        return false;
    }

    HttpReply Get(const std::string& target, const std::vector<std::string>& headers = {}) {
        return Request(port, "GET", target, headers);
    }
    HttpReply Post(const std::string& target, const std::string& body,
                   const std::vector<std::string>& headers = {}) {
        return Request(port, "POST", target, headers, body);
    }

    int port = 0;
    std::string portFile, logFile, errFile;

  private:
    pid_t _pid = -1;
    int _status = -1;
};

// Runs the server binary to its end with `args`; returns its exit status
// and puts its stdout in `out`.
inline int RunServerCommand(const TempDir& dir, std::vector<std::string> args, std::string& out) {
    std::string outFile = dir.File("command.out");
    pid_t pid = fork();
    if (pid == 0) {
        int fd = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, STDOUT_FILENO);
        dup2(fd, STDERR_FILENO);
        args.insert(args.begin(),
                    std::string(DRIFTGRID_BINARY_DIR) + "/tools/server/driftgrid-server");
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    out = ReadWholeFile(outFile);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace dg::testing
