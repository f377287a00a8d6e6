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

// A start with the shipped campaign says nothing on the terminal; without
// the campaign it says so once (the table it could not read, the tiles left
// empty), the first start as well as the next ones: nothing saved yet is no
// failure.
TEST(QuietStart, OnlyMissingStoryContentIsReported) {
    TempDir dir;
    // The game's assets without the campaign: every entry but "story".
    const std::filesystem::path shipped = std::string(DRIFTGRID_BINARY_DIR) + "/assets";
    const std::filesystem::path bare = dir.File("bare-assets");
    std::filesystem::create_directory(bare);
    for (const auto& entry : std::filesystem::directory_iterator(shipped))
        if (entry.path().filename() != "story")
            std::filesystem::create_symlink(entry.path(), bare / entry.path().filename());
    struct Case {
        std::string assets;
        std::string err;
    };
    const Case cases[] = {
        {shipped.string(), ""},
        {bare.string(), "warning: story campaign: cannot read campaign table " + bare.string() +
                            "/story/courses.tsv: No such file or directory\n"
                            "warning: 118 of 118 story courses are missing\n"},
    };
    for (const Case& c : cases) {
        std::string data = dir.File("data-" + std::to_string(&c - cases));
        for (const char* start : {"first start", "second start"}) {
            SCOPED_TRACE(c.assets + ", " + start);
            auto run = RunGameToEnd({"--headless", "--frames", "5", "--data-dir", data}, dir,
                                    {"DRIFTGRID_ASSETS=" + c.assets});
            ASSERT_TRUE(WIFEXITED(run.status));
            EXPECT_EQ(WEXITSTATUS(run.status), 0);
            EXPECT_EQ(run.err, c.err);
            EXPECT_TRUE(std::filesystem::exists(data + "/settings.db"));
        }
    }
}

}  // namespace
}  // namespace dg
