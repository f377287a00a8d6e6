/*
 * Drives the PlayerSettings getters and setters against a store opened as ":memory:" in each test,
 * so no test sees another's values. Two routes write to it: the setters, which may adjust a value,
 * and SetInt under a setting's own key, which stores the raw number. The getters then decide what
 * such a number reads as. The steering hint also depends on Input, which the tests share, so a
 * controller added in one test has to be reset there.
 */
#include <gtest/gtest.h>

#include "platform/input.h"
#include "platform/settings_store.h"
#include "services/player_settings.h"

namespace dg::testing {
namespace {

// Pointer is the expected hint only because no controller is plugged in; one left over from
// another test would turn it into Gamepad.
TEST(PlayerSettings, AnEmptyStoreReadsAsTheDefaults) {
    SettingsStore store(":memory:");
    EXPECT_EQ(PlayerSettings::MusicVolume(&store), 100);
    EXPECT_EQ(PlayerSettings::SoundVolume(&store), 100);
    EXPECT_FALSE(PlayerSettings::Fullscreen(&store));
    EXPECT_EQ(PlayerSettings::Hint(&store), SteeringHint::Pointer);
    EXPECT_FALSE(PlayerSettings::FrameTime(&store));
    EXPECT_FALSE(PlayerSettings::PauseOnFocusLoss(&store));
}

// Until the player picks one, the hint is the controller's while one is
// plugged in; a choice stands whatever is plugged in.
TEST(PlayerSettings, TheSteeringHintDefaultsToAConnectedController) {
    SettingsStore store(":memory:");
    Input::Reset();
    Input::AddGamepad();
    EXPECT_EQ(PlayerSettings::Hint(&store), SteeringHint::Gamepad);
    store.SetInt(PlayerSettings::STEERING_HINT, 9);  // damaged: as if never chosen
    EXPECT_EQ(PlayerSettings::Hint(&store), SteeringHint::Gamepad);
    PlayerSettings::SetHint(SteeringHint::Pointer, &store);
    EXPECT_EQ(PlayerSettings::Hint(&store), SteeringHint::Pointer);
    Input::RemoveGamepad();
    PlayerSettings::SetHint(SteeringHint::Keyboard, &store);
    EXPECT_EQ(PlayerSettings::Hint(&store), SteeringHint::Keyboard);
    Input::Reset();
}

TEST(PlayerSettings, ValuesOutlastTheStoreAndDamagedOnesReadAsDefaults) {
    SettingsStore store(":memory:");
    PlayerSettings::SetMusicVolume(35, &store);
    PlayerSettings::SetSoundVolume(250, &store);  // clamped on the way in
    PlayerSettings::SetFullscreen(true, &store);
    PlayerSettings::SetHint(SteeringHint::Gamepad, &store);
    PlayerSettings::SetFrameTime(true, &store);
    PlayerSettings::SetPauseOnFocusLoss(true, &store);
    EXPECT_EQ(PlayerSettings::MusicVolume(&store), 35);
    EXPECT_EQ(PlayerSettings::SoundVolume(&store), 100);
    EXPECT_TRUE(PlayerSettings::Fullscreen(&store));
    EXPECT_EQ(PlayerSettings::Hint(&store), SteeringHint::Gamepad);
    EXPECT_TRUE(PlayerSettings::FrameTime(&store));
    EXPECT_TRUE(PlayerSettings::PauseOnFocusLoss(&store));

    // These go in through SetInt, past the setters. A volume of -4 then reads as 100, not pulled
    // up to 0, and a fullscreen of 7 reads as false although it is nonzero: a damaged value counts
    // as absent.
    struct Damaged {
        const char* key;
        int value;
    };
    for (const Damaged& d :
         {Damaged{PlayerSettings::MUSIC_VOLUME, -4}, Damaged{PlayerSettings::SOUND_VOLUME, 101},
          Damaged{PlayerSettings::STEERING_HINT, 9}, Damaged{PlayerSettings::FULLSCREEN, 7}})
        store.SetInt(d.key, d.value);
    EXPECT_EQ(PlayerSettings::MusicVolume(&store), 100);
    EXPECT_EQ(PlayerSettings::SoundVolume(&store), 100);
    EXPECT_EQ(PlayerSettings::Hint(&store), SteeringHint::Pointer);
    EXPECT_FALSE(PlayerSettings::Fullscreen(&store));
}

}  // namespace
}  // namespace dg::testing
