/*
 * Tests the settings screen together with the stored settings and the parts of the game that
 * follow them: audio levels, the audio-off flag, the fullscreen request and the frame time
 * display. The tests reach the screen through the main menu's button, change values by steps,
 * clicks or keys, and then compare the label shown, the value kept and the effect. Two of them
 * also change settings from outside the screen, with the menu's audio button and the F3 key.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/audio/music_source.h"
#include "platform/input.h"
#include "platform/overlay.h"
#include "platform/settings_store.h"
#include "platform/ui/label.h"
#include "platform/window_requests.h"
#include "presentation/audio_manager.h"
#include "presentation/frame_time_display.h"
#include "presentation/press_button.h"
#include "services/player_settings.h"
#include "shell/main_menu_screen.h"
#include "shell/main_menu_ui.h"
#include "shell/settings_screen.h"
#include "shell/settings_ui.h"
#include "story/ghost_setting.h"
#include "story/save.h"
#include "story/state_manager.h"
#include "support/game_fixture.h"

namespace dg {
namespace {

class SettingsScreenTest : public testing::GameFixture {
  protected:
    // The audio levels and the fullscreen request are static and outlive the fixture, so they are
    // put back for whichever test runs next.
    ~SettingsScreenTest() override {
        AudioManager::SetLevels(1, 1);
        WindowRequests::fullscreen.reset();
    }
    SettingsScreen* settings() const { return dynamic_cast<SettingsScreen*>(current()); }
    void OpenSettings() {
        StartGame();
        ToSettings();
    }
    // Returns void because the ASSERT macros need that; a failed one leaves this helper, not the
    // test that called it. The 2.2 seconds let the change of screen finish before settings() is
    // asked for.
    void ToSettings() {
        auto* menu = dynamic_cast<MainMenuScreen*>(current());
        ASSERT_NE(menu, nullptr);
        menu->ui()->settingsButton->onClick.Invoke();
        Run(2.2);
        ASSERT_NE(settings(), nullptr);
        ASSERT_NE(settings()->ui(), nullptr);
    }
    bool AudioOff() const { return Game::state->HasFlag(Save::NO_AUDIO_FLAG); }
};

TEST_F(SettingsScreenTest, OpensFromTheMainMenuAndBackLeadsThere) {
    OpenSettings();
    Input::SetKey(Key::Escape, true);
    Frame();
    Input::SetKey(Key::Escape, false);
    Run(2.2);
    EXPECT_NE(dynamic_cast<MainMenuScreen*>(current()), nullptr);
}

// The flag depends on both volumes: it must stay clear while either can be heard and be set once
// both are at zero.
TEST_F(SettingsScreenTest, TheVolumesAndTheAudioFlagStayInStep) {
    OpenSettings();
    SettingsUI& ui = *settings()->ui();
    auto* audio = scene->FindFirst<AudioManager>();
    ASSERT_NE(audio, nullptr);
    // Down to nothing, ten at a time: silence is audio off.
    for (int i = 0; i < 10; ++i) settings()->StepMusic(-1);
    EXPECT_EQ(ui.musicValue->text, "0%");
    // Music alone is silent here; sound is still up, so audio does not count as off.
    EXPECT_FALSE(AudioOff());
    EXPECT_EQ(AudioManager::musicLevel(), 0);
    for (int i = 0; i < 12; ++i) settings()->StepSound(-1);  // past zero stays at zero
    // Ten of the twelve steps bring 100 down to 0 and the other two must not take it below.
    EXPECT_EQ(PlayerSettings::SoundVolume(), 0);
    EXPECT_TRUE(AudioOff());
    EXPECT_FALSE(audio->musicSource->enabled());
    // A step up turns it back on.
    settings()->StepSound(1);
    EXPECT_FALSE(AudioOff());
    EXPECT_EQ(ui.soundValue->text, "10%");
    EXPECT_FLOAT_EQ(AudioManager::soundLevel(), 0.1f);
    EXPECT_TRUE(audio->musicSource->enabled());
}

// The button has two ways back on: stored volumes return as they were if at least one is above
// zero, and both go to 100 if neither is.
TEST_F(SettingsScreenTest, TheMenusAudioButtonSilencesAndRestoresTheVolumes) {
    StartGame();
    auto* menu = dynamic_cast<MainMenuScreen*>(current());
    ASSERT_NE(menu, nullptr);
    PlayerSettings::SetMusicVolume(40);
    PlayerSettings::SetSoundVolume(0);
    menu->HandleAudioClick();  // off: the volumes are kept
    EXPECT_TRUE(AudioOff());
    EXPECT_EQ(PlayerSettings::MusicVolume(), 40);
    menu->HandleAudioClick();
    EXPECT_FALSE(AudioOff());
    // The kept 40 percent comes back as a level of 0.4, although sound is at zero.
    EXPECT_FLOAT_EQ(AudioManager::musicLevel(), 0.4f);
    // On again with both at zero: both back to full, so that audio is heard.
    PlayerSettings::SetMusicVolume(0);
    // The first click turns audio off and the second turns it on again, now with nothing audible
    // to restore.
    menu->HandleAudioClick();
    menu->HandleAudioClick();
    EXPECT_FALSE(AudioOff());
    EXPECT_EQ(PlayerSettings::MusicVolume(), 100);
    EXPECT_EQ(PlayerSettings::SoundVolume(), 100);
}

TEST_F(SettingsScreenTest, EachChoiceIsKeptAndShown) {
    OpenSettings();
    SettingsUI& ui = *settings()->ui();
    struct Case {
        const char* name;
        PressButton* button;
        // A function rather than a value, so that the setting is read afresh before and after the
        // click.
        std::function<std::string()> kept;
        const char* before;
        const char* after;
    };
    const auto onOff = [](bool on) { return std::string(on ? "On" : "Off"); };
    const Case cases[] = {
        {"fullscreen", ui.fullscreenButton, [&] { return onOff(PlayerSettings::Fullscreen()); },
         "Off", "On"},
        {"frame time", ui.frameTimeButton, [&] { return onOff(PlayerSettings::FrameTime()); },
         "Off", "On"},
        {"ghosts", ui.ghostsButton, [&] { return onOff(GhostSetting::Enabled()); }, "On", "Off"},
        {"pause on focus loss", ui.focusPauseButton,
         [&] { return onOff(PlayerSettings::PauseOnFocusLoss()); }, "Off", "On"},
    };
    // Label and stored value are both checked on each side of the click, so a button that changes
    // only one of them fails.
    for (const Case& c : cases) {
        EXPECT_EQ(c.button->text->text, c.before) << c.name;
        EXPECT_EQ(c.kept(), c.before) << c.name;
        c.button->onClick.Invoke();
        EXPECT_EQ(c.button->text->text, c.after) << c.name;
        EXPECT_EQ(c.kept(), c.after) << c.name;
    }
    // The loop clicked fullscreen once, which must have left a request for true; an empty request
    // fails here just as false would.
    EXPECT_EQ(WindowRequests::fullscreen, std::optional<bool>(true));
    // The hint goes round its three values.
    for (const char* hint : {"Pointer", "Keyboard", "Gamepad", "Pointer"}) {
        // The text is read before each click, so the fourth round, "Pointer" again, proves that
        // the third click wrapped round.
        EXPECT_EQ(ui.hintButton->text->text, hint);
        ui.hintButton->onClick.Invoke();
    }
}

TEST_F(SettingsScreenTest, F3TogglesTheFrameTimeOnAnyScreenAndTheSettingFollows) {
    StartGame();
    // The key is released and given a frame, so the next call counts as a new press.
    auto pressF3 = [this] {
        Input::SetKey(Key::F3, true);
        Frame();
        Input::SetKey(Key::F3, false);
        Frame();
    };
    ASSERT_FALSE(FrameTimeDisplay::Shown());
    pressF3();
    EXPECT_TRUE(FrameTimeDisplay::Shown());
    EXPECT_TRUE(PlayerSettings::FrameTime());
    // Drawn over everything, in the overlay.
    Overlay::Pass(*scene);
    bool drawn = false;
    // Looks for a fixed piece of the label's text, since the times around it vary from run to run.
    for (const Overlay::Call& call : Overlay::calls())
        drawn |= call.kind == Overlay::Call::Kind::Label &&
                 call.text.find(" ms (max ") != std::string::npos;
    EXPECT_TRUE(drawn);
    ToSettings();
    // F3 was pressed before this screen opened, so the button must have taken its text from the
    // stored setting.
    EXPECT_EQ(settings()->ui()->frameTimeButton->text->text, "On");
    pressF3();
    // A second press, now on the settings screen, has to turn the stored setting off again.
    EXPECT_FALSE(PlayerSettings::FrameTime());
}

}  // namespace
}  // namespace dg
