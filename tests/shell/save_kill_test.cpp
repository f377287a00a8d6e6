// The real game killed at random moments while it saves: after every restart
// the store holds what was committed last, never less, never set aside.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <thread>

#include "platform/log.h"
#include "platform/settings_store.h"
#include "story/save.h"
#include "support/game_process.h"

namespace dg {
namespace {

namespace fs = std::filesystem;
using testing::GameProcess;
using testing::TempDir;

constexpr int kClearsPerRun = 120;
constexpr int kFlagEvery = 40;  // flag i is set right after clear number 40 * (i + 1)

std::string CourseId(int n) {
    return "k" + std::to_string(n);
}

// What a start of the game finds in the store.
struct Saved {
    int cleared = 0;  // courses k1..k<cleared>, in any order
    std::vector<bool> flags;
};

Saved ReadStore(const std::string& path) {
    LogCapture log;
    SettingsStore store(path);
    EXPECT_FALSE(store.recovered());
    EXPECT_FALSE(store.inMemory());
    EXPECT_EQ(log.lines().size(), 0u) << log.lines()[0].text;
    Saved saved;
    Save save("test", &store);
    std::vector<std::string> ids = save.LoadProgress().value_or(StringList{});
    std::set<std::string> distinct(ids.begin(), ids.end());
    EXPECT_EQ(distinct.size(), ids.size()) << "a course stored twice";
    saved.cleared = static_cast<int>(ids.size());
    for (int n = 1; n <= saved.cleared; ++n)
        EXPECT_TRUE(distinct.count(CourseId(n))) << "a gap in the cleared courses at " << n;
    for (const char* flag : Save::FLAGS) saved.flags.push_back(save.HasFlag(flag));
    return saved;
}

// Frame f (from 1: the game starts on frame 0) clears the next course, sets
// a flag when one is due, and prints the state: a printed frame is committed.
// A kill between the last clear and its flag leaves that flag unset; the game
// sets it again before its next clear, as the story sets a missed flag again.
std::string Script(const Saved& before) {
    const int alreadyCleared = before.cleared;
    std::string script;
    int late = alreadyCleared / kFlagEvery - 1;
    if (alreadyCleared > 0 && alreadyCleared % kFlagEvery == 0 &&
        late < static_cast<int>(std::size(Save::FLAGS)) && !before.flags[late])
        script += std::string("1 state flag ") + Save::FLAGS[late] + "\n";
    for (int f = 1; f <= kClearsPerRun; ++f) {
        int n = alreadyCleared + f;
        script += std::to_string(f) + " state clear " + CourseId(n) + "\n";
        int flag = n / kFlagEvery - 1;
        if (n % kFlagEvery == 0 && flag < static_cast<int>(std::size(Save::FLAGS)))
            script += std::to_string(f) + " state flag " + Save::FLAGS[flag] + "\n";
        script += std::to_string(f) + " dump\n";
    }
    return script;
}

// Flags must match the clears exactly, except the one due at the very last
// clear, which may or may not have been committed before the kill.
void ExpectFlagsMatch(const Saved& saved) {
    for (size_t i = 0; i < saved.flags.size(); ++i) {
        int due = kFlagEvery * static_cast<int>(i + 1);
        if (due == saved.cleared) continue;
        EXPECT_EQ(saved.flags[i], due < saved.cleared) << Save::FLAGS[i];
    }
}

TEST(SaveUnderKill, EveryRestartFindsTheLastCommittedState) {
    TempDir dir;
    const std::string data = dir.File("data");
    const std::string store = data + "/settings.db";
    std::mt19937 random(20261223);
    Saved before;
    before.flags.assign(std::size(Save::FLAGS), false);
    constexpr int kKills = 6;
    for (int run = 0; run <= kKills; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        std::ofstream(dir.File("script.txt")) << Script(before);
        bool kill = run < kKills;
        GameProcess game({"--headless", "--data-dir", data, "--script", dir.File("script.txt"),
                          "--frames", std::to_string(kClearsPerRun + 2)},
                         dir.File("stderr.txt"));
        ASSERT_TRUE(game.started());
        int killAfter = std::uniform_int_distribution<int>(0, kClearsPerRun - 1)(random);
        int extraMicros = std::uniform_int_distribution<int>(0, 3000)(random);
        int printed = 0;
        std::string line;
        while ((!kill || printed < killAfter) && game.ReadLine(line)) ++printed;
        if (kill) {
            std::this_thread::sleep_for(std::chrono::microseconds(extraMicros));
            game.Kill();
        }
        int status = game.Wait();
        if (kill)
            EXPECT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 0));
        else
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        std::string err = testing::ReadFile(dir.File("stderr.txt"));
        EXPECT_EQ(err.find("settings store"), std::string::npos) << err;

        std::error_code none;  // killed before it made its directory
        for (const auto& entry : fs::directory_iterator(data, none)) {
            EXPECT_EQ(entry.path().filename().string().find(".corrupt"), std::string::npos)
                << entry.path();
        }
        Saved after = ReadStore(store);
        // Every printed frame's clear is on disk; nothing beyond what was asked.
        EXPECT_GE(after.cleared, before.cleared + printed);
        EXPECT_LE(after.cleared, before.cleared + kClearsPerRun);
        if (!kill) {
            EXPECT_EQ(after.cleared, before.cleared + kClearsPerRun);
        }
        // Values only move forward.
        for (size_t i = 0; i < after.flags.size(); ++i) {
            if (before.flags[i]) {
                EXPECT_TRUE(after.flags[i]) << Save::FLAGS[i];
            }
        }
        ExpectFlagsMatch(after);
        before = after;
    }
}

}  // namespace
}  // namespace dg
