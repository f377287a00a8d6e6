#pragma once
// The real driftgrid-server as a child process on a free loopback port, and
// a plain HTTP/1.1 client for it (one connection per call, so a call cut by
// a kill is simply unanswered).
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_dir.h"

namespace dg::testing {

struct HttpReply {
    int status = 0;  // 0: no answer (refused, cut or timed out)
    std::string body;
};

// One request to 127.0.0.1:`port`. Headers are "Name: value" lines.
inline HttpReply HttpCall(int port, const std::string& method, const std::string& target,
                          const std::vector<std::string>& headers = {},
                          const std::string& body = "") {
    HttpReply reply;
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return reply;
    timeval timeout{10, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return reply;
    }
    std::string request = method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    for (const std::string& h : headers) request += h + "\r\n";
    if (method == "POST") {
        request +=
            "Content-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
            "\r\n";
    }
    request += "Connection: close\r\n\r\n" + body;
    for (size_t sent = 0; sent < request.size();) {
        ssize_t n = send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) {
            close(fd);
            return reply;
        }
        sent += static_cast<size_t>(n);
    }
    std::string raw;
    char buffer[65536];
    for (;;) {
        ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n < 0) {
            close(fd);
            return reply;  // reset or timed out: no answer
        }
        if (n == 0) break;
        raw.append(buffer, static_cast<size_t>(n));
    }
    close(fd);
    size_t end = raw.find("\r\n\r\n");
    if (raw.rfind("HTTP/1.1 ", 0) != 0 || end == std::string::npos) return reply;
    // A body cut short by a kill is no answer either.
    std::string head = raw.substr(0, end);
    std::string content = raw.substr(end + 4);
    size_t length = head.find("\r\nContent-Length: ");
    if (length != std::string::npos && std::stoul(head.substr(length + 18)) != content.size()) {
        return reply;
    }
    reply.status = std::atoi(raw.c_str() + 9);
    reply.body = std::move(content);
    return reply;
}

inline std::string ServerBinary() {
    return std::string(DRIFTGRID_BINARY_DIR) + "/tools/server/driftgrid-server";
}

// driftgrid-server on a free port with `args` added; its stderr goes to a
// file in `dir`, its access log is dropped.
class ServerProcess {
  public:
    ServerProcess(const TempDir& dir, const std::vector<std::string>& args)
        : _portFile(dir.File("port-" + std::to_string(++Serial()))),
          _stderr(_portFile + ".stderr") {
        std::vector<std::string> all{ServerBinary(), "--port",          "0",
                                     "--port-file",  _portFile,         "--rate-limits",
                                     "off",          "--drain-seconds", "0"};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        _pid = fork();
        if (_pid == 0) {
            int out = open("/dev/null", O_WRONLY);
            int err = open(_stderr.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (out >= 0) dup2(out, STDOUT_FILENO);
            if (err >= 0) dup2(err, STDERR_FILENO);
            execv(argv[0], argv.data());
            _exit(127);
        }
        // Ready once the port is written; a server that exits first failed.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (_pid > 0 && std::chrono::steady_clock::now() < deadline) {
            std::ifstream in(_portFile);
            if (in >> _port) break;
            int status = 0;
            if (waitpid(_pid, &status, WNOHANG) == _pid) {
                _pid = -1;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        std::error_code ignored;
        std::filesystem::remove(_portFile, ignored);
    }
    ~ServerProcess() { Kill(); }
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    bool started() const { return _pid > 0 && _port > 0; }
    int port() const { return _port; }
    std::string errors() const {
        std::ifstream in(_stderr);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }
    void Kill() {
        if (_pid <= 0) return;
        kill(_pid, SIGKILL);
        waitpid(_pid, nullptr, 0);
        _pid = -1;
    }

  private:
    static int& Serial() {
        static int n = 0;
        return n;
    }
    std::string _portFile;
    std::string _stderr;
    pid_t _pid = -1;
    int _port = 0;
};

// Runs driftgrid-server with `args` to its end: its exit code and stdout.
inline int RunServerCommand(const std::vector<std::string>& args, std::string& out) {
    std::string command = "'" + ServerBinary() + "'";
    for (const std::string& a : args) command += " '" + a + "'";  // test-made, no quotes inside
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return -1;
    char buffer[4096];
    out.clear();
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace dg::testing
