#include <gtest/gtest.h>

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
#include "story/save.h"
#include "story/state_manager.h"
#include "support/game_fixture.h"

namespace dg {
namespace {

class MainMenuTest : public testing::GameFixture {
  protected:
    MainMenuScreen* menu() const { return dynamic_cast<MainMenuScreen*>(current()); }
    MainMenuUI* ui() const { return menu() ? menu()->ui() : nullptr; }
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
        Run(1.1);
    }
}

TEST_F(MainMenuTest, PagesSlideSidewaysTogether) {
    StartGame();
    menu()->HandleOnlineClick();
    Run(0.15);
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

TEST_F(MainMenuTest, ProgressShowsOnlyOnceTheMapWasRevealed) {
    StartGame();
    EXPECT_FALSE(ui()->progressText->node().activeInHierarchy());
    EXPECT_FALSE(ui()->bossText->node().activeInHierarchy());

    Game::state->SetFlag(Save::REVEAL_CINEMATIC);
    Game::TransitionTo<MainMenuScreen>();
    Run(2.1);
    EXPECT_TRUE(ui()->progressText->node().activeInHierarchy());
    EXPECT_TRUE(ui()->bossText->node().activeInHierarchy());
    const std::string progress = ui()->progressText->text;
    EXPECT_EQ(progress,
              std::to_string(Game::state->courseProgress.GetProgressPercentage()) + "% cleared");
    EXPECT_NE(ui()->bossText->text.find('/'), std::string::npos);
}

TEST_F(MainMenuTest, AudioButtonTogglesTheFlagTheBarAndTheSources) {
    StartGame();
    auto* audio = scene->FindFirst<AudioManager>();
    ASSERT_NE(audio, nullptr);
    EXPECT_FALSE(ui()->audioBar->activeSelf());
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
    for (PressButton* b : {ui()->storyButton, ui()->playButton, ui()->createButton}) {
        b->onClick.Invoke();
        Frame();
        auto* popup = scene->FindFirst<PopupUI>();
        ASSERT_NE(popup, nullptr);
        EXPECT_FALSE(ScreenManager::locked);
        popup->rightButton->onClick.Invoke();
        Run(0.5);
        EXPECT_EQ(scene->FindFirst<PopupUI>(), nullptr);
    }
}

}  // namespace
}  // namespace dg
