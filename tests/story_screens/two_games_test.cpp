// Two real games on one data directory: the first owns it, the second says
// so and keeps its state in memory, so neither the quitting one's stale
// progress nor the other's flags destroy what was played.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <set>

#include "platform/log.h"
#include "platform/settings_store.h"
#include "story/save.h"
#include "story/story_map.h"
#include "support/game_process.h"

namespace dg {
namespace {

using testing::GameProcess;
using testing::TempDir;

constexpr const char* kHeld = "is in use by another Driftgrid";

// Every story course cleared but one on the bottom line and the final; the
// reveal is still to come.
void SeedAllButTwo(const std::string& db) {
    SettingsStore store(db);
    Save save("test", &store);
    StringList cleared;
    for (const auto& line : StoryMap::Story().gridDefinition)
        for (const std::string& id : line)
            if (id != StoryMap::EMPTY && id != "065" && id != "155") cleared.push_back(id);
    save.SaveProgress(cleared);
    save.SetFlag(Save::TUTORIAL);
}

size_t StoryCourseCount() {
    size_t n = 0;
    for (const auto& line : StoryMap::Story().gridDefinition)
        for (const std::string& id : line) n += id != StoryMap::EMPTY;
    return n;
}

std::set<std::string> Cleared(const std::string& db) {
    LogCapture log;
    SettingsStore store(db);
    Save save("test", &store);
    StringList ids = save.LoadProgress().value_or(StringList{});
    return {ids.begin(), ids.end()};
}

std::vector<std::string> Story(const std::string& data, const std::string& frames) {
    return {"--headless", "--data-dir", data, "--placeholder-story", "--autoplay-story", "--frames",
            frames,       "--dump-at",  "0"};
}

// The idle game started first would, on quitting after the other finished
// the story, write its stale progress over the store. Here the idle one is
// the second: it says it saves nothing, and the story's clears survive it.
TEST(TwoGames, TheSecondGameNeitherOverwritesNorLosesTheFirstOnesProgress) {
    TempDir dir;
    const std::string data = dir.File("data");
    const std::string db = data + "/settings.db";
    std::filesystem::create_directories(data);
    SeedAllButTwo(db);
    const size_t seeded = Cleared(db).size();

    GameProcess story(Story(data, "20000"), dir.File("story.txt"));
    ASSERT_TRUE(story.started());
    std::string line;
    ASSERT_TRUE(story.ReadLine(line)) << "the first game never started";
    // The playthrough ends itself: it waits until the second game is up.
    story.Stop();

    GameProcess idle({"--headless", "--data-dir", data, "--frames", "3000", "--dump-at", "0"},
                     dir.File("idle.txt"));
    ASSERT_TRUE(idle.started());
    ASSERT_TRUE(idle.ReadLine(line)) << "the second game never started";
    // It has loaded its state: it waits until the first one is done.
    idle.Stop();
    story.Continue();
    while (story.ReadLine(line)) {
    }
    int status = story.Wait();
    const std::string storyErr = testing::ReadFile(dir.File("story.txt"));
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << storyErr;
    EXPECT_NE(storyErr.find("playthrough: done"), std::string::npos) << storyErr;
    EXPECT_EQ(storyErr.find(kHeld), std::string::npos) << storyErr;
    EXPECT_EQ(Cleared(db).size(), seeded + 2);

    idle.Continue();
    while (idle.ReadLine(line)) {
    }
    status = idle.Wait();
    const std::string idleErr = testing::ReadFile(dir.File("idle.txt"));
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << idleErr;
    EXPECT_NE(idleErr.find(kHeld), std::string::npos) << idleErr;
    EXPECT_EQ(Cleared(db).size(), seeded + 2) << "the idle game wrote its stale progress";
}

// A playthrough with a second one started beside it with --clear-save:
// the second one's clear empties its own memory, not the first one's store,
// and the first one still reaches the end.
TEST(TwoGames, AClearSaveBesideARunningPlaythroughTakesNothingAway) {
    TempDir dir;
    const std::string data = dir.File("data");
    std::filesystem::create_directories(data);
    SeedAllButTwo(data + "/settings.db");
    GameProcess first(Story(data, "20000"), dir.File("first.txt"));
    std::string line;
    ASSERT_TRUE(first.started() && first.ReadLine(line));
    // The first one waits until the second one has opened the store: a
    // playthrough ends itself, and could otherwise be gone before it starts.
    first.Stop();
    std::vector<std::string> args = Story(data, "60000");
    args.push_back("--clear-save");
    GameProcess second(args, dir.File("second.txt"));
    ASSERT_TRUE(second.started() && second.ReadLine(line));
    first.Continue();
    while (first.ReadLine(line)) {
    }
    const int status = first.Wait();
    const std::string text = testing::ReadFile(dir.File("first.txt"));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << text;
    EXPECT_NE(text.find("playthrough: done"), std::string::npos) << text;
    second.Kill();
    second.Wait();
    EXPECT_NE(testing::ReadFile(dir.File("second.txt")).find(kHeld), std::string::npos);
    EXPECT_EQ(Cleared(data + "/settings.db").size(), StoryCourseCount());
}

}  // namespace
}  // namespace dg
