// The real game, playing the end of the story by itself, killed right after
// each step it takes: every restart finds each clear it had moved on from,
// and never an ending shown without the final's clear.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <sstream>
#include <thread>

#include "platform/log.h"
#include "platform/settings_store.h"
#include "story/placeholder_story.h"
#include "story/save.h"
#include "story/story_map.h"
#include "support/game_process.h"

namespace dg {
namespace {

using testing::GameProcess;
using testing::TempDir;

// Left to play: one ordinary course on the map's bottom line, then the final.
const std::set<std::string> kLeft{"065", "155"};

std::vector<std::string> Steps(const std::string& err) {
    std::vector<std::string> steps;
    std::istringstream in(err);
    const std::string prefix = "playthrough: ";
    for (std::string line; std::getline(in, line);)
        if (line.rfind(prefix, 0) == 0) steps.push_back(line.substr(prefix.size()));
    return steps;
}

struct Stored {
    std::set<std::string> cleared;
    bool ending = false;
};

Stored Read(const std::string& path) {
    LogCapture log;
    SettingsStore store(path);
    Save save("test", &store);
    Stored s;
    const StringList ids = save.LoadProgress().value_or(StringList{});
    s.cleared.insert(ids.begin(), ids.end());
    EXPECT_EQ(s.cleared.size(), ids.size()) << "a course stored twice";
    s.ending = save.HasFlag(Save::END_CINEMATIC);
    return s;
}

TEST(StoryUnderKill, NoClearIsLostAtAnySavingStep) {
    TempDir dir;
    const std::string data = dir.File("data");
    const std::string db = data + "/settings.db";
    std::filesystem::create_directories(data);
    {
        SettingsStore store(db);
        Save save("test", &store);
        StringList cleared;
        for (const auto& line : StoryMap::Story().gridDefinition)
            for (const std::string& id : line)
                if (id != StoryMap::EMPTY && !kLeft.count(id)) cleared.push_back(id);
        save.SaveProgress(cleared);
        save.SetFlag(Save::TUTORIAL);
        save.SetFlag(Save::REVEAL_CINEMATIC);
    }
    const size_t total = Read(db).cleared.size() + kLeft.size();

    // Kill after step 1, 2, ...: each run goes one step further than the last.
    Stored before = Read(db);
    for (int killAfter = 1;; ++killAfter) {
        SCOPED_TRACE("kill after step " + std::to_string(killAfter));
        ASSERT_LT(killAfter, 20) << "the story never finished";
        const std::string errPath = dir.File("stderr.txt");
        GameProcess game({"--headless", "--data-dir", data, "--placeholder-story",
                          "--autoplay-story", "--frames", "20000"},
                         errPath);
        ASSERT_TRUE(game.started());
        std::vector<std::string> steps;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (static_cast<int>(steps.size()) < killAfter &&
               std::find(steps.begin(), steps.end(), "done") == steps.end() &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            steps = Steps(testing::ReadFile(errPath));
        }
        game.Kill();
        game.Wait();
        steps = Steps(testing::ReadFile(errPath));
        ASSERT_FALSE(steps.empty()) << testing::ReadFile(errPath);

        const Stored after = Read(db);
        // Nothing is ever lost, and the ending never outlives the final's clear.
        for (const std::string& id : before.cleared) EXPECT_TRUE(after.cleared.count(id)) << id;
        if (after.ending) {
            EXPECT_TRUE(after.cleared.count("155"));
        }
        // A step past a course means that course's clear was stored first.
        for (size_t i = 0; i + 1 < steps.size(); ++i) {
            if (steps[i].rfind("start ", 0) == 0) {
                const std::string id = steps[i].substr(6);
                EXPECT_TRUE(after.cleared.count(id)) << id << " before " << steps[i + 1];
            }
        }
        before = after;
        if (std::find(steps.begin(), steps.end(), "done") != steps.end()) break;
    }
    EXPECT_EQ(before.cleared.size(), total);
}

}  // namespace
}  // namespace dg
