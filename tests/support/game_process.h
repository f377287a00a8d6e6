#pragma once
// The real game binary as a child process, and a fresh directory for it.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace dg::testing {

inline std::string ReadFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), {});
}

// driftgrid with `args` and `env` ("NAME=value") added to the environment;
// stdout is read through a pipe, stderr goes to a file.
class GameProcess {
  public:
    GameProcess(const std::vector<std::string>& args, const std::string& stderrPath,
                std::vector<std::string> env = {}) {
        int fds[2];
        if (pipe(fds) != 0) return;
        std::string binary = std::string(DRIFTGRID_BINARY_DIR) + "/driftgrid";
        std::vector<std::string> all{binary};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        _pid = fork();
        if (_pid == 0) {
            dup2(fds[1], STDOUT_FILENO);
            int err = open(stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (err >= 0) dup2(err, STDERR_FILENO);
            close(fds[0]);
            close(fds[1]);
            for (std::string& e : env) putenv(e.data());
            execv(binary.c_str(), argv.data());
            _exit(127);
        }
        close(fds[1]);
        _out = fdopen(fds[0], "r");
    }
    ~GameProcess() {
        if (_pid > 0) {
            kill(_pid, SIGKILL);
            Wait();
        }
        if (_out) fclose(_out);
    }
    GameProcess(const GameProcess&) = delete;
    GameProcess& operator=(const GameProcess&) = delete;

    bool started() const { return _pid > 0 && _out; }
    // One line of stdout without its newline; false at the end of output.
    bool ReadLine(std::string& line) {
        line.clear();
        if (!_out) return false;
        int c;
        while ((c = fgetc(_out)) != EOF && c != '\n') line += static_cast<char>(c);
        return c != EOF || !line.empty();
    }
    void Kill() {
        if (_pid > 0) kill(_pid, SIGKILL);
    }
    // Holds the process where it is, and lets it go on.
    void Stop() {
        if (_pid > 0) kill(_pid, SIGSTOP);
    }
    void Continue() {
        if (_pid > 0) kill(_pid, SIGCONT);
    }
    // The wait status; the process is gone afterwards.
    int Wait() {
        int status = 0;
        if (_pid > 0) waitpid(_pid, &status, 0);
        _pid = -1;
        return status;
    }

  private:
    pid_t _pid = -1;
    FILE* _out = nullptr;
};

// Runs the game to its end: the exit status, stdout and stderr.
struct GameRun {
    int status = 0;
    std::string out;
    std::string err;
};
inline GameRun RunGameToEnd(const std::vector<std::string>& args, const TempDir& dir,
                            std::vector<std::string> env = {}) {
    GameRun run;
    std::string errPath = dir.File("stderr.txt");
    GameProcess game(args, errPath, std::move(env));
    std::string line;
    while (game.ReadLine(line)) run.out += line + "\n";
    run.status = game.Wait();
    run.err = ReadFile(errPath);
    return run;
}

}  // namespace dg::testing
