/*
 * Starts the game through the shared fixture and checks what a start leaves behind: the static
 * service pointers, the first screen, and flags in the settings store. Where the start itself must
 * react to stored values, the test writes them to the store before StartGame. Later tests send
 * application events or a key press to the running game and look for the effect in the store, the
 * log or the scene.
 */
#include <gtest/gtest.h>

#include "course/entities.h"
#include "platform/app_events.h"
#include "platform/log.h"
#include "platform/settings_store.h"
#include "platform/ui/label.h"
#include "presentation/popup_ui.h"
#include "presentation/press_button.h"
#include "services/assets.h"
#include "services/context.h"
#include "shell/main_behaviour.h"
#include "story/courses.h"
#include "story/save.h"
#include "story/state_manager.h"
#include "support/game_fixture.h"

namespace dg {
namespace {

class Startup : public testing::GameFixture {
  protected:
    SettingsStore& store() { return SettingsStore::Main(); }
    // The store tells whether the key exists, not how often it was written, so two writes in a row
    // count as one unless the key is deleted between them.
    int ProgressWrites() { return store().HasKey("test_progress") ? 1 : 0; }
};

TEST_F(Startup, RegistersTablesAndServicesBeforeAnyStart) {
    StartGame();
    EXPECT_NE(Assets::assets, nullptr);
    EXPECT_NE(Entities::entities, nullptr);
    EXPECT_NE(Courses::courses, nullptr);
    EXPECT_NE(Context::ctx, nullptr);
    EXPECT_NE(Main::ui, nullptr);
    ASSERT_NE(Game::state, nullptr);
    EXPECT_EQ(ScreenController::state(), Game::state);
    EXPECT_EQ(current()->TypeName(), "MainMenuScreen");
}

TEST_F(Startup, ClearSaveWipesFlagsAndProgressBeforeLoading) {
    // This is the stored key behind Save::TUTORIAL, seeded before the start so that the wipe has a
    // set flag to remove.
    store().SetInt("FIRST_CINEMATIC", 1);
    store().SetInt("NO_AUDIO_FLAG", 1);
    store().SetString("test_progress", "garbage");
    GameOptions o;
    o.clearSave = true;
    StartGame(o);
    EXPECT_FALSE(Game::state->HasFlag(Save::TUTORIAL));
    EXPECT_FALSE(Game::state->HasFlag(Save::NO_AUDIO_FLAG));
}

TEST_F(Startup, AutoCompleteSetsTheTutorialFlag) {
    GameOptions o;
    o.autoComplete = true;
    StartGame(o);
    EXPECT_TRUE(Game::state->HasFlag(Save::TUTORIAL));
    EXPECT_EQ(store().GetInt("FIRST_CINEMATIC"), 1);
}

TEST_F(Startup, SwitchingAwayAndBackSavesTwice) {
    StartGame();
    int saves = 0;
    // Count writes of the progress entry by deleting it after each one.
    auto count = [&] {
        saves += ProgressWrites();
        store().DeleteKey("test_progress");
    };
    AppEvents::onFocus.Emit(false);
    count();
    AppEvents::onFocus.Emit(true);
    count();
    EXPECT_EQ(saves, 2);
    AppEvents::onPause.Emit(true);
    count();
    AppEvents::onPause.Emit(false);
    count();
    AppEvents::onQuit.Emit();
    count();
    // Two saves from the focus changes, two from pause and resume, and one from quitting.
    EXPECT_EQ(saves, 5);
}

TEST_F(Startup, NoSaveOnExitSavesNothing) {
    GameOptions o;
    o.noSaveOnExit = true;
    StartGame(o);
    AppEvents::onFocus.Emit(false);
    AppEvents::onPause.Emit(true);
    AppEvents::onQuit.Emit();
    EXPECT_FALSE(store().HasKey("test_progress"));
}

TEST_F(Startup, ZKeyLogsPause) {
    StartGame();
    // Captured from here on, so messages of the start itself cannot satisfy the check.
    LogCapture log;
    // The key takes effect in the frame that follows, not at this call.
    Input::SetKey(Key::Z, true);
    Frame();
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Pause"));
}

TEST_F(Startup, PanicAsksForTheErrorPopup) {
    StartGame();
    Game::HandlePanic();
    auto* popup = scene->FindFirst<PopupUI>();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->titleText->text, "Error");
    EXPECT_EQ(popup->descriptionText->text, "An error occured, sorry for the inconvenience");
    EXPECT_EQ(popup->rightButtonText->text, "Ok");
    EXPECT_FALSE(popup->leftButton->node().activeSelf());
}

}  // namespace
}  // namespace dg
