// The whole story, played through the real screens from the main menu to
// the ending and back: the proof that it can be finished.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/node.h"
#include "platform/ui/label.h"
#include "shell/main_menu_screen.h"
#include "shell/main_menu_ui.h"
#include "shell/story_playthrough.h"
#include "story/save.h"
#include "story_game_fixture.h"

namespace dg {
namespace {

using testing::StoryGameFixture;

class Playthrough : public StoryGameFixture {};

TEST_F(Playthrough, FromTheMainMenuToTheEndingAndBack) {
    StartStory(true);
    auto* driver = scene->FindFirst<StoryPlaythrough>();
    ASSERT_NE(driver, nullptr);
    // Coarse frames: every wait is on the game clock, and the physics keeps its own step.
    const double end = GameClock::TimePrecise() + 3000;
    while (!driver->finished() && GameClock::TimePrecise() < end) Frame(0.25f);
    ASSERT_TRUE(driver->finished());

    const std::vector<std::string>& log = driver->log();
    const int courses = static_cast<int>(
        std::count_if(Courses::courses->Tiles().begin(), Courses::courses->Tiles().end(),
                      [](const CourseTile& t) { return t.course; }));
    ASSERT_EQ(log.front(), "tutorial");
    auto reveal = std::find(log.begin(), log.end(), "reveal");
    auto final = std::find(log.begin(), log.end(), "start 155");
    auto ending = std::find(log.begin(), log.end(), "ending");
    ASSERT_NE(reveal, log.end());
    ASSERT_NE(final, log.end());
    // Before the reveal only the initial path is played; the final comes last.
    EXPECT_EQ(reveal - log.begin(), 1 + 9);
    EXPECT_EQ(final - log.begin(), 1 + courses);
    EXPECT_EQ(ending, final + 1);
    EXPECT_EQ(log.back(), "done");
    // Every course once: nothing was played twice.
    std::vector<std::string> starts(log.begin(), log.end());
    std::erase_if(starts, [](const std::string& s) { return s.rfind("start ", 0) != 0; });
    std::sort(starts.begin(), starts.end());
    EXPECT_EQ(std::unique(starts.begin(), starts.end()), starts.end());
    EXPECT_EQ(static_cast<int>(starts.size()), courses);

    EXPECT_EQ(progress().GetProgressPercentage(), 100);
    EXPECT_EQ(progress().GetBossCountCleared(), Courses::courses->BossCount());
    for (const char* flag : {Save::TUTORIAL, Save::REVEAL_CINEMATIC, Save::END_CINEMATIC})
        EXPECT_TRUE(state().HasFlag(flag)) << flag;
    EXPECT_FALSE(state().HasFlag(Save::NO_AUDIO_FLAG));
    EXPECT_EQ(Save("test").LoadProgress().value_or(StringList{}).size(),
              static_cast<size_t>(courses));

    auto* menu = Screen<MainMenuScreen>();
    ASSERT_NE(menu, nullptr);
    auto* ui = scene->FindFirst<MainMenuUI>();
    ASSERT_NE(ui, nullptr);
    EXPECT_TRUE(ui->progressText->node().activeInHierarchy());
    EXPECT_EQ(ui->progressText->text, "100% cleared");
    EXPECT_EQ(ui->bossText->text, "5/5");
}

}  // namespace
}  // namespace dg
