// What a start says on the terminal, and the data directory it is given.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>

#include "shell/command_line.h"
#include "support/game_process.h"

namespace dg {
namespace {

using testing::RunGameToEnd;
using testing::TempDir;

TEST(DataDirOption, AnEmptyDirectoryIsAUsageError) {
    GameOptions o;
    std::string error;
    EXPECT_FALSE(ParseCommandLine({"--data-dir", ""}, o, error));
    EXPECT_EQ(error, "--data-dir needs a directory, not an empty path");

    // The real binary stops with the usage exit code before it touches any
    // data directory (the fallback one here stands for the player's home).
    TempDir dir;
    std::string fallback = dir.File("home-data");
    auto run = RunGameToEnd({"--headless", "--frames", "2", "--data-dir", ""}, dir,
                            {"DRIFTGRID_DATA_DIR=" + fallback});
    ASSERT_TRUE(WIFEXITED(run.status));
    EXPECT_EQ(WEXITSTATUS(run.status), 2);
    EXPECT_EQ(run.err, "driftgrid: --data-dir needs a directory, not an empty path\n");
    EXPECT_FALSE(std::filesystem::exists(fallback));
}

// Without story content a start says so in one line, the first start as
// well as the next ones: nothing saved yet is no failure.
TEST(QuietStart, MissingStoryContentIsOneLine) {
    TempDir dir;
    std::string data = dir.File("data");
    for (const char* start : {"first start", "second start"}) {
        SCOPED_TRACE(start);
        auto run = RunGameToEnd({"--headless", "--frames", "5", "--data-dir", data}, dir);
        ASSERT_TRUE(WIFEXITED(run.status));
        EXPECT_EQ(WEXITSTATUS(run.status), 0);
        EXPECT_EQ(run.err, "warning: 118 of 118 story courses are missing\n");
        EXPECT_TRUE(std::filesystem::exists(data + "/settings.db"));
    }
}

}  // namespace
}  // namespace dg
