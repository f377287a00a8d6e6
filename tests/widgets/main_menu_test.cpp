/*
 * Drives the main menu through the running game and checks which page it opens on, how its pages
 * slide, and what its progress texts, audio button and popups do. The tests start the game, act
 * through click handlers, button events or the keyboard, then let frames or seconds pass before
 * reading the result. Page state is read from two anchored x values: the page in view sits at 0,
 * and the online page stays one width to the right of the main one. Story progress and the audio
 * choice come from saved state, so the order of setting flags and building a menu matters.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/audio/music_source.h"
#include "platform/audio/sound_source.h"
#include "platform/input.h"
#include "platform/ui/label.h"
#include "platform/ui/rect_transform.h"
#include "presentation/audio_manager.h"
#include "presentation/menu_background.h"
#include "presentation/popup_ui.h"
#include "presentation/press_button.h"
#include "shell/main_menu_screen.h"
#include "shell/main_menu_ui.h"
#include "story/courses.h"
#include "story/save.h"
#include "story/state_manager.h"
#include "story/story_map.h"
#include "support/game_fixture.h"

namespace dg {
namespace {

class MainMenuTest : public testing::GameFixture {
  protected:
    // Null when the current screen is of another type. ui() passes that null on, so a single check
    // of ui() covers both the screen and its view.
    MainMenuScreen* menu() const { return dynamic_cast<MainMenuScreen*>(current()); }
    MainMenuUI* ui() const { return menu() ? menu()->ui() : nullptr; }
    // This and the two position readers dereference ui() directly, so the main menu has to be the
    // current screen when they are called.
    float width() const { return ui()->mainRect->rect().width; }
    float mainX() const { return ui()->mainRect->anchoredPosition.x; }
    float onlineX() const { return ui()->onlineRect->anchoredPosition.x; }
};

TEST_F(MainMenuTest, OpensOnThePageItIsAskedFor) {
    StartGame();
    ASSERT_NE(ui(), nullptr);
    EXPECT_FLOAT_EQ(mainX(), 0);
    EXPECT_FLOAT_EQ(onlineX(), width());

    struct Case {
        std::any data;
        bool online;
    };
    // The online page opens for Args holding true. False, a value of another type and an empty
    // std::any all lead to the main page, so the transition data may hold anything.
    const Case cases[] = {{MainMenuScreen::Args{true}, true},
                          {MainMenuScreen::Args{false}, false},
                          {std::string("anything else"), false},
                          {std::any{}, false}};
    for (const Case& c : cases) {
        Game::TransitionTo<MainMenuScreen>(c.data);
        Run(1.05);  // covered: the new menu has started, placed without a slide
        ASSERT_NE(ui(), nullptr);
        EXPECT_FLOAT_EQ(mainX(), c.online ? -width() : 0);
        EXPECT_FLOAT_EQ(onlineX(), c.online ? 0 : width());
        // Lets the rest of the transition pass before the next case starts another one. The two
        // runs add up to 2.15 s, close to the 2.1 s the progress test waits for a whole
        // transition.
        Run(1.1);
    }
}

TEST_F(MainMenuTest, PagesSlideSidewaysTogether) {
    StartGame();
    menu()->HandleOnlineClick();
    Run(0.15);
    // After 0.15 s the main page should be about halfway, between -0.4 and -0.6 of the width. The
    // tolerance leaves room for easing and frame steps; 0.2 s later the end position is compared
    // exactly.
    EXPECT_NEAR(mainX(), -0.5f * width(), 0.1f * width());
    EXPECT_NEAR(onlineX() - mainX(), width(), 1);  // side by side
    Run(0.2);
    EXPECT_FLOAT_EQ(mainX(), -width());
    EXPECT_FLOAT_EQ(onlineX(), 0);
    EXPECT_FLOAT_EQ(ui()->onlineRect->anchoredPosition.y, ui()->mainRect->anchoredPosition.y);

    Input::SetKey(Key::Escape, true);  // back key
    Frame();
    Input::SetKey(Key::Escape, false);
    Run(0.4);
    EXPECT_FLOAT_EQ(mainX(), 0);
    EXPECT_FLOAT_EQ(onlineX(), width());
}

// The story map's 118 courses, three of them bosses and the final course a
// fight as well, registered for one test in place of the game's table.
class StoryCourses {
  public:
    // The table in use is remembered in the initializer list, before the new one is built, so the
    // destructor can put it back for later tests.
    StoryCourses() : _previous(Courses::courses) {
        std::vector<CourseAsset> list;
        for (const auto& line : StoryMap::Story().gridDefinition)
            for (const std::string& id : line) {
                if (id == StoryMap::EMPTY) continue;
                // Fights go into a list of their own, because clearing one of them can change the
                // boss count as well as the percentage. The final course is among them although
                // the boss text leaves it out.
                const bool fight =
                    id == "014" || id == "098" || id == "065" || id == Courses::finalId;
                (fight ? bosses : ordinary).push_back(id);
                CourseAsset asset;
                asset.id = id;
                asset.isFight = fight;
                list.push_back(std::move(asset));
            }
        _courses = std::make_unique<Courses>(std::move(list));
        _courses->Initialize();
    }
    // The body runs before _courses is destroyed, so the global pointer already refers to the
    // previous table when this one is freed.
    ~StoryCourses() { Courses::courses = _previous; }
    // Ids in the order of the map's grid. With four fights among 118 courses, ordinary holds 114
    // ids, which is the number the last progress case clears.
    std::vector<std::string> ordinary, bosses;

  private:
    Courses* _previous;
    std::unique_ptr<Courses> _courses;
};

TEST_F(MainMenuTest, ProgressShowsOnlyOnceTheMapWasRevealed) {
    StartGame();
    StoryCourses story;
    ASSERT_EQ(story.ordinary.size() + story.bosses.size(), 118u);
    EXPECT_FALSE(ui()->progressText->node().activeInHierarchy());
    EXPECT_FALSE(ui()->bossText->node().activeInHierarchy());
    // Set before the loop builds its menus, since the menus made there are the ones expected to
    // show the texts.
    Game::state->SetFlag(Save::REVEAL_CINEMATIC);

    // Cleared courses over the 118 of the map, truncated; bosses beaten of
    // the three that are not the final course.
    struct Case {
        size_t ordinary;
        std::vector<std::string> bosses;
        const char* progress;
        const char* boss;
    };
    // The rows build on each other, as progress is not reset between them. Row four has 57
    // ordinary courses plus 014 and 098, so 59 of 118 gives 50%. The last row has 114 plus four
    // fights, so 100%, while 155 leaves the boss count at 3.
    const Case cases[] = {
        {0, {}, "0% cleared", "0/3"},
        {2, {}, "1% cleared", "0/3"},         // 200 / 118
        {2, {"014"}, "2% cleared", "1/3"},    // 300 / 118
        {57, {"098"}, "50% cleared", "2/3"},  // 5900 / 118
        {114, {"065", "155"}, "100% cleared", "3/3"},
    };
    for (const Case& c : cases) {
        auto& progress = Game::state->courseProgress;
        // Starts from the first id again in each row, so courses cleared by an earlier row are
        // repeated. The expected percentages hold only if a repeated course counts once.
        for (size_t i = 0; i < c.ordinary; ++i) progress.SetLastCourseCleared(story.ordinary[i]);
        for (const std::string& id : c.bosses) progress.SetLastCourseCleared(id);
        // Progress changed after the previous menu was built, so a fresh menu is opened to show
        // the new numbers.
        Game::TransitionTo<MainMenuScreen>();
        Run(2.1);
        ASSERT_NE(ui(), nullptr);
        EXPECT_TRUE(ui()->progressText->node().activeInHierarchy());
        EXPECT_TRUE(ui()->bossText->node().activeInHierarchy());
        EXPECT_EQ(ui()->progressText->text, c.progress);
        EXPECT_EQ(ui()->bossText->text, c.boss);
    }
}

TEST_F(MainMenuTest, AudioButtonTogglesTheFlagTheBarAndTheSources) {
    StartGame();
    auto* audio = scene->FindFirst<AudioManager>();
    ASSERT_NE(audio, nullptr);
    EXPECT_FALSE(ui()->audioBar->activeSelf());
    // Calls the handler directly, with no pointer involved. The first call turns audio off and the
    // second turns it on again, and the bar is active while audio is off.
    menu()->HandleAudioClick();
    EXPECT_TRUE(Game::state->HasFlag(Save::NO_AUDIO_FLAG));
    EXPECT_TRUE(ui()->audioBar->activeSelf());
    EXPECT_FALSE(audio->musicSource->enabled());
    EXPECT_FALSE(audio->soundSource->enabled());
    menu()->HandleAudioClick();
    EXPECT_FALSE(Game::state->HasFlag(Save::NO_AUDIO_FLAG));
    EXPECT_FALSE(ui()->audioBar->activeSelf());
    EXPECT_TRUE(audio->musicSource->isPlaying());
}

TEST_F(MainMenuTest, SavedAudioOffSilencesTheNextStart) {
    // Has to be stored before StartGame, because the test is about what the game does with the
    // flag as it starts.
    Save("test").SetFlag(Save::NO_AUDIO_FLAG, true);
    StartGame();
    auto* audio = scene->FindFirst<AudioManager>();
    EXPECT_FALSE(audio->musicSource->enabled());
    EXPECT_TRUE(ui()->audioBar->activeSelf());
    EXPECT_EQ(audio->current()->name, "main_menu");  // chosen, not heard
}

TEST_F(MainMenuTest, StartUpPlaysTheMenuMusicAndShowsTheSea) {
    StartGame();
    auto* audio = scene->FindFirst<AudioManager>();
    EXPECT_EQ(audio->current()->name, "main_menu");
    EXPECT_EQ(audio->next(), nullptr);
    EXPECT_NE(MenuBackground::current(), nullptr);
}

TEST_F(MainMenuTest, ButtonsWithoutTheirScreensSaySo) {
    StartGame();
    // Story leads into the story now (tests/story_screens); the online pages still wait.
    for (PressButton* b : {ui()->playButton, ui()->createButton}) {
        // Fires the event itself, so the button's press and release rules play no part here.
        b->onClick.Invoke();
        Frame();
        auto* popup = scene->FindFirst<PopupUI>();
        ASSERT_NE(popup, nullptr);
        EXPECT_FALSE(ScreenManager::locked);
        popup->rightButton->onClick.Invoke();
        Run(0.5);
        // The first popup must be gone before the next button is tried, or FindFirst could return
        // it in place of the new one.
        EXPECT_EQ(scene->FindFirst<PopupUI>(), nullptr);
    }
}

}  // namespace
}  // namespace dg
