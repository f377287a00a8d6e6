// The shipped campaign finished through the real screens, every course won
// by its own stored run: the proof that the story as it ships can be
// finished, and that the screens build a course exactly as its runs expect.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "platform/screen.h"
#include "platform/ui/label.h"
#include "shell/main_menu_screen.h"
#include "shell/main_menu_ui.h"
#include "shell/story_playthrough.h"
#include "story/save.h"
#include "story_screens/story_game_fixture.h"

namespace dg {
namespace {

class ShippedStory : public testing::StoryGameFixture {
  protected:
    ShippedStory() {
        // The stored runs were made on a portrait phone screen.
        Screen::Set(720, 1280);
        GameOptions options;
        options.autoplayStory = true;
        StartGame(options);
    }
    ~ShippedStory() override { Screen::Set(saved.first, saved.second); }

    std::pair<int, int> saved{Screen::width(), Screen::height()};
};

std::vector<std::string> Starts(const std::vector<std::string>& log) {
    std::vector<std::string> starts;
    for (const std::string& s : log)
        if (s.rfind("start ", 0) == 0) starts.push_back(s.substr(6));
    return starts;
}

TEST_F(ShippedStory, IsFinishedWithEveryCourseWonByItsStoredRun) {
    auto* driver = scene->FindFirst<StoryPlaythrough>();
    ASSERT_NE(driver, nullptr);
    const Courses& courses = *Courses::courses;
    const std::string finalId = courses.map().finalId;
    const size_t sections = FinalStoryCourseScreen::Sections().size();
    ASSERT_GE(sections, 3u);

    bool sawReveal = false;
    bool finalBeforeReveal = false;
    const auto t0 = std::chrono::steady_clock::now();
    const double start = GameClock::TimePrecise();
    // The whole story takes some 45 minutes of game clock.
    const double end = start + 2 * 3600;
    while (!driver->finished() && GameClock::TimePrecise() < end) {
        // Every frame at the runs' own rate: a replay plays the frames it recorded.
        Frame();
        if (!Game::state) continue;
        const bool revealed = state().HasFlag(Save::REVEAL_CINEMATIC);
        if (Screen<FinalStoryCourseScreen>() && !revealed) finalBeforeReveal = true;
        if (revealed && !sawReveal) {
            // The final tile's tap before the reveal started the reveal on the
            // map, and no course: the map stays through the reveal.
            sawReveal = true;
            auto* map = Screen<CourseSelectMenuScreen>();
            EXPECT_NE(map, nullptr);
            Run(StoryPlaythrough::REVEAL_PAUSE / 2);
            EXPECT_EQ(Screen<CourseSelectMenuScreen>(), map);
        }
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::fprintf(stderr, "the story took %.1f s to play, %.0f s of game clock\n", seconds,
                 GameClock::TimePrecise() - start);
    EXPECT_TRUE(sawReveal);
    EXPECT_FALSE(finalBeforeReveal);

    const std::vector<std::string>& log = driver->log();
    const std::vector<std::string> starts = Starts(log);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front(), "tutorial");
    // Nothing won on its own, nothing lost and replayed again.
    EXPECT_EQ(StoryAutoPlay::fallbacks(), 0);
    const bool finalPlayed = std::count(starts.begin(), starts.end(), finalId) > 0;
    EXPECT_EQ(StoryAutoPlay::replayWins(), static_cast<int>(starts.size()) - (finalPlayed ? 1 : 0) +
                                               (finalPlayed ? static_cast<int>(sections) : 0));
    std::vector<std::string> sorted = starts;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::unique(sorted.begin(), sorted.end()), sorted.end()) << "a course played twice";

    // The initial path, then the reveal, then the rest.
    auto reveal = std::find(log.begin(), log.end(), "reveal");
    ASSERT_NE(reveal, log.end());
    for (auto it = log.begin(); it != log.end(); ++it) {
        if (it->rfind("start ", 0) != 0) continue;
        const CourseTile* tile = courses.Get(it->substr(6));
        ASSERT_NE(tile, nullptr) << *it;
        // The final sits on the initial path but opens only after the rest.
        EXPECT_EQ(tile->isInitialPath && !tile->isFinal, it < reveal) << *it;
    }
    ASSERT_TRUE(driver->finished());
    const int playable =
        static_cast<int>(std::count_if(courses.Tiles().begin(), courses.Tiles().end(),
                                       [](const CourseTile& t) { return t.course; }));
    EXPECT_EQ(static_cast<int>(starts.size()), playable);
    EXPECT_EQ(starts.back(), finalId);
    auto ending = std::find(log.begin(), log.end(), "ending");
    ASSERT_NE(ending, log.end());
    EXPECT_EQ(*(ending - 1), "start " + finalId);
    EXPECT_EQ(std::count(log.begin(), log.end(), "ending"), 1);
    EXPECT_EQ(log.back(), "done");

    EXPECT_EQ(progress().GetProgressPercentage(), 100);
    EXPECT_EQ(progress().GetBossCountCleared(), courses.BossCount());
    for (const char* flag : {Save::TUTORIAL, Save::REVEAL_CINEMATIC, Save::END_CINEMATIC})
        EXPECT_TRUE(state().HasFlag(flag)) << flag;
    EXPECT_EQ(Save("test").LoadProgress().value_or(StringList{}).size(),
              static_cast<size_t>(playable));

    ASSERT_NE(Screen<MainMenuScreen>(), nullptr);
    auto* ui = scene->FindFirst<MainMenuUI>();
    ASSERT_NE(ui, nullptr);
    EXPECT_TRUE(ui->progressText->node().activeInHierarchy());
    EXPECT_EQ(ui->progressText->text, "100% cleared");
    EXPECT_EQ(ui->bossText->text,
              std::to_string(courses.BossCount()) + "/" + std::to_string(courses.BossCount()));
}

}  // namespace
}  // namespace dg
